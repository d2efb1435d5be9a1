// The C preprocessor line pass of ASM51 sources: substitution, directives,
// #if blocks and expressions, include reporting, the messages and the
// bounds. Sources run through the engine the way the assembler's line loop
// does: needs() first, process() only when it says so.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lex/preprocessor.h"
#include "lex/preprocessor_engine.h"

namespace koral {
namespace {

using Messages = std::vector<std::string>;

// Timing is checked only in an optimised build without sanitizers, with a
// margin for a busy machine: what it guards against (a cost growing with
// the square of the input, or faster) takes many times longer.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool TIMED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool TIMED = false;
#else
constexpr bool TIMED = true;
#endif
#else
constexpr bool TIMED = true;
#endif

class RecordingHost : public PreprocessorHost {
public:
    void report(std::string_view message) override { messages.emplace_back(message); }
    uint32_t line_number() const override { return line; }
    Messages messages;
    uint32_t line = 0;
};

struct Outcome {
    std::string assembled;  // the text of the lines to assemble, in order
    Messages messages;
    std::vector<std::string> includes;  // "name", or "<name>" when angled
};

// A source and the include files it may name, read as the line loop would.
class Runner {
public:
    explicit Runner(std::map<std::string, std::string> files = {}) : files_(std::move(files)) {}

    Outcome run(std::string_view source)
    {
        outcome_ = {};
        host.messages.clear();
        read_file(source, 0);
        outcome_.messages = host.messages;
        return outcome_;
    }

    Preprocessor pp;
    RecordingHost host;

private:
    void read_file(std::string_view text, int depth)
    {
        pp.enter_file();
        uint32_t number = 0;
        for (size_t pos = 0; pos < text.size();) {
            size_t end = text.find('\n', pos);
            end = end == std::string_view::npos ? text.size() : end + 1;
            const std::string_view line = text.substr(pos, end - pos);
            pos = end;
            host.line = ++number;
            if (!pp.needs(line)) {
                outcome_.assembled += line;
                continue;
            }
            std::string_view out;
            const LineAction action = pp.process(line, out, host);
            if (action == LineAction::Assemble) outcome_.assembled += out;
            if (action != LineAction::Include) continue;
            const std::string& name = pp.include_name();
            outcome_.includes.push_back(pp.include_is_angled() ? "<" + name + ">" : name);
            const auto file = files_.find(name);
            if (file != files_.end() && depth < 8) read_file(file->second, depth + 1);
            host.line = number;
        }
        pp.leave_file(host);
    }

