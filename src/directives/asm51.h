// What the ASM51 dialect (--asm51) adds to the directives: the end of the
// source, the register banks, the segments of its own and the control lines.
#pragma once

#include <cstdint>

#include "symbols/symbol_table.h"

namespace koral {

// END ends the file being read: its later lines are listed, not assembled.
// The line loop keeps the mark per file.
bool source_ended();
void set_source_ended(bool ended);

// XSEG, ISEG and BSEG segment names and AR0-AR7, at start-up.
void register_asm51_segments();
// USING: AR0-AR7 name the registers of bank 0-3. Bank 0 at each pass start.
void select_register_bank(uint16_t bank);
void asm51_start_pass();

// The head of the source: the controls, comments and blank lines before its
// first statement, where the controls that hold for the whole run ($CASE)
// stand. The statement processor tells of each statement that is not an
// instruction; an instruction moves the location counter.
void note_statement();
bool at_source_head();

}  // namespace koral
