// The make rule of a run (--depfile): its outputs depend on the source and
// on every file INCLUDE opened.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace koral {

// "targets: prerequisites" and an empty rule for each prerequisite after the
// first, so that make does not stop when an included file is deleted. Names
// are escaped for make (blanks, '#', '$').
std::string dependency_rule(std::span<const std::string> targets,
                            std::span<const std::string> prerequisites);

}  // namespace koral
