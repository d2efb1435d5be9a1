#include "macro/macro.h"

#include "macro/macro_shared.h"
#include "macro/macro_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directives/handlers.h"
#include "directives/segments.h"
#include "lex/dialect.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
#include "output/messages.h"
#include "listing/listing.h"
#include "output/out_stream.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

MacroState& macros()
{
    return macro_state();
}

char store_byte(size_t position)
{
    return position < MACRO_STORE_SIZE ? macros().store[position] : '\0';
}

// The NUL-terminated text starting at position, never past the store.
std::string_view store_text(size_t position)
{
    size_t end = position;
    while (end < MACRO_STORE_SIZE && macros().store[end] != '\0') ++end;
    if (position >= end) return {};
    return std::string_view(macros().store.data() + position, end - position);
}

uint16_t store_position(size_t position)
{
    return static_cast<uint16_t>(position < MACRO_STORE_SIZE ? position : MACRO_STORE_SIZE);
}

// Reserves n bytes at the end of the used part. Reports when the used part
// would reach the store's size; such an allocation gets no bytes.
std::optional<size_t> macro_alloc(size_t n)
{
    size_t start = macros().store_end;
    macros().store_end += n;
    if (macros().store_end >= MACRO_STORE_SIZE) {
        report_error("out of macro mem at %x", static_cast<unsigned>(start));
        return std::nullopt;
    }
    return start;
}

// Stores bytes for the definition being recorded; after the first failure
// the rest of the definition is dropped without further reports.
std::optional<size_t> store_bytes(std::string_view bytes)
{
    if (macros().definition_dropped) return std::nullopt;
    std::optional<size_t> start = macro_alloc(bytes.size());
    if (!start) {
        macros().definition_dropped = true;
        return std::nullopt;
    }
    for (size_t i = 0; i < bytes.size(); ++i) macros().store[*start + i] = bytes[i];
    return start;
}

void append_reference(std::string& table, size_t reference)
{
    table.push_back(static_cast<char>(reference & 0xFF));
    table.push_back(static_cast<char>((reference >> 8) & 0xFF));
}

// Calls f(name) for each parameter name of an entry, in order, until f
// returns true; gives the index where it stopped, or -1.
template <typename F>
int for_each_parameter(const MacroEntry& entry, F f)
{
    for (size_t at = entry.parameters, index = 0;; at += 2, ++index) {
        size_t reference = static_cast<unsigned char>(store_byte(at)) |
                           static_cast<size_t>(static_cast<unsigned char>(store_byte(at + 1))) << 8;
        if (reference == 0) return -1;
        if (f(store_text(reference - 1))) return static_cast<int>(index);
    }
}

const MacroEntry* macro_entry(const Symbol* macro)
{
    return macro->value < macros().macro_count ? &macros().table[macro->value] : nullptr;
}

// In ASM51 parameter names, like every name, are found in any case (but
// after $CASE).
int find_parameter(const MacroEntry& entry, std::string_view name)
{
    if (dialect_rules().syntax.fold_case && !source_names_exact())
        return for_each_parameter(entry, [name](std::string_view parameter) {
            return same_name_folded(parameter, name);
        });
    return for_each_parameter(entry,
                              [name](std::string_view parameter) { return parameter == name; });
}

// Reads a parameter or argument list: each item is a word and what follows
// it up to ',' ';' or the end of the line. A ';' ends the current item; with
// keep_semicolon it is left to end the list, otherwise the list goes on.
std::vector<std::string> read_items(std::string_view word, bool keep_semicolon)
{
    std::vector<std::string> items;
    while (!word.empty() && word.front() != ';') {
        if (items.size() == static_cast<size_t>(MAX_MACRO_PARAMETERS)) {
            report_error("too many macro parameters");
            skip_line();
            break;
        }
        std::string item(word);
        int c = next_char();
        while (c != 0 && c != ',' && c != ';') {
            item.push_back(static_cast<char>(c));
            c = next_char();
        }
        if (c == ';' && keep_semicolon) unget_char();
        items.push_back(std::move(item));
        word = readword();
    }
    return items;
}

uint16_t define_macro()
{
    if (macros().macro_count >= MAX_MACROS) {
        report_error("too many macro defs");
        return 0;
    }
    macros().recording = true;
    macros().definition_dropped = false;
    macros().recording_index = macros().macro_count;

    std::vector<std::string> names = read_items(readword(), false);
    std::string table;
    for (std::string& name : names) {
        name.push_back('\0');
        std::optional<size_t> position = store_bytes(name);
        if (position) append_reference(table, *position + 1);
    }
    append_reference(table, 0);
    std::optional<size_t> table_position = store_bytes(table);

    MacroEntry& entry = macros().table[macros().macro_count];
    entry.parameters = store_position(table_position ? *table_position : MACRO_STORE_SIZE);
    entry.body = store_position(macros().definition_dropped ? MACRO_STORE_SIZE : macros().store_end);
    return macros().macro_count++;
}

