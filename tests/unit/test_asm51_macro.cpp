// The ASM51 standard macro engine: block lines, recording with nesting and
// comments, argument lists, expansion with parameters, '&' and LOCAL names,
// the repeat blocks, and the bounds on what it makes and reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "macro/asm51_macro.h"

namespace koral::asm51 {
namespace {

using Strings = std::vector<std::string>;

// Collects the messages; evaluates sums of decimal numbers ("(2+3)") for %.
class TestHost : public MacroHost {
public:
    Strings messages;

    void report(std::string_view message) override { messages.emplace_back(message); }

    std::optional<uint16_t> evaluate(std::string_view expression) override
    {
        unsigned sum = 0;
        unsigned term = 0;
        bool digits = false;
        for (const char c : expression) {
            if (c >= '0' && c <= '9') {
                term = term * 10 + static_cast<unsigned>(c - '0');
                digits = true;
            } else if (c == '+') {
                sum += term;
                term = 0;
            } else if (c != '(' && c != ')' && c != ' ') {
                report("bad expression");
                return std::nullopt;
            }
        }
        if (!digits) return std::nullopt;
        return static_cast<uint16_t>(sum + term);
    }
};

// Records lines after an opening line; every case here closes.
MacroBody record(BlockKind kind, const Strings& parameters, const Strings& lines,
                 TestHost& host)
{
    BodyRecorder recorder(kind, parameters);
    for (const std::string& line : lines)
        if (recorder.add(line + "\n", host)) break;
    EXPECT_TRUE(recorder.closed());
    return recorder.take();
}

std::string text_of(const Expansion& expansion)
{
    std::string text;
    for (const ExpansionLine& line : expansion.lines) text += line.text;
    return text;
}

std::string text_of(const MacroBody& body)
{
    std::string text;
    for (const BodyLine& line : body.lines) text += line.text;
    return text;
}

TEST(Asm51MacroLine, StatementWordsAndWhatFollows)
{
    struct Case {
        std::string_view line;
        MacroWord word;
        std::string_view label;
        std::string_view operands;
    };
    const std::vector<Case> cases = {
        {"DELAY MACRO n, m\n", MacroWord::Macro, "DELAY", "n, m"},
        {"  delay  macro\n", MacroWord::Macro, "delay", ""},
        {"\tREPT 4 ; four\n", MacroWord::Rept, "", "4 ; four"},
        {"LBL: irp r,<0,1>", MacroWord::Irp, "LBL", "r,<0,1>"},
        {"IRPC c,AB", MacroWord::Irpc, "", "c,AB"},
        {"  Endm", MacroWord::Endm, "", ""},
        {"ENDM;done", MacroWord::Endm, "", ";done"},
        {"DONE:ENDM", MacroWord::Endm, "DONE", ""},
        {"\tEXITM", MacroWord::Exitm, "", ""},
        {"LOCAL a, b", MacroWord::Local, "", "a, b"},
        {"ENDMX", MacroWord::None, "", ""},
        {"X ENDM", MacroWord::None, "", ""},
        {"DB 'ENDM'", MacroWord::None, "", ""},
        {"; ENDM", MacroWord::None, "", ""},
        {"NOP ; MACRO", MacroWord::None, "", ""},
        {"$INCLUDE (x)", MacroWord::None, "", ""},
        {"", MacroWord::None, "", ""},
    };
    for (const Case& c : cases) {
        const MacroLine line = read_macro_line(c.line);
        EXPECT_EQ(line.word, c.word) << c.line;
        EXPECT_EQ(line.label, c.label) << c.line;
        EXPECT_EQ(line.operands, c.operands) << c.line;
    }
}

TEST(Asm51MacroRecord, OnlyTheMatchingEndmClosesTheBody)
{
    struct Case {
        const char* what;
        Strings lines;
        size_t closing;  // index of the line add() returns true for
        std::string body;
    };
    const std::vector<Case> cases = {
        {"plain", {"NOP", "ENDM"}, 1, "NOP\n"},
        {"lower case", {" nop", " endm"}, 1, " nop\n"},
        {"nested definition",
         {"INNER MACRO x", "DB x", "ENDM", "NOP", "ENDM"},
         4,
         "INNER MACRO x\nDB x\nENDM\nNOP\n"},
        {"repeat blocks inside",
         {"REPT 2", "IRP r,<1,2>", "IRPC c,ab", "NOP", "ENDM", "ENDM", "ENDM", "ENDM"},
         7,
         "REPT 2\nIRP r,<1,2>\nIRPC c,ab\nNOP\nENDM\nENDM\nENDM\n"},
        {"labelled inner ENDM", {"REPT 2", "X: ENDM", "ENDM"}, 2, "REPT 2\nX: ENDM\n"},
        {"closing ENDM keeps its label", {"NOP", "DONE: ENDM"}, 1, "NOP\nDONE:\n"},
        {"ENDM in quotes, comments or as a label's name",
         {"DB 'ENDM'", "; ENDM", "ENDM2: NOP", "ENDM"},
         3,
         "DB 'ENDM'\n; ENDM\nENDM2: NOP\n"},
        {"EXITM stays", {"EXITM", "ENDM"}, 1, "EXITM\n"},
    };
    for (const Case& c : cases) {
        TestHost host;
        BodyRecorder recorder(BlockKind::Macro);
        size_t closed_at = c.lines.size();
        for (size_t i = 0; i < c.lines.size(); ++i)
            if (recorder.add(c.lines[i] + "\n", host)) {
                closed_at = i;
                break;
            }
        EXPECT_EQ(closed_at, c.closing) << c.what;
        EXPECT_TRUE(recorder.add("NOP\n", host)) << c.what;  // closed stays closed
        EXPECT_EQ(text_of(recorder.take()), c.body) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
    }
}

TEST(Asm51MacroRecord, DoubleSemicolonCommentsAreNotKept)
{
    struct Case {
        std::string_view line;
        std::string_view kept;  // empty: the line is dropped
    };
    const std::vector<Case> cases = {
        {"\tNOP ;; gone", "\tNOP\n"},
        {"NOP;;gone", "NOP\n"},
        {";; a note only", ""},
        {"   ;; indented note", ""},
        {"NOP ; kept ;; also kept", "NOP ; kept ;; also kept\n"},
        {"DB ';;', \";;\" ;; x", "DB ';;', \";;\"\n"},
        {"DB 'It''s;;' ;; x", "DB 'It''s;;'\n"},
        {"; single", "; single\n"},
        {"", "\n"},
    };
    for (const Case& c : cases) {
        TestHost host;
        const MacroBody body = record(BlockKind::Macro, {}, {std::string(c.line), "ENDM"}, host);
        EXPECT_EQ(text_of(body), c.kept) << c.line;
    }
    // Dropped lines keep the later lines' origins where they were read.
    TestHost host;
    const MacroBody body = record(BlockKind::Macro, {}, {";; note", "NOP", "ENDM"}, host);
    ASSERT_EQ(body.lines.size(), 1u);
    EXPECT_EQ(body.lines[0].origin, 1u);
}

TEST(Asm51MacroRecord, LocalLinesAtTheStartGiveTheLocals)
{
    TestHost host;
    const MacroBody body = record(BlockKind::Macro, {"N"},
                                  {"; comment first", "LOCAL again, done", "", "local Next",
                                   "again: DJNZ R7,again", "ENDM"},
                                  host);
    EXPECT_EQ(body.locals, (Strings{"again", "done", "Next"}));
    EXPECT_EQ(text_of(body), "; comment first\n\nagain: DJNZ R7,again\n");
    ASSERT_EQ(body.lines.size(), 3u);
    EXPECT_EQ(body.lines[2].origin, 4u);
    EXPECT_TRUE(host.messages.empty());

    struct Case {
        const char* what;
        Strings lines;
        Strings locals;
        Strings messages;
    };
    const std::vector<Case> cases = {
        {"a LOCAL after a statement is reported and taken",
         {"NOP", "LOCAL x", "ENDM"},
         {"x"},
         {"LOCAL must come right after the MACRO line"}},
        {"a parameter's name", {"LOCAL n, y", "ENDM"}, {"y"}, {"LOCAL name 'n' is also a parameter"}},
        {"twice", {"LOCAL y", "LOCAL Y", "ENDM"}, {"y"}, {"duplicate LOCAL name 'Y'"}},
        {"a bad name", {"LOCAL 1x, y", "ENDM"}, {"y"}, {"invalid LOCAL name '1x'"}},
        {"a nested block's LOCAL is its own", {"REPT 2", "LOCAL z", "ENDM", "ENDM"}, {}, {}},
    };
    for (const Case& c : cases) {
        TestHost case_host;
        const MacroBody case_body = record(BlockKind::Macro, {"N"}, c.lines, case_host);
        EXPECT_EQ(case_body.locals, c.locals) << c.what;
        EXPECT_EQ(case_host.messages, c.messages) << c.what;
    }
}

TEST(Asm51MacroExpand, LocalNamesAreNumberedPerNameAcrossCalls)
{
    TestHost host;
    const MacroBody body =
        record(BlockKind::Macro, {}, {"LOCAL lab, out", "lab: DJNZ R2,lab", "SJMP OUT", "out:", "ENDM"},
               host);
    uint32_t counter = 0;
    const Expansion first = expand(body, {}, counter, host);
    counter += first.locals_used;
    const Expansion second = expand(body, {}, counter, host);
    counter += second.locals_used;
    EXPECT_EQ(text_of(first), "??0000: DJNZ R2,??0000\nSJMP ??0001\n??0001:\n");
    EXPECT_EQ(text_of(second), "??0002: DJNZ R2,??0002\nSJMP ??0003\n??0003:\n");
    EXPECT_EQ(counter, 4u);
    EXPECT_EQ(local_name(0xABCD), "??ABCD");
    EXPECT_EQ(local_name(0x12345), "??12345");
    EXPECT_TRUE(host.messages.empty());
}

TEST(Asm51MacroExpand, ParametersAreReplacedAsWholeWords)
{
    struct Case {
        const char* what;
        Strings parameters;
        std::string line;
        Strings arguments;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a word", {"N"}, "MOV A,#N", {"5"}, "MOV A,#5"},
        {"any case", {"cnt"}, "MOV R2,#CNT+Cnt", {"10"}, "MOV R2,#10+10"},
        {"not inside other words", {"N"}, "MOV NN,N1+AN+N$", {"5"}, "MOV NN,N1+AN+N$"},
        {"not after a digit", {"H"}, "MOV A,#0FFH", {"5"}, "MOV A,#0FFH"},
        {"over a symbol of the name", {"A"}, "MOV A,#1", {"R3"}, "MOV R3,#1"},
        {"the @ is plain text", {"R"}, "MOV A,@R0\nMOV @R,A", {"R1"}, "MOV A,@R0\nMOV @R1,A"},
        {"& before", {"N"}, "PUSH AR&N", {"3"}, "PUSH AR3"},
        {"& after", {"N"}, "MOV A,#N&H", {"12"}, "MOV A,#12H"},
        {"& both sides", {"N"}, "L&N&X:", {"7"}, "L7X:"},
        {"& between two parameters", {"A", "B"}, "DB A&B", {"1", "2"}, "DB 12"},
        {"& next to no parameter stays", {"N"}, "ANL A,#X&0FH", {"5"}, "ANL A,#X&0FH"},
        {"& before a longer word stays", {"N"}, "AR&NX", {"5"}, "AR&NX"},
        {"quoted name stays", {"N"}, "DB 'N',\"N\"", {"5"}, "DB 'N',\"N\""},
        {"quoted name with &", {"N"}, "DB 'X&N', \"&N\", 'N&'", {"5"}, "DB 'X5', \"5\", '5'"},
        {"after a closing quote", {"N"}, "DB 'It''s',N", {"5"}, "DB 'It''s',5"},
        {"in a comment only with &", {"N"}, "NOP ; N is &N", {"5"}, "NOP ; N is 5"},
        {"a quote in a comment", {"N"}, "NOP ; don't N", {"5"}, "NOP ; don't N"},
        {"missing argument is empty", {"N", "M"}, "DB N,M", {"5"}, "DB 5,"},
        {"inserted text is not looked at again", {"N", "M"}, "DB N", {"M", "9"}, "DB M"},
        {"inserted quote leaves the body's code", {"N"}, "DB N,N", {"'"}, "DB ','"},
    };
    for (const Case& c : cases) {
        TestHost host;
        Strings lines;
        size_t from = 0;
        for (size_t feed; (feed = c.line.find('\n', from)) != std::string::npos; from = feed + 1)
            lines.push_back(c.line.substr(from, feed - from));
        lines.push_back(c.line.substr(from));
        lines.push_back("ENDM");
        const MacroBody body = record(BlockKind::Macro, c.parameters, lines, host);
        EXPECT_EQ(text_of(expand(body, c.arguments, 0, host)), c.expected + "\n") << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
    }
}

TEST(Asm51MacroExpand, LinesKeepTheirOriginsAndExtraArgumentsAreReported)
{
    TestHost host;
    const MacroBody body = record(BlockKind::Macro, {"X"}, {"LOCAL l", "", "l: DB X", "ENDM"}, host);
    const Expansion expansion = expand(body, {"1", "2"}, 0, host);
    EXPECT_EQ(host.messages, Strings{"too many macro arguments"});
    ASSERT_EQ(expansion.lines.size(), 2u);
    EXPECT_EQ(expansion.lines[1].text, "??0000: DB 1\n");
    EXPECT_EQ(expansion.lines[1].body_line, 2u);
}

TEST(Asm51MacroArguments, SplitBracketsQuotesAndEscapes)
{
    struct Case {
        std::string_view text;
        Strings arguments;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"   ; comment", {}},
        {"a", {"a"}},
        {"  a , b  ", {"a", "b"}},
        {"#X + 1", {"#X + 1"}},
        {"a,,c", {"a", "", "c"}},
        {",", {"", ""}},
        {"a, ", {"a", ""}},
        {"<a,b>,c", {"a,b", "c"}},
        {"<<a,b>,c>", {"<a,b>,c"}},
        {"< a >", {" a "}},
        {"<a;b> ; comment", {"a;b"}},
        {"x<a,b>y", {"xa,by"}},
        {"X > 3", {"X > 3"}},
        {"'a,b',\"c;d\"", {"'a,b'", "\"c;d\""}},
        {"'a<b', 'x!y'", {"'a<b'", "'x!y'"}},
        {"'open, to the end", {"'open, to the end"}},
        {"a!,b", {"a,b"}},
        {"!<x!>, !!", {"<x>", "!"}},
        {"<a!>b>", {"a>b"}},
        {"a! ", {"a "}},
        {"a!", {"a!"}},
        {"@R0,@A+DPTR", {"@R0", "@A+DPTR"}},
        {"%2+3, %(4+4) ,x%1", {"5", "8", "x%1"}},
        {"<%1>", {"%1"}},
    };
    for (const Case& c : cases) {
        TestHost host;
        EXPECT_EQ(parse_arguments(c.text, host), c.arguments) << c.text;
        EXPECT_TRUE(host.messages.empty()) << c.text;
    }

