// #if expressions of the preprocessor: values and messages, evaluated
// with their macros already replaced (as the engine hands them over).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lex/preprocessor_engine.h"

namespace koral {
namespace {

using Messages = std::vector<std::string>;

class RecordingHost : public PreprocessorHost {
public:
    void report(std::string_view message) override { messages.emplace_back(message); }
    uint32_t line_number() const override { return 1; }
    Messages messages;
};

struct ValueCase {
    const char* expression;
    int64_t value;
};

int64_t evaluate(std::string_view expression, Messages* messages = nullptr)
{
    preprocessor_detail::MacroSet macros;
    macros.insert("D", std::make_unique<preprocessor_detail::Macro>());
    RecordingHost host;
    const int64_t value = preprocessor_detail::evaluate_expression(expression, "#if", macros, host);
    if (messages != nullptr) *messages = host.messages;
    return value;
}

TEST(PreprocessorExpression, Values)
{
    const ValueCase cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"7/2", 3},
        {"-7/2", -3},
        {"-7%3", -1},
        {"1<<4", 16},
        {"-16>>2", -4},
        {"1 << 64", 0},
        {"1 << -1", 0},
        {"2+3 << 1", 10},
        {"1 | 2 ^ 3 & 4", 3},
        {"3 & 6", 2},
        {"3 ^ 6", 5},
        {"3 | 6", 7},
        {"5 > 3 == 1", 1},
        {"2 >= 2 && 2 <= 1", 0},
        {"-1 < 0", 1},
        {"-1 < 0u", 0},
        {"18446744073709551615 > 0", 1},
        {"0xFFFFFFFFFFFFFFFF == -1", 1},
        {"(-9223372036854775807 - 1) / -1 < 0", 1},
        {"~0", -1},
        {"!5", 0},
        {"!0", 1},
        {"- - 3", 3},
        {"+4", 4},
        {"1 && 0", 0},
        {"0 || 2", 1},
        {"1 ? 2 : 3", 2},
        {"0 ? 2 : 0 ? 4 : 5", 5},
        {"0x1F + 017 + 0b101", 31 + 15 + 5},
        {"10u + 2L + 3UL + 4ull", 19},
        {"0FFH + 0ffh", 510},
        {"1010B + 17Q + 17O + 99D", 10 + 15 + 15 + 99},
        {"0x1B + 0x1D", 27 + 29},
        {"'A'", 65},
        {"'AB'", 0x4142},
        {"'\\n' + '\\x41' + '\\101'", 10 + 65 + 65},
        {"''''", 39},
        {"'\\'", 92},
        {"UNKNOWN + 1", 1},
        {"defined(D) + defined D", 2},
        {"defined(E) || defined E", 0},
        {"0 && 1/0", 0},
        {"1 || 1/0", 1},
        {"1 ? 2 : 1/0", 2},
    };
    for (const ValueCase& c : cases) {
        Messages messages;
        EXPECT_EQ(evaluate(c.expression, &messages), c.value) << c.expression;
        EXPECT_EQ(messages, Messages{}) << c.expression;
    }
}

TEST(PreprocessorExpression, Errors)
{
    struct Case {
        std::string expression;
        std::string message;
    };
    const Case cases[] = {
        {"", "#if with no expression"},
        {"1 +", "missing value at the end of #if"},
        {"* 2", "missing value before '*' in #if"},
        {"(1", "missing ')' in #if"},
        {"1)", "unmatched ')' in #if"},
        {"1 2", "missing operator before '2' in #if"},
        {"1 ? 2", "missing ':' in #if"},
        {"1/0", "division by zero in #if"},
        {"5 % (2-2)", "division by zero in #if"},
        {"08", "bad number '08' in #if"},
        {"1E", "bad number '1E' in #if"},
        {"10ulu", "bad number '10ulu' in #if"},
        {"99999999999999999999", "number '99999999999999999999' too large in #if"},
        {"''", "empty character constant in #if"},
        {"'ABCDE'", "character constant too long in #if"},
        {"'A", "missing closing quote in #if"},
        {"\"s\"", "'\"s\"' is not valid in #if"},
        {"1 = 1", "'=' is not valid in #if"},
        {"defined", "defined without a name in #if"},
        {"defined(D", "missing ')' after defined in #if"},
        {std::string(10000, '(') + "1" + std::string(10000, ')'), "expression nested too deeply"},
        {std::string(10000, '-') + "1", "expression nested too deeply"},
    };
    for (const Case& c : cases) {
        Messages messages;
        EXPECT_EQ(evaluate(c.expression, &messages), 0) << c.expression.substr(0, 40);
        EXPECT_EQ(messages, Messages{c.message}) << c.expression.substr(0, 40);
    }
    Messages messages;
    evaluate("1 ? 1 : (1 ? 2 : 3 ?)", &messages);
    EXPECT_EQ(messages, Messages{"missing value before ')' in #if"});
}

}  // namespace
}  // namespace koral
