// The MPL scanner: copies text, recognises the constructs that begin with
// the metacharacter, and expands user macro calls against their patterns.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "macro/mpl_internal.h"

namespace koral::mpl::detail {

namespace {

// Expands the constructs that begin with the metacharacter, writing their text into a sink of
// limited size. top_level_construct clears the state of the previous construct, then construct
// chooses by the character after the metacharacter. A name goes on to named_call, and a user macro
// to call_user, which binds the arguments through match_call and scans the body. Since scan hands
// each metacharacter it meets back to construct, the two recurse into each other, bounded by
// depth, call and work limits. Macros, metacharacter and counters live in state_ and last until
// reset, while the flags and depths in Expander belong to one top-level construct.
struct BuiltinName {
    std::string_view name;
    Builtin builtin;
};
// The array size must grow with the list: a larger size than the list fills would leave entries
// with an empty name.
constexpr std::array<BuiltinName, 19> BUILTINS = {{
    {"DEFINE", Builtin::Define}, {"SET", Builtin::Set},       {"EVAL", Builtin::Eval},
    {"IF", Builtin::If},         {"WHILE", Builtin::While},   {"REPEAT", Builtin::Repeat},
    {"EXIT", Builtin::Exit},     {"LEN", Builtin::Len},       {"SUBSTR", Builtin::Substr},
    {"MATCH", Builtin::Match},   {"EQS", Builtin::Eqs},       {"NES", Builtin::Nes},
    {"LTS", Builtin::Lts},       {"LES", Builtin::Les},       {"GTS", Builtin::Gts},
    {"GES", Builtin::Ges},       {"IN", Builtin::In},         {"OUT", Builtin::Out},
    {"METACHAR", Builtin::Metachar},
}};

}  // namespace

// Takes the longest run of identifier characters and gives an empty string if there is none. It
// does not test that the first may start an identifier, so construct does that before calling.
std::string read_identifier(Stream& in)
{
    std::string name;
    while (in.has(0) && is_ident_char(in.peek())) {
        name.push_back(in.peek());
        in.advance();
    }
    return name;
}

// Compares folded whatever names_fold_case says, so the spelling rules for built-in names do not
// follow those for user names, which go through StateData::key.
Builtin find_builtin(std::string_view name)
{
    for (const BuiltinName& b : BUILTINS) {
        if (equal_folded(name, b.name)) return b.builtin;
    }
    return Builtin::None;
}

// The key must already be folded as StateData::key folds it. The first binding wins, and call_user
// adds locals after the parameters, so a parameter hides a local of the same name. The pointer
// holds only until bindings grows.
const std::string* Frame::find(std::string_view key) const
{
    for (const auto& [name, value] : bindings) {
        if (name == key) return &value;
    }
    return nullptr;
}

// The one form in which names are stored and looked up. parse_pattern folds parameter names by the
// same upper(), and the two must agree or a parameter would not be found in its frame.
std::string StateData::key(std::string_view name) const
{
    std::string k(name);
    if (options.names_fold_case) {
        for (char& c : k) c = upper(c);
    }
    return k;
}

// Options stay as they are. The local counter starts at 0 again, so a second pass over the same
// text makes the same local names, and clearing exhausted lets expansion run again.
void StateData::reset()
{
    macros.clear();
    metachar = DEFAULT_METACHAR;
    local_counter = 0;
    calls = 0;
    work = 0;
    exhausted = false;
}

// ---- Patterns ----

std::vector<PatternItem> parse_pattern(std::string_view text, char meta, bool fold)
{
    // First the characters, each marked when an escape or a bracket made it
    // literal.
    std::vector<std::pair<char, bool>> chars;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == meta && i + 1 < text.size()) {
            const char d = text[i + 1];
            if (d >= '1' && d <= '9') {
                // i + 1 is inside the text here, so the subtraction cannot wrap. An escape that
                // asks for too much takes what is left: "%3ab" gives n = min(3, 2) = 2.
                const size_t n = std::min<size_t>(static_cast<size_t>(d - '0'), text.size() - (i + 2));
                for (size_t k = 0; k < n; ++k) chars.emplace_back(text[i + 2 + k], true);
                i += 2 + n;
                continue;
            }
            // Inner parentheses pair up before the closing one counts: in "%(a(b)c)d" the ')'
            // after b lowers depth from 1 to 0, and the next one ends the bracket, leaving "a(b)c"
            // literal and i at d. Without a closing ')' the rest of the pattern is literal.
            if (d == '(') {
                size_t j = i + 2;
                int depth = 0;
                for (; j < text.size(); ++j) {
                    if (text[j] == '(') ++depth;
                    else if (text[j] == ')' && depth-- == 0) break;
                }
                for (size_t k = i + 2; k < j; ++k) chars.emplace_back(text[k], true);
                i = j < text.size() ? j + 1 : j;
                continue;
            }
        }
        chars.emplace_back(c, false);
        ++i;
    }

    using Kind = PatternItem::Kind;
    // False beyond the end, so the lambdas below and the loops that use them can look ahead
    // without a bounds check of their own.
    auto plain = [&](size_t k) { return k < chars.size() && !chars[k].second; };
    auto plain_ident = [&](size_t k) { return plain(k) && is_ident_char(chars[k].first); };
    // '@' before an identifier: an identifier delimiter (a lone '@' is literal).
    auto ident_delimiter = [&](size_t k) {
        return plain(k) && chars[k].first == '@' && plain(k + 1) && is_ident_start(chars[k + 1].first);
    };
    auto read_name = [&](size_t& k) {
        std::string name;
        while (plain_ident(k)) name.push_back(fold ? upper(chars[k++].first) : chars[k++].first);
        return name;
    };
    std::vector<PatternItem> raw;
    // Each round takes at least one character: the literal branch is reached only when the three
    // conditions that would stop its inner loop are false at j.
    for (size_t j = 0; j < chars.size();) {
        const char c = chars[j].first;
        if (plain(j) && is_ident_start(c)) {
            raw.push_back({Kind::Param, read_name(j)});
        } else if (ident_delimiter(j)) {
            ++j;
            raw.push_back({Kind::Ident, read_name(j)});
        } else if (plain(j) && is_logical_blank(c)) {
            while (plain(j) && is_logical_blank(chars[j].first)) ++j;
            raw.push_back({Kind::Blank, {}});
        } else {
            // Up to the next parameter, identifier delimiter or blank; digits
            // that follow no name are literal too.
            std::string s;
            while (j < chars.size() && !(plain(j) && (is_ident_start(chars[j].first) ||
                                                      is_logical_blank(chars[j].first) || ident_delimiter(j)))) {
                s.push_back(chars[j++].first);
            }
            raw.push_back({Kind::Literal, std::move(s)});
        }
    }

    // Blanks next to a literal delimiter only lay the pattern out; literal
    // delimiters that then meet form one.
    std::vector<PatternItem> items;
    // The pattern "(A, B)" gives "(", A, ",", blank, B, ")"; the blank touches the comma and is
    // dropped. In "A B" it touches no literal and stays as the delimiter. Dropping the blank in ")
    // (" makes two literals meet, which are joined to ")(" so that the scan for an argument looks
    // for the whole of it.
    for (size_t k = 0; k < raw.size(); ++k) {
        if (raw[k].kind == Kind::Blank) {
            const bool literal_before = k > 0 && raw[k - 1].kind == Kind::Literal;
            const bool literal_after = k + 1 < raw.size() && raw[k + 1].kind == Kind::Literal;
            if (literal_before || literal_after) continue;
        }
        if (raw[k].kind == Kind::Literal && !items.empty() && items.back().kind == Kind::Literal) {
            items.back().text += raw[k].text;
            continue;
        }
        items.push_back(std::move(raw[k]));
    }
    return items;
}

