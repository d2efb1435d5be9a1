// The directives of the Intel ASM51 dialect (--asm51): register names by
// EQU, the further constant kinds, the segments with AT, bit storage,
// register banks, and the words that need a linker.
#include <array>
#include <string_view>

#include "directives/asm51.h"

#include "directives/directives_state.h"

#include "directives/directives.h"
#include "directives/handlers.h"
#include "directives/segments.h"
#include "lex/line_marks.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

constexpr uint16_t XSEG_NUMBER = 2;
constexpr uint16_t ISEG_NUMBER = 3;
constexpr uint16_t BSEG_NUMBER = 4;
constexpr uint16_t BANK_COUNT = 4;
constexpr uint16_t REGISTERS_PER_BANK = 8;

constexpr std::array<std::string_view, REGISTERS_PER_BANK> BANK_REGISTER_NAMES = {
    "AR0", "AR1", "AR2", "AR3", "AR4", "AR5", "AR6", "AR7"};

// The register an EQU or SET operand names, when the operand is nothing
// but R0-R7, A or a name given to a register before; -1 otherwise, and
// then nothing has been read.
int register_operand()
{
    mark_position();
    const std::string_view word = readword();
    int reg = -1;
    if (word.size() == 2 && (word[0] == 'R' || word[0] == 'r') && word[1] >= '0' && word[1] <= '7')
        reg = word[1] - '0';
    else if (word.size() == 1 && (word[0] == 'A' || word[0] == 'a'))
        reg = REGISTER_A;
    else if (const Symbol* symbol = symbol_lookup(word);
             symbol && symbol->type == SymbolType::Register)
        reg = symbol->value;
    const int after = skip_blanks();
    if (reg >= 0 && (after == 0 || after == ';')) return reg;
    reset_to_mark();
    return -1;
}

// EQU and SET of a register make the label a REGISTER name; any other
// value makes it an ordinary constant again.
bool equate_register(Statement& statement, bool check_previous)
{
    Symbol* label = statement.label;
    if (!label) return false;
    const int reg = register_operand();
    if (reg < 0) {
        if (label->type == SymbolType::Register) label->type = SymbolType::Label;
        return false;
    }
    if (check_previous && label->type == SymbolType::Register &&
        (label->flags & FLAG_EQUATED) && label->value != reg)
        report_error("'%s' EQU assignment differs from previous value %04x %04x",
                     label->name.c_str(), label->value, static_cast<unsigned>(reg));
    label->type = SymbolType::Register;
    label->value = static_cast<uint16_t>(reg);
    label->flags = FLAG_EQUATED;
    note_register_alias();
    return true;
}

uint16_t define_constant(Statement& statement, const char* directive)
{
    Symbol* label = statement.label;
    if (!label) {
        report_error("label expected for %s", directive);
        return 0;
    }
    label->value = evaluate_expression().value;
    label->flags = FLAG_EQUATED;
    return 0;
}

void move_label_here(Symbol* label)
{
    if (!label) return;
    label->value = location_counter();
    label->flags = static_cast<uint16_t>((label->flags & FLAG_EQUATED) |
                                         located_flags(segment_table().current_segment));
}

// CSEG, DSEG, XSEG, ISEG, BSEG [AT address]: AT sets the segment's
// location as ORG would.
uint16_t switch_segment(Statement& statement, uint16_t number)
{
    segment_table().current_segment = static_cast<uint8_t>(number);
    mark_position();
    if (equals_folded(readword(), "AT")) return directive_org(statement);
    reset_to_mark();
    move_label_here(statement.label);
    return 0;
}

}  // namespace

uint16_t directive_equ_asm51(Statement& statement)
{
    if (equate_register(statement, true)) return 0;
    return directive_equ(statement);
}

uint16_t directive_set_asm51(Statement& statement)
{
    if (equate_register(statement, false)) return 0;
    return directive_set(statement);
}

uint16_t directive_idata(Statement& statement)
{
    return define_constant(statement, "IDATA");
}

uint16_t directive_xdata(Statement& statement)
{
    return define_constant(statement, "XDATA");
}

uint16_t directive_code(Statement& statement)
{
    return define_constant(statement, "CODE");
}

uint16_t directive_cseg_asm51(Statement& statement)
{
    return switch_segment(statement, 0);
}

uint16_t directive_dseg_asm51(Statement& statement)
{
    return switch_segment(statement, 1);
}

uint16_t directive_xseg(Statement& statement)
{
    return switch_segment(statement, XSEG_NUMBER);
}

uint16_t directive_iseg(Statement& statement)
{
    return switch_segment(statement, ISEG_NUMBER);
}

uint16_t directive_bseg(Statement& statement)
{
    return switch_segment(statement, BSEG_NUMBER);
}

// The label of a DBIT line is a bit symbol at the bit segment's location,
// which counts bits.
uint16_t directive_dbit(Statement& statement)
{
    const uint16_t count = evaluate_expression().value;
    if (segment_table().current_segment != BSEG_NUMBER) {
        report_error("DBIT outside BSEG");
        return 0;
    }
    if (Symbol* label = statement.label) {
        label->type = SymbolType::Bit;
        label->value = location_counter();
        label->flags = located_flags(BSEG_NUMBER);
    }
    location_counter() = static_cast<uint16_t>(location_counter() + count);
    return 0;
}

uint16_t directive_using(Statement&)
{
    const uint16_t bank = evaluate_expression().value;
    if (bank >= BANK_COUNT) {
        report_error("register bank must be 0 to 3");
        return 0;
    }
    select_register_bank(bank);
    return 0;
}

uint16_t directive_accepted(Statement&)
{
    return 0;
}

uint16_t directive_relocatable(Statement&)
{
    report_error("relocatable segments and external symbols are not supported");
    return 0;
}

uint16_t directive_end_asm51(Statement&)
{
    set_source_ended(true);
    return 0;
}

// Kept with the other marks of the file being read, which the line loop
// tests together for every line.
bool source_ended()
{
    return end_marked();
}

void set_source_ended(bool ended)
{
    set_end_marked(ended);
}

void register_asm51_segments()
{
    register_segment_name("_XDATA", XSEG_NUMBER);
    register_segment_name("_IDATA", ISEG_NUMBER);
    register_segment_name("_BIT", BSEG_NUMBER);
    next_free_segment() = BSEG_NUMBER + 1;
    for (uint16_t r = 0; r < REGISTERS_PER_BANK; ++r)
        symbol_insert(BANK_REGISTER_NAMES[r], SymbolType::Const, r);
}

void select_register_bank(uint16_t bank)
{
    for (uint16_t r = 0; r < REGISTERS_PER_BANK; ++r)
        if (Symbol* symbol = symbol_lookup(BANK_REGISTER_NAMES[r]))
            symbol->value = static_cast<uint16_t>(bank * REGISTERS_PER_BANK + r);
}

void asm51_start_pass()
{
    set_source_ended(false);
    directives_state().statements_begun = false;
    set_source_names_exact(false);
    select_register_bank(0);
}

void note_statement()
{
    directives_state().statements_begun = true;
}

bool at_source_head()
{
    return !directives_state().statements_begun && location_counter() == 0;
}

}  // namespace koral
