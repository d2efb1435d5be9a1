// Every directive handler, in one place. A handler is stored in its
// directive's symbol record and called with the statement it stands in; it
// reads its operands through the tokenizer, which stands after the
// directive word. It returns 0, or, for a directive that lists generated
// bytes, the number of bytes. A new directive is one function here and one
// row in the directive table (directives.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "lex/tokenizer.h"

namespace koral {

struct Symbol;

struct Statement {
    int pass = 1;
    uint32_t line_number = 0;
    std::string_view text;    // the line as the listing shows it
    Symbol* label = nullptr;  // the label the line defines, if any
    uint16_t start = 0;       // the location counter when the statement began
    TextPosition operands;    // where the operands begin, for reading them again
};

// Symbol-defining directives.
uint16_t directive_equ(Statement& statement);
uint16_t directive_set(Statement& statement);
uint16_t directive_data(Statement& statement);
uint16_t directive_bit(Statement& statement);

// Location counter and segments.
uint16_t directive_org(Statement& statement);
uint16_t directive_cseg(Statement& statement);
uint16_t directive_dseg(Statement& statement);
uint16_t directive_seg(Statement& statement);

// Data directives; the result is the number of bytes the listing shows.
uint16_t define_bytes(Statement& statement);
uint16_t define_words(Statement& statement);
uint16_t define_storage(Statement& statement);

// Conditional assembly.
uint16_t directive_if(Statement& statement);
uint16_t directive_ifdef(Statement& statement);
uint16_t directive_ifndef(Statement& statement);
uint16_t directive_elseif(Statement& statement);
uint16_t directive_else(Statement& statement);
uint16_t directive_endif(Statement& statement);

uint16_t directive_include(Statement& statement);

// Listing and output controls.
uint16_t directive_title(Statement& statement);
uint16_t directive_pagelength(Statement& statement);
uint16_t directive_pagewidth(Statement& statement);
uint16_t directive_page(Statement& statement);
uint16_t directive_eject(Statement& statement);
uint16_t directive_list(Statement& statement);
uint16_t directive_nolist(Statement& statement);
uint16_t directive_gen(Statement& statement);
uint16_t directive_nogen(Statement& statement);
uint16_t directive_object(Statement& statement);
uint16_t directive_symbols(Statement& statement);
uint16_t directive_debug(Statement& statement);
uint16_t directive_xref(Statement& statement);
uint16_t directive_fillbyte(Statement& statement);
uint16_t directive_base(Statement& statement);
uint16_t directive_print(Statement& statement);
uint16_t directive_intel(Statement& statement);
uint16_t directive_macrofile(Statement& statement);

// Text definitions and symbol aliases (symbols/definitions.cpp).
uint16_t directive_define(Statement& statement);
uint16_t directive_undef(Statement& statement);
uint16_t directive_dupsym(Statement& statement);

// Macro definition (macro/macro.cpp).
uint16_t directive_macro(Statement& statement);
uint16_t directive_endm(Statement& statement);
// The standard macro language's words (macro/standard_macros.cpp).
uint16_t directive_rept(Statement& statement);
uint16_t directive_irp(Statement& statement);
uint16_t directive_irpc(Statement& statement);
uint16_t directive_exitm(Statement& statement);
uint16_t directive_local(Statement& statement);

// The ASM51 dialect (--asm51; directives/asm51.cpp, controls in
// directives/asm51_controls.cpp).
uint16_t directive_equ_asm51(Statement& statement);
uint16_t directive_set_asm51(Statement& statement);
uint16_t directive_idata(Statement& statement);
uint16_t directive_xdata(Statement& statement);
uint16_t directive_code(Statement& statement);
uint16_t directive_cseg_asm51(Statement& statement);
uint16_t directive_dseg_asm51(Statement& statement);
uint16_t directive_xseg(Statement& statement);
uint16_t directive_iseg(Statement& statement);
uint16_t directive_bseg(Statement& statement);
uint16_t directive_dbit(Statement& statement);
uint16_t directive_using(Statement& statement);
uint16_t directive_accepted(Statement& statement);     // NAME, PUBLIC
uint16_t directive_relocatable(Statement& statement);  // EXTRN, SEGMENT, RSEG
uint16_t directive_end_asm51(Statement& statement);
uint16_t define_words_high_first(Statement& statement);
uint16_t define_bytes_asm51(Statement& statement);
// A line beginning with '$': one or more controls.
void process_controls(Statement& statement);

// The generic JMP and CALL choose their short or long form (asm/encoder.cpp);
// the result is the instruction's length.
uint16_t assemble_jmp(Statement& statement);
uint16_t assemble_call(Statement& statement);

}  // namespace koral