// ---- Output and diagnostics ----

bool Expander::put(Sink out, std::string_view text)
{
    // The text counts as work before the limit is tested, so a text that is cut short counts in
    // full.
    if (aborting_) return false;
    state_.work += text.size();
    // limit is the size the string may reach, not the room left. What fits is still written before
    // the error gives up the construct.
    if (out.text->size() + text.size() > out.limit) {
        const size_t room = out.limit > out.text->size() ? out.limit - out.text->size() : 0;
        out.text->append(text.substr(0, room));
        error("macro expansion too long", construct_line_, Context{active_frame_, false});
        abort_construct();
        return false;
    }
    out.text->append(text);
    return true;
}

// The path for each ordinary character. A full sink falls through to the overload above, which
// keeps the report of an overlong text in one place.
bool Expander::put(Sink out, char c)
{
    if (out.text->size() < out.limit) {
        out.text->push_back(c);
        ++state_.work;
        return true;
    }
    return put(out, std::string_view(&c, 1));
}

void Expander::error(std::string message, uint32_t line, Context ctx)
{
    if (ctx.frame && ctx.frame->macro) message += " (macro '" + shown(ctx.frame->macro->name) + "')";
    // Each pair of message and line is reported once, so a construct that is expanded repeatedly
    // does not repeat its error. The macro's name is added first and so keeps errors of different
    // macros apart. The set gets its own copy, as message is moved to the host afterwards.
    if (!reported_.emplace(message, line).second) return;
    host_.report(MplDiagnostic{std::move(message), line});
}

