// Recording ASM51 block bodies: the statement word of a line, name lists,
// and the body recorder with its nesting count, LOCAL lines and ";;"
// comments.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macro/asm51_macro.h"
#include "macro/asm51_macro_text.h"

namespace koral::asm51 {

namespace {

using namespace text;

struct WordName {
    std::string_view name;
    MacroWord word;
};

// One entry per word that steers recording; a word missing here reads as None, and the recorder
// stores its line as plain text.
constexpr std::array<WordName, 7> WORDS = {{
    {"MACRO", MacroWord::Macro},
    {"REPT", MacroWord::Rept},
    {"IRP", MacroWord::Irp},
    {"IRPC", MacroWord::Irpc},
    {"ENDM", MacroWord::Endm},
    {"EXITM", MacroWord::Exitm},
    {"LOCAL", MacroWord::Local},
}};

MacroWord word_of(std::string_view word)
{
    for (const WordName& w : WORDS)
        if (equals_folded(word, w.name)) return w.word;
    return MacroWord::None;
}

// The words that need an ENDM of their own. A new block word must be added here as well as to the
// table, or the ENDM of a nested block would close the outer body.
bool opens_block(MacroWord word)
{
    return word == MacroWord::Macro || word == MacroWord::Rept || word == MacroWord::Irp ||
           word == MacroWord::Irpc;
}

// The word at at (empty when none starts there) and the operands after it.
MacroLine line_with_word(std::string_view line, size_t at, std::string_view label)
{
    // When no name starts here the word is empty, which matches no table entry and gives None, and
    // the operands begin at the next character that is not blank.
    const size_t end = at < line.size() && is_name_start(line[at]) ? word_end(line, at) : at;
    MacroLine result;
    result.word = word_of(line.substr(at, end - at));
    result.label = label;
    result.operands = line.substr(skip_blanks(line, end));
    return result;
}

bool same_folded_in(const std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& n : names)
        if (same_name_folded(n, name)) return true;
    return false;
}

// Reads names separated by commas or blanks up to a ';' or the end.
std::vector<std::string> read_names(std::string_view text, std::string_view what,
                                    MacroHost& host)
{
    text = without_newline(text);
    std::vector<std::string> names;
    size_t at = 0;
    while (true) {
        while (at < text.size() && (is_blank(text[at]) || text[at] == ',')) ++at;
        if (at == text.size() || text[at] == ';') break;
        size_t end = at;
        while (end < text.size() && !is_blank(text[end]) && text[end] != ',' && text[end] != ';')
            ++end;
        const std::string_view name = text.substr(at, end - at);
        at = end;
        // A bad or repeated name is reported and left out, and reading goes on: "a,1x,,A,b" gives
        // a and b with two reports, since empty items are skipped silently.
        if (!is_name(name)) {
            host.report("invalid " + std::string(what) + " '" + std::string(name) + "'");
        } else if (same_folded_in(names, name)) {
            host.report("duplicate " + std::string(what) + " '" + std::string(name) + "'");
        } else if (names.size() == MAX_NAMES) {
            host.report("too many " + std::string(what) + "s");
            break;
        } else {
            names.emplace_back(name);
        }
    }
    return names;
}

// The line without a ";;" comment: a comment that begins with ";;" outside
// quotes is cut off with the blanks before it. Sets had_comment when it was.
std::string_view without_macro_comment(std::string_view line, bool& had_comment)
{
    had_comment = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (is_quote(c)) {
            // Only the same quote character ends the quoted text, so the ';' in "MOV A,#';'
            // ;;note" starts no comment and the line is cut to "MOV A,#';'".
            quote = c;
        } else if (c == ';') {
            if (i + 1 < line.size() && line[i + 1] == ';') {
                had_comment = true;
                return trim_end(line.substr(0, i));
            }
            return line;  // a ';' comment, kept whole, ";;" inside it too
        }
    }
    return line;
}

bool is_blank_or_comment(std::string_view line)
{
    const size_t at = skip_blanks(line, 0);
    return at == line.size() || line[at] == ';';
}

}  // namespace

