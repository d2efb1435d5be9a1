// The MPL built-in functions: DEFINE, SET, EVAL, IF, WHILE, REPEAT, EXIT,
// LEN, SUBSTR, MATCH, the string comparisons, IN, OUT and METACHAR.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "macro/mpl_internal.h"

namespace koral::mpl::detail {

namespace {

std::string_view builtin_name(Builtin b)
{
    switch (b) {
    case Builtin::Eqs: return "EQS";
    case Builtin::Nes: return "NES";
    case Builtin::Lts: return "LTS";
    case Builtin::Les: return "LES";
    case Builtin::Gts: return "GTS";
    default: return "GES";
    }
}

bool valid_metachar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u != 0x7F && !is_ident_char(c) && c != '(' && c != ')' && c != '*' && c != '\'';
}

// Where pattern first occurs in text (as an identifier standing alone when
// whole_word), each character compared charged to work: the search gives
// up (the caller then ends the pass) once work passes work_limit.
size_t find_counted(std::string_view text, std::string_view pattern, bool whole_word, bool fold, uint64_t& work,
                    uint64_t work_limit)
{
    for (size_t i = 0; i + pattern.size() <= text.size() && work <= work_limit; ++i) {
        if (whole_word && i > 0 && is_ident_char(text[i - 1])) continue;
        size_t k = 0;
        while (k < pattern.size() && (fold ? upper(text[i + k]) == upper(pattern[k]) : text[i + k] == pattern[k])) ++k;
        work += k + 1;
        if (k < pattern.size()) continue;
        if (!whole_word || i + k == text.size() || !is_ident_char(text[i + k])) return i;
    }
    return std::string_view::npos;
}

}  // namespace

void Expander::builtin(Stream& in, Sink out, Context ctx, Builtin which, bool star, uint32_t line)
{
    std::string value;
    switch (which) {
    case Builtin::Define: define(in, ctx, star, line); return;
    case Builtin::Set: set(in, ctx, line); return;
    case Builtin::Eval: eval(in, out, ctx, line); return;
    case Builtin::If: if_function(in, out, ctx, line); return;
    case Builtin::While: while_function(in, out, ctx, line); return;
    case Builtin::Repeat: repeat_function(in, out, ctx, line); return;
    case Builtin::Substr: substr(in, out, ctx, line); return;
    case Builtin::Match: match(in, ctx, line); return;
    case Builtin::Metachar: metachar(in, ctx, line); return;
    case Builtin::Exit:
        if (exitables_ == 0) {
            error("EXIT outside a macro or loop", line, ctx);
        } else {
            exiting_ = true;
        }
        return;
    case Builtin::Len:
        if (open_paren(in, "LEN", ctx, line) && expanded_arg(in, value, ctx, "LEN", line)) {
            put(out, format_number(static_cast<int32_t>(value.size()), state_.options.numbers));
        }
        return;
    case Builtin::Out:
        if (open_paren(in, "OUT", ctx, line) && expanded_arg(in, value, ctx, "OUT", line)) {
            host_.write_console(value);
        }
        return;
    case Builtin::In:
        if (host_.read_console_line(value)) {
            value.push_back('\n');
            put(out, value);
        }
        return;
    default: compare(in, out, ctx, which, line); return;
    }
}

// ---- Argument helpers ----

// Blanks and tabs may stand between a built-in's name and its '('.
bool Expander::open_paren(Stream& in, std::string_view what, Context ctx, uint32_t line)
{
    const size_t start = in.pos();
    while (in.has(0) && is_blank(in.peek())) in.advance();
    if (in.has(0) && in.peek() == '(') {
        in.advance();
        return true;
    }
    in.seek(start);
    error("missing '(' after " + std::string(what), line, ctx);
    return false;
}

// Between the parts of DEFINE, IF, WHILE, REPEAT and MATCH: blanks and
// line ends, then the '(' of the next part (consumed). Nothing is consumed
// when no '(' comes.
bool Expander::skip_to_paren(Stream& in)
{
    const size_t start = in.pos();
    while (in.has(0) && is_logical_blank(in.peek())) in.advance();
    if (in.has(0) && in.peek() == '(') {
        in.advance();
        return true;
    }
    in.seek(start);
    return false;
}

