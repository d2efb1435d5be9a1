// MPL expressions: the arguments of EVAL, SET, IF, WHILE, REPEAT and
// SUBSTR after their text has been expanded.
//
// Binding, tightest first: parentheses; HIGH LOW and the signs; * / MOD SHL
// SHR; + -; EQ NE LT LE GT GE; NOT; AND OR XOR (one level, left to right, as
// the MPL operator list has them). Arithmetic is signed 16-bit and wraps.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/mpl_internal.h"

namespace koral::mpl::detail {

namespace {

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536 and 0FFFFH becomes -1.
// Values passed between parser levels stay in -32768..32767 because of it.
int32_t wrap(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
// The unsigned view of the same 16 bits: -1 gives 65535. HIGH, LOW, the shifts and hex output use
// it so that sign extension cannot leak in.
uint16_t bits(int32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }

// Eq to Ge must stay adjacent and in this order: relation() recognizes its operators by that
// range.
enum class Op : uint8_t {
    None, Number, Open, Close, Plus, Minus, Times, Divide,
    High, Low, Mod, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge, Not, And, Or, Xor,
};

struct Word {
    std::string_view text;
    Op op;
};
constexpr std::array<Word, 15> WORDS = {{
    {"HIGH", Op::High}, {"LOW", Op::Low}, {"MOD", Op::Mod}, {"SHL", Op::Shl}, {"SHR", Op::Shr},
    {"EQ", Op::Eq},     {"NE", Op::Ne},   {"LT", Op::Lt},   {"LE", Op::Le},   {"GT", Op::Gt},
    {"GE", Op::Ge},     {"NOT", Op::Not}, {"AND", Op::And}, {"OR", Op::Or},   {"XOR", Op::Xor},
}};

int digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than any base, so number() rejects the character with its ordinary range check.
    return 99;
}

// Recursive descent with one token of lookahead. Each binding level is a method that calls the
// next tighter one, from logical() down to primary(), and returns with op_ on the first token it
// did not use. The first failure stays in status_; the operator loops then stop, and the numbers
// still being returned mean nothing until run() replaces them with 0.
class Parser {
public:
    Parser(std::string_view text, bool keil, int max_nesting) : text_(text), keil_(keil), nesting_left_(max_nesting)
    {
        next();
    }

    ExprResult run()
    {
        int32_t v = logical();
        // A token left over, as in "1 2" or "1)", makes the expression bad. Empty text has already
        // failed in primary().
        if (status_ == ExprStatus::Ok && op_ != Op::None) status_ = ExprStatus::Bad;
        return {status_, status_ == ExprStatus::Ok ? v : 0};
    }

private:
    // Never overwrites an earlier failure: in "(1/0+2)" primary() finds '+' where it wants ')',
    // yet the status stays DivisionByZero.
    void fail() { if (status_ == ExprStatus::Ok) status_ = ExprStatus::Bad; }

    // One token into op_ (and number_); Op::None at the end, Bad status
    // for a character no expression holds.
    void next()
    {
        while (pos_ < text_.size() && (is_logical_blank(text_[pos_]) || text_[pos_] == '\f' || text_[pos_] == '\v')) {
            ++pos_;
        }
        if (pos_ >= text_.size()) {
            op_ = Op::None;
            return;
        }
        const char c = text_[pos_];
        if (c >= '0' && c <= '9') {
            number();
            return;
        }
        if (c == '\'') {
            character();
            return;
        }
        if (is_ident_start(c)) {
            size_t end = pos_;
            while (end < text_.size() && is_ident_char(text_[end])) ++end;
            const std::string_view word = text_.substr(pos_, end - pos_);
            pos_ = end;
            for (const Word& w : WORDS) {
                if (equal_folded(word, w.text)) {
                    op_ = w.op;
                    return;
                }
            }
            op_ = Op::None;
            fail();
            return;
        }
        ++pos_;
        switch (c) {
        case '(': op_ = Op::Open; return;
        case ')': op_ = Op::Close; return;
        case '+': op_ = Op::Plus; return;
        case '-': op_ = Op::Minus; return;
        case '*': op_ = Op::Times; return;
        case '/': op_ = Op::Divide; return;
        default: op_ = Op::None; fail(); return;
        }
    }

