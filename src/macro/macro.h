// Macro definition, storage and expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace koral {

struct Statement;
struct Symbol;

constexpr size_t MACRO_STORE_SIZE = 1000;
constexpr int MAX_MACROS = 50;
constexpr int MAX_MACRO_PARAMETERS = 49;      // also the most arguments read
constexpr int MAX_EXPANSION_DEPTH = 16;       // expansions active at once
// Arguments can make an expansion far longer than its body: one expansion's
// text is bounded here; the expansions of a pass, their statements and
// their text by the run's bounds (listing/diagnostics.h).
constexpr size_t MAX_EXPANSION_TEXT = 65536;
// The standard macros (DialectRules::macro_language) store their bodies,
// parameter and LOCAL names in a store that grows up to this size.
constexpr size_t MAX_STANDARD_MACRO_STORE = size_t{64} << 20;

// While a definition is open, the line loop hands its lines to
// record_macro_line instead of the statement processor.
bool recording_macro();
void record_macro_line(int pass, uint32_t line_number, std::string_view text);

// Assembles the macro's body with the invocation's arguments, one statement
// per body line, through the statement processor.
void expand_macro(const Symbol* macro, const Statement& statement);
using ExpansionLineProcessor = void (*)(int pass, uint32_t line_number, std::string_view text);

void dump_macros();

// Nesting depth of the expansion being assembled (0 outside any).
int expansion_depth();

// MACRO lines not yet closed by ENDM, for the end-of-pass warning.
int open_macro_definitions();

// Every pass starts outside any definition (a MACRO left open by pass 1 must
// not swallow pass 2's source) with no expansions or their statements
// counted.
void macros_start_pass();

// MACRO and ENDM are directives (directives/handlers.h).

}  // namespace koral
