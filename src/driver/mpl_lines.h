// The lines of a file through MPL (macro/mpl.h), from the first that may
// hold a call on: the statement processor reads the expanded text, the
// listing shows each source line once, as written, and messages name the
// source lines.
#pragma once

#include <cstdint>

namespace koral {

class SourceFile;

// Reads the rest of source, whose line-by-line reading stopped at a line
// that may hold the metacharacter (SourceFile::watch_stopped); number is
// the number of the last line read.
void read_expanded_lines(SourceFile& source, int pass, uint32_t number);

}  // namespace koral
