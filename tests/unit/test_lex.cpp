// Tokenizer, numeric literals and the expression evaluator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.h"
#include "output/out_stream.h"
#include "listing/diagnostics.h"
#include "lex/dialects.h"
#include "lex/expression.h"
#include "lex/numbers.h"
#include "lex/tokenizer.h"
#include "symbols/symbol_table.h"
#include "console_capture.h"

using namespace koral;

namespace {

std::vector<std::string> words_of(const std::string& line)
{
    set_text(line.c_str());
    std::vector<std::string> words;
    for (;;) {
        std::string_view w = readword();
        if (w.empty()) break;
        words.emplace_back(w);
    }
    return words;
}

}  // namespace

TEST(Tokenizer, SplitsWords)
{
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"MOV A , #12H ; x", {"MOV", "A", ",", "#", "12H", ";", "x"}},
        {"a<=b", {"a", "<=", "b"}},
        {"a<>b", {"a", "<", ">", "b"}},
        {"!x", {"!", "x"}},
        {"LOOP_1: $INCLUDE 0FFH+1", {"LOOP_1", ":", "$INCLUDE", "0FFH", "+", "1"}},
        {"x||y&&z!=w", {"x", "||", "y", "&&", "z", "!=", "w"}},
        {"   \t  ", {}},
        {"A\n B", {"A"}},  // the newline ends the line
        {"\x80\xff" "ab", {"\x80", "\xff", "ab"}},  // high bytes are one-character words
    };
    for (const Case& c : cases) EXPECT_EQ(words_of(c.line), c.words) << c.line;
}

TEST(Tokenizer, PeekingAndFields)
{
    set_text("WORD");
    EXPECT_EQ(readword(), "WORD");
    EXPECT_EQ(skip_blanks(), 0);

    set_text("  name.ext  rest");
    EXPECT_EQ(read_field(), "name.ext");
    EXPECT_EQ(next_char(), 'r');

    set_text("x ");
    readword();
    size_t before = text_offset();
    EXPECT_FALSE(more_on_line());
    EXPECT_EQ(text_offset(), before);

    bool no_blank = true;
    set_text(" LABEL");
    skip_blanks(&no_blank);
    EXPECT_FALSE(no_blank);
    set_text("LABEL");
    skip_blanks(&no_blank);
    EXPECT_TRUE(no_blank);

    set_text("TITLE   My  title  \n");
    readword();
    EXPECT_EQ(read_rest(), "My  title  ");

    set_text("abc def");
    readword();
    readword();
    EXPECT_EQ(word_start_offset(), 4u);
}

TEST(Numbers, ParsesSuffixesAndBases)
{
    set_default_base(10);
    const std::pair<const char*, uint16_t> ok[] = {
        {"0FFH", 255}, {"0ffh", 255}, {"255", 255},   {"255D", 255}, {"255T", 255},
        {"377O", 255}, {"11111111B", 255}, {"65536", 0}, {"65535", 0xFFFF}, {"0", 0},
    };
    for (auto [word, value] : ok) {
        uint32_t errors = error_count();
        EXPECT_EQ(parse_number(word), value) << word;
        EXPECT_EQ(error_count(), errors) << word;
    }
}

TEST(Numbers, ReportsMalformedNumbers)
{
    set_default_base(10);
    uint16_t value = 0;
    std::string out = captured([&] { value = parse_number("12X"); });
    EXPECT_EQ(value, 0xFFFF);
    EXPECT_NE(out.find("character 'X' found while reading number base"), std::string::npos);
    EXPECT_NE(out.find("character 'X' found while reading number\r\n"), std::string::npos);

    out = captured([&] { value = parse_number("19B"); });
    EXPECT_EQ(value, 0xFFFF);
    EXPECT_NE(out.find("character '9' found while reading number"), std::string::npos);

    out = captured([&] { value = parse_number(std::string(50, '1')); });
    EXPECT_NE(out.find("number has too many digits"), std::string::npos);
    out = captured([&] { value = parse_number(""); });
    EXPECT_NE(out.find("number expected"), std::string::npos);
}