    // A number: digits and letters up to the suffix B, O, Q, D or H (none
    // is decimal); Keil also allows '$' between digits and the 0x prefix.
    void number()
    {
        size_t end = pos_;
        while (end < text_.size() && (is_ident_char(text_[end]) || (keil_ && text_[end] == '$'))) ++end;
        std::string_view word = text_.substr(pos_, end - pos_);
        pos_ = end;
        op_ = Op::Number;
        uint32_t base = 10;
        // Tested before the suffixes, because hex digits may look like one: 0x1B is 27 here, not a
        // binary number ending in B.
        if (keil_ && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
            base = 16;
            word.remove_prefix(2);
        } else {
            // Only the last character counts as a suffix, so 1BH is 27 while 1B is binary 1 and 1D
            // is decimal 1.
            switch (upper(word.back())) {
            case 'H': base = 16; word.remove_suffix(1); break;
            case 'B': base = 2; word.remove_suffix(1); break;
            case 'O': case 'Q': base = 8; word.remove_suffix(1); break;
            case 'D': base = 10; word.remove_suffix(1); break;
            default: break;
            }
        }
        if (word.empty() || word.front() == '$' || word.back() == '$') {
            fail();
            return;
        }
        uint32_t value = 0;
        for (char c : word) {
            if (c == '$') continue;
            const int d = digit_value(c);
            if (d >= static_cast<int>(base)) {
                fail();
                return;
            }
            // Masking at each digit keeps the low 16 bits and stops long numbers from overflowing:
            // 70000 gives 4464.
            value = (value * base + static_cast<uint32_t>(d)) & 0xFFFF;
        }
        number_ = wrap(value);
    }

    // One or two characters in single quotes.
    void character()
    {
        const size_t close = text_.find('\'', pos_ + 1);
        op_ = Op::Number;
        // Rejects a missing closing quote, an empty pair and more than two characters.
        if (close == std::string_view::npos || close == pos_ + 1 || close > pos_ + 3) {
            pos_ = text_.size();
            fail();
            return;
        }
        uint32_t value = 0;
        // The first character lands in the high byte: 'AB' is 4142H. The unsigned cast keeps bytes
        // above 7FH from smearing sign bits over it.
        for (size_t i = pos_ + 1; i < close; ++i) value = (value << 8) | static_cast<unsigned char>(text_[i]);
        number_ = wrap(value);
        pos_ = close + 1;
    }

    // Bounds the recursion, and with it the stack. leave() gives the level back, so depth is
    // limited and not the number of parentheses or prefix operators.
    bool enter()
    {
        if (--nesting_left_ < 0) {
            fail();
            return false;
        }
        return true;
    }
    void leave() { ++nesting_left_; }

    // Both operands are evaluated, with no short circuit: "0 AND 1/0" still reports a division by
    // zero. With one shared level, "1 OR 1 AND 0" is (1 OR 1) AND 0, which is 0.
    int32_t logical()
    {
        int32_t v = negation();
        while (status_ == ExprStatus::Ok && (op_ == Op::And || op_ == Op::Or || op_ == Op::Xor)) {
            const Op op = op_;
            next();
            const int32_t r = negation();
            v = op == Op::And ? (v & r) : op == Op::Or ? (v | r) : (v ^ r);
            v = wrap(v);
        }
        return v;
    }

    int32_t negation()
    {
        if (op_ != Op::Not) return relation();
        if (!enter()) return 0;
        next();
        // A bitwise complement, not a logical one: NOT 0 is -1 and NOT 1 is -2. is_true() looks at
        // the low bit, so these still act as true and false.
        const int32_t v = wrap(~negation());
        leave();
        return v;
    }

    // Comparisons are signed, so 0FFFFH LT 0 is true. Chains go left to right on the 0 or 1 so
    // far: "3 GT 2 GT 1" becomes 1 GT 1, which is 0.
    int32_t relation()
    {
        int32_t v = sum();
        while (status_ == ExprStatus::Ok && op_ >= Op::Eq && op_ <= Op::Ge) {
            const Op op = op_;
            next();
            const int32_t r = sum();
            bool t = false;
            switch (op) {
            case Op::Eq: t = v == r; break;
            case Op::Ne: t = v != r; break;
            case Op::Lt: t = v < r; break;
            case Op::Le: t = v <= r; break;
            case Op::Gt: t = v > r; break;
            default: t = v >= r; break;
            }
            v = t ? 1 : 0;
        }
        return v;
    }

    int32_t sum()
    {
        int32_t v = product();
        while (status_ == ExprStatus::Ok && (op_ == Op::Plus || op_ == Op::Minus)) {
            const Op op = op_;
            next();
            const int32_t r = product();
            v = wrap(op == Op::Plus ? int64_t{v} + r : int64_t{v} - r);
        }
        return v;
    }

