#include "lex/expression.h"

#include <array>

#include "lex/dialects.h"
#include "lex/lex_state.h"
#include "lex/numbers.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
// The one include up the house: operators, names and their values are
// symbols, and the evaluator reads them where they live.
#include "symbols/symbol_table.h"

namespace koral {

namespace {

EvaluatorState& evaluator()
{
    return lex_state().evaluator;
}

// Brackets and unary operators recurse, so their depth is bounded: no line,
// however long a DEFINE or a macro argument makes it, may run the stack out.
constexpr int MAX_NESTING = 256;

ExpressionNesting& nesting()
{
    return evaluator().nesting;
}

// Skips to where the expression would have ended: the end of the line, or a
// comma, semicolon or closing bracket outside the brackets still open.
void skip_rest_of_expression(int open)
{
    for (;;) {
        int c = next_char();
        if (c == 0 || (open == 0 && (c == ',' || c == ';' || c == ')'))) {
            unget_char();
            return;
        }
        if (c == '(') ++open;
        if (c == ')') --open;
    }
}

// open: the brackets open at this point, one just read included.
uint16_t abandon_expression(int open)
{
    report_error("expression nested too deeply");
    skip_rest_of_expression(open);
    nesting().abandoned = true;
    return 0;
}

// Where bit numbers are checked, one above 7 is an error rather than a bit
// of the next byte (20H.8 is no 21H.0). A number not known yet in pass 1
// (a name defined further down) waits for pass 2, where it is known; one
// never defined has its own message.
[[gnu::cold, gnu::noinline]] uint16_t bit_number_out_of_range(uint16_t b)
{
    if (!dialect_rules().checks_bit_numbers) return b;
    if (!evaluator().result.used_undefined) report_error("bit number out of range");
    return static_cast<uint16_t>(b & 7);
}

uint16_t op_bit(uint16_t a, uint16_t b)
{
    evaluator().result.is_bit = true;
    if (b > 7) b = bit_number_out_of_range(b);
    if (a >= 0x20 && a <= 0x2F) return static_cast<uint16_t>((a - 0x20) * 8 + b);
    if (a >= 0x80 && a <= 0xF0 && a % 8 == 0) return static_cast<uint16_t>(a + b);
    // In pass 1 a base not defined yet (FLAGS.1 above FLAGS EQU 20H) has no
    // address to check; pass 2 checks it with its value.
    if (!evaluator().final_pass && evaluator().result.used_undefined) return 0;
    report_error("Invalid Bit address");
    return 0;
}

uint16_t op_logical_or(uint16_t a, uint16_t b) { return (a != 0 || b != 0) ? 1 : 0; }
uint16_t op_logical_and(uint16_t a, uint16_t b) { return (a != 0 && b != 0) ? 1 : 0; }
uint16_t op_or(uint16_t a, uint16_t b) { return a | b; }
uint16_t op_xor(uint16_t a, uint16_t b) { return a ^ b; }
uint16_t op_and(uint16_t a, uint16_t b) { return a & b; }
uint16_t op_eq(uint16_t a, uint16_t b) { return a == b; }
uint16_t op_ne(uint16_t a, uint16_t b) { return a != b; }
uint16_t op_lt(uint16_t a, uint16_t b) { return a < b; }
uint16_t op_le(uint16_t a, uint16_t b) { return a <= b; }
uint16_t op_gt(uint16_t a, uint16_t b) { return a > b; }
uint16_t op_ge(uint16_t a, uint16_t b) { return a >= b; }
uint16_t op_shl(uint16_t a, uint16_t b)
{
    unsigned count = b & 0xFF;
    return count >= 16 ? 0 : static_cast<uint16_t>(a << count);
}
uint16_t op_shr(uint16_t a, uint16_t b)
{
    unsigned count = b & 0xFF;
    return count >= 16 ? 0 : static_cast<uint16_t>(a >> count);
}
uint16_t op_add(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a + b); }
uint16_t op_sub(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a - b); }
uint16_t op_mul(uint16_t a, uint16_t b) { return static_cast<uint16_t>(unsigned(a) * b); }
uint16_t op_div(uint16_t a, uint16_t b)
{
    if (b == 0) {
        report_error("Division by zero");
        return 0;
    }
    return a / b;
}
uint16_t op_mod(uint16_t a, uint16_t b)
{
    if (b == 0) {
        report_error("Division by zero");
        return 0;
    }
    return a % b;
}

