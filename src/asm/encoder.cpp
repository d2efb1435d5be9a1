#include "asm/encoder.h"

#include <array>
#include <span>

#include "asm/generic_jumps.h"
#include "directives/handlers.h"
#include "directives/segments.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/statement_checks.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "output/emit.h"

namespace koral {

namespace {

constexpr uint8_t OP_AJMP = 0x01, OP_LJMP = 0x02, OP_ACALL = 0x11, OP_LCALL = 0x12;
constexpr uint8_t OP_ORL_C_BIT = 0x72, OP_ANL_C_BIT = 0x82, OP_JMP_A_DPTR = 0x73;
constexpr uint8_t OP_SJMP = 0x80, OP_MOV_DPTR = 0x90, OP_MOV_DIRECT_DIRECT = 0x85;
constexpr uint8_t OP_DJNZ_DIRECT = 0xD5, OP_DJNZ_RN = 0xD8;
constexpr uint8_t COMPLEMENT_OFFSET = 0x2E;  // ORL/ANL C,bit -> C,/bit
constexpr uint16_t BLOCK_MASK = 0xF800;       // the 2K block of AJMP/ACALL

uint8_t low(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t high(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

// The low byte of a byte operand. Where byte values are checked, one whose
// high byte is neither 00H nor FFH does not fit (#-1 and #NOT 5 do); its
// low byte is placed all the same. The arithmetic test comes first, so an
// operand that fits costs no look at the rules.
uint8_t byte_operand(uint16_t v)
{
    if (!fits_byte(v)) report_byte_out_of_range();
    return low(v);
}

bool is_relative_branch(uint8_t opcode)
{
    // JBC, JB, JNB, JC, JNC, JZ, JNZ, SJMP; every CJNE; both DJNZ.
    return (opcode != 0 && opcode <= 0x80 && (opcode & 0x0F) == 0) || is_cjne(opcode) ||
           opcode == OP_DJNZ_DIRECT || opcode == OP_DJNZ_RN;
}

// An instruction's bytes, collected and emitted together.
class InstructionBytes {
public:
    InstructionBytes& operator<<(uint8_t byte)
    {
        bytes_[count_++] = byte;
        return *this;
    }
    void emit(uint16_t address) const { emit_bytes(address, std::span(bytes_.data(), count_)); }

private:
    std::array<uint8_t, 3> bytes_{};
    size_t count_ = 0;
};

// After JMP @A: the "+DPTR" that completes the operand, blanks allowed
// around the '+', so that only what follows it is left for the end check.
void skip_indirect_jump_rest()
{
    if (skip_blanks() != '+') return;
    next_char();
    skip_blanks();
    const char* p = unread_text();
    if (fold_upper(p[0]) == 'D' && fold_upper(p[1]) == 'P' && fold_upper(p[2]) == 'T' &&
        fold_upper(p[3]) == 'R' && !word_characters()[static_cast<unsigned char>(p[4])])
        advance_over(4);
}

}  // namespace

void encode_instruction(int pass, Instruction instruction)
{
    // Pass 1 only measures; every check waits for pass 2, when all labels
    // have their values. Each check reports before the bytes are emitted.
    if (pass == 1) return;
    // The instruction's operands are read: only a comment may follow.
    check_statement_end();
    const uint16_t address = instruction.address;
    uint8_t opcode = instruction.opcode;
    const uint8_t length = instruction.length;
    const uint16_t value1 = instruction.value1;
    const uint16_t value2 = instruction.value2;
    if (instruction.complemented) {
        if (opcode == OP_ORL_C_BIT || opcode == OP_ANL_C_BIT)
            opcode = static_cast<uint8_t>(opcode + COMPLEMENT_OFFSET);
        else
            report_error("Invalid use of /BIT, only allowed for ANL & ORL");
    }
    InstructionBytes bytes;
    if (opcode == OP_LJMP || opcode == OP_LCALL || opcode == OP_MOV_DPTR) {
        // A 16-bit operand goes high byte first.
        bytes << opcode << high(value1) << low(value1);
    } else if (opcode == OP_AJMP || opcode == OP_ACALL) {
        if ((static_cast<uint16_t>(address + 2) & BLOCK_MASK) != (value1 & BLOCK_MASK))
            report_error("Attempt to jump outside 2K Block for %s",
                         opcode == OP_AJMP ? "AJMP" : "ACALL");
        bytes << static_cast<uint8_t>(opcode | ((value1 >> 3) & 0xE0)) << low(value1);
    } else if (is_relative_branch(opcode)) {
        uint16_t target = length == 3 ? value2 : value1;
        auto offset = static_cast<int16_t>(target - static_cast<uint16_t>(address + length));
        if (offset > 127)
            report_error("Attempt to branch more than 127 bytes forwards,  OP=%02x", opcode);
        if (offset < -128)
            report_error("Attempt to branch more than 128 bytes backwards, OP=%02x", opcode);
        bytes << static_cast<uint8_t>(opcode + instruction.reg);
        if (length == 2)
            bytes << low(static_cast<uint16_t>(offset));
        else if (length == 3)
            bytes << byte_operand(value1) << low(static_cast<uint16_t>(offset));
    } else if (opcode == OP_MOV_DIRECT_DIRECT) {
        // The source address comes first in the object code.
        bytes << opcode << byte_operand(value2) << byte_operand(value1);
    } else if (length != 0) {
        bytes << static_cast<uint8_t>(opcode + instruction.reg);
        if (length >= 2) bytes << byte_operand(value1);
        if (length >= 3) bytes << byte_operand(value2);
    }
    bytes.emit(address);
}

uint16_t assemble_jmp(Statement& statement)
{
    uint16_t location = location_counter();
    uint8_t opcode;
    uint8_t length;
    uint16_t target = 0;
    bool complemented = false;
    std::string_view word = readword();
    if (!word.empty() && word[0] == '@') {
        opcode = OP_JMP_A_DPTR;
        length = 1;
        int c = next_char();
        if (c != 'A' && c != 'a') report_error("JMP @A+DPTR expected");
        else skip_indirect_jump_rest();
    } else {
        restore_reading_position(statement.operands);
        const ExpressionValue result = evaluate_expression();
        target = result.value;
        complemented = result.complemented;
        if (dialect_rules().generic_jumps == GenericJumps::Shortest) {
            length = generic_jump_size(statement.pass, statement, GenericKind::Jump, location,
                                       result);
            opcode = length == 3 ? OP_LJMP : short_jump_opcode(location, target);
        } else if (location <= target || result.used_undefined) {
            // A target that used a name not defined yet (FWD+4 may wrap
            // below the location) takes the long form, as it will in pass 2.
            opcode = OP_LJMP;
            length = 3;
        } else {
            uint16_t next = static_cast<uint16_t>(location + 2);
            auto offset = static_cast<int16_t>(target - next);
            if (offset >= -128 && offset <= 127) {
                opcode = OP_SJMP;
                length = 2;
            } else if ((next & BLOCK_MASK) == (target & BLOCK_MASK)) {
                opcode = OP_AJMP;
                length = 2;
            } else {
                opcode = OP_LJMP;
                length = 3;
            }
        }
    }
    encode_instruction(statement.pass, {location, opcode, length, target, 0, 0, complemented});
    location_counter() = static_cast<uint16_t>(location + length);
    return length;
}

uint16_t assemble_call(Statement& statement)
{
    const ExpressionValue result = evaluate_expression();
    const uint16_t target = result.value;
    uint16_t location = location_counter();
    uint16_t next = static_cast<uint16_t>(location + 2);
    bool short_form = location > target && (next & BLOCK_MASK) == (target & BLOCK_MASK) &&
                      !result.used_undefined;
    if (dialect_rules().generic_jumps == GenericJumps::Shortest)
        short_form = generic_jump_size(statement.pass, statement, GenericKind::Call, location,
                                       result) == 2;
    uint8_t opcode = short_form ? OP_ACALL : OP_LCALL;
    uint8_t length = short_form ? 2 : 3;
    encode_instruction(statement.pass,
                       {location, opcode, length, target, 0, 0, result.complemented});
    location_counter() = static_cast<uint16_t>(location + length);
    return length;
}

}  // namespace koral