// THEN, ELSE, FI or LOCAL after blanks and line ends, in any case, standing
// alone (ELSEWHERE is no ELSE); consumed only when it is there.
bool Expander::keyword(Stream& in, std::string_view word)
{
    const size_t start = in.pos();
    while (in.has(0) && is_logical_blank(in.peek())) in.advance();
    size_t k = 0;
    for (; k < word.size(); ++k) {
        if (!in.has(k) || upper(in.peek(k)) != word[k]) break;
    }
    if (k == word.size() && !(in.has(k) && is_ident_char(in.peek(k)))) {
        in.advance(k);
        return true;
    }
    in.seek(start);
    return false;
}

// After a '(': the text up to the matching ')', expanded.
bool Expander::expanded_arg(Stream& in, std::string& value, Context ctx, std::string_view what, uint32_t line)
{
    const ScanEnd end = scan(in, Sink{&value, max_output()}, Terminator{Terminator::Kind::Paren, {}}, ctx);
    if (end == ScanEnd::End) not_closed(what, line, ctx);
    return end == ScanEnd::Closed;
}

// The same up to a ',' at depth 0; a ')' there ends the arguments too soon.
bool Expander::expanded_arg_before_comma(Stream& in, std::string& value, Context ctx, std::string_view what,
                                         uint32_t line)
{
    const ScanEnd end = scan(in, Sink{&value, max_output()}, Terminator{Terminator::Kind::ParenOrComma, {}}, ctx);
    if (end == ScanEnd::End) not_closed(what, line, ctx);
    if (end == ScanEnd::Closed) error("missing ',' in " + std::string(what), line, ctx);
    return end == ScanEnd::Comma;
}

// After a '(': the text up to the matching ')' as written.
bool Expander::raw_arg(Stream& in, std::string& value, Context ctx, std::string_view what, uint32_t line)
{
    const ScanEnd end = collect_raw(in, &value, line, ctx);
    if (end == ScanEnd::End) not_closed(what, line, ctx);
    return end == ScanEnd::Closed;
}

bool Expander::expand_text(const std::string& text, std::string& value, Context ctx, uint32_t line)
{
    Stream s(text, line, &state_.work);
    scan(s, Sink{&value, max_output()}, Terminator{}, ctx);
    return !stopping();
}

// numeric_of names the function whose argument must be a number (SUBSTR,
// REPEAT); other expressions are just bad.
bool Expander::evaluate(std::string_view text, int32_t& value, Context ctx, uint32_t line,
                        std::string_view numeric_of)
{
    const int nesting = state_.options.limits.max_depth * CONSTRUCT_DEPTH_FACTOR + CONSTRUCT_DEPTH_EXTRA;
    const ExprResult r = evaluate_expression(text, state_.options.keil_number_forms, nesting);
    if (r.status == ExprStatus::Ok) {
        value = r.value;
        return true;
    }
    if (r.status == ExprStatus::DivisionByZero) {
        error("division by zero", line, ctx);
    } else if (!numeric_of.empty()) {
        error("non-numeric argument '" + shown(text) + "' of " + std::string(numeric_of), line, ctx);
    } else {
        error("bad expression '" + shown(text) + "'", line, ctx);
    }
    return false;
}

bool Expander::loop_iteration(Context ctx, uint32_t line)
{
    if (state_.exhausted || stopping()) return false;
    if (++state_.calls > state_.options.limits.max_calls) {
        stop_pass(line, ctx);
        return false;
    }
    return true;
}

void Expander::set_value(std::string_view name, std::string value)
{
    auto def = std::make_shared<MacroDef>();
    def->name = std::string(name);
    def->body = std::move(value);
    def->is_value = true;
    state_.macros[key(name)] = std::move(def);
}

// ---- The functions ----

