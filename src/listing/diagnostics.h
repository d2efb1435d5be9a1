// Every assembly error and warning goes through report_error. It marks the
// statement being listed (its row gets ">NNNN<" and is echoed to the
// console with a caret), and counts.
#pragma once

#include <cstdint>
#include <string>

namespace koral {

void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether a message has been reported since the mark was started.
bool line_has_error();

// Starts the mark of the next statement. list_line calls it once a
// statement's rows are out; so does whoever ends a stretch of messages that
// belong to no row of their own (the end-of-pass warnings, the messages a
// directive gives after its row is written).
void start_statement_mark();

uint32_t error_count();

// Where messages point: the file being read and its line number.
struct SourcePosition {
    std::string file;
    uint32_t line = 0;
};

const SourcePosition& source_position();
void set_source_position(SourcePosition position);
void set_source_line(uint32_t line);

// Back to the state before the first pass (a second run in one process).
void reset_diagnostics();

}  // namespace koral
