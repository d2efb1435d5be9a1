// The two passes over the source and the line loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koral {

class SourceFile;

void run_passes(SourceFile& source);

// Processes every line of one open file; also used for include files.
void read_source_lines(SourceFile& source, int pass);

// The buffers of one file's line loop: each include file read from inside
// a line has its own, so that it does not disturb that line.
struct LineBuffers {
    std::string storage;   // the line as read, when the reader copies it
    std::string working;   // the line with its C comments blanked or DEFINEs substituted
    std::string expanded;  // the line with the C preprocessor's names replaced
};

// One line for the statement processor from a pass that reads lines before
// it (MPL): words is the text assembled, shown the text the listing shows
// (the same view when the line is as read). buffers: the caller's, for the
// line's rewritten copies.
void process_source_line(std::string_view words, std::string_view shown, LineBuffers& buffers,
                         int pass, uint32_t number);

}  // namespace koral