// %DEFINE(name pattern) [LOCAL ids] (body): the body expanded now; with
// %*DEFINE it is kept as written and expanded at each call.
void Expander::define(Stream& in, Context ctx, bool literal, uint32_t line)
{
    std::string head;
    if (!open_paren(in, "DEFINE", ctx, line) || !raw_arg(in, head, ctx, "DEFINE", line)) return;
    size_t i = 0;
    while (i < head.size() && is_logical_blank(head[i])) ++i;
    const size_t name_start = i;
    while (i < head.size() && is_ident_char(head[i])) ++i;
    auto def = std::make_shared<MacroDef>();
    def->name = head.substr(name_start, i - name_start);
    def->pattern = parse_pattern(std::string_view(head).substr(i), state_.metachar, state_.options.names_fold_case);
    const std::string what = "macro '" + shown(def->name) + "'";

    if (keyword(in, "LOCAL")) {
        for (;;) {
            while (in.has(0) && (is_logical_blank(in.peek()) || in.peek() == ',')) in.advance();
            if (!in.has(0) || !is_ident_start(in.peek())) break;
            def->locals.push_back(read_identifier(in));
        }
    }
    if (!skip_to_paren(in)) {
        error("missing body in the definition of " + what, line, ctx);
        return;
    }
    const std::string body_of = "body of " + what;
    if (!(literal ? raw_arg(in, def->body, ctx, body_of, line) : expanded_arg(in, def->body, ctx, body_of, line))) {
        return;
    }
    if (def->name.empty() || !is_ident_start(def->name.front())) {
        error("bad macro name in DEFINE", line, ctx);
    } else if (find_builtin(def->name) != Builtin::None) {
        error("built-in '" + shown(def->name) + "' cannot be redefined", line, ctx);
    } else {
        state_.macros[key(def->name)] = std::move(def);
    }
}

// %SET(name, expression)
void Expander::set(Stream& in, Context ctx, uint32_t line)
{
    if (!open_paren(in, "SET", ctx, line)) return;
    while (in.has(0) && is_logical_blank(in.peek())) in.advance();
    const std::string name = read_identifier(in);
    while (in.has(0) && is_logical_blank(in.peek())) in.advance();
    if (name.empty() || !is_ident_start(name.front()) || !in.has(0) || in.peek() != ',') {
        const bool bad_name = name.empty() || !is_ident_start(name.front());
        error(bad_name ? "bad variable name in SET" : "missing ',' in SET", line, ctx);
        if (collect_raw(in, nullptr, line, ctx) == ScanEnd::End) not_closed("SET", line, ctx);
        return;
    }
    in.advance();
    std::string text;
    int32_t value = 0;
    if (!expanded_arg(in, text, ctx, "SET", line) || !evaluate(text, value, ctx, line, {})) return;
    if (find_builtin(name) != Builtin::None) {
        error("built-in '" + name + "' cannot be redefined", line, ctx);
        return;
    }
    set_value(name, format_number(value, state_.options.numbers));
}

void Expander::eval(Stream& in, Sink out, Context ctx, uint32_t line)
{
    std::string text;
    int32_t value = 0;
    if (open_paren(in, "EVAL", ctx, line) && expanded_arg(in, text, ctx, "EVAL", line) &&
        evaluate(text, value, ctx, line, {})) {
        put(out, format_number(value, state_.options.numbers));
    }
}

// %IF(expression) THEN (text) [ELSE (text)] FI: only the chosen text is
// expanded; the other is skipped as written.
void Expander::if_function(Stream& in, Sink out, Context ctx, uint32_t line)
{
    std::string text;
    if (!open_paren(in, "IF", ctx, line) || !expanded_arg(in, text, ctx, "IF", line)) return;
    int32_t value = 0;
    const bool chosen = evaluate(text, value, ctx, line, {}) && is_true(value);
    auto branch = [&](bool expand) {
        const ScanEnd end = expand ? scan(in, out, Terminator{Terminator::Kind::Paren, {}}, ctx)
                                   : collect_raw(in, nullptr, line, ctx);
        if (end == ScanEnd::End) not_closed("IF", line, ctx);
        return end == ScanEnd::Closed;
    };
    if (!keyword(in, "THEN") || !skip_to_paren(in)) {
        error("IF without THEN", line, ctx);
        return;
    }
    if (!branch(chosen)) return;
    if (keyword(in, "ELSE")) {
        if (!skip_to_paren(in)) {
            error("missing '(' after ELSE", line, ctx);
            return;
        }
        if (!branch(!chosen)) return;
    }
    if (!keyword(in, "FI")) error("IF without FI", line, ctx);
}

