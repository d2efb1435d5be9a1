// The files a run writes: the listing, the object file, the make rule, and
// standard output when it carries the listing (-c). Each is opened before
// pass 1 and written to a temporary file beside its target (a device or a
// FIFO is written straight into); at the end they are committed together,
// or, when any of them failed or would replace one of the run's inputs,
// none is, and the run fails: an output is complete or it is not there.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace koral {

class OutStream;

// Opens stream as the output named name. On failure: the system's reason
// and "open failure on WHAT NAME", then the run ends with status 1.
// close_message: the line that heads a later write failure's report.
void open_output(OutStream& stream, const std::string& name, const char* what,
                 std::string_view close_message);

// The listing stream stops the run once it passes the listing bound
// ("listing too large").
void limit_listing_size(OutStream& stream);

// Standard output as the listing (-c): its writes are checked as a file's.
void watch_console_output(OutStream& console_stream);

// Commits every output; inputs are the files the run read. False, after
// the messages and with every output dropped, when any output failed or
// would overwrite an input or another output.
bool commit_outputs(std::span<const std::string> inputs);

// Drops every output not yet committed (a run that failed or stopped).
void discard_outputs();

// Drops one output, so that the run does not write it at all: the file of
// an earlier run stays as it was.
void drop_output(const OutStream& stream);

}  // namespace koral
