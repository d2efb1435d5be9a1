// The two passes over the source and the line loop.
#pragma once

#include <cstdint>
#include <string>

#include "driver/source_file.h"

namespace koral {

void run_passes(SourceFile& source);

// Processes every line of one open file; also used for include files.
void read_source_lines(SourceFile& source, int pass);

}  // namespace koral