// The precedence is the symbol's value, so the dialect's table is chosen
// once, when the operators are registered; a larger value binds tighter.
// ASM51 binds OR with XOR, all comparisons alike, and the shifts with the
// multiplications. Keil's A51 puts the comparisons loosest, then AND, OR
// and XOR alike, then the shifts, + -, and * / MOD. The symbol forms take
// the level of their word forms.
struct Precedence {
    uint16_t koral;
    uint16_t intel;
    uint16_t keil;
};

struct OperatorDef {
    std::string_view name;
    Precedence precedence;
    OperatorHandler handler;
};

// Named levels of Keil's table (the '.' of bit addresses and koral's || and
// && stay below it, as in the other tables).
constexpr uint16_t KEIL_COMPARE = 4, KEIL_LOGIC = 5, KEIL_SHIFT = 6, KEIL_ADD = 7, KEIL_MUL = 8;

constexpr OperatorDef SYMBOL_OPERATORS[] = {
    {".", {1, 1, 1}, op_bit},
    {"||", {2, 2, 2}, op_logical_or},
    {"&&", {3, 3, 3}, op_logical_and},
    {"|", {4, 4, KEIL_LOGIC}, op_or},
    {"^", {5, 4, KEIL_LOGIC}, op_xor},
    {"&", {6, 6, KEIL_LOGIC}, op_and},
    {"==", {7, 8, KEIL_COMPARE}, op_eq},
    {"!=", {7, 8, KEIL_COMPARE}, op_ne},
    {"<", {8, 8, KEIL_COMPARE}, op_lt},
    {"<=", {8, 8, KEIL_COMPARE}, op_le},
    {">", {8, 8, KEIL_COMPARE}, op_gt},
    {">=", {8, 8, KEIL_COMPARE}, op_ge},
    {"<<", {9, 11, KEIL_SHIFT}, op_shl},
    {">>", {9, 11, KEIL_SHIFT}, op_shr},
    {"+", {10, 10, KEIL_ADD}, op_add},
    {"-", {10, 10, KEIL_ADD}, op_sub},
    {"*", {11, 11, KEIL_MUL}, op_mul},
    {"/", {11, 11, KEIL_MUL}, op_div},
    {"%", {11, 11, KEIL_MUL}, op_mod},
};

constexpr OperatorDef WORD_OPERATORS[] = {
    {"OR", {4, 4, KEIL_LOGIC}, op_or},
    {"XOR", {5, 4, KEIL_LOGIC}, op_xor},
    {"AND", {6, 6, KEIL_LOGIC}, op_and},
    {"EQ", {7, 8, KEIL_COMPARE}, op_eq},
    {"NE", {7, 8, KEIL_COMPARE}, op_ne},
    {"LT", {8, 8, KEIL_COMPARE}, op_lt},
    {"LE", {8, 8, KEIL_COMPARE}, op_le},
    {"GT", {8, 8, KEIL_COMPARE}, op_gt},
    {"GE", {8, 8, KEIL_COMPARE}, op_ge},
    {"SHR", {9, 11, KEIL_SHIFT}, op_shr},
    {"SHL", {9, 11, KEIL_SHIFT}, op_shl},
    {"DIV", {11, 11, KEIL_MUL}, op_div},
    {"MOD", {11, 11, KEIL_MUL}, op_mod},
};

uint16_t precedence_of(const OperatorDef& op)
{
    switch (dialect_rules().operators) {
    case OperatorTable::Intel: return op.precedence.intel;
    case OperatorTable::Keil: return op.precedence.keil;
    case OperatorTable::Koral: break;
    }
    return op.precedence.koral;
}

// In a syntax whose NOT takes binary operators, the loosest it takes: in
// Intel's table the comparisons and all above them (up to the next AND, OR
// or XOR); in Keil's none, since NOT binds as tightly as HIGH and LOW. Read
// once per NOT, which is rare.
constexpr uint16_t INTEL_NOT_OPERAND = 8;
constexpr uint16_t NO_BINARY_OPERATOR = KEIL_MUL + 1;

uint16_t not_operand_precedence()
{
    return dialect_rules().operators == OperatorTable::Keil ? NO_BINARY_OPERATOR
                                                            : INTEL_NOT_OPERAND;
}

// The evaluator is instantiated once per syntax; evaluate_expression picks
// the instance, so the default language pays nothing for ASM51's forms.
// A term normally leaves the operator after it unread; a NOT that takes
// comparisons reads its whole operand, operators included, and says so
// through operator_read.
template <const SyntaxRules& S>
uint16_t read_term(bool& operator_read);
template <const SyntaxRules& S>
uint16_t climb(uint16_t left, uint16_t min_precedence);

