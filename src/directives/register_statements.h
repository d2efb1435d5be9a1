// Keil's register statements (DialectRules::sfr_statements), as the
// vendors' register files write them: "sfr P0 = 0x80;", "sfr16 T2 = 0xCC;",
// "sbit P0_1 = P0^1;" or "sbit EA = 0xAF;".
#pragma once

namespace koral {

// SFR, SFR16 and SBIT as directives, at start-up.
void register_sfr_statements();

}  // namespace koral
