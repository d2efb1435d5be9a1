// Conditional assembly. Blocks do not nest: every IF-family directive starts
// a fresh block and the first ENDIF ends conditional assembly altogether.
// The skipping itself is done by the statement processor from this state.
#include "directives/conditional.h"

#include "directives/directives.h"
#include "directives/handlers.h"
#include "driver/state.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
#include "symbols/symbol_table.h"

namespace koral {

ConditionalState conditional;

namespace {

void open_block(bool condition)
{
    conditional.inside_if = true;
    conditional.skipping = !condition;
}

// Any kind of record counts, even a label only used so far, a directive or
// a mnemonic.
bool name_is_known(CharReader reader)
{
    return symbol_lookup(readword(reader)) != nullptr;
}

}  // namespace

uint16_t directive_if(uint16_t reader, uint16_t)
{
    open_block(evaluate_expression(static_cast<CharReader>(reader)) != 0);
    ++state.if_depth;
    return 0;
}

uint16_t directive_ifdef(uint16_t reader, uint16_t)
{
    open_block(name_is_known(static_cast<CharReader>(reader)));
    ++state.if_depth;
    return 0;
}

uint16_t directive_ifndef(uint16_t reader, uint16_t)
{
    open_block(!name_is_known(static_cast<CharReader>(reader)));
    ++state.if_depth;
    return 0;
}

// The condition is taken afresh: an earlier branch that was assembled does
// not stop this one. The depth is not counted again, it is the same block.
uint16_t directive_elseif(uint16_t reader, uint16_t)
{
    open_block(evaluate_expression(static_cast<CharReader>(reader)) != 0);
    return 0;
}

uint16_t directive_else(uint16_t, uint16_t)
{
    if (!conditional.inside_if) report_error("ELSE without if");
    conditional.skipping = !conditional.skipping;
    return 0;
}

// if_depth only feeds the end-of-pass check, so an extra ENDIF may drive it
// negative and be reported there as an open block.
uint16_t directive_endif(uint16_t, uint16_t)
{
    if (!conditional.inside_if) report_error("ENDIF without if");
    conditional.inside_if = false;
    --state.if_depth;
    return 0;
}

}  // namespace koral
