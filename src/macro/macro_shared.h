// What koral's macros and the standard macros (macro/standard_macros.cpp)
// share inside macro/: the bounds of a pass's expansions and where body
// lines come from. Not for other subsystems: they include macro/macro.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koral {

struct Statement;
struct Symbol;

// The listing text of an expansion's later statements.
inline constexpr std::string_view LATER_STATEMENT_TEXT = "+\n";

// A stable copy of a file name, for the origins of body lines.
const std::string* origin_file(std::string_view name);

// Counts one statement of an expansion. At the limit the statement is not
// assembled and every expansion in progress ends there.
bool count_expansion_statement(uint32_t line_number, std::string_view listing_text);

// Whether a new expansion must be refused (nesting, or a bound of the pass
// reached): reported, and the invoking line listed. Otherwise it is
// counted as one of the pass's expansions.
bool expansion_refused(uint32_t line_number, std::string_view text);

// Text an expansion made, counted against the pass's bound.
void count_expansion_text(size_t characters);

// The statements of the standard macros (macro/standard_macros.cpp).
bool standard_macros();
void standard_define(Statement& statement);
void standard_expand(const Symbol* macro, const Statement& statement);
void standard_record_line(int pass, uint32_t line_number, std::string_view text);
void standard_start_pass();
bool standard_block_open_at_end();
void standard_dump();
void standard_abandon_all();

}  // namespace koral