void Expander::not_closed(std::string_view what, uint32_t line, Context ctx)
{
    error(std::string(what) + " not closed", line, ctx);
}

void Expander::stop_pass(uint32_t line, Context ctx)
{
    // The flag stays set until reset, so this message appears once however many later constructs
    // also hit a limit.
    if (!state_.exhausted) error("too many macro expansions", line, ctx);
    state_.exhausted = true;
    abort_construct();
}

// ---- Scanning ----

void Expander::top_level_construct(Stream& in, std::string& out)
{
    // A construct that was given up may have left its flags set, and they must not stop this one.
    aborting_ = false;
    exiting_ = false;
    construct_depth_ = 0;
    call_depth_ = 0;
    exitables_ = 0;
    construct_line_ = in.line();
    active_frame_ = nullptr;
    // The limit covers only this construct's text: with 30 characters already in out and a
    // max_output() of 100, the sink may grow to 130.
    construct(in, Sink{&out, out.size() + max_output()}, Context{});
}

// Copies text until the terminator, expanding constructs on the way. Closed and Comma have
// consumed their character; AtTerminator and Unbalanced leave it for the caller. The text a
// construct produces goes straight to the sink and is not scanned again here.
ScanEnd Expander::scan(Stream& in, Sink out, const Terminator& t, Context ctx)
{
    using Kind = Terminator::Kind;
    const bool counts_parens = t.kind != Kind::None;
    // Relies on the order of the enumerators: the kinds that at_terminator handles must be
    // declared from Literal on, and None, Paren and ParenOrComma before it.
    const bool checks_terminator = t.kind >= Kind::Literal;
    int depth = 0;
    bool after_ident_char = false;
    for (;;) {
        if (stopping()) return ScanEnd::Stopped;
        // Tested on every round, so that expansion which produces little or no text still comes to
        // an end.
        if (state_.work > work_limit()) {
            stop_pass(in.line(), ctx);
            return ScanEnd::Stopped;
        }
        if (in.at_end()) return ScanEnd::End;
        const char c = in.peek();
        // Tested before the parentheses, so a delimiter ")" ends its argument instead of being
        // taken as unbalanced. Only depth 0 counts: with "," as delimiter, "f(x,y),z" passes the
        // first comma at depth 1 and stops at the second, giving "f(x,y)".
        if (depth == 0 && checks_terminator && at_terminator(in, t, after_ident_char)) return ScanEnd::AtTerminator;
        if (c == state_.metachar) {
            construct(in, out, ctx);
            after_ident_char = false;
            continue;
        }
        if (counts_parens) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (depth == 0) {
                    if (t.kind == Kind::Paren || t.kind == Kind::ParenOrComma) {
                        in.advance();
                        return ScanEnd::Closed;
                    }
                    return ScanEnd::Unbalanced;
                }
                --depth;
            } else if (c == ',' && depth == 0 && t.kind == Kind::ParenOrComma) {
                in.advance();
                return ScanEnd::Comma;
            }
        }
        if (!put(out, c)) return ScanEnd::Stopped;
        in.advance();
        after_ident_char = is_ident_char(c);
    }
}

