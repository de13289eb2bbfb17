// A state-keeping runner for model-based scripts. The model keeps the state the
// engine should have, not the engine's rules: each operation runs on the engine
// first; a refusal (status < 0) must leave the engine as the model still is, and
// an acceptance lets the model apply the change. After every step the engine's
// observable state is compared with the model. Hand-worked rows may pin the
// status an operation must return.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velom_test {

// A row of a script table that takes whatever status the engine returns.
constexpr int kAnyStatus = -0x7fffffff;

template <typename Model, typename Engine>
class ScriptRunner {
public:
    // The call on the engine; its status (< 0: refused) decides what the model does.
    using Run = std::function<int(Engine&)>;
    // The change the model makes when the engine accepts; it gets the status (a handle, say).
    using Apply = std::function<void(Model&, int status)>;
    // The engine's observable state against the model's.
    using Compare = std::function<::testing::AssertionResult(const Model&, const Engine&)>;

    struct Op {
        std::string name;
        Run run;
        Apply apply;  // may be empty: an operation that changes nothing
    };

    // A table row: an operation and the status it must return (kAnyStatus: any).
    struct Row {
        Op op;
        int expected = kAnyStatus;
    };

    ScriptRunner(Model& model, Engine& engine, Compare compare)
        : model_(&model), engine_(&engine), compare_(std::move(compare)) {}

    // Points the runner at another model and engine (a new round of a seeded
    // script); the tallies of Seen() carry over.
    void Rebind(Model& model, Engine& engine) {
        model_ = &model;
        engine_ = &engine;
    }

    // Runs one operation and compares the state; the result names the operation
    // and what went wrong. The returned status is kept in LastStatus().
    ::testing::AssertionResult Step(const Op& op, int expected = kAnyStatus) {
        last_ = op.run(*engine_);
        ++seen_[Key(op.name, last_)];
        if (expected != kAnyStatus && last_ != expected)
            return ::testing::AssertionFailure() << op.name << ": status " << last_ << ", expected " << expected;
        if (last_ >= 0 && op.apply) op.apply(*model_, last_);
        ::testing::AssertionResult same = compare_(*model_, *engine_);
        if (!same)
            return ::testing::AssertionFailure() << op.name << " (status " << last_ << "): " << same.message();
        return same;
    }

    // Runs the rows in order and stops at the first failure.
    ::testing::AssertionResult RunTable(const std::vector<Row>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            ::testing::AssertionResult step = Step(rows[i].op, rows[i].expected);
            if (!step) return ::testing::AssertionFailure() << "row " << i << ": " << step.message();
        }
        return ::testing::AssertionSuccess();
    }

    int LastStatus() const { return last_; }

    // How often an operation returned the status (every acceptance counts as 0),
    // so that a seeded script can show it reached the cases that matter.
    int Seen(const std::string& name, int status) const {
        const auto it = seen_.find(Key(name, status));
        return it == seen_.end() ? 0 : it->second;
    }

    Model& model() { return *model_; }
    Engine& engine() { return *engine_; }

private:
    static std::string Key(const std::string& name, int status) {
        return name + " " + std::to_string(status < 0 ? status : 0);
    }

    Model* model_;
    Engine* engine_;
    Compare compare_;
    int last_ = 0;
    std::map<std::string, int> seen_;
};

}  // namespace velom_test