    struct ErrorCase {
        std::string_view text;
        Strings arguments;
        std::string message;
    };
    const std::vector<ErrorCase> errors = {
        {"<a,b", {"a,b"}, "missing > in macro argument"},
        {"x, <<y>", {"x", "<y>"}, "missing > in macro argument"},
        {"%, b", {"", "b"}, "expression expected after %"},
        {"%Q", {""}, "bad expression"},
    };
    for (const ErrorCase& c : errors) {
        TestHost host;
        EXPECT_EQ(parse_arguments(c.text, host), c.arguments) << c.text;
        EXPECT_EQ(host.messages, Strings{c.message}) << c.text;
    }
}

TEST(Asm51MacroArguments, ParameterNames)
{
    struct Case {
        std::string_view text;
        Strings names;
        Strings messages;
    };
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"a, b ,c ; comment", {"a", "b", "c"}, {}},
        {"src dst", {"src", "dst"}, {}},
        {"_x, ?y, z$1", {"_x", "?y", "z$1"}, {}},
        {"a, 1b, c", {"a", "c"}, {"invalid macro parameter '1b'"}},
        {"a, x+y", {"a"}, {"invalid macro parameter 'x+y'"}},
        {"n, N", {"n"}, {"duplicate macro parameter 'N'"}},
    };
    for (const Case& c : cases) {
        TestHost host;
        EXPECT_EQ(parse_parameters(c.text, host), c.names) << c.text;
        EXPECT_EQ(host.messages, c.messages) << c.text;
    }
    std::string many;
    for (size_t i = 0; i <= MAX_NAMES; ++i) many += "p" + std::to_string(i) + ",";
    TestHost host;
    EXPECT_EQ(parse_parameters(many, host).size(), MAX_NAMES);
    EXPECT_EQ(host.messages, Strings{"too many macro parameters"});
}

