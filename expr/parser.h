// The expression parser: a tokenizer and a recursive-descent parser over a
// table of precedence levels (lowest first, each left-associative):
//   0: "=" "<>"   1: "<=" "<" ">=" ">"   2: "+" "-"   3: "*" "/"   4: "^"
// below the conditional a ? b : c. Unary minus flips the sign of the factor
// that follows it, so -2^2 is (-2)^2.
//
// Subclasses restrict variable names, resolve function names differently or
// post-process calls through three hooks.
#pragma once

#include <map>
#include <memory>
#include <string>

class ZUN_expression;
class ZUN_function;
class ZUN_variable;

// Resolves names that are not library functions (user-defined functions).
class ZUN_extFunctionFactory {
public:
    virtual ~ZUN_extFunctionFactory() = default;
    // A new call node for the name, with its parameter count and whether the
    // count is a minimum; false when the name is unknown.
    virtual bool Find(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
                      bool& atLeast) const = 0;
};

// The deepest nesting the parser accepts. Each "(" of a group or a call, each
// subscript "{", each "?" and each unary "-" opens one level until its operand
// ends; a text that opens one level more is refused where it does so. This
// keeps the parser's recursion, and every operation on the trees it builds,
// far inside a small thread stack.
constexpr int kMaxExpressionNesting = 100;

// Node -> 0-based index of the first character of its token.
using ZUN_positionMap = std::map<const ZUN_expression*, int>;

class ZUN_expressionParser {
public:
    ZUN_expressionParser() = default;
    ZUN_expressionParser(const ZUN_expressionParser&) = delete;
    ZUN_expressionParser& operator=(const ZUN_expressionParser&) = delete;

    // The tree of the text, or null when an error was found; then `message`
    // gets the first error's text and `errorPosition` the scan index at that
    // moment (at most the text's length). `positions`, on success, receives
    // the position of every number, text literal, variable and call node
    // outside subscripts.
    std::unique_ptr<ZUN_expression> Parse(const char* text, std::string* message, int* errorPosition,
                                          ZUN_positionMap* positions, const ZUN_extFunctionFactory* factory);

protected:
    // Whether a variable may have this name; the base accepts every name.
    virtual bool ValidateVariable(const std::string& name, std::string& message);
    // A new call node for the name: a library function, else the factory's.
    virtual bool FindFunction(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
                              bool& atLeast);
    // The node to put in the tree for a checked call, or null (with a message)
    // to reject it. The base returns the node unchanged.
    virtual std::unique_ptr<ZUN_expression> FinishFunction(std::unique_ptr<ZUN_function> node,
                                                           std::string& message);

private:
    enum Token : int {
        kEnd = 0,
        kIdentifier = 1,
        kNumber = 2,
        kTextLiteral = 3,
        kLessEqual = 1001,
        kGreaterEqual = 1002,
        kNotEqual = 1003
    };

    void NextToken();
    void ScanNumber();
    void ScanTextLiteral();
    void Error(const std::string& text);
    void RefuseNesting();
    void Record(const ZUN_expression* node, int position);

    // One level of nesting for its scope; refused (with the error reported
    // and the token set to the end of text) when it passes the limit.
    class Nesting {
    public:
        explicit Nesting(ZUN_expressionParser& parser);
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool Refused() const { return refused_; }

    private:
        ZUN_expressionParser& parser_;
        bool refused_ = false;
    };

    // A call node found for a name, with the parameter count it needs.
    struct Call {
        std::unique_ptr<ZUN_function> call;
        int parameterCount = 0;
        bool atLeast = false;  // the count is a minimum
    };

    std::unique_ptr<ZUN_expression> ParseConditional();
    std::unique_ptr<ZUN_expression> ParseBranches(std::unique_ptr<ZUN_expression> condition);
    std::unique_ptr<ZUN_expression> ParseLevels();
    std::unique_ptr<ZUN_expression> ParseOperators(std::unique_ptr<ZUN_expression> operand);
    std::unique_ptr<ZUN_expression> ParseFactor();
    std::unique_ptr<ZUN_expression> ParseLiteral();
    std::unique_ptr<ZUN_expression> ParseGroup();
    std::unique_ptr<ZUN_expression> ParseSignedFactor();
    std::unique_ptr<ZUN_expression> ParseName();
    std::unique_ptr<ZUN_expression> ParseCall(const std::string& name, int position);
    Call FindCall(const std::string& name);
    std::unique_ptr<ZUN_expression> CheckCall(Call& found, const std::string& name, int position);
    std::unique_ptr<ZUN_expression> ParseVariable(const std::string& name, int position);
    bool AcceptVariableName(const std::string& name);
    bool ParseSubscript(ZUN_variable& variable);
    bool SetSubscript(ZUN_variable& variable, const ZUN_expression& subscript);

    const char* text_ = nullptr;
    int length_ = 0;
    int index_ = 0;  // next character to read
    int errorCount_ = 0;
    std::string* message_ = nullptr;
    int* errorPosition_ = nullptr;
    ZUN_positionMap* positions_ = nullptr;  // null while positions are not recorded
    int tokenStart_ = 0;                    // one more than the index of the token's first character
    const ZUN_extFunctionFactory* factory_ = nullptr;
    int depth_ = 0;  // levels of nesting open at the current token
    int token_ = kEnd;
    double number_ = 0.0;
    std::string tokenText_;
};

// Parses with a base parser.
std::unique_ptr<ZUN_expression> ParseExpression(const char* text, int* errorPosition, std::string* message,
                                                ZUN_positionMap* positions = nullptr,
                                                const ZUN_extFunctionFactory* factory = nullptr);
