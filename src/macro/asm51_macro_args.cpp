// Argument lists of ASM51 macro calls and the lists of IRP and IRPC: the
// operators < > ! and %, quoted text and the blanks around arguments.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macro/asm51_macro.h"
#include "macro/asm51_macro_text.h"

namespace koral::asm51 {

namespace {

using namespace text;

struct Argument {
    std::string text;
    size_t end;  // where the argument stopped: a ',', a ';' or the end
};

// Reads one argument from at. Blanks are trimmed from its ends, but not
// blanks that came from inside brackets or after a '!'.
Argument read_argument(std::string_view list, size_t at, MacroHost& host)
{
    at = skip_blanks(list, at);
    // Most arguments are plain text up to a ',' or ';': taken at once.
    for (size_t end = at;; ++end) {
        const char c = end < list.size() ? list[end] : ',';
        if (c == ',' || c == ';')
            return {std::string(trim_end(list.substr(at, end - at))), std::min(end, list.size())};
        if (is_quote(c) || c == '!' || c == '<' || c == '>' || c == '%') break;
    }
    const bool evaluated = at < list.size() && list[at] == '%';
    if (evaluated) ++at;

    std::string text;
    size_t kept = 0;  // text up to here is no trailing blank to trim
    int depth = 0;    // brackets open
    char quote = 0;
    for (; at < list.size(); ++at) {
        const char c = list[at];
        if (quote != 0) {
            text.push_back(c);
            if (c == quote) quote = 0;
            kept = text.size();
        } else if (is_quote(c)) {
            quote = c;
            text.push_back(c);
            kept = text.size();
        } else if (c == '!' && at + 1 < list.size()) {
            text.push_back(list[++at]);
            kept = text.size();
        } else if (c == '<') {
            if (depth > 0) text.push_back(c);
            ++depth;
            kept = text.size();
        } else if (c == '>' && depth > 0) {
            if (--depth > 0) text.push_back(c);
            kept = text.size();
        } else if (depth == 0 && (c == ',' || c == ';')) {
            break;
        } else {
            text.push_back(c);
            if (depth > 0 || !is_blank(c)) kept = text.size();
        }
    }
    if (depth > 0) host.report("missing > in macro argument");
    text.resize(kept);
    if (!evaluated) return {std::move(text), at};

    const std::string_view expression = trim_end(std::string_view(text).substr(skip_blanks(text, 0)));
    if (expression.empty()) {
        host.report("expression expected after %");
        return {std::string(), at};
    }
    const std::optional<uint16_t> value = host.evaluate(expression);
    return {value ? std::to_string(*value) : std::string(), at};
}

// Where the '>' that closes the '<' at open is, past quotes, '!' and inner
// pairs; npos when none does.
size_t closing_bracket(std::string_view text, size_t open)
{
    int depth = 0;
    char quote = 0;
    for (size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (is_quote(c)) {
            quote = c;
        } else if (c == '!') {
            ++at;
        } else if (c == '<') {
            ++depth;
        } else if (c == '>' && --depth == 0) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Whether only blanks or a comment follow at.
bool nothing_after(std::string_view text, size_t at)
{
    at = skip_blanks(text, at);
    return at == text.size() || text[at] == ';';
}

// The parameter and the comma before an IRP or IRPC list; the list's text
// in rest.
std::optional<std::string> read_repeat_parameter(std::string_view& operands,
                                                 std::string_view directive, MacroHost& host)
{
    operands = without_newline(operands);
    if (operands.size() > MAX_LIST_TEXT) {
        host.report(std::string(directive) + " list too long");
        operands = operands.substr(0, MAX_LIST_TEXT);
    }
    const size_t start = skip_blanks(operands, 0);
    const size_t end = word_end(operands, start);
    const std::string_view name = operands.substr(start, end - start);
    if (!is_name(name)) {
        host.report(std::string(directive) + ": parameter name expected");
        return std::nullopt;
    }
    const size_t comma = skip_blanks(operands, end);
    if (comma == operands.size() || operands[comma] != ',') {
        host.report(std::string(directive) + ": ',' expected after the parameter");
        return std::nullopt;
    }
    operands = operands.substr(skip_blanks(operands, comma + 1));
    return std::string(name);
}

}  // namespace

void parse_arguments(std::string_view text, MacroHost& host, std::vector<std::string>& arguments)
{
    text = without_newline(text);
    arguments.clear();
    if (nothing_after(text, 0)) return;
    for (size_t at = 0;;) {
        Argument argument = read_argument(text, at, host);
        arguments.push_back(std::move(argument.text));
        if (argument.end == text.size() || text[argument.end] != ',') break;
        at = argument.end + 1;
    }
}

std::vector<std::string> parse_arguments(std::string_view text, MacroHost& host)
{
    std::vector<std::string> arguments;
    parse_arguments(text, host, arguments);
    return arguments;
}

std::optional<RepeatList> parse_irp(std::string_view operands, MacroHost& host)
{
    std::optional<std::string> parameter = read_repeat_parameter(operands, "IRP", host);
    if (!parameter) return std::nullopt;
    RepeatList list{std::move(*parameter), {}};
    // The usual form is one bracketed list; its text is the argument list.
    if (!operands.empty() && operands[0] == '<') {
        const size_t close = closing_bracket(operands, 0);
        if (close != std::string_view::npos && nothing_after(operands, close + 1)) {
            list.items = parse_arguments(operands.substr(1, close - 1), host);
            return list;
        }
    }
    list.items = parse_arguments(operands, host);
    return list;
}

std::optional<RepeatList> parse_irpc(std::string_view operands, MacroHost& host)
{
    std::optional<std::string> parameter = read_repeat_parameter(operands, "IRPC", host);
    if (!parameter) return std::nullopt;
    std::string characters;
    if (!operands.empty() && operands[0] == '<') {
        // Only the bracketed text: what follows its '>' is no part of it.
        const size_t close = closing_bracket(operands, 0);
        const size_t end = close == std::string_view::npos ? operands.size() : close + 1;
        characters = read_argument(operands.substr(0, end), 0, host).text;
    } else {
        for (size_t at = 0; at < operands.size(); ++at) {
            const char c = operands[at];
            if (is_blank(c) || c == ',' || c == ';') break;
            if (c == '!' && at + 1 < operands.size()) ++at;
            characters.push_back(operands[at]);
        }
    }
    RepeatList list{std::move(*parameter), {}};
    list.items.reserve(characters.size());
    for (const char c : characters) list.items.emplace_back(1, c);
    return list;
}

}  // namespace koral::asm51
