// #if expressions: C integer constant expressions on 64-bit values, with
// C's numbers and also the Intel-suffixed ones of assembly sources (0FFH,
// 1010B, 17Q). Recursive descent; the depth of brackets, unary operators
// and ?: is bounded, and after the first error the rest is not read.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "lex/preprocessor_engine.h"

namespace koral::preprocessor_detail {

namespace {

// Arithmetic runs on the unsigned bits, where overflow wraps instead of being undefined; the flag
// says how comparisons, divisions and right shifts must read them. -1 is held as 64 one bits with
// is_unsigned false.
struct Value {
    uint64_t bits = 0;
    bool is_unsigned = false;

    bool is_true() const { return bits != 0; }
    int64_t as_signed() const { return static_cast<int64_t>(bits); }
};

// The result is signed whatever the operands were, so (1U < 2) - 2 is -1 and not a huge unsigned
// number.
Value boolean(bool b)
{
    return {b ? 1U : 0U, false};
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// 99 is above the bases used here (2 to 16), so read_digits refuses such a character by its one
// test against the base.
int digit_value(char c)
{
    if (is_digit(c)) return c - '0';
    c = upper(c);
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

enum class Digits : uint8_t { Good, Bad, TooLarge };

// Overflow does not stop the loop, so a wrong digit further on still makes the number Bad and not
// TooLarge. The value is meaningful only when the result is Good.
Digits read_digits(std::string_view digits, unsigned base, uint64_t& value)
{
    if (digits.empty()) return Digits::Bad;
    value = 0;
    bool too_large = false;
    for (char c : digits) {
        const auto d = static_cast<unsigned>(digit_value(c));
        if (d >= base) return Digits::Bad;
        // Tests before multiplying, since the wrapped product would not show the overflow. In base
        // 10 the limit before a digit 5 is 1844674407370955161, so 18446744073709551615 just fits;
        // before a digit 6 it is one lower, and 18446744073709551616 is too large.
        if (value > (std::numeric_limits<uint64_t>::max() - d) / base) too_large = true;
        value = value * base + d;
    }
    return too_large ? Digits::TooLarge : Digits::Good;
}

// An Intel number: digits of the base its last letter names.
std::optional<Digits> read_intel_number(std::string_view word, uint64_t& value)
{
    unsigned base = 0;
    switch (upper(word.back())) {
    case 'H': base = 16; break;
    case 'B': base = 2; break;
    case 'O':
    case 'Q': base = 8; break;
    case 'D': base = 10; break;
    default: return std::nullopt;
    }
    const Digits d = read_digits(word.substr(0, word.size() - 1), base, value);
    if (d == Digits::Bad) return std::nullopt;  // perhaps a C number such as 0x1B
    return d;
}

// A C number: 0x hex, 0b binary, 0 octal or decimal, then u and l suffixes.
Digits read_c_number(std::string_view word, uint64_t& value, bool& is_unsigned)
{
    int u = 0;
    int l = 0;
    // Suffixes come off the end in any order, so 10UL and 10lu both leave 10. This must precede
    // the prefix tests, because a U or L left in place would count as a wrong digit.
    while (!word.empty() && (upper(word.back()) == 'U' || upper(word.back()) == 'L')) {
        (upper(word.back()) == 'U' ? u : l) += 1;
        word.remove_suffix(1);
    }
    if (u > 1 || l > 2 || word.empty()) return Digits::Bad;
    is_unsigned = u == 1;
    // The 0x and 0b tests stand before the octal one, which would refuse the letter. A bare 0x
    // leaves no digits and is Bad. 017 is 15 and 08 is Bad, while a lone 0 is read as decimal.
    if (word.size() > 1 && word[0] == '0' && upper(word[1]) == 'X') return read_digits(word.substr(2), 16, value);
    if (word.size() > 1 && word[0] == '0' && upper(word[1]) == 'B') return read_digits(word.substr(2), 2, value);
    if (word.size() > 1 && word[0] == '0') return read_digits(word.substr(1), 8, value);
    return read_digits(word, 10, value);
}

// Values are computed while reading, without a tree. The calls go from conditional through binary
// and unary to primary, loosest binding first, and a bracket leads from primary back to
// conditional. Each of these starts with the first item of its part in current_ and, on success,
// leaves there the first item after it. After an error they return a zero value, which callers
// drop by testing failed_.
class Evaluator {
public:
    Evaluator(std::string_view text, std::string_view directive, const MacroSet& macros, PreprocessorHost& host)
        : text_(text), directive_(directive), macros_(macros), host_(host)
    {
    }

    int64_t run()
    {
        advance();
        if (current_.kind == Kind::End) {
            fail(std::string(directive_) + " with no expression");
            return 0;
        }
        const Value value = conditional();
        // An item is left over when it cannot continue the expression: "1 2" stops at the 2, "1)"
        // at the bracket.
        if (!failed_ && current_.kind != Kind::End) {
            if (current_.kind == Kind::Invalid)
                fail(not_valid());
            else if (is_op(")"))
                fail("unmatched ')' in " + std::string(directive_));
            else
                fail("missing operator before '" + std::string(current_.text) + "' in " + std::string(directive_));
        }
        // An unsigned result keeps its 64 bits, so 0FFFFFFFFFFFFFFFFH is returned as -1, still not
        // zero.
        return failed_ ? 0 : value.as_signed();
    }

private:
    enum class Kind : uint8_t { End, Number, Character, Name, Operator, Invalid };
    struct Item {
        Kind kind = Kind::End;
        std::string_view text;
    };

    // Brackets, unary operators and ?: nest through the stack.
    class Nesting {
    public:
        explicit Nesting(Evaluator& e) : e_(e)
        {
            // The depth goes up even past the limit, because the destructor will take it down
            // again. The constructor cannot make its caller return, so failed_ must be tested
            // right after a Nesting is made.
            if (++e_.depth_ > MAX_EXPRESSION_DEPTH) e_.fail("expression nested too deeply");
        }
        ~Nesting() { --e_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Evaluator& e_;
    };

    void advance()
    {
        const size_t n = text_.size();
        while (pos_ < n && is_blank(text_[pos_])) ++pos_;
        const size_t start = pos_;
        if (pos_ >= n) {
            current_ = {Kind::End, {}};
            return;
        }
        const char c = text_[pos_];
        Kind kind = Kind::Invalid;
        if (is_digit(c)) {
            while (pos_ < n && is_number_char(text_[pos_])) ++pos_;
            kind = Kind::Number;
        } else if (is_name_start(c) && c != '?') {
            while (pos_ < n && is_name_char(text_[pos_]) && text_[pos_] != '?') ++pos_;
            // A '?' ends the name here, so that X?1:2 splits at the operator.
            kind = Kind::Name;
        } else if (c == '\'' || c == '"') {
            // The lexer finds the closing quote, doubled quotes included. The text keeps its
            // quotes, and character() reports a missing last one. A double-quoted string is taken
            // whole, so that the error shows all of it.
            Lexer lexer(text_.substr(pos_), LexMode::Expression);
            Token token;
            lexer.next(token);
            pos_ += token.text.size();
            kind = c == '\'' ? Kind::Character : Kind::Invalid;
        } else {
            static constexpr std::string_view PAIRS[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
            static constexpr std::string_view SINGLES = "+-*/%<>&^|!~?:()";
            const std::string_view rest = text_.substr(pos_);
            pos_ += 1;
            // Pairs go first, or << would be read as two < operators. A match shows in pos_
            // standing two past start, which is tested below; a lone = is in neither list and
            // stays Invalid.
            for (std::string_view pair : PAIRS) {
                if (rest.starts_with(pair)) {
                    pos_ = start + 2;
                    break;
                }
            }
            if (pos_ == start + 2 || SINGLES.find(c) != std::string_view::npos) kind = Kind::Operator;
        }
        current_ = {kind, text_.substr(start, pos_ - start)};
    }

    bool is_op(std::string_view op) const { return current_.kind == Kind::Operator && current_.text == op; }

    void fail(const std::string& message)
    {
        // Later errors are dropped, so callers may fail twice: character() does so for a single
        // quote with nothing after it.
        if (failed_) return;
        failed_ = true;
        host_.report(message);
    }

    std::string not_valid() const
    {
        return "'" + std::string(current_.text) + "' is not valid in " + std::string(directive_);
    }

    Value conditional()
    {
        const Value test = binary(1);
        if (failed_ || !is_op("?")) return test;
        Nesting nesting(*this);
        if (failed_) return {};
        advance();
        // Saved because this ?: may itself lie in a part that is not evaluated, which must stay
        // switched off. In 1 ? 2 : 1/0 the last arm is read with evaluating_ false and reports
        // nothing.
        const bool evaluating = evaluating_;
        evaluating_ = evaluating && test.is_true();
        const Value if_true = conditional();
        if (!failed_ && !is_op(":")) fail("missing ':' in " + std::string(directive_));
        if (failed_) return {};
        advance();
        evaluating_ = evaluating && !test.is_true();
        // Calling conditional() here groups chains to the right: a ? b : c ? d : e is a ? b : (c ?
        // d : e).
        const Value if_false = conditional();
        evaluating_ = evaluating;
        Value result = test.is_true() ? if_true : if_false;
        // The arm not chosen still counts for the type, as in C: 1 ? -1 : 0U is unsigned and so
        // greater than 0.
        result.is_unsigned = if_true.is_unsigned || if_false.is_unsigned;
        return result;
    }

    // The binding of a binary operator, loosest 1; 0 for none.
    int binding() const
    {
        if (current_.kind != Kind::Operator) return 0;
        static constexpr std::pair<std::string_view, int> TABLE[] = {
            {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
            {"<", 7},  {"<=", 7}, {">", 7},  {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
            {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
        };
        for (const auto& [op, level] : TABLE)
            if (current_.text == op) return level;
        return 0;
    }

    // Takes operators that bind at min_level or tighter. Reading the right operand at level + 1
    // leaves an equal operator to this loop, so 10 - 3 - 2 is 7 - 2. In 2 + 3 * 4 the right
    // operand is read at level 10 and takes 3 * 4, giving 14. The level rises with each direct
    // recursion, which bounds it without a Nesting.
    Value binary(int min_level)
    {
        Value left = unary();
        for (;;) {
            const int level = binding();
            if (failed_ || level == 0 || level < min_level) return left;
            const std::string_view op = current_.text;
            advance();
            const bool evaluating = evaluating_;
            // The right operand of && and || is read without being evaluated
            // when the left decides: 0 && 1/0 is no division by zero.
            if (op == "&&") evaluating_ = evaluating && left.is_true();
            if (op == "||") evaluating_ = evaluating && !left.is_true();
            const Value right = binary(level + 1);
            evaluating_ = evaluating;
            if (failed_) return {};
            left = apply(op, left, right);
        }
    }

    Value apply(std::string_view op, Value a, Value b)
    {
        // As in C, one unsigned operand makes both unsigned: -1 > 0U compares 64 one bits with 0
        // and is true.
        const bool u = a.is_unsigned || b.is_unsigned;
        if (op == "||") return boolean(a.is_true() || b.is_true());
        if (op == "&&") return boolean(a.is_true() && b.is_true());
        if (op == "|") return {a.bits | b.bits, u};
        if (op == "^") return {a.bits ^ b.bits, u};
        if (op == "&") return {a.bits & b.bits, u};
        if (op == "==") return boolean(a.bits == b.bits);
        if (op == "!=") return boolean(a.bits != b.bits);
        if (op == "<") return boolean(u ? a.bits < b.bits : a.as_signed() < b.as_signed());
        if (op == "<=") return boolean(u ? a.bits <= b.bits : a.as_signed() <= b.as_signed());
        if (op == ">") return boolean(u ? a.bits > b.bits : a.as_signed() > b.as_signed());
        if (op == ">=") return boolean(u ? a.bits >= b.bits : a.as_signed() >= b.as_signed());
        if (op == "<<" || op == ">>") return shift(a, b, op == "<<");
        if (op == "+") return {a.bits + b.bits, u};
        if (op == "-") return {a.bits - b.bits, u};
        if (op == "*") return {a.bits * b.bits, u};
        return divide(a, b, op == "%", u);
    }

    Value divide(Value a, Value b, bool remainder, bool u)
    {
        // C++ leaves division by zero undefined, so it must not get past here. In a part that is
        // not evaluated the 0 is a filler that gets thrown away.
        if (b.bits == 0) {
            if (evaluating_) host_.report("division by zero in " + std::string(directive_));
            return {0, u};
        }
        if (u) return {remainder ? a.bits % b.bits : a.bits / b.bits, true};
        // The one signed quotient out of range wraps round, as the other
        // operators do.
        if (a.as_signed() == std::numeric_limits<int64_t>::min() && b.as_signed() == -1)
            return {remainder ? 0 : a.bits, false};
        // Division rounds towards zero and the remainder takes the sign of the dividend: -7 / 2 is
        // -3 and -7 % 2 is -1.
        const int64_t x = a.as_signed();
        const int64_t y = b.as_signed();
        return {static_cast<uint64_t>(remainder ? x % y : x / y), false};
    }

    // The result has the left operand's type. A negative count shifts the
    // other way; a count of 64 or more leaves 0 (or -1 for a negative
    // signed value shifted right).
    static Value shift(Value a, Value b, bool left)
    {
        uint64_t count = b.bits;
        // Negating the unsigned copy gives the size of the count without signed overflow, even for
        // the lowest value. 8 << -2 becomes 8 >> 2, which is 2.
        if (!b.is_unsigned && b.as_signed() < 0) {
            left = !left;
            count = 0 - count;
        }
        const bool negative = !a.is_unsigned && a.as_signed() < 0;
        // Must come before the shifts below, which C++ leaves undefined for counts of 64 or more.
        if (count >= 64) return {left || !negative ? 0 : ~uint64_t{0}, a.is_unsigned};
        if (left) return {a.bits << count, a.is_unsigned};
        if (a.is_unsigned) return {a.bits >> count, true};
        // The signed shift copies the sign bit, so -8 >> 1 is -4; the raw bits would give a large
        // positive number.
        return {static_cast<uint64_t>(a.as_signed() >> count), false};
    }

    Value unary()
    {
        if (current_.kind == Kind::Operator && current_.text.size() == 1 &&
            std::string_view("-+~!").find(current_.text[0]) != std::string_view::npos) {
            Nesting nesting(*this);
            if (failed_) return {};
            const char op = current_.text[0];
            advance();
            // The operator nearest the value is applied first: in -~0 the inner part gives -1 and
            // the whole 1.
            const Value v = unary();
            if (failed_) return {};
            switch (op) {
            case '-': return {0 - v.bits, v.is_unsigned};
            case '~': return {~v.bits, v.is_unsigned};
            case '!': return boolean(!v.is_true());
            default: return v;
            }
        }
        return primary();
    }

    Value primary()
    {
        if (failed_) return {};
        const Item item = current_;
        switch (item.kind) {
        case Kind::Number: advance(); return number(item.text);
        case Kind::Character: advance(); return character(item.text);
        case Kind::Name:
            advance();
            if (item.text == "defined") return defined();
            return {};  // a name that is no macro counts as 0, as in C
        case Kind::Operator:
            if (item.text == "(") {
                Nesting nesting(*this);
                if (failed_) return {};
                advance();
                const Value v = conditional();
                if (!failed_ && !is_op(")")) fail("missing ')' in " + std::string(directive_));
                if (failed_) return {};
                advance();
                return v;
            }
            fail("missing value before '" + std::string(item.text) + "' in " + std::string(directive_));
            return {};
        case Kind::Invalid: fail(not_valid()); return {};
        case Kind::End: break;
        }
        fail("missing value at the end of " + std::string(directive_));
        return {};
    }

    // Takes both defined X and defined(X). The bracket is read here and not by primary(), which
    // would turn the name into 0 instead of looking it up.
    Value defined()
    {
        const bool bracket = is_op("(");
        if (bracket) advance();
        if (current_.kind != Kind::Name) {
            fail("defined without a name in " + std::string(directive_));
            return {};
        }
        const bool known = macros_.contains(current_.text);
        advance();
        if (bracket) {
            if (!is_op(")")) {
                fail("missing ')' after defined in " + std::string(directive_));
                return {};
            }
            advance();
        }
        return boolean(known);
    }

    Value number(std::string_view word)
    {
        uint64_t value = 0;
        bool is_unsigned = false;
        Digits d = Digits::Bad;
        // The Intel reading has precedence, so 10B is 2. 0x1B fails there on the x and becomes 27
        // as a C number.
        if (const auto intel = read_intel_number(word, value))
            d = *intel;
        else
            d = read_c_number(word, value, is_unsigned);
        if (d == Digits::Bad) fail("bad number '" + std::string(word) + "' in " + std::string(directive_));
        if (d == Digits::TooLarge)
            fail("number '" + std::string(word) + "' too large in " + std::string(directive_));
        if (d != Digits::Good) return {};
        // Too large for the signed range: unsigned, as in C.
        return {value, is_unsigned || value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())};
    }

    // 'A' is 65; up to four characters make one value ('AB' is 4142H). A
    // doubled quote is one quote; C's backslash escapes are read too.
    Value character(std::string_view quoted)
    {
        uint64_t value = 0;
        int count = 0;
        bool closed = false;
        // Starts after the opening quote. The break at the closing quote skips ++count, so count
        // holds the characters read: '' gives 0 and is refused, '''' gives one quote, 39.
        for (size_t i = 1; i < quoted.size(); ++count) {
            unsigned c = static_cast<unsigned char>(quoted[i++]);
            if (c == '\'') {
                if (i == quoted.size() || quoted[i] != '\'') {
                    closed = true;
                    break;
                }
                ++i;  // a doubled quote is one quote
            } else if (c == '\\' && i + 1 < quoted.size()) {
                // A backslash with just the closing quote after it is no escape but stands for
                // itself: '\' is 92.
                c = escape(quoted, i);
            }
            // The mask keeps an octal escape within its byte: \777 is 511 and leaves 255.
            value = (value << 8) | (c & 0xFF);
        }
        if (!closed) fail("missing closing quote in " + std::string(directive_));
        if (count == 0) fail("empty character constant in " + std::string(directive_));
        if (count > 4) fail("character constant too long in " + std::string(directive_));
        return {failed_ ? 0 : value, false};
    }

    // The character of the escape whose letter stands at i; i moves past it.
    static unsigned escape(std::string_view body, size_t& i)
    {
        const char c = body[i++];
        switch (c) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'v': return 11;
        case 'x': {
            // Reads at most two digits, so \x41 is 65; with no digit after the x the value is 0.
            unsigned v = 0;
            for (int k = 0; k < 2 && i < body.size() && digit_value(body[i]) < 16; ++k)
                v = v * 16 + static_cast<unsigned>(digit_value(body[i++]));
            return v;
        }
        default: break;
        }
        if (c >= '0' && c <= '7') {
            // This is the first of up to three octal digits: \101 is 65.
            unsigned v = static_cast<unsigned>(c - '0');
            for (int k = 0; k < 2 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++k)
                v = v * 8 + static_cast<unsigned>(body[i++] - '0');
            return v;
        }
        return static_cast<unsigned char>(c);
    }

    std::string_view text_;
    std::string_view directive_;
    const MacroSet& macros_;
    PreprocessorHost& host_;
    size_t pos_ = 0;
    Item current_;
    int depth_ = 0;
    // Not cleared again, so an Evaluator serves for one run().
    bool failed_ = false;
    // False while an operand is read whose value will be dropped. It silences division by zero;
    // syntax errors are reported there all the same.
    bool evaluating_ = true;
};

}  // namespace

// A result of 0 is either a false condition or an error, and the report to host tells them apart.
int64_t evaluate_expression(std::string_view text, std::string_view directive, const MacroSet& macros,
                            PreprocessorHost& host)
{
    return Evaluator(text, directive, macros, host).run();
}

}  // namespace koral::preprocessor_detail