// %WHILE(expression)(text): the expression is expanded and tested again
// before each round.
void Expander::while_function(Stream& in, Sink out, Context ctx, uint32_t line)
{
    std::string condition;
    std::string body;
    if (!open_paren(in, "WHILE", ctx, line) || !raw_arg(in, condition, ctx, "WHILE", line)) return;
    if (!skip_to_paren(in)) {
        error("missing body of WHILE", line, ctx);
        return;
    }
    if (!raw_arg(in, body, ctx, "WHILE", line)) return;
    for (;;) {
        std::string text;
        int32_t value = 0;
        if (!loop_iteration(ctx, line) || !expand_text(condition, text, ctx, line) ||
            !evaluate(text, value, ctx, line, {}) || !is_true(value)) {
            return;
        }
        if (!loop_body(body, out, ctx, line)) return;
    }
}

// One round of a loop's body; false when %EXIT ended the loop.
bool Expander::loop_body(const std::string& body, Sink out, Context ctx, uint32_t line)
{
    ++exitables_;
    Stream s(body, line, &state_.work);
    scan(s, out, Terminator{}, ctx);
    --exitables_;
    if (!exiting_) return true;
    exiting_ = false;
    return false;
}

// %REPEAT(expression)(text): the count is evaluated once, as an unsigned
// 16-bit number.
void Expander::repeat_function(Stream& in, Sink out, Context ctx, uint32_t line)
{
    std::string count_text;
    std::string body;
    if (!open_paren(in, "REPEAT", ctx, line) || !expanded_arg(in, count_text, ctx, "REPEAT", line)) return;
    if (!skip_to_paren(in)) {
        error("missing body of REPEAT", line, ctx);
        return;
    }
    int32_t count = 0;
    if (!raw_arg(in, body, ctx, "REPEAT", line) || !evaluate(count_text, count, ctx, line, "REPEAT")) return;
    for (uint32_t n = static_cast<uint16_t>(count); n > 0; --n) {
        if (!loop_iteration(ctx, line)) return;
        if (!loop_body(body, out, ctx, line)) return;
    }
}

// %SUBSTR(text, start, count): count characters from the 1-based start;
// start 0 or past the end gives nothing, a count past the end the rest.
// Both are unsigned 16-bit numbers.
void Expander::substr(Stream& in, Sink out, Context ctx, uint32_t line)
{
    std::string text;
    std::string start_text;
    std::string count_text;
    if (!open_paren(in, "SUBSTR", ctx, line) || !expanded_arg_before_comma(in, text, ctx, "SUBSTR", line) ||
        !expanded_arg_before_comma(in, start_text, ctx, "SUBSTR", line) ||
        !expanded_arg(in, count_text, ctx, "SUBSTR", line)) {
        return;
    }
    int32_t start = 0;
    int32_t count = 0;
    if (!evaluate(start_text, start, ctx, line, "SUBSTR") || !evaluate(count_text, count, ctx, line, "SUBSTR")) return;
    const size_t first = static_cast<uint16_t>(start);
    if (first == 0 || first > text.size()) return;
    put(out, std::string_view(text).substr(first - 1, static_cast<uint16_t>(count)));
}

