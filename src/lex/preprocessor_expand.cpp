// Macro substitution. The text is read token by token; a macro name pushes
// its expansion as a context that is read next, ahead of the rest of the
// text, so that the expansion is rescanned together with what follows it
// (a function-like name at the end of an expansion takes its arguments
// from the text after it, as in C). While its context is being read a
// macro is disabled: a name of it met then is marked and never replaced.
//
// Every step is bounded: the output by MAX_LINE characters, the token
// steps of one text by MAX_WORK and by the credit the source has earned
// (see preprocessor_engine.h), and the nesting of argument scans by
// MAX_ARGUMENT_DEPTH.
#include <span>
#include <string>

#include "lex/preprocessor_engine.h"

namespace koral::preprocessor_detail {

namespace {

constexpr std::string_view ONE_BLANK = " ";

bool is_punct(const Token& token, std::string_view text)
{
    return token.kind == TokenKind::Punct && token.text == text;
}

// A ';' or '//' comment: the rest of the line. Block comments stand for a
// blank wherever they are.
bool is_line_comment(const Token& token)
{
    return token.kind == TokenKind::Comment && !token.text.starts_with("/*");
}

bool is_paste_operator(const Token& token)
{
    return is_punct(token, "##");
}

// The index of the first token after i that is no blank, or size.
size_t next_non_blank(const std::vector<Token>& tokens, size_t i)
{
    ++i;
    while (i < tokens.size() && tokens[i].kind == TokenKind::Blank) ++i;
    return i;
}

}  // namespace

Expander::Result Expander::expand(std::string_view text, LexMode mode, bool* block_open, std::string& out,
                                  PreprocessorHost& host, size_t& credit)
{
    work_limit_ = credit < MAX_WORK ? credit : MAX_WORK;
    host_ = &host;
    out_ = &out;
    source_ = text;
    base_ = Lexer(text, mode, block_open);
    building_ = mode != LexMode::Line;
    expression_ = mode == LexMode::Expression;
    failed_ = false;
    work_ = 0;
    depth_ = 0;
    arena_.clear();
    if (building_) out.clear();

    rescan({0, true}, nullptr);

    while (live_ > 0) pop_context();
    credit -= work_ < credit ? work_ : credit;
    if (failed_) {
        // The rest of the line is read only for the comments it opens or closes.
        Token token;
        while (base_.next(token)) {
        }
        if (building_ && text.ends_with('\n') && !out.ends_with('\n')) out.push_back('\n');
    }
    return {building_, failed_};
}

void Expander::rescan(Scope scope, std::vector<Token>* into)
{
    Token token;
    while (!failed_ && next_raw(scope, token)) {
        if (token.kind == TokenKind::Name && !token.no_expand) {
            if (expression_ && token.text == "defined") {
                emit(token, into);
                pass_defined_operand(scope, into);
                continue;
            }
            if (Macro* macro = macros_.find(token.text)) {
                if (macro->disabled)
                    token.no_expand = true;
                else if (invoke(*macro, token, scope, into))
                    continue;
            }
        }
        emit(token, into);
    }
}

bool Expander::next_raw(Scope scope, Token& token)
{
    while (live_ > scope.floor) {
        Context& context = *contexts_[live_ - 1];
        if (context.pos < context.tokens.size()) {
            token = context.tokens[context.pos++];
            return charge(1);
        }
        pop_context();
    }
    return scope.from_base && base_.next(token);
}

// Replaces a macro name: true when the name was consumed (its expansion
// pushed, or an invocation in error given out as written), false when the
// name stays (a function-like name without arguments).
bool Expander::invoke(Macro& macro, const Token& name, Scope scope, std::vector<Token>* into)
{
    if (!macro.function_like) {
        start_output(name, into);
        Context& context = open_context();
        substitute(macro, nullptr, context.tokens);
        context.macro = &macro;
        macro.disabled = true;
        return true;
    }
    if (invocations_.size() <= static_cast<size_t>(depth_)) invocations_.emplace_back();
    Invocation& call = invocations_[static_cast<size_t>(depth_)];
    // A function-like name is an invocation only before '('; what was
    // read in looking for it goes back.
    call.skipped.clear();
    Token open;
    bool found = false;
    while (next_raw(scope, open)) {
        if (open.kind == TokenKind::Blank || (open.kind == TokenKind::Comment && !is_line_comment(open))) {
            call.skipped.push_back(open);
            continue;
        }
        if (is_punct(open, "("))
            found = true;
        else
            call.skipped.push_back(open);
        break;
    }
    if (!found) {
        if (!call.skipped.empty()) push_context(call.skipped.data(), call.skipped.size());
        return false;
    }
    bool closed = false;
    if (!collect_arguments(macro, name, scope, call, closed)) {
        // The invocation is given out as read (a block comment inside as a
        // blank), not scanned again: a line of unclosed invocations takes
        // one pass.
        emit(name, into);
        for (const Token& t : call.skipped) emit(t, into);
        emit(open, into);
        for (const Token& t : call.raw) emit(t, into);
        if (closed) emit({")", TokenKind::Punct}, into);
        return true;
    }
    start_output(name, into);
    Context& context = open_context();
    substitute(macro, &call, context.tokens);
    context.macro = &macro;
    macro.disabled = true;
    return true;
}

// Reads the arguments up to the closing bracket. False, with a message,
// when the text ends first (closed is false) or the count is wrong.
bool Expander::collect_arguments(const Macro& macro, const Token& name, Scope scope, Invocation& call, bool& closed)
{
    call.raw.clear();
    call.args.clear();
    size_t arg_start = 0;
    int open = 0;
    Token token;
    while (!failed_ && next_raw(scope, token)) {
        if (!charge(1)) return false;
        if (is_line_comment(token)) {
            call.raw.push_back(token);
            break;
        }
        if (token.kind == TokenKind::Comment) token = {ONE_BLANK, TokenKind::Blank};
        if (token.kind == TokenKind::Punct) {
            if (token.text == "(") {
                ++open;
            } else if (token.text == ")") {
                if (open == 0) {
                    closed = true;
                    break;
                }
                --open;
            } else if (token.text == "," && open == 0) {
                call.args.push_back({arg_start, call.raw.size()});
                call.raw.push_back(token);
                arg_start = call.raw.size();
                continue;
            }
        }
        call.raw.push_back(token);
    }
    if (failed_) return false;
    if (!closed) {
        host_->report("missing ')' after the arguments of " + std::string(name.text));
        return false;
    }
    call.args.push_back({arg_start, call.raw.size()});
    for (Invocation::Range& arg : call.args) {
        while (arg.begin < arg.end && call.raw[arg.begin].kind == TokenKind::Blank) ++arg.begin;
        while (arg.end > arg.begin && call.raw[arg.end - 1].kind == TokenKind::Blank) --arg.end;
    }
    // NAME() passes one empty argument, or none to a macro without parameters.
    if (macro.params.empty() && call.args.size() == 1 && call.args[0].begin == call.args[0].end) call.args.clear();
    if (call.args.size() != macro.params.size()) {
        const size_t wanted = macro.params.size();
        host_->report("macro " + std::string(name.text) + " needs " + std::to_string(wanted) +
                      (wanted == 1 ? " argument, " : " arguments, ") + std::to_string(call.args.size()) + " given");
        return false;
    }
    call.expanded.resize(call.args.size());
    call.expanded_ready.assign(call.args.size(), 0);
    return true;
}

// In #if: the name after `defined`, bracketed or not, is not replaced.
void Expander::pass_defined_operand(Scope scope, std::vector<Token>* into)
{
    Token token;
    bool bracket = false;
    while (next_raw(scope, token)) {
        if (token.kind == TokenKind::Blank) {
            emit(token, into);
            continue;
        }
        if (!bracket && is_punct(token, "(")) {
            bracket = true;
            emit(token, into);
            continue;
        }
        if (token.kind == TokenKind::Name) {
            token.no_expand = true;
            emit(token, into);
            return;
        }
        push_context(&token, 1);
        return;
    }
}

// The body with its parameters replaced, # and ## applied, into out.
void Expander::substitute(const Macro& macro, Invocation* call, std::vector<Token>& out)
{
    const std::vector<Token>& body = macro.body;
    if (!charge(body.size())) return;
    if (macro.plain) {
        out.assign(body.begin(), body.end());
        return;
    }
    bool pasting = false;
    for (size_t i = 0; i < body.size() && !failed_; ++i) {
        const Token& token = body[i];
        if (is_paste_operator(token)) {
            while (!out.empty() && out.back().kind == TokenKind::Blank) out.pop_back();
            pasting = true;
            continue;
        }
        if (pasting && token.kind == TokenKind::Blank) continue;

        // What this body token stands for.
        Token single = token;
        const Token* operand = &single;
        size_t count = 1;
        if (macro.function_like && is_punct(token, "#")) {
            const size_t j = next_non_blank(body, i);
            if (j < body.size() && body[j].param >= 0) {
                const Invocation::Range arg = call->args[static_cast<size_t>(body[j].param)];
                single = stringize(call->raw.data() + arg.begin, arg.end - arg.begin);
                i = j;
            }
        } else if (token.param >= 0) {
            const auto p = static_cast<size_t>(token.param);
            const size_t j = next_non_blank(body, i);
            if (pasting || (j < body.size() && is_paste_operator(body[j]))) {
                // Beside ## the argument goes in as written; an empty one
                // is a placemarker, which joins as nothing.
                const Invocation::Range arg = call->args[p];
                operand = call->raw.data() + arg.begin;
                count = arg.end - arg.begin;
                if (count == 0) {
                    single = {{}, TokenKind::Placemarker};
                    operand = &single;
                    count = 1;
                }
            } else {
                const std::vector<Token>& value = expanded_argument(*call, p);
                operand = value.data();
                count = value.size();
            }
        }
        if (!charge(count)) break;
        if (pasting) {
            paste(out, operand, count);
            pasting = false;
        } else {
            out.insert(out.end(), operand, operand + count);
        }
    }
    std::erase_if(out, [](const Token& t) { return t.kind == TokenKind::Placemarker; });
}

// An argument with its macros replaced, scanned on its own (once per
// invocation, when the body first needs it).
const std::vector<Token>& Expander::expanded_argument(Invocation& call, size_t index)
{
    std::vector<Token>& result = call.expanded[index];
    if (call.expanded_ready[index] != 0) return result;
    call.expanded_ready[index] = 1;
    result.clear();
    if (depth_ >= MAX_ARGUMENT_DEPTH) {
        fail("#define arguments nested too deeply");
        return result;
    }
    const Invocation::Range arg = call.args[index];
    const size_t floor = live_;
    push_context(call.raw.data() + arg.begin, arg.end - arg.begin);
    ++depth_;
    rescan({floor, false}, &result);
    --depth_;
    while (live_ > floor) pop_context();
    return result;
}

// #param: the argument as written in double quotes, blanks between its
// tokens made one and the quotes inside doubled (the assembler's way of
// writing a quote in a string).
Token Expander::stringize(const Token* raw, size_t count)
{
    std::string text = "\"";
    for (const Token& token : std::span(raw, count)) {
        if (token.kind == TokenKind::Blank) {
            if (text.back() != ' ') text.push_back(' ');
            continue;
        }
        for (char c : token.text) {
            text.push_back(c);
            if (c == '"') text.push_back('"');
        }
    }
    text.push_back('"');
    charge(text.size());
    return {keep(std::move(text)), TokenKind::Quoted};
}

// a ## b: the last token so far and the operand's first become the tokens
// of their joined spellings; a placemarker (an empty argument) joins as
// nothing.
void Expander::paste(std::vector<Token>& out, const Token* operand, size_t count)
{
    if (count == 0) return;
    if (out.empty() || out.back().kind == TokenKind::Placemarker) {
        if (!out.empty()) out.pop_back();
        out.insert(out.end(), operand, operand + count);
        return;
    }
    if (operand[0].kind != TokenKind::Placemarker) {
        const Token left = out.back();
        out.pop_back();
        std::string joined(left.text);
        joined.append(operand[0].text);
        if (!charge(joined.size())) return;
        Lexer lexer(keep(std::move(joined)), LexMode::Text);
        Token token;
        while (lexer.next(token)) out.push_back(token);
    }
    out.insert(out.end(), operand + 1, operand + count);
}

// A new context on top, empty and with no macro.
Expander::Context& Expander::open_context()
{
    if (live_ == contexts_.size()) contexts_.push_back(std::make_unique<Context>());
    Context& context = *contexts_[live_++];
    context.tokens.clear();
    context.pos = 0;
    context.macro = nullptr;
    return context;
}

// Tokens to be read next: read ahead and given back, or an argument.
void Expander::push_context(const Token* tokens, size_t count)
{
    open_context().tokens.assign(tokens, tokens + count);
}

void Expander::pop_context()
{
    Context& context = *contexts_[--live_];
    if (context.macro != nullptr) context.macro->disabled = false;
    context.macro = nullptr;
}

void Expander::emit(const Token& token, std::vector<Token>* into)
{
    if (into != nullptr) {
        if (charge(1)) into->push_back(token);
        return;
    }
    if (!building_) return;  // the text is still the line as read
    if (!charge(1)) return;
    out_->append(token.text);
    if (out_->size() > MAX_LINE) {
        out_->resize(MAX_LINE);
        fail("line too long after #define substitution");
    }
}

// The first replacement of a line: the output begins as the line up to
// the name (everything given out so far is that part of the line).
void Expander::start_output(const Token& name, std::vector<Token>* into)
{
    if (into != nullptr || building_) return;
    building_ = true;
    // Until now only tokens of the line itself were read, in order.
    const size_t at = static_cast<size_t>(name.text.data() - source_.data());
    out_->assign(source_.substr(0, at));
}

bool Expander::charge(size_t steps)
{
    work_ += steps;
    if (work_ > work_limit_ && !failed_) {
        fail(work_limit_ == MAX_WORK ? "#define substitution does not end"
                                     : "too much #define substitution for the size of the source");
    }
    return !failed_;
}

void Expander::fail(std::string_view message)
{
    if (failed_) return;
    failed_ = true;
    host_->report(message);
}

std::string_view Expander::keep(std::string text)
{
    arena_.push_back(std::move(text));
    return arena_.back();
}

}  // namespace koral::preprocessor_detail
