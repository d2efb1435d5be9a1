#include "driver/passes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/generic_jumps.h"
#include "asm/statement.h"
#include "directives/asm51.h"
#include "directives/directives.h"
#include "directives/segments.h"
#include "driver/mpl_lines.h"
#include "driver/jump_rounds.h"
#include "driver/options.h"
#include "driver/pre_pass.h"
#include "lex/comments.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/line_marks.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "listing/listing.h"
#include "macro/macro.h"
#include "macro/mpl_run.h"
#include "output/emit.h"
#include "output/out_stream.h"
#include "symbols/definitions.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

// The -d label list heads the object file, with the values as pass 1 left
// them. Every LABEL whatever its flags: EQU, SET and DATA names are labels
// too, and so are names used but never defined.
void write_label_list()
{
    std::vector<DebugLabel> labels;
    for (const Symbol* symbol : symbol_slots())
        if (symbol != nullptr && symbol->type == SymbolType::Label)
            labels.push_back({symbol->name, symbol->value});
    write_debug_symbols(object_file(), labels);
}

// Everything that is per pass starts afresh; the symbol table, the listing
// settings, the macro store and the number base carry over.
void start_pass(int pass)
{
    listing_start_pass(pass);
    if (Symbol* symbol = symbol_lookup("_PASS")) symbol->value = static_cast<uint16_t>(pass);
    object_start_pass(pass);
    if (pass == 2 && object_settings().debug_symbols) write_label_list();
    evaluator_start_pass(pass);
    reset_segments();
    set_source_line(0);
    directives_start_pass();
    macros_start_pass();
    mpl_start_pass(pass);
    generic_jumps_start_pass(pass);
    if (dialect_rules().c_preprocessor) c_preprocessor_start_pass();
    start_statement_mark();
}

void end_pass()
{
    // These warnings belong to no statement: no caret column of one.
    set_text("");
    if (open_macro_definitions() != 0) report_error("Warning : Open MACRO-ENDM Definition");
    report_open_conditionals();
    // No row of its own follows these warnings.
    start_statement_mark();
}

// The steps that run on a line before the assembler reads it (after END a
// line is only listed, and they do not run). False when the line was
// theirs alone. source becomes what the assembler reads.
bool run_pre_passes(const DialectRules& rules, std::string_view line, std::string_view& source,
                    LineBuffers& buffers, int pass, uint32_t number)
{
    if (rules.end_stops_file && source_ended()) return true;
    if (rules.c_preprocessor && !c_preprocess_line(line, source, buffers.expanded, pass, number))
        return false;
    return true;
}

// One line: the pre-passes, C comments blanked and the text substituted
// when any DEFINE exists (on a copy: the listing shows the line as read),
// then the macro recorder or the statement processor. shown: what the
// listing shows of a line that MPL rewrote (a macro body keeps the text its
// statements are read from).
[[gnu::noinline]] void process_line_shown(const DialectRules& rules, std::string_view line,
                                          LineBuffers& buffers, int pass, uint32_t number,
                                          std::string_view shown)
{
    std::string& working = buffers.working;
    std::string_view source = line;  // the line after the pre-passes
    if (!run_pre_passes(rules, line, source, buffers, pass, number)) return;
    const char* words = source.data();                           // what the tokenizer reads
    std::string_view text = recording_macro() ? source : shown;  // what the listing shows
    switch (prepare_line(rules, source, working, number)) {
    case PreparedLine::Done: return;
    case PreparedLine::Rewritten:
        words = working.c_str();
        if (recording_macro()) text = working;
        break;
    case PreparedLine::AsRead: break;
    }
    if (definitions_made()) {
        working.assign(source);
        substitute_definitions(working);
        words = working.c_str();
        if (recording_macro()) text = working;
    }
    if (recording_macro()) {
        set_text(words);
        record_macro_line(pass, number, text);
        return;
    }
    if (!list_comment_or_position_tokenizer(words, number, text))
        process_statement(pass, number, text);
}

[[gnu::noinline]] void process_line_general(const DialectRules& rules, std::string_view line,
                                            LineBuffers& buffers, int pass, uint32_t number)
{
    process_line_shown(rules, line, buffers, pass, number, line);
}

// The rules the loop asks of every line, read once per file. marks: the
// language keeps END or an open "/*" for the file, or has a pre-pass that
// may ask for every line (only such a language sets any mark, and only
// such a language has C comments or the C preprocessor).
struct LineRules {
    bool marks;
    bool c_comments;
    bool c_preprocessor;
};

LineRules line_rules_of(const DialectRules& rules)
{
    return {rules.end_stops_file || rules.c_comments || rules.c_preprocessor, rules.c_comments,
            rules.c_preprocessor};
}