Symbol* operator_named(std::string_view name)
{
    Symbol* symbol = symbol_lookup(name);
    return symbol && symbol->type == SymbolType::Operator ? symbol : nullptr;
}

template <const SyntaxRules& S>
Symbol* read_operator()
{
    if (nesting().abandoned) return nullptr;
    int c = skip_blanks();
    if (c == 0 || c == ',' || c == ';' || c == ')') return nullptr;
    std::string_view word = readword();
    if constexpr (S.equality_symbols) {
        // Equality written "=" and inequality "<>".
        if (word == "=") {
            if (Symbol* eq = operator_named("==")) return eq;
        } else if (word == "<" && skip_blanks() == '>') {
            next_char();
            skip_blanks();
            if (Symbol* ne = operator_named("!=")) return ne;
        }
    }
    Symbol* symbol = symbol_lookup(word);
    if (!symbol) {
        report_error("String '%.*s' found where Operator expected", int(word.size()), word.data());
        return nullptr;
    }
    if (symbol->type != SymbolType::Operator) {
        std::string_view type = symbol_type_name(symbol->type);
        report_error("%.*s '%.*s' found where Operator expected", int(type.size()), type.data(),
                     int(word.size()), word.data());
        return nullptr;
    }
    return symbol;
}

// A term and every operator binding tighter than min_precedence after it.
template <const SyntaxRules& S>
uint16_t climb(uint16_t left, uint16_t min_precedence)
{
    while (evaluator().pending_operator && evaluator().pending_operator->value >= min_precedence) {
        Symbol* op = evaluator().pending_operator;
        bool operator_read = false;
        uint16_t right = read_term<S>(operator_read);
        if (!S.not_takes_comparisons || !operator_read) evaluator().pending_operator = read_operator<S>();
        while (evaluator().pending_operator && evaluator().pending_operator->value > op->value)
            right = climb<S>(right, static_cast<uint16_t>(op->value + 1));
        // An abandoned operand is no value: applying it could only add
        // messages (a division by zero, an invalid bit).
        if (nesting().abandoned) return 0;
        left = op->handler.apply(left, right);
    }
    return left;
}

template <const SyntaxRules& S>
uint16_t inner_expression()
{
    bool operator_read = false;
    uint16_t left = read_term<S>(operator_read);
    if (!S.not_takes_comparisons || !operator_read) {
        // Most expressions are one term: nothing follows it but the end of
        // the operand.
        const int c = skip_blanks();
        if (c == 0 || c == ',' || c == ';' || c == ')') {
            evaluator().pending_operator = nullptr;
            return left;
        }
        evaluator().pending_operator = read_operator<S>();
    }
    return climb<S>(left, 1);
}

uint16_t character_constant()
{
    std::string_view word = readword();
    int c = 0;
    if (!word.empty()) {
        if (word[0] == '\\') {
            std::string_view escaped = readword();
            c = escaped.empty() ? 0 : escape_character(static_cast<unsigned char>(escaped[0]));
        } else {
            c = static_cast<unsigned char>(word[0]);
        }
    }
    if (next_char() != '\'') unget_char();
    // Characters are signed bytes: 0x80-0xFF give 0xFF80-0xFFFF.
    return static_cast<uint16_t>(static_cast<int8_t>(static_cast<uint8_t>(c)));
}

// Quoted strings: a quoted text of one or two characters is their value, the first
// one the high byte; a doubled quote stands for one. The text is read from
// just after the opening quote, blanks included.
uint16_t quoted_value(std::string_view quote)
{
    const char delimiter = quote[0];
    set_position(static_cast<size_t>(quote.data() - current_text()) + 1);
    unsigned value = 0;
    size_t length = 0;
    for (;;) {
        int c = next_char();
        if (c == 0) {
            report_error("missing closing quote");
            unget_char();
            break;
        }
        if (c == delimiter) {
            if (next_char() != delimiter) {
                unget_char();
                break;
            }
        }
        value = (value << 8 | static_cast<unsigned>(c)) & 0xFFFF;
        ++length;
    }
    if (length == 0) report_error("Value or Expression expected");
    if (length > 2) report_error("string too long in expression");
    return static_cast<uint16_t>(value);
}

// The accumulator's address, for A.n in a bit operand.
constexpr uint16_t ACC_ADDRESS = 0xE0;

// A alone is the register, never a name; before '.' it is the accumulator
// as a byte, so that A.3 is ACC.3. The '.' is left unread.
bool is_accumulator_byte(std::string_view word)
{
    return word.size() == 1 && (word[0] == 'A' || word[0] == 'a') && skip_blanks() == '.';
}