    std::map<std::string, std::string> files_;
    Outcome outcome_;
};

Outcome preprocess(std::string_view source, std::map<std::string, std::string> files = {})
{
    Runner runner(std::move(files));
    return runner.run(source);
}

struct TextCase {
    const char* what;
    std::string source;
    std::string assembled;
};

void expect_assembled(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        const Outcome outcome = preprocess(c.source);
        EXPECT_EQ(outcome.assembled, c.assembled) << c.what;
        EXPECT_EQ(outcome.messages, Messages{}) << c.what;
    }
}

TEST(Preprocessor, ReplacesWholeNamesOutsideQuotesAndComments)
{
    expect_assembled({
        {"a name", "#define X 5\nMOV A,#X\n", "MOV A,#5\n"},
        {"whole names only", "#define X 5\nMOV A,#X+MAX+X1+_X+X_\n", "MOV A,#5+MAX+X1+_X+X_\n"},
        {"'?' continues a name", "#define ?X 1\nA?X ?X\n", "A?X 1\n"},
        {"names are case-sensitive", "#define x 5\nX x\n", "X 5\n"},
        {"no name inside a number", "#define FFH 1\n#define H 2\nMOV A,#0FFH+FFH+H\n", "MOV A,#0FFH+1+2\n"},
        {"quoted text", "#define X 5\nDB 'X',\"X\",X\n", "DB 'X',\"X\",5\n"},
        {"a doubled quote stays inside", "#define X 5\nDB 'It''s X',X\n", "DB 'It''s X',5\n"},
        {"an unclosed quote runs to the end", "#define X 5\nDB X,'X\n", "DB 5,'X\n"},
        {"';' comment", "#define X 5\nMOV A,#X ; X\n", "MOV A,#5 ; X\n"},
        {"'//' comment", "#define X 5\nMOV A,#X // X\n", "MOV A,#5 // X\n"},
        {"block comment in a line", "#define X 5\nX /* X */ X\n", "5 /* X */ 5\n"},
        {"block comment across lines", "#define X 5\nX /* X\nX\nX */ X\n", "5 /* X\nX\nX */ 5\n"},
        {"';' hides a block comment's start", "#define X 5\n; /*\nX\n", "; /*\n5\n"},
        {"a # line inside a block comment is no directive", "/*\n#define X 5\n*/\nX\n",
         "/*\n#define X 5\n*/\nX\n"},
        {"empty body", "#define E\nA E B\n", "A  B\n"},
        {"body blanks made one, comments dropped", "#define X  1  +\t2 ; one\n#define Y 1 /* a */ + 2 // b\nX,Y\n",
         "1 + 2,1 + 2\n"},
        {"a blank before ( makes it object-like", "#define F (a) a\nF(2)\n", "(a) a(2)\n"},
        {"blanks after # and before the name", "  #  define X 5\nX\n", "5\n"},
        {"the file's last line has no line feed", "#define X 5\nX", "5"},
        {"undefined again", "#define X 1\nX\n#undef X\nX\n#undef NEVER\n", "1\nX\n"},
        {"the same definition twice is no redefinition", "#define X 1  +  2\n#define X 1 + 2\nX\n", "1 + 2\n"},
    });
}

TEST(Preprocessor, FunctionLikeMacrosAndRescanning)
{
    expect_assembled({
        {"arguments", "#define F(a,b) a+b\nF(1,2) F ( x , y )\n", "1+2 x+y\n"},
        {"a name without ( stays", "#define F(a) a\nF + F\n", "F + F\n"},
        {"brackets and quotes hold commas", "#define F(a,b) [a|b]\nF((1,2),',')\n", "[(1,2)|',']\n"},
        {"an empty argument", "#define F(a) <a>\nF()\n", "<>\n"},
        {"no parameters", "#define F() x\nF() F( )\n", "x x\n"},
        {"arguments replaced first", "#define X 4\n#define F(a) a\nF(X)\n", "4\n"},
        {"result rescanned", "#define A B\n#define B 7\nA\n", "7\n"},
        {"arguments from the text after the expansion", "#define f(x) x*2\n#define g f\ng(3)\n", "3*2\n"},
        {"self-reference", "#define X X+1\nX\n", "X+1\n"},
        {"mutual reference", "#define A B\n#define B A\nA B\n", "A B\n"},
        {"a marked name stays marked in an argument", "#define F(x) x\n#define X F(X)\nX\n", "X\n"},
        {"the macro is enabled again after its expansion", "#define f(a) a*g\n#define g(a) f(a)\nf(2)(9)\n",
         "2*9*g\n"},
        {"stringize", "#define S(a) #a\nS( x  +  \"q\" ) S()\n", "\"x + \"\"q\"\"\" \"\"\n"},
        {"# before no parameter is a character", "#define LD(r) MOV r,#0\nLD(A)\n", "MOV A,#0\n"},
        {"# before a parameter stringizes, as in C", "#define LD(r,v) MOV r,#v\nLD(A,5)\n", "MOV A,\"5\"\n"},
        {"paste", "#define CAT(a,b) a##b\nCAT(R,7) CAT(,x) CAT(x,) [CAT(,)]\n", "R7 x x []\n"},
        {"pasted names are rescanned", "#define AB 9\n#define CAT(a,b) a ## b\nCAT(A,B)\n", "9\n"},
        {"pasted arguments are not replaced first", "#define A 1\n#define CAT(a,b) a##b\nCAT(A,A)\n", "AA\n"},
        {"paste in an object-like body", "#define X a ## b\nX\n", "ab\n"},
        {"the C standard's example",
         "#define x 3\n#define f(a) f(x * (a))\n#undef x\n#define x 2\n#define g f\n#define z z[0]\n"
         "#define t(a) a\n#define p() int\n#define q(x) x\n#define r(x,y) x ## y\n#define str(x) # x\n"
         "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
         "p() i[q()] = { q(1), r(2,3), r(4,), r(,5), r(,) };\n"
         "char c[2][6] = { str(hello), str() };\n",
         "f(2 * (y+1)) + f(2 * (f(2 * (z[0])))) % f(2 * (0)) + t(1);\n"
         "int i[] = { 1, 23, 4, 5,  };\n"  // the blanks are kept as written
         "char c[2][6] = { \"hello\", \"\" };\n"},
    });
}

TEST(Preprocessor, ContinuationLinesJoinDirectivesOnly)
{
    expect_assembled({
        {"a continued #define", "#define X 1 + \\\n  2\nX\n", "1 + 2\n"},
        {"a continued #if", "#if 1 && \\\n 0\na\n#endif\nb\n", "b\n"},
        {"a comment ending in a backslash does not continue", "; path C:\\\nNOP\n", "; path C:\\\nNOP\n"},
        {"a block comment carries a directive on", "#define FOO 1   /* this is\n   a long comment */\nFOO\n", "1\n"},
        {"text after that comment belongs to the directive", "#define X 1 /* a\n b */ + 2\nX\n", "1 + 2\n"},
        {"an #if with a comment across lines", "#if 0 /* not\n yet */\na\n#endif\nb\n", "b\n"},
    });
}

TEST(Preprocessor, ConditionalBlocks)
{
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "#if 1\n";
    deep += "inside\n";
    for (int i = 0; i < 200; ++i) deep += "#endif\n";

    expect_assembled({
        {"#if true", "#if 1\na\n#else\nb\n#endif\n", "a\n"},
        {"#if false", "#if 0\na\n#else\nb\n#endif\n", "b\n"},
        {"#elif chain", "#if 0\na\n#elif 1\nb\n#elif 1\nc\n#else\nd\n#endif\n", "b\n"},
        {"#elif after a false one", "#if 0\na\n#elif 0\nb\n#elif 2\nc\n#endif\n", "c\n"},
        {"#ifdef and #ifndef", "#define D\n#ifdef D\na\n#endif\n#ifndef D\nb\n#endif\n#ifdef E\nc\n#else\nd\n#endif\n",
         "a\nd\n"},
        {"a false block skips a whole nested block",
         "#if 0\n#if 1\na\n#else\nb\n#endif\nc\n#else\nd\n#endif\n", "d\n"},
        {"a true block with a false one inside", "#if 1\n#if 0\na\n#endif\nb\n#endif\n", "b\n"},
        {"directives in a false block are not carried out",
         "#if 0\n#define X 1\n#error no\n#foo\n#include \"x\"\n#if 1/0\n#endif\n#endif\nX\n", "X\n"},
        {"#elif after the taken group is not evaluated", "#if 1\na\n#elif 1/0\nb\n#endif\n", "a\n"},
        {"a comment in a false block hides #endif", "#if 0\n/*\n#endif\n*/\n#endif\nx\n", "x\n"},
        {"the assembler's conditionals pass through", "#if 1\nIF X\n#endif\nENDIF\n$IF 0\n", "IF X\nENDIF\n$IF 0\n"},
        {"200 deep", deep, "inside\n"},
    });
}

TEST(Preprocessor, IfExpressionsReplaceMacrosFirst)
{
    expect_assembled({
        {"a constant", "#define N 3\n#if N*2 == 6\nyes\n#endif\n", "yes\n"},
        {"a function-like macro", "#define F(x) (x+1)\n#if F(1) == 2\nyes\n#endif\n", "yes\n"},
        {"defined's operand is not replaced", "#define D E\n#if defined(D) && defined D\nyes\n#endif\n", "yes\n"},
        {"defined from a macro body", "#define A\n#define IS_SET defined(A)\n#if IS_SET\nyes\n#endif\n", "yes\n"},
        {"'?' is the operator in #if", "#define X 1\n#if X?1:0\nyes\n#endif\n", "yes\n"},
        {"a name left over is 0", "#if UNKNOWN\nno\n#elif !UNKNOWN\nyes\n#endif\n", "yes\n"},
    });
}

TEST(Preprocessor, IncludeNamesTheFile)
{
    const Outcome outcome = preprocess(
        "#include \"regs.inc\"\n#include <reg51.h>\n#define F \"a.inc\"\n#include F\n"
        "#include \"b.inc\" x\n");
    EXPECT_EQ(outcome.includes, (std::vector<std::string>{"regs.inc", "<reg51.h>", "a.inc", "b.inc"}));
    EXPECT_EQ(outcome.messages, Messages{"extra text after #include"});
}

TEST(Preprocessor, IncludedFilesShareDefinitionsAndKeepTheirOwnBlocks)
{
    const Outcome outcome = preprocess("#include \"defs.inc\"\nX\n#if 1\n#include \"open.inc\"\nafter\n#endif\n/*\n",
                                       {{"defs.inc", "#define X 5\n/* never closed\n"},
                                        {"open.inc", "#endif\n#if 1\n#ifdef X\n"}});
    EXPECT_EQ(outcome.assembled, "/* never closed\n5\nafter\n/*\n");
    EXPECT_EQ(outcome.messages, (Messages{"#endif without #if", "#if without #endif (opened at line 2)",
                                          "#if without #endif (opened at line 3)"}));
}

TEST(Preprocessor, DirectiveMessages)
{
    struct Case {
        std::string source;
        Messages messages;
    };
    const Case cases[] = {
        {"#error stop here ; why\n", {"#error stop here"}},
        {"#error\n", {"#error"}},
        {"#warning check it\n", {"Warning: #warning check it"}},
        {"#pragma anything\n#line 5\n#\n  #  \n", {}},
        {"#foo\n#123\n#!x\n#DEFINE X\n",
         {"unknown directive '#foo'", "unknown directive '#123'", "unknown directive '#!'",
          "unknown directive '#DEFINE'"}},
        {"#define X 1\n#define X 2\n", {"Warning: X redefined"}},
        {"#define OBJ_LIKE (1-1)\n#define OBJ_LIKE /* white space */ (1-1) /* other */\n"
         "#define FUNC_LIKE(a) ( a )\n#define FUNC_LIKE( a )( /* note the white space */ \\\n"
         "a /* other stuff on this line\n */ )\n",
         {}},
        {"#define OBJ_LIKE (0)\n#define OBJ_LIKE (1 - 1)\n#define FUNC_LIKE(b) ( a )\n#define FUNC_LIKE(b) ( b )\n",
         {"Warning: OBJ_LIKE redefined", "Warning: FUNC_LIKE redefined"}},
        {"#define F(a) a\n#define F(b) b\n", {"Warning: F redefined"}},
        {"#define\n#define 1X\n", {"#define needs a name", "#define needs a name"}},
        {"#define defined 1\n", {"'defined' cannot be a #define name"}},
        {"#define F(a,a) a\n", {"duplicate parameter 'a' in #define F"}},
        {"#define F(a b) a\n#define G(a,\n#define H(1) x\n",
         {"bad parameter list in #define F", "bad parameter list in #define G", "bad parameter list in #define H"}},
        {"#define F(...) x\n", {"variadic macros are not supported in #define F"}},
        {"#define X ## a\n#define F(a) a ##\n",
         {"'##' cannot stand at either end of #define X", "'##' cannot stand at either end of #define F"}},
        {"#undef\n#undef X Y\n", {"#undef needs a name", "extra text after #undef X"}},
        {"#ifdef\n#endif\n#ifndef X Y\n#endif\n", {"#ifdef needs a name", "extra text after #ifndef X"}},
        {"#include\n#include regs\n#include \"\"\n#include <a\n",
         {"#include needs a file name", "#include expects \"FILE\" or <FILE>", "#include needs a file name",
          "#include expects \"FILE\" or <FILE>"}},
        {"#else\n#elif 1\n#endif\n", {"#else without #if", "#elif without #if", "#endif without #if"}},
        {"#if 1\n#else\n#else\n#elif 1\n#endif\n", {"#else after #else", "#elif after #else"}},
        {"x\n#if 0\n#ifdef A\n",
         {"#if without #endif (opened at line 2)", "#if without #endif (opened at line 3)"}},
        {"#if 1 && \\\n0\n", {"#if without #endif (opened at line 1)"}},
        {"#define F(a,b) a\nF(1)\n#define G(a) a\nG(1,2)\n#define H() a\nH(1)\n",
         {"macro F needs 2 arguments, 1 given", "macro G needs 1 argument, 2 given",
          "macro H needs 0 arguments, 1 given"}},
        {"#define X \\\n", {"directive continued past the end of the file"}},
        {"#define X 1 /* open\n", {"directive continued past the end of the file"}},
    };
    for (const Case& c : cases) EXPECT_EQ(preprocess(c.source).messages, c.messages) << c.source;
}

TEST(Preprocessor, InvocationsInErrorStayAsWritten)
{
    const Outcome outcome = preprocess("#define X 1\n#define F(a) a\nF(X, ; X\nF(X,X) X\n");
    EXPECT_EQ(outcome.assembled, "F(X, ; X\nF(X,X) 1\n");
    EXPECT_EQ(outcome.messages, (Messages{"missing ')' after the arguments of F", "macro F needs 1 argument, 2 given"}));
}

TEST(Preprocessor, NeedsOnlyTheLinesThatMatter)
{
    Preprocessor pp;
    EXPECT_FALSE(pp.needs("NOP\n"));
    EXPECT_FALSE(pp.needs("\tMOV A,#1 ; comment\n"));
    EXPECT_FALSE(pp.needs(""));
    EXPECT_TRUE(pp.needs("#define X\n"));
    EXPECT_TRUE(pp.needs(" \t#if 1\n"));
    EXPECT_TRUE(pp.needs("NOP /* a comment may begin\n"));

    RecordingHost host;
    std::string_view text;
    pp.enter_file();
    pp.process("#if 0\n", text, host);
    EXPECT_TRUE(pp.needs("NOP\n"));  // a false branch
    pp.process("#endif\n", text, host);
    EXPECT_FALSE(pp.needs("NOP\n"));
    pp.process("MOV A,#1 /* open\n", text, host);
    EXPECT_TRUE(pp.needs("NOP\n"));  // inside a block comment
    pp.process("*/\n", text, host);
    EXPECT_FALSE(pp.needs("NOP\n"));
    pp.process("#define Z \\\n", text, host);
    EXPECT_TRUE(pp.needs("NOP\n"));  // the directive's next line
    EXPECT_EQ(pp.process("  9\n", text, host), LineAction::Skip);
    EXPECT_TRUE(pp.needs("NOP\n"));  // a name is defined
    EXPECT_EQ(pp.process("Z\n", text, host), LineAction::Assemble);
    EXPECT_EQ(text, "9\n");

    pp.process("#if 0\n", text, host);
    pp.reset();
    EXPECT_FALSE(pp.needs("NOP\n"));
    EXPECT_FALSE(pp.is_defined("Z"));
    EXPECT_EQ(host.messages, Messages{});
}

TEST(Preprocessor, DefinitionsFromOutsideTheSource)
{
    Runner runner;
    EXPECT_TRUE(runner.pp.define("X", "5"));
    EXPECT_TRUE(runner.pp.define("F(a,b)", "a*b"));
    EXPECT_TRUE(runner.pp.define("X", "6"));  // the last one wins
    EXPECT_FALSE(runner.pp.define("1X", ""));
    EXPECT_FALSE(runner.pp.define("X Y", "1"));
    EXPECT_FALSE(runner.pp.define("F(a,a)", "7"));
    EXPECT_TRUE(runner.pp.is_defined("X"));
    EXPECT_FALSE(runner.pp.is_defined("Y"));
    const Outcome outcome = runner.run("X F(2,3)\n");
    EXPECT_EQ(outcome.assembled, "6 2*3\n");
    EXPECT_EQ(outcome.messages, Messages{});
}

// A line whose expansion grows without end, or nests without end, stops
// with its message, soon.
TEST(Preprocessor, BoundsEndEveryExpansion)
{
    // Each level twice the one below: the first grows the text, the second
    // only the work (its last level is empty and no blank stands between).
    std::string doubling = "#define A0 x\n";
    std::string dropping = "#define A0(x)\n";
    for (int i = 1; i <= 40; ++i) {
        const std::string level = "A" + std::to_string(i);
        const std::string below = "A" + std::to_string(i - 1);
        doubling += "#define " + level + " " + below + " " + below + "\n";
        dropping += "#define " + level + "(x) " + below + "(x)" + below + "(x)\n";
    }
    const std::string nested_calls = "#define F(x) x\n" + [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "F(";
        return s + "1" + std::string(1000, ')') + "\n";
    }();
    std::string doubling_calls = "#define D(x) x x\n";
    for (int i = 0; i < 40; ++i) doubling_calls += "D(";
    doubling_calls += "1" + std::string(40, ')') + "\n";

    struct Case {
        const char* what;
        std::string source;
        Messages messages;
    };
    const Case cases[] = {
        {"output growing", doubling + "A40\n", {"line too long after #define substitution"}},
        {"work growing with no output", dropping + "A40(1)\n", {"#define substitution does not end"}},
        {"arguments doubling", doubling_calls, {"#define substitution does not end"}},
        {"arguments nested deep", nested_calls, {"#define arguments nested too deeply"}},
        {"an #if nested deep", "#if " + std::string(10000, '!') + "1\n#endif\n", {"expression nested too deeply"}},
        {"#if blocks nested deep",
         [] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += "#if 1\n";
             s += "x\n";
             for (int i = 0; i < 300; ++i) s += "#endif\n";
             return s + "after\n";
         }(),
         {"#if nesting too deep"}},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = preprocess(c.source);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.messages, c.messages) << c.what;
        if (TIMED) {
            EXPECT_LT(elapsed, std::chrono::seconds(1)) << c.what;
        }
        for (size_t end = 0, pos = 0; pos < outcome.assembled.size(); pos = end + 1) {
            end = outcome.assembled.find('\n', pos);
            if (end == std::string::npos) end = outcome.assembled.size();
            EXPECT_LE(end - pos, preprocessor_detail::MAX_LINE) << c.what;
        }
    }
    // The #if blocks beyond the bound are skipped whole; the file goes on after them.
    EXPECT_EQ(preprocess(cases[5].source).assembled, "after\n");
}

