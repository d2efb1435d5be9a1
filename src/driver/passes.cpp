#include "driver/passes.h"

#include "asm/statement.h"
#include "directives/conditional.h"
#include "directives/directives.h"
#include "directives/segments.h"
#include "driver/options.h"
#include "driver/out_stream.h"
#include "driver/state.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
#include "listing/listing.h"
#include "macro/macro.h"
#include "output/emit.h"
#include "symbols/definitions.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

void start_pass(int pass)
{
    state.pass_number = pass;
    print_pass_banner(pass);
    if (Symbol* symbol = symbol_lookup("_PASS")) symbol->value = static_cast<uint16_t>(pass);
    if (pass == 2 && options.debug_symbols) write_debug_symbols(object_stream);
    state.final_pass = pass == 2;
    reset_segments();
    state.line_number = 0;
    state.macro_open_count = 0;
    state.if_depth = 0;
    // Every pass starts outside any block: an IF or MACRO left open by pass 1
    // must not make pass 2 skip or swallow the source from its first line.
    conditional = {};
    recording_macro = false;
    state.line_has_error = false;
    reset_include_counters();
    reset_macro_counters();
}

void end_pass()
{
    if (state.macro_open_count != 0) report_error("Warning : Open MACRO-ENDM Definition");
    if (state.if_depth != 0) report_error("Warning : Open IF-ENDIF Definition");
    // No row of its own follows these warnings.
    state.line_has_error = false;
}

}  // namespace

void read_source_lines(SourceFile& source, int pass)
{
    // Each call has its own buffers, so an include file read from inside a
    // line does not disturb that line.
    std::string storage;
    std::string working;
    std::string original;
    std::string_view line;
    source.rewind();
    while (source.read_line(storage, line)) {
        ++state.line_number;
        if (definitions_present) {
            // Substitution edits a copy; the listing shows the line as read.
            original.assign(line);
            working.assign(line);
            set_text(working.c_str());
            substitute_definitions(current_reader, working);
            set_text(working.c_str());
            if (recording_macro)
                record_macro_line(current_reader, pass, state.line_number, working);
            else
                process_statement(current_reader, pass, state.line_number, original);
            continue;
        }
        if (!recording_macro && handle_comment_line(line, state.line_number)) continue;
        set_text(line.data());
        if (recording_macro)
            record_macro_line(current_reader, pass, state.line_number, line);
        else
            process_statement(current_reader, pass, state.line_number, line);
    }
}

void run_passes(SourceFile& source)
{
    symbol_insert("_PASS", SymbolType::Const, 0, no_action);
    options.listing_stream->write(version_text());
    options.listing_stream->put('\n');
    for (int pass = 1; pass <= 2; ++pass) {
        start_pass(pass);
        read_source_lines(source, pass);
        end_pass();
    }
    source.close();
    write_object_byte(0, 0, true);
    if (!object_stream.close()) {
        error_stream().write("File error closing .HEX file\n");
        error_stream().flush();
    }
    finish_listing();
}

}  // namespace koral