// Appends what fits under the expansion limit; false, after the report,
// when the text had to be cut.
bool append_limited(std::string& text, std::string_view piece)
{
    const size_t room = MAX_EXPANSION_TEXT - text.size();
    if (piece.size() <= room) {
        text.append(piece);
        return true;
    }
    text.append(piece.substr(0, room));
    report_error("macro expansion too long");
    return false;
}

// The body with every parameter reference replaced by its argument, cut at
// MAX_EXPANSION_TEXT characters.
std::string substitute_parameters(const MacroEntry* entry,
                                  const std::vector<std::string>& arguments)
{
    std::string text;
    if (entry == nullptr) return text;
    const std::string_view body = store_text(entry->body);
    for (size_t at = 0; at < body.size();) {
        const size_t reference = body.find('@', at);
        if (!append_limited(text, body.substr(at, reference - at))) break;
        // An '@' that ends the body is dropped.
        if (reference == std::string_view::npos || reference + 1 == body.size()) break;
        if (body[reference + 1] == '@') {
            if (!append_limited(text, "@")) break;
            at = reference + 2;
            continue;
        }
        size_t end = reference + 1;
        while (end < body.size() && is_alnum(static_cast<unsigned char>(body[end]))) ++end;
        const std::string_view name = body.substr(reference + 1, end - reference - 1);
        int index = find_parameter(*entry, name);
        if (index < 0) {
            report_error("macro param %.*s not found", int(name.size()), name.data());
            break;
        }
        // Missing arguments are empty; extra ones are never referenced.
        auto argument = static_cast<size_t>(index);
        if (argument < arguments.size() && !append_limited(text, arguments[argument])) break;
        at = end;
    }
    return text;
}

void note_origin(const ExpansionFrame& frame, size_t body_line)
{
    if (frame.macro < 0) return;
    const auto& origins = macros().origins[static_cast<size_t>(frame.macro)];
    if (body_line < origins.size())
        expansion_line_origin(origins[body_line].file, origins[body_line].line);
    else
        expansion_line_origin(nullptr, 0);
}

// Assembles an expansion text one body line per statement, then the empty
// statement that meets the end of the text (unless an ENDM ended it).
void run_expansion(ExpansionFrame& frame, int pass, uint32_t line_number, std::string_view text)
{
    std::string_view listing_text = text;
    size_t body_line = 0;
    while (!frame.abandoned && frame.position < frame.text.size()) {
        size_t end = frame.text.find('\n', frame.position);
        end = end == std::string::npos ? frame.text.size() : end + 1;
        frame.line.assign(frame.text, frame.position, end - frame.position);
        frame.position = end;
        if (!count_expansion_statement(line_number, listing_text)) return;
        note_origin(frame, body_line++);
        set_text(frame.line.c_str());
        macros().line_processor(pass, line_number, listing_text);
        listing_text = LATER_STATEMENT_TEXT;
    }
    if (frame.abandoned || !count_expansion_statement(line_number, listing_text)) return;
    note_origin(frame, body_line);
    frame.line.clear();
    set_text(frame.line.c_str());
    macros().line_processor(pass, line_number, listing_text);
}

void list_refused(uint32_t line_number, std::string_view text)
{
    list_line(location_counter(), 0, line_number, text);
}

}  // namespace

bool count_expansion_statement(uint32_t line_number, std::string_view listing_text)
{
    if (macros().statements_this_pass < run_bounds().expansion_statements_per_pass) {
        ++macros().statements_this_pass;
        return true;
    }
    report_error("too many macro expansion lines");
    for (int i = 0; i < macros().depth; ++i) macros().frames[static_cast<size_t>(i)].abandoned = true;
    if (standard_macros()) standard_abandon_all();
    list_line(location_counter(), 0, line_number, listing_text);
    return false;
}

const std::string* origin_file(std::string_view name)
{
    auto& files = macros().origin_files;
    if (files.empty() || *files.back() != name) files.push_back(std::make_unique<std::string>(name));
    return files.back().get();
}

bool expansion_refused(uint32_t line_number, std::string_view text)
{
    const char* refusal = nullptr;
    const RunBounds& bounds = run_bounds();
    if (macros().depth >= MAX_EXPANSION_DEPTH)
        refusal = "macro nesting too deep";
    else if (macros().expansions_this_pass >= bounds.expansions_per_pass)
        refusal = "too many macro expansions";
    else if (macros().statements_this_pass >= bounds.expansion_statements_per_pass)
        refusal = "too many macro expansion lines";
    else if (macros().text_this_pass >= bounds.expansion_text_per_pass)
        refusal = "too much macro expansion text";
    if (refusal == nullptr) {
        ++macros().expansions_this_pass;
        return false;
    }
    report_error("%s", refusal);
    list_refused(line_number, text);
    return true;
}

void count_expansion_text(size_t characters)
{
    macros().text_this_pass += characters;
}

int expansion_depth()
{
    return macros().depth;
}

bool recording_macro()
{
    return macros().recording;
}

int open_macro_definitions()
{
    if (standard_macros()) return standard_block_open_at_end() ? 1 : 0;
    return macros().open_definitions;
}

