// The MPL engine's diagnostics, its recovery after them, and its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_mpl_support.h"

using namespace koral::mpl;
using namespace koral::mpl::testing;

namespace {

// Joins n copies of s; zero or a negative n gives an empty string.
std::string repeated(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

}  // namespace

TEST(MplErrors, EachKindWithTheLineWhereItBegan)
{
    struct Case {
        std::string input;
        std::string messages;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"A\n%FOO here\n", "2: undefined macro 'FOO'", "A\n here\n"},
        {"%*DEFINE(TST)(%FOO)\n\n%TST.\n", "3: undefined macro 'FOO' (macro 'TST')", "\n\n.\n"},
        {"X\n%*DEFINE(M)(abc\nmore\n", "2: body of macro 'M' not closed", "X\n"},
        {"%*DEFINE(M(A))(%A)\n%M(1\n2\n", "2: call of macro 'M' not closed", "\n"},
        {"\n%DEFINE(", "2: DEFINE not closed", "\n"},
        {"%EVAL(1\n+2\n", "1: EVAL not closed", ""},
        {"%*DEFINE(M(A,B))(x)\n%M(1) after\n", "2: call of macro 'M' does not match its definition", "\n after\n"},
        {"%*DEFINE(M(A,B))(x)%M[1]", "1: call of macro 'M' does not match its definition", "[1]"},
        {"%*DEFINE(T A @TO B)(x)%T 1 FROM 2", "1: call of macro 'T' does not match its definition", "FROM 2"},
        {"%EVAL(1+) %EVAL(FOO) %EVAL()", "1: bad expression '1+'\n1: bad expression 'FOO'\n1: bad expression ''",
         "  "},
        {"%EVAL('ABC')%EVAL(12G)%EVAL(3 4)", "1: bad expression ''ABC''\n1: bad expression '12G'\n"
                                             "1: bad expression '3 4'", ""},
        {"%EVAL(1/0)\n%EVAL(1 MOD (1-1))\n", "1: division by zero\n2: division by zero", "\n\n"},
        {"%*DEFINE(TST)(%IF(1) THEN (x))\n%TST\n", "2: IF without FI (macro 'TST')", "\nx\n"},
        {"%IF(1) (x) FI", "1: IF without THEN", " (x) FI"},
        {"%IF(1) THEN (x\n", "1: IF not closed", "x\n"},
        {"%SUBSTR(ABC,X,1)%SUBSTR(ABC,1,)", "1: non-numeric argument 'X' of SUBSTR\n"
                                            "1: non-numeric argument '' of SUBSTR", ""},
        {"%SUBSTR(ABC,1)", "1: missing ',' in SUBSTR", ""},
        {"%REPEAT(N)(x)y", "1: non-numeric argument 'N' of REPEAT", "y"},
        {"%EVAL 1", "1: missing '(' after EVAL", " 1"},
        {"%*DEFINE(EVAL)(x)%SET(IF,1)", "1: built-in 'EVAL' cannot be redefined\n"
                                        "1: built-in 'IF' cannot be redefined", ""},
        {"%DEFINE((x))(y)z", "1: bad macro name in DEFINE", "z"},
        {"%DEFINE(X)  \nnot a body", "1: missing body in the definition of macro 'X'", "  \nnot a body"},
        {"%SET(1,2)%SET(A 2)ok", "1: bad variable name in SET\n1: missing ',' in SET", "ok"},
        {"%EXIT.", "1: EXIT outside a macro or loop", "."},
        {"%METACHAR(A)%METACHAR()%METACHAR(!!)", "1: bad METACHAR argument 'A'\n1: bad METACHAR argument ''\n"
                                                 "1: bad METACHAR argument '!!'", ""},
        {"%MATCH(A)(x)", "1: bad MATCH pattern 'A'", ""},
        {"%WHILE(1)", "1: missing body of WHILE", ""},
        {"%(unclosed\n", "1: bracket not closed", "unclosed\n"},
    };
    // Printing the input identifies the failing row, as all rows share these two checks.
    for (const Case& c : cases) {
        const Expansion e = expand(c.input);
        EXPECT_EQ(e.messages, c.messages) << "input: " << c.input;
        EXPECT_EQ(e.text, c.output) << "input: " << c.input;
    }
}

TEST(MplErrors, ALongBadExpressionIsCutInItsMessage)
{
    const Expansion e = expand("%EVAL(" + std::string(100, 'X') + ")");
    EXPECT_EQ(e.messages, "1: bad expression '" + std::string(40, 'X') + "...'");
}

