// Conditional assembly. Blocks do not nest: every IF-family directive starts
// a fresh block and the first ENDIF ends conditional assembly altogether.
// The skipping itself is done by the statement processor from this state.
#include "directives/conditional.h"

#include "directives/directives.h"
#include "directives/directives_state.h"
#include "directives/handlers.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

ConditionalState& conditional()
{
    return directives_state().conditional;
}

void open_block(bool condition)
{
    conditional().inside_if = true;
    conditional().skipping = !condition;
}

// Any kind of record counts, even a label only used so far, a directive or
// a mnemonic.
bool name_is_known()
{
    return symbol_lookup(readword()) != nullptr;
}

}  // namespace

uint16_t directive_if(Statement&)
{
    open_block(evaluate_expression().value != 0);
    ++conditional().if_depth;
    return 0;
}

uint16_t directive_ifdef(Statement&)
{
    open_block(name_is_known());
    ++conditional().if_depth;
    return 0;
}

uint16_t directive_ifndef(Statement&)
{
    open_block(!name_is_known());
    ++conditional().if_depth;
    return 0;
}

// The condition is taken afresh: an earlier branch that was assembled does
// not stop this one. The depth is not counted again, it is the same block.
uint16_t directive_elseif(Statement&)
{
    open_block(evaluate_expression().value != 0);
    return 0;
}

uint16_t directive_else(Statement&)
{
    if (!conditional().inside_if) report_error("ELSE without if");
    conditional().skipping = !conditional().skipping;
    return 0;
}

// if_depth only feeds the end-of-pass check, so an extra ENDIF may drive it
// negative and be reported there as an open block.
uint16_t directive_endif(Statement&)
{
    if (!conditional().inside_if) report_error("ENDIF without if");
    conditional().inside_if = false;
    --conditional().if_depth;
    return 0;
}

void reset_conditional()
{
    conditional() = {};
}

ConditionalState conditional_snapshot()
{
    return conditional();
}

void restore_conditional(const ConditionalState& state)
{
    conditional() = state;
}

int open_conditional_depth()
{
    return conditional().if_depth;
}

bool skipping_lines()
{
    return conditional().inside_if && conditional().skipping;
}

bool ends_skipped_branch(const Symbol* symbol)
{
    // By trait, so lower-case forms and aliases count too.
    return is_directive_with(symbol, DirectiveTrait::EndsSkippedBranch);
}

}  // namespace koral