// What a label not defined yet was worth at the end of the earlier pass 1,
// while the sizing of generic jumps looks ahead; its value when no such
// pass defined it. Out of line: only that sizing comes here.
[[gnu::noinline, gnu::cold]] uint16_t forward_label_value(const Symbol& symbol,
                                                          std::string_view word)
{
    evaluator().result.is_bit = false;
    const ForwardValues& forward = *evaluator().forward;
    const auto found = forward.find(forward_value_key(word));
    if (found != forward.end()) return found->second;
    evaluator().forward_missing = true;
    return symbol.value;
}

template <const SyntaxRules& S>
[[gnu::flatten]] uint16_t name_term(std::string_view word)
{
    Symbol* symbol = symbol_lookup(word);
    if (!symbol) {
        if constexpr (S.accumulator_bits) {
            if (is_accumulator_byte(word)) return ACC_ADDRESS;
        }
        // A forward reference: remembered as a label that is used but not
        // yet defined.
        symbol_insert(word, SymbolType::Label, 0xFFFF);
        evaluator().result.used_undefined = true;
        return 0xFFFF;
    }
    switch (symbol->type) {
    case SymbolType::Label:
    case SymbolType::Const:
    case SymbolType::Bit:
        if (symbol->type == SymbolType::Label && symbol->flags == 0) {
            evaluator().result.used_undefined = true;
            if (evaluator().final_pass)
                report_error("Label '%.*s' : Undefined", int(word.size()), word.data());
            if (evaluator().forward != nullptr) return forward_label_value(*symbol, word);
        }
        evaluator().result.is_bit = symbol->type == SymbolType::Bit;
        return symbol->value;
    default: {
        std::string_view type = symbol_type_name(symbol->type);
        report_error("'%.*s' type %.*s is not permitted in expressions", int(word.size()),
                     word.data(), int(type.size()), type.data());
        return 0;
    }
    }
}

// NUL takes the rest of its operand, up to a comment, as text: 0FFFFH (so
// that NOT NUL X is false) when there is none, else 0. After a macro's
// arguments are put in, `IF NUL X` reads `IF NUL ` for an empty X.
uint16_t nul_term()
{
    const int first = skip_blanks();
    if (first == 0 || first == ';') return 0xFFFF;
    char quote = 0;
    for (int c = next_char(); c != 0; c = next_char()) {
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = static_cast<char>(c);
        } else if (c == ';') {
            unget_char();
            break;
        }
    }
    return 0;
}

enum class Unary : uint8_t { None, Not, High, Low };

struct UnaryWord {
    std::string_view spelling;  // as written; with folded names in any case
    Unary op;
};

constexpr UnaryWord UNARY_WORDS[] = {
    {"NOT", Unary::Not}, {"not", Unary::Not}, {"HIGH", Unary::High}, {"LOW", Unary::Low}};

// The letters a unary word can begin with: a name that begins with another
// letter is a name at once. Made from the table, so that a new unary word
// is found in every spelling the syntax allows.
template <const SyntaxRules& S>
inline constexpr std::array<bool, 256> UNARY_LEADS = [] {
    std::array<bool, 256> leads{};
    for (const UnaryWord& word : UNARY_WORDS) {
        const auto c = static_cast<unsigned char>(word.spelling[0]);
        leads[c] = true;
        if (S.fold_case) {
            leads[static_cast<unsigned char>(fold_upper(static_cast<char>(c)))] = true;
            if (c >= 'A' && c <= 'Z') leads[c - 'A' + 'a'] = true;
        }
    }
    return leads;
}();

template <const SyntaxRules& S>
Unary unary_word(std::string_view word)
{
    for (const UnaryWord& unary : UNARY_WORDS) {
        if (word.size() != unary.spelling.size()) continue;
        if (S.fold_case ? same_name_folded(word, unary.spelling) : word == unary.spelling)
            return unary.op;
    }
    return Unary::None;
}

// The term after a unary operator.
template <const SyntaxRules& S>
uint16_t unary_operand(bool& operator_read)
{
    if (nesting().unary >= MAX_NESTING) return abandon_expression(nesting().brackets);
    ++nesting().unary;
    uint16_t value = read_term<S>(operator_read);
    --nesting().unary;
    return value;
}