// Tries three forms in turn: "L1: REPT 3" gives label L1, word Rept and operands "3"; "ENDM" has
// no label; "SWAP MACRO a,b" gives label SWAP. The views in the result point into the line passed
// in, so that text must outlive them.
MacroLine read_macro_line(std::string_view line)
{
    line = without_newline(line);
    const size_t start = skip_blanks(line, 0);
    if (start == line.size() || !is_name_start(line[start])) return {};
    const size_t first_end = word_end(line, start);
    const std::string_view first = line.substr(start, first_end - start);
    // The colon must touch the name. This form is returned even when no macro word follows, so a
    // label alone does not mean a macro line.
    if (first_end < line.size() && line[first_end] == ':')
        return line_with_word(line, skip_blanks(line, first_end + 1), first);
    MacroLine result = line_with_word(line, start, {});
    if (result.word != MacroWord::None) return result;
    result = line_with_word(line, skip_blanks(line, first_end), first);
    // Only MACRO takes a name without a colon; "foo ENDM" is no macro line and closes nothing.
    if (result.word == MacroWord::Macro) return result;
    return {};
}

std::vector<std::string> parse_parameters(std::string_view text, MacroHost& host)
{
    return read_names(text, "macro parameter", host);
}

std::vector<std::string> parse_locals(std::string_view text, MacroHost& host)
{
    return read_names(text, "LOCAL name", host);
}

BodyRecorder::BodyRecorder(BlockKind kind, std::vector<std::string> parameters)
{
    body_.kind = kind;
    body_.parameters = std::move(parameters);
}

// Returns true once the block is closed, both for the ENDM that closes it and for any later line,
// which is ignored.
bool BodyRecorder::add(std::string_view line, MacroHost& host)
{
    if (closed_) return true;
    // Counted before any line is dropped, so LOCAL lines and ";;" lines use up a number too and
    // origin keeps matching the source line.
    const uint32_t origin = lines_added_++;
    line = without_newline(line);
    const MacroLine macro_line = read_macro_line(line);

    // Tested before the count goes down: with a REPT inside the body, depth is 1 at the first
    // ENDM, which is stored as text, and 0 at the second, which closes the body.
    if (depth_ == 0 && macro_line.word == MacroWord::Endm) {
        closed_ = true;
        // The label still names the place after the body's last line.
        if (!macro_line.label.empty())
            body_.lines.push_back({std::string(macro_line.label) + ":\n", origin});
        return true;
    }
    // A LOCAL inside a nested block is stored as text, since it belongs to that block. One at
    // depth 0 makes no body line, and a misplaced one still adds its names after the report.
    if (depth_ == 0 && macro_line.word == MacroWord::Local) {
        if (!before_statements_) host.report("LOCAL must come right after the MACRO line");
        for (std::string& name : parse_locals(macro_line.operands, host)) {
            // parse_locals finds repeats and excess within one line only; these checks cover the
            // parameters and the names of earlier LOCAL lines.
            if (same_folded_in(body_.parameters, name))
                host.report("LOCAL name '" + name + "' is also a parameter");
            else if (same_folded_in(body_.locals, name))
                host.report("duplicate LOCAL name '" + name + "'");
            else if (body_.locals.size() == MAX_NAMES)
                host.report("too many LOCAL names");
            else
                body_.locals.push_back(std::move(name));
        }
        return false;
    }
    if (opens_block(macro_line.word))
        ++depth_;
    else if (macro_line.word == MacroWord::Endm)
        --depth_;

    bool had_comment = false;
    const std::string_view kept = without_macro_comment(line, had_comment);
    // A line that held nothing but a ";;" comment makes no body line, while an empty line is kept.
    if (had_comment && skip_blanks(kept, 0) == kept.size()) return false;
    if (!is_blank_or_comment(kept)) before_statements_ = false;

    // Every line costs its text and its line feed.
    if (cut_ || text_size_ + kept.size() + 1 > MAX_BODY_TEXT) {
        // Reported once; every later line is then dropped, even one short enough to fit. The
        // nesting count above still sees those lines, so the right ENDM closes a cut body.
        if (!cut_) host.report("macro body too long");
        cut_ = true;
        return false;
    }
    text_size_ += kept.size() + 1;
    // Stored with exactly one line feed, which the expansion takes off again before it replaces
    // names.
    std::string stored(kept);
    stored.push_back('\n');
    body_.lines.push_back({std::move(stored), origin});
    return false;
}

}  // namespace koral::asm51
