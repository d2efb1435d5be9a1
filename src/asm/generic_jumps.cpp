/*
 * Decides whether a generic jump takes two or three bytes, keeping the answers in the run's
 * GenericJumpSizing under each jump's number. Pass 1 measures known targets directly and sizes the
 * others by a guess or by the values handed to generic_jumps_look_ahead; pass 2 only replays the
 * recorded sizes. generic_jumps_start_pass has to precede each pass, or numbers and entries no
 * longer match.
 */
#include "asm/generic_jumps.h"

#include <utility>

#include "asm/asm_state.h"
#include "directives/handlers.h"
#include "lex/tokenizer.h"

namespace koral {

namespace {

constexpr uint8_t OP_AJMP = 0x01, OP_SJMP = 0x80;
constexpr uint16_t BLOCK_MASK = 0xF800;  // the 2K block of AJMP/ACALL
constexpr uint8_t SHORT_SIZE = 2, LONG_SIZE = 3;

GenericJumpSizing& sizing()
{
    return asm_state().generic_jumps;
}

bool relative_reaches(uint16_t location, uint16_t target)
{
    // The difference wraps at 64K: from FFF0H to 0010H it is 0010H - FFF2H = 30, which reaches.
    const auto offset = static_cast<int16_t>(target - static_cast<uint16_t>(location + 2));
    return offset >= -128 && offset <= 127;
}

bool same_block(uint16_t location, uint16_t target)
{
    // The next instruction's address counts: a jump at 07FEH has 0800H as its block, so 0900H is
    // inside and 0700H is not.
    return (static_cast<uint16_t>(location + 2) & BLOCK_MASK) == (target & BLOCK_MASK);
}

uint8_t reaching_size(GenericKind kind, uint16_t location, uint16_t target)
{
    if (kind == GenericKind::Jump && relative_reaches(location, target)) return SHORT_SIZE;
    return same_block(location, target) ? SHORT_SIZE : LONG_SIZE;
}

// The size of a jump whose target uses a name not defined yet.
uint8_t forward_size(Statement& statement, GenericKind kind, uint16_t location)
{
    GenericJumpSizing& jumps = sizing();
    if (jumps.forward_long) return LONG_SIZE;
    if (!jumps.forward) {
        jumps.guessed = true;
        return SHORT_SIZE;
    }
    // The operands were already read once to get the result, so reading goes back to their start.
    restore_reading_position(statement.operands);
    bool known = false;
    const ExpressionValue ahead = evaluate_with_forward_values(*jumps.forward, known);
    // A name that no round defines is undefined in pass 2 as well: the
    // long form, which reaches whatever it turns out to be.
    return known ? reaching_size(kind, location, ahead.value) : LONG_SIZE;
}

}  // namespace

uint8_t generic_jump_size(int pass, Statement& statement, GenericKind kind, uint16_t location,
                          const ExpressionValue& result)
{
    GenericJumpSizing& jumps = sizing();
    // The number is taken before any return, so both passes count alike.
    const uint32_t number = jumps.next++;
    if (pass == 2) return number < jumps.sizes.size() ? jumps.sizes[number] : LONG_SIZE;
    uint8_t size = LONG_SIZE;
    if (number >= jumps.long_form.size() || !jumps.long_form[number]) {
        size = result.used_undefined ? forward_size(statement, kind, location)
                                     : reaching_size(kind, location, result.value);
    }
    if (size == LONG_SIZE) {
        // Unlike sizes, long_form outlives the round, so it is indexed by number, not appended to.
        if (number >= jumps.long_form.size()) jumps.long_form.resize(number + 1, false);
        jumps.long_form[number] = true;
    }
    // Numbers are given in order, so the jump's entry is the next one.
    if (number == jumps.sizes.size()) jumps.sizes.push_back(size);
    return size;
}

uint8_t short_jump_opcode(uint16_t location, uint16_t target)
{
    // Presumes two bytes were already chosen; AJMP's block is checked only by encode_instruction
    // in pass 2.
    return relative_reaches(location, target) ? OP_SJMP : OP_AJMP;
}

void generic_jumps_start_pass(int pass)
{
    GenericJumpSizing& jumps = sizing();
    jumps.next = 0;
    if (pass != 1) return;
    jumps.sizes.clear();
    jumps.guessed = false;
}

bool generic_jumps_guessed()
{
    return sizing().guessed;
}

const std::vector<uint8_t>& generic_jump_sizes()
{
    return sizing().sizes;
}

void generic_jumps_look_ahead(ForwardValues forward, bool last_resort)
{
    GenericJumpSizing& jumps = sizing();
    // Once set, even an empty set of values ends the guessing in forward_size.
    jumps.forward = std::make_unique<const ForwardValues>(std::move(forward));
    jumps.forward_long = last_resort;
}

}  // namespace koral