TEST(Numbers, DefaultBaseSixteen)
{
    set_default_base(16);
    std::string out = captured([] { EXPECT_EQ(parse_number("1F"), 31); });
    EXPECT_NE(out.find("character 'F' found while reading number base"), std::string::npos);
    EXPECT_EQ(parse_number("12"), 18);
    EXPECT_EQ(parse_number("1B"), 1);
    EXPECT_EQ(parse_number("1D"), 1);
    EXPECT_EQ(parse_number("10"), 16);
    set_default_base(10);
}

class Evaluator : public testing::Test {
protected:
    void SetUp() override
    {
        symbol_table_clear();
        register_operator_words();
        symbol_remove("DIV", true);
        register_operators();
        symbol_insert("P1", SymbolType::Const, 0x90);
        symbol_insert("FLAG", SymbolType::Bit, 0x20);
        symbol_insert("MOV", SymbolType::Mnemonic, 0);
        Symbol* here = symbol_insert("HERE", SymbolType::Label, 0x1234);
        here->flags = FLAG_LOCATED;
        set_default_base(10);
        evaluator_start_pass(1);
    }

    uint16_t eval(const std::string& text) { return evaluate(text).value; }

    ExpressionValue evaluate(const std::string& text)
    {
        line = text;
        set_text(line.c_str());
        return evaluate_expression();
    }

    std::string line;
};

TEST_F(Evaluator, Values)
{
    const std::pair<const char*, uint16_t> cases[] = {
        {"1+2*3*4", 25},       {"10-2-3", 5},         {"100/10/2", 5},
        {"1+2<<3*2+1", 384},   {"2*3+4*5+6", 32},     {"-2*3", 0xFFFA},
        {"HIGH 1234H+1", 0x13}, {"LOW(1234H)", 0x34}, {"~0", 0xFFFF},
        {"NOT 1", 0xFFFE},     {"not 0", 0xFFFF},     {"1 SHL 4", 16},
        {"16 SHR 4", 1},       {"1 << 16", 0},        {"-1 < 0", 0},
        {"3 == 3", 1},         {"3 EQ 4", 0},         {"2 && 0", 0},
        {"0 || 5", 1},         {"7 MOD 4", 3},        {"6 AND 3 OR 8", 10},
        {"2FH.7", 0x7F},       {"20H.0", 0},          {"0E0H.7", 0xE7},
        {"P1.2+1", 0x93},      {"'A'", 65},           {"'AB'", 65},
        {"'\\n'", 10},         {"'\\N'", 10},         {"'\\q'", 'q'},
        {"' '", 39},           {"'", 0},              {"HERE", 0x1234},
        {"(1+2)*3", 9},        {"0FFFFH+2", 1},       {"5 XOR 1", 4},
    };
    for (auto [text, value] : cases) EXPECT_EQ(eval(text), value) << text;
}

TEST_F(Evaluator, WhatTheValueRecordTells)
{
    struct Case {
        const char* text;
        uint16_t value;
        bool is_bit, complemented, used_undefined;
    };
    const std::vector<Case> cases = {
        {"P1.2", 0x92, true, false, false},    {"FLAG", 0x20, true, false, false},
        {"FLAG+P1", 0xB0, false, false, false},  // the last name decides
        {"P1", 0x90, false, false, false},     {"/FLAG", 0x20, true, true, false},
        {"FWD+(1)", 0, false, false, true},    // 0xFFFF + 1
        {"FWD", 0xFFFF, false, false, true},   {"HERE", 0x1234, false, false, false},
    };
    for (const Case& c : cases) {
        const ExpressionValue result = evaluate(c.text);
        EXPECT_EQ(result.value, c.value) << c.text;
        EXPECT_EQ(result.is_bit, c.is_bit) << c.text;
        EXPECT_EQ(result.complemented, c.complemented) << c.text;
        EXPECT_EQ(result.used_undefined, c.used_undefined) << c.text;
    }
}

