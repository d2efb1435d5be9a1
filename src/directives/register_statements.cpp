// sfr and sfr16 name a data address, as DATA does; sbit names a bit, as
// BIT does. The name stands after the keyword, so the statement defines it
// itself, and the listing shows its value as for the label of DATA.
#include "directives/register_statements.h"

#include <cstring>
#include <string>
#include <string_view>

#include "directives/directives.h"
#include "directives/handlers.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

constexpr uint16_t BYTE_MAX = 0xFF;
constexpr uint16_t BIT_NUMBER_MAX = 7;
constexpr uint16_t BIT_RAM_FIRST = 0x20, BIT_RAM_LAST = 0x2F, SFR_FIRST = 0x80;

int sv_len(std::string_view s)
{
    return static_cast<int>(s.size());
}

bool is_register_name(std::string_view word)
{
    if (word.empty()) return false;
    const int c = static_cast<unsigned char>(word[0]);
    return is_letter(c) || c == '_' || (syntax_rules().question_mark_names && c == '?');
}

// Whether the statement may give the symbol its value: a name not known
// yet, one used before its definition, a predefined register or bit name
// (a register file that defines P0 anew needs no $NOMOD51), or one that an
// earlier statement gave a value (in pass 2: this one).
bool is_definable(const Symbol& symbol)
{
    const bool value_kind = symbol.type == SymbolType::Label || symbol.type == SymbolType::Const ||
                            symbol.type == SymbolType::Bit;
    return value_kind && (symbol.flags == 0 || symbol.flags == FLAG_EQUATED);
}

// A name given another value or kind before is refused in both passes:
// the value it has is kept, and the listing shows the fault on its row.
Symbol* define_name(std::string_view name, SymbolType type, uint16_t value)
{
    Symbol* symbol = symbol_lookup(name);
    if (!symbol) {
        symbol = symbol_insert(name, type, value);
        if (symbol) symbol->flags = FLAG_EQUATED;
        return symbol;
    }
    const bool defined_otherwise = symbol->flags == FLAG_EQUATED &&
                                   (symbol->value != value || symbol->type != type);
    if (!is_definable(*symbol) || defined_otherwise) {
        report_error("Label '%.*s' : Multiply defined", sv_len(name), name.data());
        return nullptr;
    }
    symbol->type = type;
    symbol->value = value;
    symbol->flags = FLAG_EQUATED;
    return symbol;
}

// The offset of the bit selector '^' in the unread rest of the statement:
// outside brackets and quotes, before any comment. npos when there is none.
size_t bit_selector_offset()
{
    const char* rest = unread_text();
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; rest[i] != 0 && rest[i] != '\n'; ++i) {
        const char c = rest[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ';') {
            break;
        } else if (c == '^' && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// A value, and whether it used a name not defined (yet).
struct Operand {
    uint16_t value = 0;
    bool used_undefined = false;
};

// The bit of BYTE^n. Inside sbit '^' selects a bit; it is no XOR. The
// byte is read from a copy of the line in which the '^' ends it, the
// offsets unchanged, so that a caret still points into the line.
Operand selected_bit(size_t selector)
{
    const TextPosition start = reading_position();
    const char* line_end = strchrnul(start.text, '\n');
    std::string copy(start.text, static_cast<size_t>(line_end - start.text));
    const size_t at = start.offset + selector;
    copy[at] = '\n';
    set_text(copy.c_str());
    set_position(start.offset);
    const ExpressionValue byte = evaluate_expression();
    set_position(at + 1);
    const ExpressionValue bit = evaluate_expression();
    const size_t end = reading_position().offset;
    restore_reading_position({start.text, end});
    // A name not known yet in pass 1 waits for pass 2; one never defined
    // has its own message.
    if (byte.used_undefined || bit.used_undefined) return {0, true};
    uint16_t number = bit.value;
    if (number > BIT_NUMBER_MAX) {
        report_error("bit number out of range");
        number &= BIT_NUMBER_MAX;
    }
    if (byte.value >= BIT_RAM_FIRST && byte.value <= BIT_RAM_LAST)
        return {static_cast<uint16_t>((byte.value - BIT_RAM_FIRST) * 8 + number)};
    if (byte.value >= SFR_FIRST && byte.value <= BYTE_MAX && byte.value % 8 == 0)
        return {static_cast<uint16_t>(byte.value + number)};
    report_error("Invalid Bit address");
    return {};
}

// sbit NAME = BYTE^n, = byte.bit, or = a bit address.
Operand bit_operand()
{
    const size_t selector = bit_selector_offset();
    if (selector != std::string_view::npos) return selected_bit(selector);
    const ExpressionValue bit = evaluate_expression();
    if (!bit.used_undefined && bit.value > BYTE_MAX) report_error("Invalid Bit address");
    return {bit.value, bit.used_undefined};
}

// sfr NAME = address: a byte.
Operand address_operand()
{
    const ExpressionValue address = evaluate_expression();
    if (!address.used_undefined && address.value > BYTE_MAX) report_error("value out of range");
    return {address.value, address.used_undefined};
}

uint16_t register_statement(Statement& statement, SymbolType type)
{
    const std::string_view name = readword();
    if (!is_register_name(name)) {
        report_error("Name expected");
        return 0;
    }
    if (readword() != "=") {
        report_error("'=' expected after %.*s", sv_len(name), name.data());
        return 0;
    }
    const Operand operand = type == SymbolType::Bit ? bit_operand() : address_operand();
    // A value that uses a name defined further down is not known in pass 1:
    // the name is defined in pass 2, and a use above this line is reported
    // as undefined there rather than given a wrong value.
    if (operand.used_undefined && statement.pass == 1) return 0;
    // The listing shows the value, as for the label of DATA or BIT, and the
    // directive table checks the end of the statement as for theirs.
    if (Symbol* symbol = define_name(name, type, operand.value)) statement.label = symbol;
    return 0;
}

uint16_t directive_sfr(Statement& statement)
{
    return register_statement(statement, SymbolType::Label);
}

uint16_t directive_sbit(Statement& statement)
{
    return register_statement(statement, SymbolType::Bit);
}

struct RegisterStatement {
    std::string_view name;
    DirectiveHandler handler;
};

// sfr16 names the low byte's address of a register pair, as Keil's
// compiler has it; to the assembler that is an sfr.
constexpr RegisterStatement REGISTER_STATEMENTS[] = {
    {"SFR", directive_sfr},
    {"SFR16", directive_sfr},
    {"SBIT", directive_sbit},
};

}  // namespace

void register_sfr_statements()
{
    for (const RegisterStatement& row : REGISTER_STATEMENTS)
        symbol_insert_keyword(row.name, SymbolType::Psudoop,
                              static_cast<uint16_t>(DirectiveClass::ListValue),
                              SymbolHandler(row.handler));
}

}  // namespace koral