// Every runaway row must give exactly one message, so unwinding from the deepest level may not
// report again at each level passed. Brackets count as nesting too: the last row calls no macro,
// so its message has no macro suffix.
TEST(MplBounds, RunawayRecursionStopsWithItsMessage)
{
    struct Case {
        std::string input;
        std::string messages;
    };
    const std::vector<Case> cases = {
        {"%*DEFINE(R)(%R)\n%R\nafter\n", "2: macro nesting too deep (macro 'R')"},
        // Each level calls twice: without the stop this would be 2^64 calls.
        {"%*DEFINE(R)(x%R%R)\n%R\nafter\n", "2: macro nesting too deep (macro 'R')"},
        {"%*DEFINE(F(N))(%F(%EVAL(%N+1)))\n%F(0)\nafter\n", "2: macro nesting too deep (macro 'F')"},
        {"\n" + repeated("%(", 20000) + std::string(20000, ')') + "\nafter\n", "2: macro nesting too deep"},
    };
    for (const Case& c : cases) {
        const Expansion e = expand(c.input);
        EXPECT_EQ(e.messages, c.messages);
        // Only the runaway construct is given up; the line after it must still come out.
        EXPECT_NE(e.text.find("after\n"), std::string::npos);
    }
    // Exactly max_depth calls deep is allowed.
    MplOptions o;
    // With N=4 the calls to D see 4, 3, 2, 1 and 0: five nested calls, of which the first four
    // print an x and the last finds its IF false. N=5 needs a sixth call and is refused. The IF
    // branches around the inner calls use up no level of their own.
    o.limits.max_depth = 5;
    EXPECT_EQ(expand("%SET(N,4)%*DEFINE(D)(%IF(%N GT 0) THEN (%SET(N,%N-1)x%D) FI)%D", o).text, "xxxx");
    EXPECT_EQ(expand("%SET(N,5)%*DEFINE(D)(%IF(%N GT 0) THEN (%SET(N,%N-1)x%D) FI)%D", o).messages,
              "1: macro nesting too deep (macro 'D')");
}

TEST(MplBounds, ExpressionsNestBoundedly)
{
    // Messages shorten long expressions, so only the first 20 characters are compared, which reach
    // just past the opening quote to the first character of the expression. Signs nest like
    // parentheses, hence the row of minus signs; 100 levels must still evaluate.
    const Expansion deep = expand("%EVAL(" + std::string(5000, '(') + "1" + std::string(5000, ')') + ")");
    EXPECT_EQ(deep.messages.substr(0, 20), "1: bad expression '(");
    EXPECT_EQ(expand("%EVAL(" + std::string(5000, '-') + "1)").messages.substr(0, 20), "1: bad expression '-");
    EXPECT_EQ(expand("%EVAL(" + std::string(100, '(') + "7" + std::string(100, ')') + ")").text, "07H");
}

TEST(MplBounds, EndlessLoopsCountAgainstThePass)
{
    MplState state;
    RecordingHost host;
    // The empty body adds no output and no depth, so only the count of rounds can end this loop.
    // The second line then yields just its literal '|', without a second message.
    const Expansion e = expand_with(state, "%WHILE(1)()\n%*DEFINE(A)(a)%A|%REPEAT(2)(r)\n", host);
    EXPECT_EQ(e.messages, "1: too many macro expansions");
    EXPECT_EQ(e.text, "\n|\n");  // the pass's budget is spent: later calls give nothing
    // The next pass starts afresh.
    state.reset();
    RecordingHost next;
    EXPECT_EQ(expand_with(state, "%*DEFINE(A)(a)%A\n", next).text, "a\n");
    EXPECT_EQ(next.messages(), "");

    MplOptions o;
    // Each round of a loop counts as one: ten rounds just fit the limit, the eleventh exceeds it.
    o.limits.max_calls = 10;
    EXPECT_EQ(expand("%REPEAT(10)(x)", o).text, "xxxxxxxxxx");
    EXPECT_EQ(expand("%REPEAT(11)(x)", o).messages, "1: too many macro expansions");
}

TEST(MplBounds, OutputIsCutAtTheLimit)
{
    MplOptions o;
    o.limits.max_output = 1000;
    // 500 rounds of 10 characters would make 5000; the cut at 1000 leaves exactly 100 copies. The
    // line end and "after" still appear, so ordinary text behind the cut construct is not lost.
    const Expansion e = expand("%*DEFINE(A)(0123456789)\n%REPEAT(500)(%A)\nafter\n", o);
    EXPECT_EQ(e.messages, "2: macro expansion too long (macro 'A')");
    EXPECT_EQ(e.text, "\n" + repeated("0123456789", 100) + "\nafter\n");
    // A body, an argument, a LEN operand: each is bounded too.
    const std::string big(1001, 'x');
    // The 1001-character body is one over the limit, so B is never defined and the call in LEN
    // adds a second message. Below, substr(1) leaves 1000 characters, which fit; there the operand
    // of two calls is what grows too long, inside B.
    EXPECT_EQ(expand("%*DEFINE(B)(" + big + ")%LEN(%B)", o).messages, "1: macro expansion too long\n"
                                                                      "1: undefined macro 'B'");
    EXPECT_EQ(expand("%*DEFINE(B)(" + big.substr(1) + ")%LEN(%B%B)", o).messages,
              "1: macro expansion too long (macro 'B')");
}

