// Conditional assembly. In koral's language blocks do not nest: one flat
// block at a time. Where the language nests them (nested_conditionals),
// IF blocks and $IF control blocks share one stack of open blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lex/pass_scoped.h"

namespace koral {

// Blocks open at once, live and skipped together; the next one is a
// counted error and is skipped whole, its own ELSE and ENDIF included.
constexpr size_t MAX_CONDITIONAL_DEPTH = 64;

// IF ... ENDIF (and IFDEF, IFNDEF) or $IF ... $ENDIF: each closes only its
// own kind.
enum class BlockKind : uint8_t { Directive, Control };

enum class BranchState : uint8_t {
    Taking,   // this branch is assembled
    Waiting,  // no branch taken yet: a true ELSEIF or the ELSE will be
    Done,     // a branch was taken: the rest are skipped
    Dead,     // the block stands in a skipped branch: skipped whole
};

struct ConditionalBlock {
    std::string file;  // where the IF stands, for the message if it is left open
    uint32_t line = 0;
    BlockKind kind = BlockKind::Directive;
    BranchState state = BranchState::Taking;
    bool seen_else = false;
};

struct ConditionalState {
    // What the statement processor asks of every line (both forms).
    bool inside_if = false;
    bool skipping = false;
    int if_depth = 0;  // flat: IF-family lines less ENDIFs, for the end-of-pass check
    // Nested: the open blocks, innermost last, at most MAX_CONDITIONAL_DEPTH,
    // and how many were opened past that bound.
    std::vector<ConditionalBlock> blocks;
    uint32_t overflow = 0;
};

// The control names of $SET, $RESET and $IF: a name space apart from the
// symbols, in upper case. Those given with --define come back at the start
// of each pass; the source's own are made again by each pass. Made on
// first use (a run's record is made before any code runs).
using ControlNameMap = std::map<std::string, uint16_t, std::less<>>;
struct ControlNames {
    PassScoped<ControlNameMap> values;
    PassScoped<ControlNameMap> from_command_line;  // set before pass 1, never changed after
};

// No block is open at the start of a pass: an IF left open by pass 1 must
// not make pass 2 skip the source from its first line.
void reset_conditional();

// The nested blocks, for the directives and the $ controls that open and
// close them. A block opened in a live branch; in a skipped one the line
// never reaches its handler (skipped_line counts it).
void open_block(BlockKind kind, bool condition);
// Whether ELSEIF (or $ELSEIF) must evaluate its condition: the innermost
// block is of this kind and still waits for a branch.
bool block_waits(BlockKind kind);
// ELSEIF with its condition (evaluated only when the block waits), ELSE
// with none.
void alternative_branch(BlockKind kind, bool is_else, bool condition);
void close_block(BlockKind kind);

// What a line's first word does to nested blocks.
enum class BranchWord : uint8_t { Other, Opens, Alternative, Closes };
BranchWord control_branch_word(std::string_view control_name);

// The conditional blocks as they stand, to be put back: an expansion that
// EXITM ends inside an IF of its body leaves that IF behind.
ConditionalState conditional_snapshot();
void restore_conditional(const ConditionalState& state);

}  // namespace koral