// Looks without consuming. The blank kinds peek without asking has(), so the caller must know that
// a character is there; scan has checked at_end by then.
bool Expander::at_terminator(Stream& in, const Terminator& t, bool after_ident_char)
{
    using Kind = Terminator::Kind;
    switch (t.kind) {
    case Kind::Literal: {
        // Each character compared is work: a long delimiter whose start
        // keeps matching must not make the scan quadratic unnoticed.
        size_t k = 0;
        while (k < t.text.size() && in.has(k) && in.peek(k) == t.text[k]) ++k;
        state_.work += k;
        return k == t.text.size();
    }
    case Kind::Blank:
    case Kind::LastParam:
        return is_logical_blank(in.peek());
    case Kind::Ident: {
        // Only a whole word matches: for TO, the T in "INTO" follows an identifier character, and
        // "TOP" goes on with one after the match. Only the input is folded, as parse_pattern has
        // already folded the delimiter.
        if (after_ident_char) return false;
        size_t k = 0;
        while (k < t.text.size() && in.has(k) && is_ident_char(in.peek(k)) &&
               (state_.options.names_fold_case ? upper(in.peek(k)) : in.peek(k)) == t.text[k]) {
            ++k;
        }
        state_.work += k;
        return k == t.text.size() && !(in.has(k) && is_ident_char(in.peek(k)));
    }
    default:
        return false;
    }
}

// At the metacharacter.
void Expander::construct(Stream& in, Sink out, Context ctx)
{
    const size_t begin = in.pos();
    // Taken before any arguments are read, since these may run on to later source lines and errors
    // should name the line where the construct began.
    const uint32_t line = in.line_at(begin);
    const char meta = state_.metachar;
    if (!in.has(1)) {
        put(out, meta);
        in.advance();
        return;
    }
    const char next = in.peek(1);
    const bool star = next == '*' && in.has(2) && is_ident_start(in.peek(2));
    if (next == '\'') {
        in.advance(2);
        comment(in);
        return;
    }
    if (next >= '1' && next <= '9') {
        in.advance(1);
        escape(in, out);
        return;
    }
    // The metacharacter alone becomes text, and what follows is left to the caller to copy. This
    // covers "%0" and a '*' with no identifier behind it.
    if (next != '(' && !star && !is_ident_start(next)) {
        put(out, meta);
        in.advance();
        return;
    }

    // Brackets and arguments nest constructs without a macro call, so call_depth_ alone would not
    // bound the recursion. The return comes before the increment, which keeps the counter
    // balanced.
    const int depth_limit = state_.options.limits.max_depth * CONSTRUCT_DEPTH_FACTOR + CONSTRUCT_DEPTH_EXTRA;
    if (construct_depth_ >= depth_limit) {
        error("macro nesting too deep", line, ctx);
        abort_construct();
        return;
    }
    ++construct_depth_;
    if (next == '(') {
        in.advance(2);
        // The bracket: its text without macro calls, but with parameters,
        // escapes and comments processed.
        if (scan(in, out, Terminator{Terminator::Kind::Paren, {}}, Context{ctx.frame, true}) == ScanEnd::End) {
            not_closed("bracket", line, ctx);
        }
    } else {
        in.advance(star ? 2 : 1);
        const std::string name = read_identifier(in);
        if (ctx.frame) state_.work += ctx.frame->bindings.size();  // the lookup below
        // Only the name is put back here; the enclosing scan goes on with the arguments and still
        // replaces parameters in them. With A bound to 5, "%*FOO(%A)" in literal text becomes
        // "%*FOO(5)".
        if (ctx.literal && !(ctx.frame && ctx.frame->find(key(name)))) {
            // Not a parameter: in literal text the call stays as written.
            const std::string_view star_text = star ? "*" : "";
            put(out, std::string(1, meta) + std::string(star_text) + name);
        } else {
            named_call(in, out, ctx, name, star, line);
        }
    }
    --construct_depth_;
}

// The order decides what hides what: a parameter or local hides a built-in of the same name, and a
// built-in hides a user macro. Only the current frame is searched, so a body does not see its
// caller's parameters. A parameter's value is inserted without being scanned again, having been
// expanded when the argument was read.
void Expander::named_call(Stream& in, Sink out, Context ctx, std::string_view name, bool star, uint32_t line)
{
    const std::string k = key(name);
    if (ctx.frame) {
        if (const std::string* value = ctx.frame->find(k)) {
            put(out, *value);
            return;
        }
    }
    if (const Builtin b = find_builtin(name); b != Builtin::None) {
        builtin(in, out, ctx, b, star, line);
        return;
    }
    const auto it = state_.macros.find(k);
    if (it == state_.macros.end()) {
        // Only the name has been consumed, so the arguments of an undefined macro remain in the
        // stream as ordinary text.
        error("undefined macro '" + shown(name) + "'", line, ctx);
        return;
    }
    call_user(in, out, ctx, it->second, star, line);
}