void macros_start_pass()
{
    macros().expansions_this_pass = 0;
    macros().statements_this_pass = 0;
    macros().text_this_pass = 0;
    macros().open_definitions = 0;
    macros().recording = false;
    if (standard_macros()) standard_start_pass();
}

uint16_t directive_macro(Statement& statement)
{
    if (standard_macros()) {
        standard_define(statement);
        return 0;
    }
    // The lines after it would keep coming from the expansion, not from the
    // recorder, so a definition cannot start here.
    if (expansion_depth() > 0) {
        report_error("macro definition inside expansion");
        return 0;
    }
    Symbol* label = statement.label;
    if (label == nullptr) {
        report_error("macro without name");
    } else if (label->type == SymbolType::Macro && statement.pass == 1) {
        report_error("macro name redefined");
    } else if (label->type != SymbolType::Label) {
        report_error("Illegal name for macro");
    } else {
        label->type = SymbolType::Macro;
        label->value = define_macro();
    }
    if (statement.pass == 1) ++macros().open_definitions;
    return 0;
}

uint16_t directive_endm(Statement&)
{
    // The standard recorders take every ENDM that closes a block, so one
    // that reaches a statement closes nothing.
    if (expansion_depth() == 0 || standard_macros()) {
        report_error("Expansion: Too many ENDM statements");
        return 0;
    }
    macros().frames[static_cast<size_t>(macros().depth - 1)].abandoned = true;
    return 0;
}

void record_macro_line(int pass, uint32_t line_number, std::string_view text)
{
    if (standard_macros()) {
        standard_record_line(pass, line_number, text);
        return;
    }
    const Symbol* first = symbol_lookup(readword());
    if (is_directive_with(first, DirectiveTrait::EndsMacroBody)) {
        if (pass == 1) store_bytes(std::string_view("\0", 1));
        macros().recording = false;
        if (pass == 1) {
            if (macros().open_definitions > 0)
                --macros().open_definitions;
            else
                report_error("Definition: Too many ENDM statements");
        }
    } else if (pass == 1) {
        // The line's newline becomes a blank and a newline ends it; a piece of
        // a long line, which has no newline, keeps all its characters.
        std::string stored(text);
        if (!stored.empty() && stored.back() == '\n') stored.pop_back();
        stored += " \n";
        if (store_bytes(stored) && macros().recording_index >= 0)
            macros().origins[static_cast<size_t>(macros().recording_index)].push_back(
                {origin_file(source_position().file), line_number});
    }
    // Pass 1 lists nothing, but a message made here must mark this line's
    // echo rather than the next one's.
    if (pass == 2 || line_has_error()) list_line(location_counter(), 0, line_number, text);
}

void expand_macro(const Symbol* macro, const Statement& statement)
{
    if (standard_macros()) {
        standard_expand(macro, statement);
        return;
    }
    const int pass = statement.pass;
    const uint32_t line_number = statement.line_number;
    const std::string_view text = statement.text;
    // The column of the macro's name, for the note that points at the call.
    const auto call_column = static_cast<unsigned>(word_start_offset() + 1);
    std::string_view word = readword();
    const Symbol* next = symbol_lookup(word);
    if (is_directive_with(next, DirectiveTrait::OpensMacroBody)) {
        // A definition line of a name that is a macro already: pass 2 meets
        // every definition this way. Its body is recorded (listed) again.
        if (expansion_depth() > 0) {
            report_error("macro definition inside expansion");
        } else {
            macros().recording = true;
            macros().definition_dropped = false;
            macros().recording_index = -1;
        }
        skip_line();
        list_line(location_counter(), 0, line_number, text);
        return;
    }

    std::vector<std::string> arguments = read_items(word, true);
    skip_line();

    if (expansion_refused(line_number, text)) return;

    ExpansionFrame& frame = macros().frames[static_cast<size_t>(macros().depth)];
    frame.text = substitute_parameters(macro_entry(macro), arguments);
    count_expansion_text(frame.text.size());
    frame.position = 0;
    frame.abandoned = false;
    frame.macro = macro_entry(macro) ? static_cast<int>(macro->value) : -1;

    // The invoking statement is read from the line loop's text or from the
    // outer expansion's line; it gets the tokenizer back when this ends.
    const TextPosition invoking = reading_position();
    ++macros().depth;
    enter_expansion(macro->name, call_column);

    run_expansion(frame, pass, line_number, text);

    leave_expansion();
    --macros().depth;
    restore_reading_position(invoking);
}

void dump_macros()
{
    if (standard_macros()) {
        standard_dump();
        return;
    }
    OutStream& out = console();
    for (uint16_t i = 0; i < macros().macro_count; ++i) {
        const MacroEntry& entry = macros().table[i];
        out.print("Macro %d\n", i);
        for_each_parameter(entry, [&out](std::string_view name) {
            out.write("{");
            out.write(name);
            out.write("}\n");
            return false;
        });
        out.write(store_text(entry.body));
        out.write("\n");
    }
}

}  // namespace koral
