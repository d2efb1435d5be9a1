// Listing and output controls. Most only store a setting that the listing,
// the object output or the number reader consults; none of them is reset
// between the passes, so pass 2 starts with the values pass 1 left.
#include <string>

#include "directives/directives.h"
#include "directives/handlers.h"
#include "driver/options.h"
#include "driver/out_stream.h"
#include "lex/expression.h"
#include "lex/numbers.h"
#include "lex/tokenizer.h"
#include "listing/listing.h"
#include "output/emit.h"
#include "symbols/symbol_table.h"

namespace koral {

uint16_t cross_reference_switch = 0;

namespace {

uint16_t operand(uint16_t reader)
{
    return evaluate_expression(static_cast<CharReader>(reader));
}

bool switch_operand(uint16_t reader)
{
    return operand(reader) != 0;
}

}  // namespace

// Pass 1 only: the last title of the source is then on every page of the
// pass-2 listing, the first page included.
uint16_t directive_title(uint16_t reader, uint16_t pass)
{
    if (pass != 1) return 0;
    listing.page_title = std::string(read_rest(static_cast<CharReader>(reader)));
    listing.has_title = true;
    return 0;
}

uint16_t directive_pagelength(uint16_t reader, uint16_t)
{
    listing.page_length = operand(reader);
    listing.paging_enabled = true;
    return 0;
}

uint16_t directive_pagewidth(uint16_t reader, uint16_t)
{
    listing.page_width = operand(reader);
    return 0;
}

uint16_t directive_page(uint16_t reader, uint16_t)
{
    listing.paging_enabled = switch_operand(reader);
    return 0;
}

uint16_t directive_eject(uint16_t, uint16_t)
{
    eject_page();
    return 0;
}

// LIST reads no operand, so LIST 0 still turns the listing on.
uint16_t directive_list(uint16_t, uint16_t)
{
    options.listing_enabled = true;
    return 0;
}

uint16_t directive_nolist(uint16_t, uint16_t)
{
    options.listing_enabled = false;
    return 0;
}

uint16_t directive_gen(uint16_t reader, uint16_t)
{
    listing.list_expansions = switch_operand(reader);
    return 0;
}

uint16_t directive_nogen(uint16_t, uint16_t)
{
    listing.list_expansions = false;
    return 0;
}

uint16_t directive_object(uint16_t reader, uint16_t)
{
    options.object_enabled = switch_operand(reader);
    return 0;
}

uint16_t directive_symbols(uint16_t reader, uint16_t)
{
    options.symbols_to_console = switch_operand(reader);
    return 0;
}

uint16_t directive_debug(uint16_t, uint16_t)
{
    options.debug_symbols = true;
    return 0;
}

uint16_t directive_xref(uint16_t reader, uint16_t)
{
    cross_reference_switch = operand(reader);
    return 0;
}

uint16_t directive_fillbyte(uint16_t reader, uint16_t)
{
    fill_byte = static_cast<uint8_t>(operand(reader) & 0xFF);
    return 0;
}

// The operand is read in the base in force before it: BASE 10 after BASE 16
// stays at sixteen.
uint16_t directive_base(uint16_t reader, uint16_t)
{
    default_base = operand(reader);
    return 0;
}

uint16_t directive_print(uint16_t reader, uint16_t)
{
    console().print("PRINT = %04x\n", static_cast<unsigned>(operand(reader)));
    return 0;
}

// The $ forms are entered at start-up already; the call only keeps the
// directive meaningful and is a no-op.
uint16_t directive_intel(uint16_t, uint16_t)
{
    register_dollar_forms();
    return 0;
}

// Every following word that names a directive runs that directive at once,
// reading its operands from the same line: $MACROFILE NOLIST GEN 1.
uint16_t directive_macrofile(uint16_t reader, uint16_t pass)
{
    register_dollar_forms();
    const auto source = static_cast<CharReader>(reader);
    for (std::string_view word = readword(source); !word.empty(); word = readword(source)) {
        const Symbol* symbol = symbol_lookup(word);
        if (symbol && symbol->type == SymbolType::Psudoop) symbol->handler(reader, pass);
    }
    return 0;
}

}  // namespace koral
