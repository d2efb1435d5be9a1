// Every assembly error and warning goes through report_error. It marks the
// statement being listed (its row gets ">NNNN<" and is echoed to the
// console with a caret), and counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// --diagnostics=gnu: besides the listing, every message goes once (the
// first time its file, line and text are met) to standard error as
// "FILE:LINE:COLUMN: error: MESSAGE" ("warning:" for the warnings), and not
// to the console.
void set_gnu_diagnostics(bool enabled);

// While one exists, report_error keeps the messages (without prefix)
// instead of writing, counting or marking them: for text that is read
// before the run proper, such as a command-line value.
class QuietReports {
public:
    QuietReports();
    ~QuietReports();
    QuietReports(const QuietReports&) = delete;
    QuietReports& operator=(const QuietReports&) = delete;
    const std::vector<std::string>& messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
    std::vector<std::string>* outer_;
};

// Back to the state before the first pass (a second run in one process).
void reset_diagnostics();

}  // namespace koral
