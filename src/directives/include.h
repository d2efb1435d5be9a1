// INCLUDE limits, counted per pass.
#pragma once

namespace koral {

void reset_include_counters();

}  // namespace koral
