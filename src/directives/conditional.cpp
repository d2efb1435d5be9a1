// Conditional assembly. Flat where the language says so: every IF-family
// directive starts a fresh block and the first ENDIF ends conditional
// assembly altogether. Nested otherwise: IF blocks and $IF control blocks
// share one stack, and a block that stands in a skipped branch is skipped
// whole, its ELSE included. The skipping itself is done by the statement
// processor from this state.
#include "directives/conditional.h"

#include <string>

#include "directives/directives.h"
#include "directives/directives_state.h"
#include "directives/handlers.h"
#include "lex/dialect.h"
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

bool nested()
{
    return dialect_rules().nested_conditionals;
}

void open_flat_block(bool condition)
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

// The names the messages give a kind's words.
const char* opening_word(BlockKind kind)
{
    return kind == BlockKind::Control ? "$IF" : "IF";
}

const char* prefix(BlockKind kind)
{
    return kind == BlockKind::Control ? "$" : "";
}

// The two flags the statement processor reads for every line.
void update_flags()
{
    ConditionalState& state = conditional();
    state.inside_if = !state.blocks.empty() || state.overflow > 0;
    state.skipping = state.overflow > 0 ||
                     (!state.blocks.empty() && state.blocks.back().state != BranchState::Taking);
}

void push_block(BlockKind kind, BranchState branch)
{
    ConditionalState& state = conditional();
    if (state.overflow > 0 || state.blocks.size() >= MAX_CONDITIONAL_DEPTH) {
        // Skipped whole: its own ELSE and ENDIF are counted, not run.
        if (state.overflow == 0)
            report_error("%s nested deeper than %zu blocks", opening_word(kind), MAX_CONDITIONAL_DEPTH);
        ++state.overflow;
    } else {
        state.blocks.push_back({source_position().file, source_position().line, kind, branch, false});
    }
    update_flags();
}

// The innermost block, when it is of the kind that word (ELSE, ENDIF ...)
// belongs to; else the word is reported and does nothing.
ConditionalBlock* own_block(BlockKind kind, const char* word)
{
    ConditionalState& state = conditional();
    if (state.blocks.empty()) {
        report_error("%s%s without %s", prefix(kind), word, opening_word(kind));
        return nullptr;
    }
    ConditionalBlock& block = state.blocks.back();
    if (block.kind != kind) {
        report_error("%s%s inside the %s block of line %u", prefix(kind), word,
                     opening_word(block.kind), static_cast<unsigned>(block.line));
        return nullptr;
    }
    return &block;
}

struct LineBranchWord {
    BranchWord word = BranchWord::Other;
    BlockKind kind = BlockKind::Directive;
};

LineBranchWord branch_word_of(std::string_view first_word)
{
    if (first_word.size() > 1 && first_word[0] == '$') {
        if (!dialect_rules().conditional_controls) return {};
        return {control_branch_word(first_word.substr(1)), BlockKind::Control};
    }
    const Symbol* symbol = symbol_lookup(first_word);
    if (is_directive_with(symbol, DirectiveTrait::OpensBranch)) return {BranchWord::Opens};
    if (is_directive_with(symbol, DirectiveTrait::ClosesBranch)) return {BranchWord::Closes};
    if (is_directive_with(symbol, DirectiveTrait::EndsSkippedBranch)) return {BranchWord::Alternative};
    return {};
}

// A line in a skipped branch, with nested blocks: an inner block is opened
// and closed here, unlisted, and only the skipped block's own ELSE, ELSEIF
// and ENDIF go on to be run.
void count_skipped_block(LineBranchWord line)
{
    ConditionalState& state = conditional();
    if (line.word == BranchWord::Opens) {
        push_block(line.kind, BranchState::Dead);
    } else if (line.word == BranchWord::Closes) {
        if (state.overflow > 0) {
            --state.overflow;
        } else if (own_block(line.kind, "ENDIF") != nullptr) {
            state.blocks.pop_back();
        }
        update_flags();
    }
}

bool nested_skipped_line(std::string_view first_word)
{
    const LineBranchWord line = branch_word_of(first_word);
    if (line.word == BranchWord::Other) return true;
    const ConditionalState& state = conditional();
    if (line.word != BranchWord::Opens && state.overflow == 0 &&
        state.blocks.back().state != BranchState::Dead)
        return false;
    count_skipped_block(line);
    // The line is not listed: a message it drew must not mark the next
    // row that is.
    start_statement_mark();
    return true;
}

}  // namespace

void open_block(BlockKind kind, bool condition)
{
    push_block(kind, condition ? BranchState::Taking : BranchState::Waiting);
}

