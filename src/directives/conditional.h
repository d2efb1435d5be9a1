// Conditional assembly: one flat block at a time.
#pragma once

namespace koral {

struct ConditionalState {
    bool inside_if = false;
    bool skipping = false;
    int if_depth = 0;  // IF-family lines less ENDIFs, for the end-of-pass check
};

// No block is open at the start of a pass: an IF left open by pass 1 must
// not make pass 2 skip the source from its first line.
void reset_conditional();

// The conditional blocks as they stand, to be put back: an expansion that
// EXITM ends inside an IF of its body leaves that IF behind.
ConditionalState conditional_snapshot();
void restore_conditional(const ConditionalState& state);

}  // namespace koral
