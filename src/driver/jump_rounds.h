// The rounds of pass 1 that size generic jumps in a language that gives
// them their shortest form (asm/generic_jumps.h).
//
// Only when the first round sized a jump to a target further on without
// the target's value is pass 1 taken again, each round from the state the
// first one began with (symbols, macros, definitions, conditionals,
// segments, include files, listing and object settings, the counts of
// messages), so that pass 2 sees what one pass 1 would have left. What a
// round writes to the console, standard error and the listing is held
// back until it is known to be the last, and the next round takes it back,
// so the messages shown are those of the last round, once. (Past
// OutStream::HOLD_LIMIT bytes of them a round's output cannot be taken
// back; the later rounds then show and count nothing.)
#pragma once

#include <memory>

namespace koral {

// The state before pass 1, kept while the rounds last; meanwhile the
// console, standard error and the listing are held (released when this
// ends).
class PassOneStart {
public:
    PassOneStart();
    ~PassOneStart();
    PassOneStart(const PassOneStart&) = delete;
    PassOneStart& operator=(const PassOneStart&) = delete;

    // Puts the run back as it was when this was made.
    void restore() const;
    // Takes back what the outputs got since this was made, and the counts
    // of the messages; false, with nothing taken back, when some of it has
    // gone out already.
    bool take_back_output() const;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// A run of pass 1 over the source, from start_pass to end_pass.
using PassOne = void (*)(void* context);

// Takes pass 1 again until every generic jump keeps its size (after the
// first round, which has run). A bound on the rounds (run_bounds())
// guards against a fault: past it one more round gives every target
// further on the long form, which needs no further round, and a warning
// says so.
void settle_generic_jumps(const PassOneStart& start, PassOne pass_one, void* context);

}  // namespace koral