// def is held by value: the arguments or the body may redefine the macro, and the shared pointer
// keeps the pattern and body in use alive until the call ends.
void Expander::call_user(Stream& in, Sink out, Context ctx, std::shared_ptr<const MacroDef> def, bool literal_call,
                         uint32_t line)
{
    Frame frame{def.get(), {}};
    if (!def->pattern.empty() && !match_call(in, *def, ctx, frame, line)) return;
    if (stopping() || state_.exhausted) return;
    // Value macros count as calls too. With max_calls of 3, the fourth call stops the pass.
    if (++state_.calls > state_.options.limits.max_calls) {
        stop_pass(line, ctx);
        return;
    }
    if (def->is_value) {
        put(out, def->body);
        return;
    }
    // Each local takes a number of its own: with the counter at 7, locals L and M become L_7 and
    // M_8, and the next call starts at 9. Names can recur once the counter wraps at the modulus.
    for (const std::string& local : def->locals) {
        frame.bindings.emplace_back(key(local), local + "_" + std::to_string(state_.local_counter));
        state_.local_counter = (state_.local_counter + 1) % LOCAL_COUNTER_MODULUS;
    }
    if (call_depth_ >= state_.options.limits.max_depth) {
        error("macro nesting too deep", line, Context{&frame, false});
        abort_construct();
        return;
    }
    ++call_depth_;
    ++exitables_;
    const Frame* caller = active_frame_;
    // put has no context of its own and names this frame's macro in its error. The caller's frame
    // must come back afterwards, or later errors would point to a frame that is gone.
    active_frame_ = &frame;
    Stream body(def->body, line, &state_.work);
    scan(body, out, Terminator{}, Context{&frame, literal_call});
    active_frame_ = caller;
    --exitables_;
    --call_depth_;
    exiting_ = false;  // %EXIT ends this body; one in the arguments returned above
}

// Arguments are scanned in the caller's context, not in the new frame, so a parameter named in an
// argument means the caller's even if the called macro has one of the same name.
bool Expander::match_call(Stream& in, const MacroDef& def, Context ctx, Frame& frame, uint32_t line)
{
    using Kind = PatternItem::Kind;
    const std::vector<PatternItem>& p = def.pattern;
    const std::string open = "call of macro '" + shown(def.name) + "'";
    const std::string mismatch = open + " does not match its definition";
    size_t i = 0;
    while (i < p.size() && p[i].kind != Kind::Param) {
        if (!match_delimiter(in, p[i], i == 0)) {
            if (in.at_end()) not_closed(open, line, ctx);
            else error(mismatch, line, ctx);
            return false;
        }
        ++i;
    }
    // p[i] is a parameter at the start of each round, as both this loop's end and the loop above
    // stop only at a parameter or the end of the pattern.
    while (i < p.size()) {
        const std::string& param = p[i].text;
        size_t j = i + 1;
        // A last parameter with no delimiter behind it ends at a blank, at an unbalanced ')' or at
        // the end of the text. The ')' stays unread, since it belongs to what surrounds the call.
        Terminator t{Terminator::Kind::LastParam, {}};
        if (j < p.size()) {
            switch (p[j].kind) {
            case Kind::Literal: t = {Terminator::Kind::Literal, p[j].text}; break;
            case Kind::Blank: t = {Terminator::Kind::Blank, {}}; break;
            default: t = {Terminator::Kind::Ident, p[j].text}; break;
            }
        }
        std::string value;
        const ScanEnd end = scan(in, Sink{&value, max_output()}, t, ctx);
        if (end == ScanEnd::Stopped) return false;
        if (end == ScanEnd::End && t.kind != Terminator::Kind::LastParam) {
            not_closed(open, line, ctx);
            return false;
        }
        if (end == ScanEnd::Unbalanced && t.kind != Terminator::Kind::LastParam) {
            // A ')' that closes the call before all its delimiters came.
            in.advance();
            error(mismatch, line, ctx);
            return false;
        }
        frame.bindings.emplace_back(param, std::move(value));
        // The scan looked only for the first delimiter, and several may follow. The pattern "A @TO
        // B" has blank, TO, blank after A, so "1 TO 9" ends A at the first blank, matches the rest
        // here and leaves 9 for B.
        for (; j < p.size() && p[j].kind != Kind::Param; ++j) {
            if (!match_delimiter(in, p[j], false)) {
                if (in.at_end()) not_closed(open, line, ctx);
                else error(mismatch, line, ctx);
                return false;
            }
        }
        i = j;
    }
    return true;
}

