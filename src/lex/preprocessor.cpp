// The preprocessor's line pass: which lines are directives, the
// directives themselves and the #if blocks of each file.
#include "lex/preprocessor.h"

#include <string>
#include <unordered_map>

#include "lex/preprocessor_engine.h"

namespace koral {

namespace preprocessor_detail {

namespace {

size_t skip_blanks(std::string_view text, size_t i)
{
    while (i < text.size() && is_blank(text[i])) ++i;
    return i;
}

std::string_view trim(std::string_view text)
{
    const size_t first = skip_blanks(text, 0);
    size_t last = text.size();
    while (last > first && is_blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The name at i, empty when none stands there; i moves past it.
std::string_view read_name(std::string_view text, size_t& i)
{
    if (i >= text.size() || !is_name_start(text[i])) return {};
    const size_t start = i;
    while (i < text.size() && is_name_char(text[i])) ++i;
    return text.substr(start, i - start);
}

bool starts_directive(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i < line.size() && line[i] == '#';
}

bool same_definition(const Macro& a, const Macro& b)
{
    if (a.function_like != b.function_like || a.params != b.params || a.body.size() != b.body.size())
        return false;
    for (size_t i = 0; i < a.body.size(); ++i)
        if (a.body[i].kind != b.body[i].kind || a.body[i].text != b.body[i].text) return false;
    return true;
}

// Drops the messages of a definition made outside any source line: the
// caller learns of a bad one from define's result.
class QuietHost : public PreprocessorHost {
public:
    void report(std::string_view) override {}
    uint32_t line_number() const override { return 0; }
};

}  // namespace

LineAction Engine::process(std::string_view line, std::string_view& text, PreprocessorHost& host)
{
    text = line;
    credit_ += CREDIT_PER_CHARACTER * line.size();
    if (continuing_) return add_directive_line(line, host);
    if (!block_open_ && starts_directive(line)) {
        directive_.clear();
        directive_cut_ = false;
        directive_line_ = host.line_number();
        return add_directive_line(line, host);
    }
    if (skipping()) {
        follow_comments(line);
        return LineAction::Skip;
    }
    if (!block_open_ && !macros_.may_apply_to(line)) return LineAction::Assemble;
    const Expander::Result result = expander_.expand(line, LexMode::Line, &block_open_, out_, host, credit_);
    if (result.in_out) text = out_;
    return LineAction::Assemble;
}

// A line of a directive. A backslash just before the line feed joins the
// next line to it (directive lines only: a backslash ending an assembly
// comment or string stays as it is), and so does a block comment still
// open at its end, as in C: the lines up to the comment's end belong to
// the directive and are not assembled.
LineAction Engine::add_directive_line(std::string_view line, PreprocessorHost& host)
{
    const bool has_line_feed = line.ends_with('\n');
    if (has_line_feed) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const bool backslash = has_line_feed && line.ends_with('\\');
    if (backslash) line.remove_suffix(1);
    Lexer lexer(line, LexMode::Line, &directive_comment_open_);
    Token token;
    while (lexer.next(token)) {
    }
    continuing_ = backslash || (has_line_feed && directive_comment_open_);
    if (directive_.size() + line.size() > MAX_LINE) {
        line = line.substr(0, MAX_LINE - directive_.size());
        directive_cut_ = true;
    }
    directive_.append(line);
    if (!backslash && continuing_ && directive_.size() < MAX_LINE) directive_.push_back('\n');
    if (continuing_) return LineAction::Skip;
    directive_comment_open_ = false;
    return run_directive(host);
}

LineAction Engine::run_directive(PreprocessorHost& host)
{
    if (directive_cut_) host.report("preprocessor line too long");
    // The directive holds its comments whole: it leaves none open.
    bool comment_open = false;
    stripped_ = strip_comments(directive_, &comment_open);
    const std::string_view text = stripped_;
    size_t i = skip_blanks(text, text.find('#') + 1);
    const size_t name_start = i;
    std::string_view name = read_name(text, i);
    if (name.empty() && i < text.size()) {
        // Not a name: a number, or the one character, named in the message.
        ++i;
        if (is_digit(text[name_start]))
            while (i < text.size() && is_name_char(text[i])) ++i;
        name = text.substr(name_start, i - name_start);
    }
    const std::string_view rest = text.substr(i);
    if (name.empty()) return LineAction::Skip;  // '#' alone does nothing

    if (name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" || name == "else" ||
        name == "endif")
        return run_conditional(name, rest, host);
    if (skipping()) return LineAction::Skip;
    if (name == "define") {
        parse_define(rest, host, true);
    } else if (name == "undef") {
        parse_undef(rest, host);
    } else if (name == "include") {
        return parse_include(rest, host);
    } else if (name == "error") {
        const std::string_view message = trim(rest);
        host.report(message.empty() ? "#error" : "#error " + std::string(message));
    } else if (name == "warning") {
        const std::string_view message = trim(rest);
        host.report(message.empty() ? "Warning: #warning" : "Warning: #warning " + std::string(message));
    } else if (name != "pragma" && name != "line") {
        // #pragma and #line say nothing an assembler acts on.
        host.report("unknown directive '#" + std::string(name) + "'");
    }
    return LineAction::Skip;
}

LineAction Engine::run_conditional(std::string_view name, std::string_view rest, PreprocessorHost& host)
{
    if (name == "if" || name == "ifdef" || name == "ifndef")
        open_block(name, rest, host);
    else if (name == "elif")
        alternative(false, rest, host);
    else if (name == "else")
        alternative(true, rest, host);
    else
        close_block(host);
    return LineAction::Skip;
}

// The truth of an #if, #ifdef, #ifndef or #elif.
bool Engine::condition(std::string_view name, std::string_view rest, PreprocessorHost& host)
{
    const std::string directive = "#" + std::string(name);
    if (name == "if" || name == "elif") {
        const Expander::Result result = expander_.expand(rest, LexMode::Expression, nullptr, operand_, host, credit_);
        if (result.failed) return false;
        return evaluate_expression(operand_, directive, macros_, host) != 0;
    }
    size_t i = skip_blanks(rest, 0);
    const std::string_view macro = read_name(rest, i);
    if (macro.empty()) {
        host.report(directive + " needs a name");
        return false;
    }
    if (skip_blanks(rest, i) < rest.size()) host.report("extra text after " + directive + " " + std::string(macro));
    return macros_.contains(macro) == (name == "ifdef");
}

void Engine::open_block(std::string_view name, std::string_view rest, PreprocessorHost& host)
{
    // Beyond the bound a block is skipped whole, its own #else included.
    if (overflow_ > 0 || conditionals_.size() >= MAX_CONDITIONAL_DEPTH) {
        if (overflow_ == 0) host.report("#if nesting too deep");
        ++overflow_;
        return;
    }
    Branch branch = Branch::Dead;
    if (!skipping()) branch = condition(name, rest, host) ? Branch::Taking : Branch::Waiting;
    conditionals_.push_back({directive_line_, branch, false});
}

void Engine::alternative(bool is_else, std::string_view rest, PreprocessorHost& host)
{
    if (overflow_ > 0) return;
    const char* directive = is_else ? "#else" : "#elif";
    if (conditionals_.size() == file_base_) {
        host.report(std::string(directive) + " without #if");
        return;
    }
    Conditional& block = conditionals_.back();
    if (block.seen_else) {
        host.report(std::string(directive) + " after #else");
        if (block.branch == Branch::Taking) block.branch = Branch::Done;
        return;
    }
    block.seen_else = is_else;
    switch (block.branch) {
    case Branch::Taking: block.branch = Branch::Done; break;
    case Branch::Waiting:
        // A false #elif leaves the block waiting for the next.
        if (is_else || condition("elif", rest, host)) conditionals_.back().branch = Branch::Taking;
        break;
    case Branch::Done:
    case Branch::Dead: break;
    }
}

void Engine::close_block(PreprocessorHost& host)
{
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (conditionals_.size() == file_base_) {
        host.report("#endif without #if");
        return;
    }
    conditionals_.pop_back();
}

bool Engine::parse_define(std::string_view rest, PreprocessorHost& host, bool warn_redefinition)
{
    size_t i = skip_blanks(rest, 0);
    const std::string_view name = read_name(rest, i);
    if (name.empty()) {
        host.report("#define needs a name");
        return false;
    }
    const std::string what = "#define " + std::string(name);
    if (name == "defined") {
        host.report("'defined' cannot be a #define name");
        return false;
    }
    auto macro = std::make_unique<Macro>();
    // Function-like only when '(' follows the name at once, as in C.
    if (i < rest.size() && rest[i] == '(') {
        macro->function_like = true;
        i = skip_blanks(rest, i + 1);
        if (i < rest.size() && rest[i] == ')') {
            ++i;
        } else {
            for (;;) {
                i = skip_blanks(rest, i);
                if (rest.substr(i).starts_with("...")) {
                    host.report("variadic macros are not supported in " + what);
                    return false;
                }
                const std::string_view param = read_name(rest, i);
                if (param.empty()) {
                    host.report("bad parameter list in " + what);
                    return false;
                }
                if (macro->params.size() == MAX_PARAMETERS) {
                    host.report("too many parameters in " + what);
                    return false;
                }
                macro->params.emplace_back(param);
                i = skip_blanks(rest, i);
                if (i < rest.size() && rest[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < rest.size() && rest[i] == ')') {
                    ++i;
                    break;
                }
                host.report("bad parameter list in " + what);
                return false;
            }
        }
    }
    // The parameters by name: one lookup for each name of the body.
    std::unordered_map<std::string_view, int16_t> params;
    for (size_t p = 0; p < macro->params.size(); ++p) {
        if (!params.emplace(macro->params[p], static_cast<int16_t>(p)).second) {
            host.report("duplicate parameter '" + macro->params[p] + "' in " + what);
            return false;
        }
    }
    macro->text = trim(rest.substr(i));
    Lexer lexer(macro->text, LexMode::Text);
    Token token;
    while (lexer.next(token)) {
        if (token.kind == TokenKind::Blank) token.text = " ";
        if (token.kind == TokenKind::Name && !params.empty()) {
            const auto it = params.find(token.text);
            if (it != params.end()) token.param = it->second;
        }
        if (token.param >= 0 || token.text == "##") macro->plain = false;
        macro->body.push_back(token);
    }
    const auto& body = macro->body;
    if (!body.empty() && (body.front().text == "##" || body.back().text == "##")) {
        host.report("'##' cannot stand at either end of " + what);
        return false;
    }
    if (const Macro* old = macros_.find(name); old != nullptr && warn_redefinition && !same_definition(*old, *macro))
        host.report("Warning: " + std::string(name) + " redefined");
    macros_.insert(name, std::move(macro));
    return true;
}

void Engine::parse_undef(std::string_view rest, PreprocessorHost& host)
{
    size_t i = skip_blanks(rest, 0);
    const std::string_view name = read_name(rest, i);
    if (name.empty()) {
        host.report("#undef needs a name");
        return;
    }
    if (skip_blanks(rest, i) < rest.size()) host.report("extra text after #undef " + std::string(name));
    macros_.remove(name);
}

// #include "file" or <file>; any other operand has its macros replaced
// first, as in C.
LineAction Engine::parse_include(std::string_view rest, PreprocessorHost& host)
{
    std::string_view operand = trim(rest);
    if (!operand.empty() && operand[0] != '"' && operand[0] != '<') {
        if (expander_.expand(operand, LexMode::Text, nullptr, operand_, host, credit_).failed) return LineAction::Skip;
        operand = trim(operand_);
    }
    if (operand.empty()) {
        host.report("#include needs a file name");
        return LineAction::Skip;
    }
    const char close = operand[0] == '<' ? '>' : '"';
    const size_t end = operand[0] == '"' || operand[0] == '<' ? operand.find(close, 1) : std::string_view::npos;
    if (end == std::string_view::npos) {
        host.report("#include expects \"FILE\" or <FILE>");
        return LineAction::Skip;
    }
    if (end == 1) {
        host.report("#include needs a file name");
        return LineAction::Skip;
    }
    if (!trim(operand.substr(end + 1)).empty()) host.report("extra text after #include");
    include_name_ = operand.substr(1, end - 1);
    include_angled_ = close == '>';
    return LineAction::Include;
}

// Lines that are neither directives nor substituted may still open or
// close a block comment.
void Engine::follow_comments(std::string_view line)
{
    if (!block_open_ && line.find('/') == std::string_view::npos) return;
    Lexer lexer(line, LexMode::Line, &block_open_);
    Token token;
    while (lexer.next(token)) {
    }
}

void Engine::enter_file()
{
    files_.push_back({file_base_, overflow_, block_open_});
    file_base_ = conditionals_.size();
    overflow_ = 0;
    block_open_ = false;
    continuing_ = false;
}

void Engine::leave_file(PreprocessorHost& host)
{
    if (continuing_) host.report("directive continued past the end of the file");
    continuing_ = false;
    directive_comment_open_ = false;
    for (size_t i = file_base_; i < conditionals_.size(); ++i)
        host.report("#if without #endif (opened at line " + std::to_string(conditionals_[i].line) + ")");
    conditionals_.resize(file_base_);
    if (files_.empty()) {
        file_base_ = 0;
        overflow_ = 0;
        block_open_ = false;
        return;
    }
    file_base_ = files_.back().conditional_base;
    overflow_ = files_.back().overflow;
    block_open_ = files_.back().block_open;
    files_.pop_back();
}

void Engine::reset()
{
    macros_.clear();
    conditionals_.clear();
    files_.clear();
    file_base_ = 0;
    overflow_ = 0;
    block_open_ = false;
    continuing_ = false;
    directive_comment_open_ = false;
    credit_ = INITIAL_CREDIT;
}

bool Engine::define(std::string_view name, std::string_view text)
{
    // NAME alone or NAME(params), nothing else.
    size_t i = 0;
    if (read_name(name, i).empty()) return false;
    if (i < name.size() && (name[i] != '(' || !name.ends_with(')'))) return false;
    // A bad definition reports and returns before it replaces anything.
    QuietHost quiet;
    return parse_define(std::string(name) + " " + std::string(text), quiet, false);
}

}  // namespace preprocessor_detail

Preprocessor::Preprocessor() : engine_(std::make_unique<preprocessor_detail::Engine>()) {}
Preprocessor::~Preprocessor() = default;
Preprocessor::Preprocessor(Preprocessor&&) noexcept = default;
Preprocessor& Preprocessor::operator=(Preprocessor&&) noexcept = default;

LineAction Preprocessor::process(std::string_view line, std::string_view& text, PreprocessorHost& host)
{
    const LineAction action = engine_->process(line, text, host);
    update_engaged();
    return action;
}

const std::string& Preprocessor::include_name() const
{
    return engine_->include_name();
}

bool Preprocessor::include_is_angled() const
{
    return engine_->include_is_angled();
}

void Preprocessor::enter_file()
{
    engine_->enter_file();
    update_engaged();
}

void Preprocessor::leave_file(PreprocessorHost& host)
{
    engine_->leave_file(host);
    update_engaged();
}

void Preprocessor::reset()
{
    engine_->reset();
    update_engaged();
}

bool Preprocessor::define(std::string_view name, std::string_view text)
{
    const bool ok = engine_->define(name, text);
    update_engaged();
    return ok;
}

bool Preprocessor::is_defined(std::string_view name) const
{
    return engine_->is_defined(name);
}

void Preprocessor::update_engaged()
{
    engaged_ = engine_->engaged();
    follows_ = engine_->follows_every_line();
}

}  // namespace koral