TEST_F(Evaluator, StopsBeforeCommaAndComment)
{
    EXPECT_EQ(eval("1+2, 3"), 3);
    EXPECT_EQ(next_char(), ',');
    EXPECT_EQ(eval("4 ; comment"), 4);
    EXPECT_EQ(next_char(), ';');
}

TEST_F(Evaluator, Messages)
{
    struct Case {
        const char* text;
        uint16_t value;
        const char* message;
    };
    const Case cases[] = {
        {"30H.1", 0, "Invalid Bit address"},
        {"0F8H.0", 0, "Invalid Bit address"},
        {"1 or 2", 1, "String 'or' found where Operator expected"},
        {"1 2", 1, "String '2' found where Operator expected"},
        {"1 MOV", 1, "MNEMONIC 'MOV' found where Operator expected"},
        {"MOV", 0, "'MOV' type MNEMONIC is not permitted in expressions"},
        {"OR", 0, "'OR' type OPERATOR is not permitted in expressions"},
        {"(1+2", 3, "Unmatched Bracket in expression"},
        {"", 0, "Value or Expression expected"},
        {"1+", 1, "Value or Expression expected"},
        {"5/0", 0, "Division by zero"},
        {"5 MOD 0", 0, "Division by zero"},
        {"1 DIV 2", 1, "String 'DIV' found where Operator expected"},
    };
    for (const Case& c : cases) {
        uint16_t value = 0xAAAA;
        std::string out = captured([&] { value = eval(c.text); });
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.text << " -> " << out;
    }
}

TEST_F(Evaluator, UndefinedLabelInFinalPass)
{
    eval("LATER");  // entered as used-but-undefined
    evaluator_start_pass(2);
    uint16_t value = 0;
    std::string out = captured([&] { value = eval("LATER"); });
    EXPECT_EQ(value, 0xFFFF);
    EXPECT_NE(out.find("Label 'LATER' : Undefined"), std::string::npos);
    evaluator_start_pass(1);
}

TEST(EvaluatorNesting, DepthIsBoundedAndTheRestSkipped)
{
    // Brackets and unary operators recurse: 256 levels of each are fine, one
    // more is one message, value 0, and reading goes on after the
    // expression (here at the comma), with no message from the rest.
    const auto brackets = [](int n, std::string_view inner) {
        return std::string(static_cast<size_t>(n), '(') + std::string(inner) +
               std::string(static_cast<size_t>(n), ')');
    };
    const auto minus = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "- ";
        return s + "7";
    };
    struct Case {
        std::string text;
        uint16_t value;
        uint32_t messages;
    };
    const Case cases[] = {
        {brackets(256, "7") + ", 9", 7, 0},
        {brackets(257, "7") + ", 9", 0, 1},
        {"1/" + brackets(300, "0") + "+(2), 9", 0, 1},  // no division by zero
        {brackets(300, "1)+(2") + ", 9", 0, 1},
        {"30H." + brackets(257, "1") + ", 9", 0, 1},  // no invalid bit address
        {minus(256) + ", 9", 7, 0},
        {minus(257) + ", 9", 0, 1},
        {"HIGH " + brackets(300, "7") + ", 9", 0, 1},
    };
    symbol_table_clear();
    register_operators();
    evaluator_start_pass(1);
    for (const Case& c : cases) {
        std::string line = c.text;
        uint16_t value = 0xAAAA;
        const uint32_t before = error_count();
        std::string out = captured([&] {
            set_text(line.c_str());
            value = evaluate_expression().value;
        });
        EXPECT_EQ(value, c.value) << c.text.substr(0, 40);
        EXPECT_EQ(error_count() - before, c.messages) << out;
        if (c.messages == 1) {
            EXPECT_NE(out.find("expression nested too deeply"), std::string::npos) << out;
        }
        EXPECT_EQ(next_char(), ',') << c.text.substr(0, 40);
    }
    // The next expression starts afresh.
    std::string line = brackets(256, "3");
    set_text(line.c_str());
    EXPECT_EQ(evaluate_expression().value, 3);
}