TEST(Preprocessor, MegabyteLinesEndQuickly)
{
    std::mt19937 random(7);
    std::string noise(1 << 20, ' ');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    const std::string names = [] {
        std::string s;
        while (s.size() < (1 << 20)) s += "X F(";
        return s;
    }();
    struct Case {
        const char* what;
        std::string source;
        Messages messages;
    };
    const Case cases[] = {
        {"names replaced", "#define X 12345\n" + std::string(1 << 20, 'X').replace(1, 1, " ") + "\n",
         {"line too long after #define substitution"}},
        {"many short names", "#define X 1\n" + names + "\n", {"line too long after #define substitution"}},
        {"open invocations", "#define F(a) a\n" + names + "\n", {"missing ')' after the arguments of F"}},
        {"a directive", "#define X " + names + "\n", {"preprocessor line too long"}},
        {"an #if", "#if " + std::string(1 << 20, '(') + "\n#endif\n",
         {"preprocessor line too long", "expression nested too deeply"}},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = preprocess(c.source);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(outcome.messages, c.messages) << c.what;
        if (TIMED) {
            EXPECT_LT(elapsed, std::chrono::seconds(1)) << c.what;
        }
    }
    // Any bytes at all, with names defined and without.
    for (const char* definitions : {"", "#define F(a,b) a##b #a\n#define X F(X,\n"}) {
        const auto start = std::chrono::steady_clock::now();
        preprocess(definitions + noise);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (TIMED) {
            EXPECT_LT(elapsed, std::chrono::seconds(1));
        }
    }
}