// Most lines need none of that: a comment or blank line is listed as it
// is (after ';' a line opens no C comment), and a statement without '/'
// has no C comment to blank. A statement whose first character is '#' is
// the C preprocessor's; any other line is only while it is engaged (one of
// the marks). MARKS: the loop of a language without marks is an instance
// that asks nothing of them. source: the file the line was read from, which
// knows whether its block holds a '/' from the line on (nullptr: a line of
// MPL's). Inlined in each of its loops (the line loop's and MPL's).
template <bool MARKS>
[[gnu::always_inline]] inline void process_line(const DialectRules& rules, LineRules line_rules,
                                                std::string_view line, LineBuffers& buffers,
                                                int pass, uint32_t number, SourceFile* source)
{
    if (definitions_made() || recording_macro() || (MARKS && lines_marked())) {
        process_line_general(rules, line, buffers, pass, number);
        return;
    }
    if (list_comment_or_position_tokenizer(line.data(), number, line)) return;
    if constexpr (MARKS) {
        const char* statement = line.data() + text_offset();
        if ((line_rules.c_comments && (source == nullptr || source->may_hold(line, '/')) &&
             std::memchr(statement, '/', line.size() - text_offset())) ||
            (*statement == '#' && line_rules.c_preprocessor)) {
            process_line_general(rules, line, buffers, pass, number);
            return;
        }
    }
    process_statement(pass, number, line);
}

// A source that fails while being read cannot be assembled: the run ends
// as when it cannot be opened, and the outputs being written are dropped.
[[noreturn]] void fail_input(const SourceFile& source)
{
    console().flush();
    error_stream().print("koral: %s: %s\n", source.path().c_str(),
                         source.failure_reason().c_str());
    error_stream().flush();
    throw RunEnded{1};
}

}  // namespace

void process_source_line(std::string_view words, std::string_view shown, LineBuffers& buffers,
                         int pass, uint32_t number)
{
    const DialectRules& rules = dialect_rules();
    if (words.data() == shown.data()) {
        const LineRules line_rules = line_rules_of(rules);
        if (line_rules.marks)
            process_line<true>(rules, line_rules, words, buffers, pass, number, nullptr);
        else
            process_line<false>(rules, line_rules, words, buffers, pass, number, nullptr);
        return;
    }
    process_line_shown(rules, words, buffers, pass, number, shown);
}

namespace {

// The lines as read, until the end of the file or a line that may hold a
// call of MPL (the source's watch stopped); returns the number of the last
// line read. A function of its own: the loop keeps to its registers.
template <bool MARKS>
[[gnu::noinline]] uint32_t read_lines(SourceFile& source, const DialectRules& rules,
                                      LineRules line_rules, LineBuffers& buffers, int pass)
{
    std::string_view line;
    uint32_t number = 0;
    while (source.read_line(buffers.storage, line)) {
        set_source_line(++number);
        // The rest of the line was dropped; it is never taken as more lines.
        if (source.line_cut()) report_error("line too long");
        process_line<MARKS>(rules, line_rules, line, buffers, pass, number, &source);
    }
    return number;
}

}  // namespace

void read_source_lines(SourceFile& source, int pass)
{
    // Each call has its own buffers, so an include file read from inside a
    // line does not disturb that line.
    LineBuffers buffers;
    source.rewind();
    const DialectRules& rules = dialect_rules();
    const LineRules line_rules = line_rules_of(rules);
    if (!line_rules.marks && !rules.mpl) {
        read_lines<false>(source, rules, line_rules, buffers, pass);
        return;
    }
    const FileMarks outer = line_rules.marks ? enter_file_marks() : FileMarks{};
    if (rules.c_preprocessor) c_preprocessor_enter_file();
    // Lines go straight on until one may hold a call of MPL; the rest of
    // the file goes through it.
    if (rules.mpl) watch_for_metachar(source);
    const uint32_t number = line_rules.marks
                                ? read_lines<true>(source, rules, line_rules, buffers, pass)
                                : read_lines<false>(source, rules, line_rules, buffers, pass);
    if (rules.mpl) {
        end_watch(source);
        if (source.watch_stopped()) read_expanded_lines(source, pass, number);
    }
    if (rules.c_preprocessor) c_preprocessor_leave_file();
    if (line_rules.marks) leave_file_marks(outer);
}

namespace {

void run_pass(SourceFile& source, int pass)
{
    start_pass(pass);
    read_source_lines(source, pass);
    if (source.failed()) fail_input(source);
    end_pass();
}

}  // namespace

void run_passes(SourceFile& source)
{
    symbol_insert("_PASS", SymbolType::Const, 0);
    OutStream* listing_out = listing_settings().stream;
    listing_out->write(version_text());
    listing_out->put('\n');
    // Shortest generic jumps may take pass 1 again, from the state before it.
    std::unique_ptr<PassOneStart> pass_one_start;
    if (dialect_rules().generic_jumps == GenericJumps::Shortest)
        pass_one_start = std::make_unique<PassOneStart>();
    run_pass(source, 1);
    if (pass_one_start) {
        settle_generic_jumps(
            *pass_one_start, [](void* context) { run_pass(*static_cast<SourceFile*>(context), 1); },
            &source);
        pass_one_start.reset();  // what the last round wrote goes out
    }
    run_pass(source, 2);
    source.close();
    finish_object_output();
    finish_listing(finish_segments());
    if (listing_settings().print_whole_table) {
        dump_macros();
        dump_symbol_table(report_order());
    }
}

}  // namespace koral