// Flattened, as name_term: a term is the innermost step of nearly every
// operand, and its word reader, number reader and symbol lookup are each
// a small step that costs less inlined than called.
template <const SyntaxRules& S>
[[gnu::flatten]] uint16_t read_term(bool& operator_read)
{
    std::string_view word = readword();
    if (word.empty() || word[0] == ';') {
        report_error("Value or Expression expected");
        if (word.empty())
            unget_char();
        else
            set_position(static_cast<size_t>(word.data() - current_text()));
        return 0;
    }
    // Numbers first: they are the most common terms, and none of the unary
    // operators begins with a digit.
    if (is_digit(static_cast<unsigned char>(word[0]))) return parse_number(word);
    // Names are the next most common: only those spelled like a unary
    // operator need the comparisons below.
    const auto lead = static_cast<unsigned char>(word[0]);
    if (is_letter(lead) && !UNARY_LEADS<S>[lead]) return name_term<S>(word);
    if constexpr (S.nul_operator) {
        if (equals_folded(word, "NUL")) return nul_term();
    }
    if (word == "~") return static_cast<uint16_t>(~unary_operand<S>(operator_read));
    if (word == "-") return static_cast<uint16_t>(-unary_operand<S>(operator_read));
    if constexpr (S.unary_plus) {
        if (word == "+") return unary_operand<S>(operator_read);
    }
    switch (unary_word<S>(word)) {
    case Unary::Not:
        if constexpr (S.not_takes_comparisons) {
            // NOT applies to the binary operators that bind tighter than
            // it does: in Intel's table everything up to the next AND, OR
            // or XOR.
            bool inner_read = false;
            uint16_t operand = unary_operand<S>(inner_read);
            if (!inner_read) evaluator().pending_operator = read_operator<S>();
            operator_read = true;
            return static_cast<uint16_t>(~climb<S>(operand, not_operand_precedence()));
        } else {
            return static_cast<uint16_t>(~unary_operand<S>(operator_read));
        }
    case Unary::High: return static_cast<uint16_t>((unary_operand<S>(operator_read) >> 8) & 0xFF);
    case Unary::Low: return static_cast<uint16_t>(unary_operand<S>(operator_read) & 0xFF);
    case Unary::None: break;
    }
    if (word == "(") {
        if (nesting().brackets >= MAX_NESTING) return abandon_expression(nesting().brackets + 1);
        ++nesting().brackets;
        uint16_t value = inner_expression<S>();
        --nesting().brackets;
        if (nesting().abandoned) return 0;
        std::string_view close = readword();
        if (close.empty() || close[0] != ')') report_error("Unmatched Bracket in expression");
        return value;
    }
    if (word == "/") {
        evaluator().result.complemented = true;
        word = readword();
        if (word.empty()) return parse_number(word);
    }
    int first = static_cast<unsigned char>(word[0]);
    if (is_letter(first) || first == '_' || (S.question_mark_names && first == '?'))
        return name_term<S>(word);
    if (first == '$') return evaluator().location ? evaluator().location() : uint16_t{0};
    if constexpr (S.quoted_strings) {
        if (first == '\'' || first == '"') return quoted_value(word);
    } else {
        if (word == "'") return character_constant();
    }
    return parse_number(word);
}

}  // namespace

ExpressionValue evaluate_expression()
{
    evaluator().result = ExpressionValue{};
    nesting() = ExpressionNesting{};
    const uint16_t value = with_syntax([]<const SyntaxRules& S>() { return inner_expression<S>(); });
    evaluator().result.value = nesting().abandoned ? uint16_t{0} : value;
    return evaluator().result;
}

[[gnu::cold]] std::string forward_value_key(std::string_view name)
{
    std::string key;
    key.assign(name.data(), name.size());
    if (syntax_rules().fold_case)
        for (char& c : key) c = fold_upper(c);
    return key;
}

[[gnu::cold]] ExpressionValue evaluate_with_forward_values(const ForwardValues& forward,
                                                           bool& known)
{
    const QuietReports quiet;
    evaluator().forward = &forward;
    evaluator().forward_missing = false;
    const ExpressionValue result = evaluate_expression();
    known = !evaluator().forward_missing;
    evaluator().forward = nullptr;
    return result;
}

void evaluator_start_pass(int pass)
{
    evaluator().final_pass = pass == 2;
}

void register_operators()
{
    for (const OperatorDef& op : SYMBOL_OPERATORS)
        symbol_insert(op.name, SymbolType::Operator, precedence_of(op), op.handler);
}

void register_operator_words()
{
    for (const OperatorDef& op : WORD_OPERATORS)
        symbol_insert(op.name, SymbolType::Operator, precedence_of(op), op.handler);
}

}  // namespace koral