// The steps of substitution are bounded by the size of the source: a
// megabyte of short lines, each expanding as far as one line may, ends
// soon; a source that replaces names on every line never comes near it.
TEST(Preprocessor, SubstitutionOverASourceIsBoundedByItsSize)
{
    std::string hostile;
    for (int i = 1; i <= 40; ++i)
        hostile += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    while (hostile.size() < (1 << 20)) hostile += "A40\n";
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = preprocess(hostile);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (TIMED) {
        EXPECT_LT(elapsed, std::chrono::seconds(2));
    }
    ASSERT_FALSE(outcome.messages.empty());
    EXPECT_EQ(outcome.messages.front(), "line too long after #define substitution");
    EXPECT_EQ(outcome.messages.back(), "too much #define substitution for the size of the source");

    std::string busy = "#define X 0FFH\n#define F(a,b) (a+b)\n#define S(a) #a\n";
    for (int i = 0; i < 100000; ++i) busy += "\tMOV A,#F(X,X) ;\nDB S(X),X\n";
    EXPECT_EQ(preprocess(busy).messages, Messages{});
}

// Random lines of directives, names, brackets, quotes and comments: every
// line returns, with text no longer than the bound.
TEST(Preprocessor, RandomLinesEnd)
{
    static const char* const pieces[] = {
        "#define ", "#define F(a,b) ", "#define G(x) ", "#undef ", "#if ", "#ifdef ", "#elif ", "#else",
        "#endif",   "#include \"f\"",  "#",            "##",       "A",    "B",       "F",      "G",
        "X",        "(",               ")",             ",",        "'",    "\"",      "/*",     "*/",
        ";",        "//",              "\\",            " ",        "1",    "0x1F",    "+",      "?",
        ":",        "defined",         "!",             "0FFH",     "a",    "b",       "x",      "&&",
    };
    std::mt19937 random(12345);
    Preprocessor pp;
    RecordingHost host;
    std::string_view text;
    const auto start = std::chrono::steady_clock::now();
    for (int file = 0; file < 10; ++file) {
        pp.enter_file();
        for (int n = 0; n < 500; ++n) {
            std::string line;
            const int count = static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
            line += random() % 16 == 0 ? "" : "\n";
            host.line = static_cast<uint32_t>(n + 1);
            if (!pp.needs(line)) continue;
            const LineAction action = pp.process(line, text, host);
            if (action == LineAction::Assemble) {
            EXPECT_LE(text.size(), preprocessor_detail::MAX_LINE + 1) << line;
        }
            if (action == LineAction::Include) {
                pp.enter_file();
                pp.process("#if 1\n", text, host);
                pp.leave_file(host);
            }
        }
        pp.leave_file(host);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (TIMED) {
            EXPECT_LT(elapsed, std::chrono::seconds(2));
        }
}

}  // namespace
}  // namespace koral
