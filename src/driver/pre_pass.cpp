#include "driver/pre_pass.h"

#include <memory>

#include "directives/directives.h"
#include "directives/include.h"
#include "directives/segments.h"
#include "lex/comments.h"
#include "lex/lex_state.h"
#include "lex/preprocessor.h"
#include "lex/tokenizer.h"
#include "listing/listing.h"
#include "output/messages.h"

namespace koral {

namespace {

// The preprocessor's messages are the assembler's: counted, at the line
// being read, in the file being read.
class MessageHost : public PreprocessorHost {
public:
    void report(std::string_view message) override
    {
        report_error("%.*s", static_cast<int>(message.size()), message.data());
    }
    uint32_t line_number() const override { return source_position().line; }
};

// Made at the first pass, before any line is read.
Preprocessor& preprocessor()
{
    return *lex_state().preprocessor;
}

// Whether every line must come here, as one of the marks the line loop
// tests for every line.
void update_mark(const Preprocessor& pre)
{
    lex_state().line_marks.set(LineMarks::PRE_PASS, pre.engaged());
}

// A line the statement processor would list at once, without a word.
bool holds_no_statement(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && is_inline_blank(static_cast<unsigned char>(line[i]))) ++i;
    return i == line.size() || starts_no_statement(static_cast<unsigned char>(line[i]));
}

// A line the assembler does not read is listed as a comment line is,
// unless an IF branch of the assembler's skips it; a message it drew stays
// with it.
void list_preprocessor_line(std::string_view line, uint32_t number)
{
    if (skipping_lines()) {
        start_statement_mark();
        return;
    }
    if (line_has_error()) {
        // The caret of a message stands at the start of the line.
        set_text(line.data());
        advance_over_word(0);
    }
    list_line(location_counter(), 0, number, line);
}

bool starts_with_hash(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i < line.size() && line[i] == '#';
}

}  // namespace

void c_preprocessor_start_pass()
{
    std::unique_ptr<Preprocessor>& made = lex_state().preprocessor;
    if (!made) made = std::make_unique<Preprocessor>();
    made->reset();
    update_mark(*made);
}

void c_preprocessor_enter_file()
{
    Preprocessor& pre = preprocessor();
    pre.enter_file();
    update_mark(pre);
}

void c_preprocessor_leave_file()
{
    MessageHost host;
    Preprocessor& pre = preprocessor();
    pre.leave_file(host);
    update_mark(pre);
    start_statement_mark();
}

bool c_preprocess_line(std::string_view line, std::string_view& text, std::string& expanded,
                       int pass, uint32_t number)
{
    Preprocessor& pre = preprocessor();
    // Not engaged, the preprocessor has only its directives to see: the
    // assembler follows the C comments (a directive inside one is none),
    // and a line of its own has no name to replace.
    if (!pre.engaged() && (inside_block_comment() || !starts_with_hash(line))) return true;
    // Engaged by its names alone, it has nothing to replace in a comment
    // or blank line.
    if (pre.names_only() && holds_no_statement(line)) return true;
    MessageHost host;
    std::string_view out;
    const LineAction action = pre.process(line, out, host);
    update_mark(pre);
    switch (action) {
    case LineAction::Assemble:
        if (out.data() != line.data()) {
            expanded.assign(out);
            text = expanded;
        }
        return true;
    case LineAction::Skip:
        list_preprocessor_line(line, number);
        return false;
    case LineAction::Include:
        // The preprocessor runs before the assembler's IF blocks are
        // looked at: the file is read (for its definitions) even in a
        // skipped branch, whose lines it then shares.
        list_preprocessor_line(line, number);
        include_file(pass, pre.include_name());
        return false;
    }
    return true;
}

}  // namespace koral