// %MATCH(first delimiter rest)(text): first gets the text before the first
// occurrence of the delimiter, rest what follows it; without one, first
// gets the whole text and rest nothing.
void Expander::match(Stream& in, Context ctx, uint32_t line)
{
    std::string pattern_text;
    std::string text;
    if (!open_paren(in, "MATCH", ctx, line) || !raw_arg(in, pattern_text, ctx, "MATCH", line)) return;
    if (!skip_to_paren(in)) {
        error("missing text of MATCH", line, ctx);
        return;
    }
    if (!expanded_arg(in, text, ctx, "MATCH", line)) return;

    using Kind = PatternItem::Kind;
    std::vector<PatternItem> p = parse_pattern(pattern_text, state_.metachar, state_.options.names_fold_case);
    if (!p.empty() && p.front().kind == Kind::Blank) p.erase(p.begin());
    if (!p.empty() && p.back().kind == Kind::Blank) p.pop_back();
    if (p.size() < 3 || p.front().kind != Kind::Param || p.back().kind != Kind::Param || p[1].kind == Kind::Param) {
        error("bad MATCH pattern '" + shown(pattern_text) + "'", line, ctx);
        return;
    }
    for (const PatternItem& item : {p.front(), p.back()}) {
        if (find_builtin(item.text) != Builtin::None) {
            error("built-in '" + item.text + "' cannot be redefined", line, ctx);
            return;
        }
    }
    const std::string_view t = text;
    std::string_view first = t;
    std::string_view rest;
    // The first delimiter that is not a blank, if there is one.
    const PatternItem* found = &p[1];
    for (size_t i = 1; i + 1 < p.size() && found->kind == Kind::Blank; ++i) found = &p[i];
    const PatternItem& delimiter = *found;
    if (delimiter.kind == Kind::Blank) {
        size_t i = 0;
        while (i < t.size() && is_logical_blank(t[i])) ++i;
        size_t j = i;
        while (j < t.size() && !is_logical_blank(t[j])) ++j;
        first = t.substr(i, j - i);
        while (j < t.size() && is_logical_blank(t[j])) ++j;
        rest = t.substr(j);
    } else {
        const bool word = delimiter.kind == Kind::Ident;
        const size_t at = find_counted(t, delimiter.text, word, word && state_.options.names_fold_case, state_.work,
                                       work_limit());
        if (state_.work > work_limit()) {
            stop_pass(line, ctx);
            return;
        }
        if (at != std::string_view::npos) {
            first = t.substr(0, at);
            rest = t.substr(at + delimiter.text.size());
        }
    }
    set_value(p.front().text, std::string(first));
    set_value(p.back().text, std::string(rest));
}

void Expander::compare(Stream& in, Sink out, Context ctx, Builtin which, uint32_t line)
{
    const std::string_view name = builtin_name(which);
    std::string a;
    std::string b;
    if (!open_paren(in, name, ctx, line) || !expanded_arg_before_comma(in, a, ctx, name, line) ||
        !expanded_arg(in, b, ctx, name, line)) {
        return;
    }
    // By character code, as unsigned bytes; a longer text with an equal
    // start is the greater.
    const int c = a.compare(b);
    bool result = false;
    switch (which) {
    case Builtin::Eqs: result = c == 0; break;
    case Builtin::Nes: result = c != 0; break;
    case Builtin::Lts: result = c < 0; break;
    case Builtin::Les: result = c <= 0; break;
    case Builtin::Gts: result = c > 0; break;
    default: result = c >= 0; break;
    }
    put(out, format_number(result ? 1 : 0, state_.options.numbers));
}

// %METACHAR(c): c, which may be no blank, identifier character,
// parenthesis, '*' or quote, begins the calls from here on.
void Expander::metachar(Stream& in, Context ctx, uint32_t line)
{
    std::string text;
    if (!open_paren(in, "METACHAR", ctx, line) || !expanded_arg(in, text, ctx, "METACHAR", line)) return;
    std::string_view t = text;
    while (!t.empty() && is_logical_blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && is_logical_blank(t.back())) t.remove_suffix(1);
    if (t.size() != 1 || !valid_metachar(t.front())) {
        error("bad METACHAR argument '" + shown(text) + "'", line, ctx);
        return;
    }
    state_.metachar = t.front();
}

}  // namespace koral::mpl::detail
