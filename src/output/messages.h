// The message sink, at the bottom of the house: every assembly error and
// warning goes through report_error, which counts it, marks the statement
// being read (its listing row gets ">NNNN<" and is echoed with a caret) and
// hands it to the run's message writer (the listing, the console and tools
// subscribe there: listing/diagnostics.h). The bounds of a run and the way
// a run ends early live here too, so that every subsystem reaches them
// without looking up the house.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace koral {

void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A run ends early by throwing this; the driver catches it and ends with
// the status (1: a file could not be opened, read or written; 4: the run
// was stopped with a counted error). Its outputs are dropped.
struct RunEnded {
    int status;
};

// Reports message as a counted error, always shown, and ends the run: an
// output passed its bound or the errors their count.
[[noreturn]] void stop_run(const char* message);

// How far a run may go. Past the first three it stops ("object output too
// large", "listing too large", "too many errors"); past the others a pass
// refuses further expansions or include files. Far beyond any real program,
// they keep every source, however small, from writing or running without
// end. The program uses these values; a host that runs many small inputs
// in one process (the fuzzer) may lower them. Not reset between runs.
struct RunBounds {
    uint32_t object_bytes = uint32_t{16} << 20;  // emitted in pass 2
    uint64_t listing_bytes = uint64_t{1} << 30;
    uint32_t errors = 1000000;
    uint32_t expansions_per_pass = 100000;
    uint32_t expansion_statements_per_pass = 1000000;
    size_t expansion_text_per_pass = size_t{64} << 20;
    uint64_t include_bytes_per_pass = uint64_t{64} << 20;
    // Rounds of pass 1 that size generic jumps (--a51); past them one more
    // round gives the jumps to targets further on the long form.
    uint32_t pass_one_rounds = 64;
};
RunBounds& run_bounds();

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

// Who reads the messages: called with each one as it is counted. forced:
// the message ends the run and must be shown wherever messages go.
using MessageWriter = void (*)(const std::string& message, bool forced);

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

}  // namespace koral