bool block_waits(BlockKind kind)
{
    const ConditionalState& state = conditional();
    if (state.blocks.empty()) return false;
    const ConditionalBlock& block = state.blocks.back();
    return block.kind == kind && block.state == BranchState::Waiting && !block.seen_else;
}

void alternative_branch(BlockKind kind, bool is_else, bool condition)
{
    const char* word = is_else ? "ELSE" : "ELSEIF";
    ConditionalBlock* block = own_block(kind, word);
    if (block == nullptr) return;
    if (block->seen_else) {
        report_error("%s%s after %sELSE", prefix(kind), word, prefix(kind));
        if (block->state == BranchState::Taking) block->state = BranchState::Done;
    } else if (block->state == BranchState::Taking) {
        block->state = BranchState::Done;
    } else if (block->state == BranchState::Waiting && (is_else || condition)) {
        block->state = BranchState::Taking;
    }
    block->seen_else = block->seen_else || is_else;
    update_flags();
}

void close_block(BlockKind kind)
{
    if (own_block(kind, "ENDIF") == nullptr) return;
    conditional().blocks.pop_back();
    update_flags();
}

BranchWord control_branch_word(std::string_view control_name)
{
    if (equals_folded(control_name, "IF")) return BranchWord::Opens;
    if (equals_folded(control_name, "ELSEIF") || equals_folded(control_name, "ELSE"))
        return BranchWord::Alternative;
    if (equals_folded(control_name, "ENDIF")) return BranchWord::Closes;
    return BranchWord::Other;
}

uint16_t directive_if(Statement&)
{
    const bool condition = evaluate_expression().value != 0;
    if (nested()) {
        open_block(BlockKind::Directive, condition);
        return 0;
    }
    open_flat_block(condition);
    ++conditional().if_depth;
    return 0;
}

uint16_t directive_ifdef(Statement&)
{
    const bool condition = name_is_known();
    if (nested()) {
        open_block(BlockKind::Directive, condition);
        return 0;
    }
    open_flat_block(condition);
    ++conditional().if_depth;
    return 0;
}

uint16_t directive_ifndef(Statement&)
{
    const bool condition = !name_is_known();
    if (nested()) {
        open_block(BlockKind::Directive, condition);
        return 0;
    }
    open_flat_block(condition);
    ++conditional().if_depth;
    return 0;
}

// Flat: the condition is taken afresh, and an earlier branch that was
// assembled does not stop this one. The depth is not counted again, it is
// the same block. Nested: the first true branch of the chain is taken, and
// the condition is read only while the block waits for one.
uint16_t directive_elseif(Statement&)
{
    if (nested()) {
        const bool waits = block_waits(BlockKind::Directive);
        alternative_branch(BlockKind::Directive, false, waits && evaluate_expression().value != 0);
        return 0;
    }
    open_flat_block(evaluate_expression().value != 0);
    return 0;
}

uint16_t directive_else(Statement&)
{
    if (nested()) {
        alternative_branch(BlockKind::Directive, true, false);
        return 0;
    }
    if (!conditional().inside_if) report_error("ELSE without if");
    conditional().skipping = !conditional().skipping;
    return 0;
}

// Flat: if_depth only feeds the end-of-pass check, so an extra ENDIF may
// drive it negative and be reported there as an open block.
uint16_t directive_endif(Statement&)
{
    if (nested()) {
        close_block(BlockKind::Directive);
        return 0;
    }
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
    if (nested())
        return static_cast<int>(conditional().blocks.size() + conditional().overflow);
    return conditional().if_depth;
}

void report_open_conditionals()
{
    if (!nested()) {
        if (conditional().if_depth != 0) report_error("Warning : Open IF-ENDIF Definition");
        return;
    }
    const std::string& here = source_position().file;
    for (const ConditionalBlock& block : conditional().blocks) {
        const char* word = opening_word(block.kind);
        if (block.file == here)
            report_error("%s without %sENDIF (opened at line %u)", word, prefix(block.kind),
                         static_cast<unsigned>(block.line));
        else
            report_error("%s without %sENDIF (opened at line %u of %s)", word, prefix(block.kind),
                         static_cast<unsigned>(block.line), block.file.c_str());
    }
    if (conditional().overflow > 0)
        report_error("%u blocks nested too deep left open", static_cast<unsigned>(conditional().overflow));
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

bool skipped_line(std::string_view first_word)
{
    if (nested()) return nested_skipped_line(first_word);
    // Only the block's own directives end a skipped branch.
    return !ends_skipped_branch(symbol_lookup(first_word));
}

}  // namespace koral