// The ASM51 dialect: names in any case, quoted values of one or two
// characters, ASM51's precedence and its "=" and "<>".
class Asm51Evaluator : public Evaluator {
protected:
    void SetUp() override
    {
        set_dialect_rules(ASM51_RULES);
        set_symbol_case_folding(true);
        Evaluator::SetUp();
    }
    void TearDown() override
    {
        set_dialect_rules(KORAL_RULES);
        set_symbol_case_folding(false);
        symbol_table_clear();
    }
};

TEST_F(Asm51Evaluator, Values)
{
    const std::pair<const char*, uint16_t> cases[] = {
        {"p1", 0x90},          {"Here", 0x1234},      {"1 shl 2 + 1", 5},
        {"17 Mod 5 SHL 1", 4}, {"high 1234H+1", 0x13}, {"Low 1234H", 0x34},
        {"NOT 1 + 1", 0xFFFD}, {"not 0 and 0FH", 0x0F}, {"1 OR 2 XOR 3", 0},
        {"3 = 3", 1},          {"3 <> 3", 0},         {"3 < > 4", 1},
        {"1 + 1 = 2", 1},      {"'A'", 0x41},         {"'AB'", 0x4142},
        {"' '", 0x20},         {"''''", 0x27},        {"\"z\"", 0x7A},
        {"'\\'", 0x5C},        {"'A'+1", 0x42},       {"P1.2+1", 0x93},
    };
    for (auto [text, value] : cases) EXPECT_EQ(eval(text), value) << text;
}

TEST_F(Asm51Evaluator, Messages)
{
    const std::pair<const char*, const char*> cases[] = {
        {"'ABC'", "string too long in expression"},
        {"'AB", "missing closing quote"},
        {"''", "Value or Expression expected"},
    };
    for (const auto& [text, message] : cases) {
        const char* source = text;
        std::string out = captured([&] { eval(source); });
        EXPECT_NE(out.find(message), std::string::npos) << text << " -> " << out;
    }
}

TEST_F(Asm51Evaluator, NestingIsBoundedToo)
{
    // ASM51's NOT reads its operand with the operators after it: its
    // recursion is bounded like the other unary operators.
    const auto repeated = [](std::string_view word, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.append(word).push_back(' ');
        return s + "1";
    };
    const std::pair<std::string, uint32_t> cases[] = {
        {repeated("NOT", 256), 0}, {repeated("NOT", 257), 1},
        {repeated("high", 300), 1}, {std::string(300, '(') + "1", 1},
    };
    for (const auto& [text, messages] : cases) {
        const uint32_t before = error_count();
        uint16_t value = 0xAAAA;
        const std::string& source = text;  // clang 14 cannot capture a structured binding
        std::string out = captured([&] { value = eval(source); });
        EXPECT_EQ(error_count() - before, messages) << text.substr(0, 20) << " -> " << out;
        if (messages != 0) {
            EXPECT_EQ(value, 0) << text.substr(0, 20);
        }
    }
}

// Pass 1 cannot check the base of a bit that is defined further down.
TEST_F(Evaluator, UndefinedBitBaseInFirstPass)
{
    ExpressionValue result;
    std::string out = captured([&] { result = evaluate("LATER.1"); });
    EXPECT_EQ(out.find("Invalid Bit address"), std::string::npos) << out;
    EXPECT_TRUE(result.is_bit);
}

