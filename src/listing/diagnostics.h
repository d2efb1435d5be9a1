// Every assembly error and warning goes through report_error.
#pragma once

namespace koral {

void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace koral