bool Expander::match_delimiter(Stream& in, const PatternItem& item, bool first)
{
    using Kind = PatternItem::Kind;
    // A blank delimiter also matches no blank at all, so it cannot fail.
    if (item.kind == Kind::Blank) {
        while (in.has(0) && is_logical_blank(in.peek())) in.advance();
        return true;
    }
    if (first) {
        while (in.has(0) && is_blank(in.peek())) in.advance();
    }
    if (item.kind == Kind::Literal) {
        for (size_t k = 0; k < item.text.size(); ++k) {
            if (!in.has(k) || in.peek(k) != item.text[k]) return false;
        }
        // Consumed only once the whole literal has matched; a partial match leaves the stream
        // where it was for the caller's error handling.
        in.advance(item.text.size());
        return true;
    }
    if (!at_terminator(in, Terminator{Terminator::Kind::Ident, item.text}, false)) return false;
    in.advance(item.text.size());
    return true;
}

// After the metacharacter, at the digit n: the next n characters are
// copied as they are.
void Expander::escape(Stream& in, Sink out)
{
    const size_t n = static_cast<size_t>(in.peek() - '0');
    in.advance();
    // The characters bypass scan, so a parenthesis, comma or metacharacter among them has no
    // effect: "%1)" does not close an argument. If the text ends early, the escape takes what
    // there is.
    for (size_t k = 0; k < n && in.has(0); ++k) {
        if (!put(out, in.peek())) return;
        in.advance();
    }
}

// After "%'": up to the next quote, or the end of the line, which goes too.
void Expander::comment(Stream& in)
{
    // Taking the line feed joins the next line on: "A%' note", line feed, "B" gives "AB". A quote
    // instead ends the comment within the line.
    while (in.has(0)) {
        const char c = in.peek();
        in.advance();
        if (c == '\'' || c == '\n') return;
    }
}

// After a '(': the text up to the matching ')' as written (into out when it
// is not null), the ')' consumed. Escapes and comments hide parentheses. A
// text longer than max_output is reported and the rest of it skipped.
ScanEnd Expander::collect_raw(Stream& in, std::string* out, uint32_t line, Context ctx)
{
    const char meta = state_.metachar;
    int depth = 0;
    bool too_long = false;
    // Works from an offset and asks data() afresh, because reading on may append source lines to
    // the buffer and move its text.
    auto keep = [&](size_t from) {
        if (!out || too_long) return;
        const size_t n = in.pos() - from;
        if (out->size() + n > max_output()) {
            too_long = true;
            error("macro expansion too long", line, ctx);
            return;
        }
        out->append(in.data() + from, n);
    };
    for (;;) {
        if (!in.has(0)) return ScanEnd::End;
        const size_t from = in.pos();
        const char c = in.peek();
        if (c == meta && in.has(1)) {
            const char d = in.peek(1);
            // The escape is kept as written and only hides its characters from the count: "a%1)b)"
            // gives "a%1)b", closed by the last ')'.
            if (d >= '1' && d <= '9') {
                in.advance(2);
                for (int k = 0; k < d - '0' && in.has(0); ++k) in.advance();
                keep(from);
                continue;
            }
            if (d == '\'') {
                in.advance(2);
                while (in.has(0)) {
                    const char e = in.peek();
                    in.advance();
                    if (e == '\'' || e == '\n') break;
                }
                keep(from);
                continue;
            }
        }
        in.advance();
        if (c == '(') {
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            // Returns before keep, so the closing ')' is not part of the text. After an overlong
            // text the loop still runs to this point, which leaves the stream behind the
            // construct, and Stopped tells the caller that the text is incomplete.
            return too_long ? ScanEnd::Stopped : ScanEnd::Closed;
        }
        keep(from);
    }
}

}  // namespace koral::mpl::detail