// ASM51's further names and numbers: '?' in names, octal Q, C's 0x, '$'
// between digits, unary '+', A.n for ACC.n, and the bit number checked.
TEST_F(Asm51Evaluator, FurtherNamesAndNumbers)
{
    symbol_insert("?TMP", SymbolType::Const, 7);
    symbol_insert("A?B", SymbolType::Const, 8);
    const std::pair<const char*, uint16_t> cases[] = {
        {"?TMP", 7},           {"a?b+1", 9},           {"17Q", 15},
        {"17q", 15},           {"17o", 15},            {"0x1F", 0x1F},
        {"0X1b", 0x1B},        {"0xFFFF", 0xFFFF},     {"1111$0000B", 0xF0},
        {"0FF$FFH", 0xFFFF},   {"1$2$3$4", 1234},      {"0x12$34", 0x1234},
        {"7$7q", 077},         {"+5", 5},              {"- +5", 0xFFFB},
        {"2*+3", 6},           {"A.3", 0xE3},          {"a . 7", 0xE7},
        {"20H.7", 0x07},       {"P1.0", 0x90},
    };
    for (auto [text, value] : cases) {
        const uint32_t before = error_count();
        uint16_t got = 0;
        const char* source = text;  // clang 14 cannot capture a structured binding
        std::string out = captured([&] { got = eval(source); });
        EXPECT_EQ(got, value) << text;
        EXPECT_EQ(error_count(), before) << text << " -> " << out;
    }
}

TEST_F(Asm51Evaluator, FurtherNumberFormsReportTheirFaults)
{
    const std::pair<const char*, const char*> cases[] = {
        {"18Q", "character '8' found while reading number"},
        {"0x", "number expected"},
        {"0x1G", "character 'G' found while reading number"},
        {"1$$0", "character '$' found while reading number"},
        {"10$B", "character '$' found while reading number"},
        {"10$", "character '$' found while reading number base"},
        {"20H.8", "bit number out of range"},
        {"P1.9", "bit number out of range"},
    };
    for (const auto& [text, message] : cases) {
        const char* source = text;
        std::string out = captured([&] { eval(source); });
        EXPECT_NE(out.find(message), std::string::npos) << text << " -> " << out;
    }
    // A bit number out of range names a bit of the byte still, and a number
    // not known yet (pass 1) waits for pass 2.
    std::string out = captured([&] { EXPECT_EQ(eval("20H.9"), 0x01); });
    out = captured([&] { EXPECT_TRUE(evaluate("20H.LATER").is_bit); });
    EXPECT_EQ(out.find("bit number out of range"), std::string::npos) << out;
}

// The default language keeps its forms: none of ASM51's additions apply.
TEST_F(Evaluator, AsmFiftyOneFormsStayFaultsHere)
{
    const std::pair<const char*, const char*> cases[] = {
        {"17Q", "character 'Q' found while reading number base"},
        {"0x1F", "character 'x' found while reading number"},
        {"1111$0000B", "character '$' found while reading number"},
        {"+5", "character '+' found while reading number"},
    };
    for (const auto& [text, message] : cases) {
        const char* source = text;
        std::string out = captured([&] { eval(source); });
        EXPECT_NE(out.find(message), std::string::npos) << text << " -> " << out;
    }
    // 20H.8 is the bit after 20H.7, as it always was.
    std::string out = captured([&] { EXPECT_EQ(eval("20H.8"), 0x08); });
    EXPECT_EQ(out.find("out of range"), std::string::npos) << out;
    EXPECT_EQ(words_of("?TMP"), (std::vector<std::string>{"?", "TMP"}));
}

TEST(Tokenizer, QuestionMarkContinuesNamesInAsm51)
{
    set_dialect_rules(ASM51_RULES);
    EXPECT_EQ(words_of("?C_START: MOV A,#?TMP+X?1"),
              (std::vector<std::string>{"?C_START", ":", "MOV", "A", ",", "#", "?TMP", "+", "X?1"}));
    set_dialect_rules(KORAL_RULES);
    EXPECT_EQ(words_of("X?1"), (std::vector<std::string>{"X", "?", "1"}));
}
