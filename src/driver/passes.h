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

// One line for the statement processor from a pass that reads lines before
// it (MPL): words is the text assembled, shown the text the listing shows
// (the same view when the line is as read). working: the caller's buffer
// for the line's rewritten copies.
void process_source_line(std::string_view words, std::string_view shown, std::string& working,
                         int pass, uint32_t number);

}  // namespace koral