TEST(Asm51MacroRepeat, ReptMakesCopiesWithLocalsOfTheirOwn)
{
    TestHost host;
    const MacroBody body = record(BlockKind::Rept, {}, {"LOCAL l", "l: NOP", "ENDM"}, host);
    const Expansion three = expand_rept(body, 3, 5, host);
    EXPECT_EQ(text_of(three), "??0005: NOP\n??0006: NOP\n??0007: NOP\n");
    EXPECT_EQ(three.locals_used, 3u);
    EXPECT_TRUE(expand_rept(body, 0, 0, host).lines.empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST(Asm51MacroRepeat, IrpListsAndIrpcCharacters)
{
    struct Case {
        const char* what;
        bool irpc;
        std::string_view operands;
        std::string body_line;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"IRP", false, "r, <0,1,2>", "PUSH AR&R", "PUSH AR0\nPUSH AR1\nPUSH AR2\n"},
        {"IRP with a comment", false, "x,<a, b> ; two", "DB x", "DB a\nDB b\n"},
        {"IRP nested brackets", false, "x,<<1,2>,3>", "DB x", "DB 1,2\nDB 3\n"},
        {"IRP without brackets", false, "x, 1, 2", "DB x", "DB 1\nDB 2\n"},
        {"IRP empty list: one copy", false, "x,<>", "DB 0&x", "DB 0\n"},
        {"IRPC", true, "c,ABC", "DB '&c'", "DB 'A'\nDB 'B'\nDB 'C'\n"},
        {"IRPC ends at a blank", true, "c, AB CD", "DB '&c'", "DB 'A'\nDB 'B'\n"},
        {"IRPC in brackets", true, "c,<A ,!>> x", "DB '&c'", "DB 'A'\nDB ' '\nDB ','\nDB '>'\n"},
        {"IRPC escape", true, "c,a!;b", "DB '&c'", "DB 'a'\nDB ';'\nDB 'b'\n"},
        {"IRPC empty: one copy", true, "c,", "DB 1&c", "DB 1\n"},
    };
    for (const Case& c : cases) {
        TestHost host;
        const std::optional<RepeatList> list =
            c.irpc ? parse_irpc(c.operands, host) : parse_irp(c.operands, host);
        ASSERT_TRUE(list.has_value()) << c.what;
        const MacroBody body = record(c.irpc ? BlockKind::Irpc : BlockKind::Irp, {list->parameter},
                                      {c.body_line, "ENDM"}, host);
        EXPECT_EQ(text_of(expand_irp(body, list->items, 0, host)), c.expected) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
    }

    struct ErrorCase {
        bool irpc;
        std::string_view operands;
        std::string message;
    };
    const std::vector<ErrorCase> errors = {
        {false, "<a,b>", "IRP: parameter name expected"},
        {false, "x <a,b>", "IRP: ',' expected after the parameter"},
        {true, "", "IRPC: parameter name expected"},
        {true, "1c, ab", "IRPC: parameter name expected"},
    };
    for (const ErrorCase& c : errors) {
        TestHost host;
        EXPECT_FALSE((c.irpc ? parse_irpc(c.operands, host) : parse_irp(c.operands, host)).has_value())
            << c.operands;
        EXPECT_EQ(host.messages, Strings{c.message}) << c.operands;
    }
}

// Each bound ends its work at once with one message, whatever the count
// or sizes asked for.
TEST(Asm51MacroBounds, ExpansionTextIsCutAtWholeLines)
{
    TestHost host;
    const MacroBody body = record(BlockKind::Macro, {"X"}, {"DB X,X,X,X", "ENDM"}, host);
    const Expansion huge = expand(body, {std::string(MAX_LIST_TEXT, '7')}, 0, host);
    EXPECT_TRUE(huge.cut);
    EXPECT_TRUE(huge.lines.empty());  // the one line would not fit
    EXPECT_EQ(host.messages, Strings{"macro expansion too long"});

    host.messages.clear();
    const MacroBody nop = record(BlockKind::Rept, {}, {"NOP", "ENDM"}, host);
    const Expansion billions = expand_rept(nop, 4000000000u, 0, host);
    EXPECT_TRUE(billions.cut);
    EXPECT_EQ(billions.lines.size(), MAX_EXPANSION_TEXT / 4);
    EXPECT_EQ(host.messages, Strings{"macro expansion too long"});

    const MacroBody empty = record(BlockKind::Rept, {}, {"ENDM"}, host);
    EXPECT_TRUE(expand_rept(empty, 4000000000u, 0, host).lines.empty());
}

TEST(Asm51MacroBounds, ExactlyTheLimitFits)
{
    TestHost host;
    const MacroBody body = record(BlockKind::Macro, {"X"}, {"X", "ENDM"}, host);
    const Expansion full = expand(body, {std::string(MAX_EXPANSION_TEXT - 1, 'a')}, 0, host);
    EXPECT_FALSE(full.cut);
    EXPECT_EQ(text_of(full).size(), MAX_EXPANSION_TEXT);
    const Expansion over = expand(body, {std::string(MAX_EXPANSION_TEXT, 'a')}, 0, host);
    EXPECT_TRUE(over.cut);
    EXPECT_EQ(host.messages, Strings{"macro expansion too long"});
}

TEST(Asm51MacroBounds, BodyTextReadIsBoundedWhenParametersVanish)
{
    // Each copy reads 8,001 characters and makes one: the reading stops it.
    std::string vanishing = "X";
    for (int i = 0; i < 4000; ++i) vanishing += "&X";
    TestHost host;
    const MacroBody body = record(BlockKind::Irp, {"X"}, {vanishing, "ENDM"}, host);
    const Expansion expansion = expand_irp(body, Strings(1000, ""), 0, host);
    EXPECT_TRUE(expansion.cut);
    EXPECT_EQ(expansion.lines.size(), MAX_EXPANSION_TEXT / 8002);
    EXPECT_EQ(expansion.lines[0].text, "\n");
    EXPECT_LE(expansion.text_read, MAX_EXPANSION_TEXT);
    EXPECT_EQ(host.messages, Strings{"macro expansion too long"});
}

TEST(Asm51MacroBounds, LongBodiesAndListsAreCut)
{
    TestHost host;
    BodyRecorder recorder(BlockKind::Macro);
    const std::string line(999, 'n');
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(recorder.add(line + "\n", host));
    EXPECT_TRUE(recorder.add("ENDM\n", host));
    const MacroBody body = recorder.take();
    EXPECT_EQ(body.lines.size(), MAX_BODY_TEXT / 1000);
    EXPECT_EQ(host.messages, Strings{"macro body too long"});

    host.messages.clear();
    std::string items = "x,";
    for (int i = 0; i < 9000; ++i) items += "1,";
    const std::optional<RepeatList> list = parse_irp(items, host);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->items.size(), (MAX_LIST_TEXT - 2) / 2 + 1);
    EXPECT_EQ(host.messages, Strings{"IRP list too long"});

    host.messages.clear();
    const std::optional<RepeatList> characters =
        parse_irpc("c," + std::string(MAX_LIST_TEXT, 'z'), host);
    ASSERT_TRUE(characters.has_value());
    EXPECT_EQ(characters->items.size(), MAX_LIST_TEXT - 2);
    EXPECT_EQ(host.messages, Strings{"IRPC list too long"});
}

