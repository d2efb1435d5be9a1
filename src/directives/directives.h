// The directive table and its dispatch by listing class.
#pragma once

#include <cstdint>
#include <string_view>

#include "lex/tokenizer.h"

namespace koral {

struct Symbol;

enum class DirectiveClass : uint16_t {
    ListFirst = 1,
    ListBytes = 2,
    ListValue = 3,
    ListNewLocation = 4,
};

void register_directives();
void register_dollar_forms();

void dispatch_directive(Symbol* symbol, CharReader reader, int pass, uint32_t line_number,
                        uint16_t statement_start, std::string_view text);

// INCLUDE limits are counted per pass: the pass driver calls this at the
// start of each pass.
void reset_include_counters();

// The XREF setting; no cross-reference is produced from it.
extern uint16_t cross_reference_switch;

// Handlers that other subsystems recognise by identity.
uint16_t directive_else(uint16_t reader, uint16_t pass);
uint16_t directive_elseif(uint16_t reader, uint16_t pass);
uint16_t directive_endif(uint16_t reader, uint16_t pass);

}  // namespace koral