    int32_t product()
    {
        int32_t v = unary();
        while (status_ == ExprStatus::Ok &&
               (op_ == Op::Times || op_ == Op::Divide || op_ == Op::Mod || op_ == Op::Shl || op_ == Op::Shr)) {
            const Op op = op_;
            next();
            const int32_t r = unary();
            // A failed operand comes back as 0; without this check "4 / )" would be reported as a
            // division by zero.
            if (status_ != ExprStatus::Ok) return 0;
            switch (op) {
            case Op::Times: v = wrap(int64_t{v} * r); break;
            case Op::Divide:
            case Op::Mod:
                if (r == 0) {
                    status_ = ExprStatus::DivisionByZero;
                    return 0;
                }
                // Division truncates toward zero: -7 / 2 is -3 and -7 MOD 2 is -1. -32768 / -1
                // wraps back to -32768.
                v = wrap(op == Op::Divide ? int64_t{v} / r : int64_t{v} % r);
                break;
            // The count is taken as unsigned, so a negative one is at least 32768 and gives 0.
            // Testing it first also avoids an undefined C++ shift.
            case Op::Shl: v = bits(r) >= 16 ? 0 : wrap(uint32_t{bits(v)} << bits(r)); break;
            // A logical shift that brings in zeros: -2 SHR 1 is 7FFFH.
            default: v = bits(r) >= 16 ? 0 : wrap(bits(v) >> bits(r)); break;
            }
        }
        return v;
    }

    // Prefix operators take only the next operand, so "HIGH 1234H + 1" is 12H + 1. They recurse to
    // allow runs such as "- - 5", each using one nesting level.
    int32_t unary()
    {
        if (op_ == Op::High || op_ == Op::Low || op_ == Op::Minus || op_ == Op::Plus) {
            const Op op = op_;
            if (!enter()) return 0;
            next();
            const int32_t v = unary();
            leave();
            switch (op) {
            case Op::High: return (bits(v) >> 8) & 0xFF;
            case Op::Low: return bits(v) & 0xFF;
            case Op::Minus: return wrap(-int64_t{v});
            default: return v;
            }
        }
        return primary();
    }

    int32_t primary()
    {
        // number() sets op_ to Number even when it fails, so this check keeps a stale number_ from
        // being used.
        if (status_ != ExprStatus::Ok) return 0;
        if (op_ == Op::Number) {
            // Copied first, since next() may overwrite number_.
            const int32_t v = number_;
            next();
            return v;
        }
        if (op_ == Op::Open) {
            if (!enter()) return 0;
            next();
            const int32_t v = logical();
            leave();
            if (op_ != Op::Close) {
                fail();
                return 0;
            }
            next();
            return v;
        }
        fail();
        return 0;
    }

    // A view only: the caller's text must outlive the parser.
    std::string_view text_;
    // Just past the token held in op_.
    size_t pos_ = 0;
    bool keil_;
    int nesting_left_;
    Op op_ = Op::None;
    int32_t number_ = 0;
    ExprStatus status_ = ExprStatus::Ok;
};

}  // namespace

bool equal_folded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Trimming comes first, so the 40 characters and the "..." test apply to the trimmed text; exactly
// 40 characters are shown whole.
std::string shown(std::string_view text)
{
    constexpr size_t SHOWN_TEXT = 40;
    while (!text.empty() && is_logical_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_logical_blank(text.back())) text.remove_suffix(1);
    std::string s(text.substr(0, SHOWN_TEXT));
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    }
    if (text.size() > SHOWN_TEXT) s += "...";
    return s;
}

ExprResult evaluate_expression(std::string_view text, bool keil_number_forms, int max_nesting)
{
    return Parser(text, keil_number_forms, max_nesting).run();
}

std::string format_number(int32_t value, NumberFormat format)
{
    if (format == NumberFormat::Decimal) return std::to_string(wrap(value));
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    std::string hex;
    uint16_t v = bits(value);
    // Runs at least once, so that zero still yields a digit.
    do {
        hex.insert(hex.begin(), DIGITS[v & 0xF]);
        v = static_cast<uint16_t>(v >> 4);
    } while (v != 0);
    // number() needs a leading decimal digit, as FFH would be scanned as a word. 255 becomes 0FFH,
    // 5 becomes 05H and 16 stays 10H.
    if (hex.size() < 2 || hex.front() > '9') hex.insert(hex.begin(), '0');
    hex.push_back('H');
    return hex;
}

}  // namespace koral::mpl::detail