TEST(MplBounds, WorkOfAPassIsBounded)
{
    // Each round builds a 4000-character operand and keeps nothing of it:
    // 60000 rounds are far more work than the pass may do.
    MplOptions o;
    // The 4000-character operand must fit under this limit, or the output bound would stop the
    // loop before the work bound does. The full loop would handle 60000 * 4000 = 240 million
    // characters.
    o.limits.max_output = 4096;
    const std::string input = "%*DEFINE(A)(" + std::string(4000, 'x') + ")\n%REPEAT(60000)(%SET(X,%LEN(%A)))\n";
    const Expansion e = expand(input, o);
    EXPECT_EQ(e.messages, "2: too many macro expansions (macro 'A')");
}

TEST(MplBounds, DelimiterSearchesCountAsWork)
{
    // A long delimiter whose start keeps matching costs its length at every
    // place: millions of comparisons for each call or MATCH here, while
    // the text scanned is only a few thousand characters.
    MplOptions o;
    o.limits.max_output = 4096;
    const std::string a1500 = std::string(1500, 'a');
    // The delimiter is 1500 a's and a b, the argument 2500 a's and a b. A plain search fails only
    // at the delimiter's last character at each of the first 1000 places and succeeds at the next,
    // about 1.5 million comparisons per call. The MATCH text below has no b, so its search never
    // succeeds.
    const std::string call = "%*DEFINE(M(X%(" + a1500 + "b)Y))(x)%REPEAT(10)(%M(" + std::string(2500, 'a') + "b))";
    EXPECT_EQ(expand(call, o).messages, "1: too many macro expansions");
    const std::string match = "%REPEAT(10)(%MATCH(X%(" + a1500 + "b)Y)(" + std::string(2400, 'a') + "))";
    EXPECT_EQ(expand(match, o).messages, "1: too many macro expansions");
}

TEST(MplBounds, AnOpenConstructReadsBoundedLines)
{
    MplOptions o;
    o.limits.max_open_lines = 10;
    std::string input = "%*DEFINE(M)(\n";
    // Each line carries its own number, so the text that comes out shows which input line it was
    // read from.
    for (int i = 2; i <= 30; ++i) input += "line" + std::to_string(i) + "\n";
    const Expansion e = expand(input, o);
    EXPECT_EQ(e.messages, "1: body of macro 'M' not closed");
    // Lines 2-11 went into the body; the rest is read as usual.
    EXPECT_EQ(e.text.substr(0, 7), "line12\n");
    EXPECT_EQ(e.lines.back().text, "line30\n");
    // Abandoning the definition must not shift the line mapping of what follows.
    EXPECT_EQ(e.lines.back().first_line, 30u);
}

// Random text made of the pieces MPL is built of: whatever it is, the
// expansion ends, stays within its bounds, maps to real lines in order, and
// gives the same text when the pass is run again.
TEST(MplBounds, RandomInputTerminatesWithinBounds)
{
    // Repeated entries weight the draw: '%', parentheses and line ends come up more often, so
    // calls get opened and closed more often.
    const std::vector<std::string> pieces = {
        "%", "%", "%", "(", "(", ")", ")", "*", "'", ",", " ", "\n", "\n", "A", "B", "x", "1", "0", "@", "%1",
        "DEFINE", "*DEFINE", "IF", "THEN", "ELSE", "FI", "WHILE", "REPEAT", "EVAL", "SET", "EXIT", "LEN",
        "SUBSTR", "MATCH", "EQS", "METACHAR", "LOCAL", "IN", "OUT", " GT ", "+", "-",
    };
    MplOptions o;
    // Small limits let short random inputs reach the bounds and keep 3000 rounds quick.
    o.limits.max_depth = 12;
    o.limits.max_calls = 3000;
    o.limits.max_output = 2000;
    o.limits.max_open_lines = 40;
    // The fixed seed makes a failure repeatable. The standard fixes this generator's sequence, and
    // taking remainders avoids the distributions, whose results may differ between libraries.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const int n = static_cast<int>(random() % 120);
        for (int i = 0; i < n; ++i) input += pieces[random() % pieces.size()];
        // Takes every '%' as a possible call that may add up to max_output characters, with one
        // more as slack: three of them allow the input's size plus 4 * 2000.
        const size_t metas = static_cast<size_t>(std::count(input.begin(), input.end(), '%'));
        // The added one covers text after the last line end, and makes an empty input count as one
        // line.
        const auto lines = static_cast<uint32_t>(std::count(input.begin(), input.end(), '\n') + 1);

        MplState state(o);
        RecordingHost host;
        const Expansion first = expand_with(state, input, host);
        ASSERT_LE(first.text.size(), input.size() + (metas + 1) * o.limits.max_output) << input;
        uint32_t previous = 1;
        for (const MplLine& l : first.lines) {
            ASSERT_LE(l.first_line, l.last_line) << input;
            // Equal line numbers are allowed, because one input line can expand to several output
            // lines.
            ASSERT_GE(l.first_line, previous) << input;
            ASSERT_LE(l.last_line, lines) << input;
            previous = l.first_line;
        }
        // The same state is reused on purpose: a macro, metacharacter or spent budget that
        // survived reset() could change the second text. The new host keeps the first run's
        // recordings out of the second.
        state.reset();
        RecordingHost again;
        ASSERT_EQ(expand_with(state, input, again).text, first.text) << input;
    }
}