// Random lines made of the engine's operator characters and block words: every
// input ends, and every result keeps its bounds and line form.
TEST(Asm51MacroRandom, EveryInputEndsWithinTheBounds)
{
    const std::vector<std::string_view> pieces = {
        "<", ">", "!", "%", "&", "'", "\"", ";", ";;", ",", " ", "\t", "N", "m", "L",
        "X", "1", "@R0", "MACRO ", "ENDM", "REPT 3", "IRP ", "IRPC ", "LOCAL L", "EXITM",
        ":", "n&m", "AR&N", "<a,<b>>", "%1+2", "DB "};
    std::mt19937 random(20240615);
    auto random_line = [&](size_t most) {
        std::string line;
        const size_t count = random() % most;
        for (size_t i = 0; i < count; ++i) line += pieces[random() % pieces.size()];
        return line;
    };
    for (int round = 0; round < 500; ++round) {
        TestHost host;
        const Strings parameters = parse_parameters(random_line(4), host);
        BodyRecorder recorder(BlockKind::Macro, parameters);
        const size_t lines = random() % 12;
        for (size_t i = 0; i < lines && !recorder.add(random_line(10), host); ++i) {
        }
        recorder.add("ENDM", host);
        const MacroBody body = recorder.take();
        ASSERT_LE(body.locals.size(), MAX_NAMES);

        Strings arguments = parse_arguments(random_line(12), host);
        if (random() % 8 == 0) arguments.push_back(std::string(random() % 20000, 'w'));
        std::vector<Expansion> expansions;
        expansions.push_back(expand(body, arguments, 0, host));
        expansions.push_back(expand_rept(body, random() % 300, 0, host));
        if (std::optional<RepeatList> list = parse_irp(random_line(10), host))
            expansions.push_back(expand_irp(body, list->items, 0, host));
        if (std::optional<RepeatList> list = parse_irpc(random_line(10), host))
            expansions.push_back(expand_irp(body, list->items, 0, host));
        for (const Expansion& expansion : expansions) {
            ASSERT_LE(text_of(expansion).size(), MAX_EXPANSION_TEXT);
            ASSERT_LE(expansion.text_read, MAX_EXPANSION_TEXT);
            for (const ExpansionLine& line : expansion.lines) {
                ASSERT_FALSE(line.text.empty());
                ASSERT_EQ(line.text.find('\n'), line.text.size() - 1);
            }
        }
    }
}

}  // namespace
}  // namespace koral::asm51
