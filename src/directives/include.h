// INCLUDE: its limits (counted per pass), the folders searched for names
// that do not open as written, and the files it opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace koral {

void reset_include_counters();

// Reads the file name (as INCLUDE has it, after any conversion) through the
// line loop at this place, with INCLUDE's search, limits and messages: for
// INCLUDE and for the C preprocessor's #include. The row of the line that
// names it is out already.
void include_file(int pass, const std::string& name);

// A folder searched, after the including file's own folder, for an INCLUDE
// name that does not open as written; searched in the order added.
void add_include_directory(std::string_view directory);

// Every file INCLUDE opened in the run, named as opened, each once, in the
// order first opened (the prerequisites of a dependency file).
const std::vector<std::string>& included_files();

}  // namespace koral
