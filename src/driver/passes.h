// The two passes over the source and the line loop.
#pragma once

namespace koral {

class SourceFile;

void run_passes(SourceFile& source);

// Processes every line of one open file; also used for include files.
void read_source_lines(SourceFile& source, int pass);

}  // namespace koral
