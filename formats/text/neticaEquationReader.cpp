// Reading of a Netica equation node: the equation translated into the
// engine's expression language and set on the node, then the node's levels
// made its discretisation intervals.
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "defs/equation.h"
#include "expr/expression.h"
#include "formats/text/neticaExpressionParser.h"
#include "formats/text/neticaSpeaker.h"

int ZUN_neticaSpeaker::TranslateEquation(const std::string& id, const std::string& equation, std::string& out,
                                         std::string& error) {
    const size_t equals = equation.find('=');
    if (equals == std::string::npos) {
        error = "Can't find the '=' sign in equation";
        return ZUN_OUT_OF_RANGE;
    }
    NeticaExpressionParser parser;
    std::string message;
    int position = 0;
    const std::unique_ptr<ZUN_expression> tree =
        parser.Parse(equation.c_str() + equals + 1, &message, &position, nullptr, nullptr);
    if (!tree) {
        error = message;
        return ZUN_OUT_OF_RANGE;
    }
    std::string text;
    WriteExpression(*tree, text);
    out = id + "=(" + text + ")";
    return 0;
}

void ZUN_neticaSpeaker::SetEquationAndIntervals(ZUN_equation& equation) {
    const ZUN_neticaNodeRecord& record = *record_;
    std::string text, error;
    int status = TranslateEquation(record.id, record.equation, text, error);
    if (status == 0) {
        // The text is checked first so that a refusal is logged once, with
        // the line it comes from; SetEquation would log it without one.
        std::vector<std::string> names;
        if (!equation.BindEquation(text, names, error, nullptr, nullptr, nullptr))
            status = ZUN_OUT_OF_RANGE;
        else
            status = equation.SetEquation(text, nullptr, &error);
    }
    if (status != 0) ReportError(status, error.c_str());

    const int levels = record.levels.GetSize();
    if (levels < 2) return;
    const int count = levels - 1;
    const bool named = record.states.GetSize() == count;
    std::vector<ZUN_discInterval> intervals(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ZUN_discInterval& interval = intervals[static_cast<size_t>(i)];
        interval.bound = record.levels[i + 1];
        if (named) interval.id = record.states.GetString(i);
    }
    status = equation.SetDiscIntervals(intervals, record.levels[0], record.levels[count]);
    if (status != 0) ReportErrorf(status, "Can't set discretization intervals for node [%s]", record.id.c_str());
}
