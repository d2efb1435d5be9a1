// DB, DW and DS: bytes and strings, words, reserved or filled storage in the
// current segment. The location counter advances by the same amount in both
// passes, so labels after data keep their values; bytes are emitted in pass 2.
#include <array>
#include <span>
#include <string>

#include "directives/handlers.h"
#include "directives/segments.h"
#include "lex/expression.h"
#include "lex/numbers.h"
#include "lex/statement_checks.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "output/emit.h"

namespace koral {

namespace {

constexpr int EMITTING_PASS = 2;
// DS fills its bytes this many at a time.
constexpr uint16_t FILL_RUN = 256;

// After an item: true when a comma announces another one. Anything else
// ends the list; where the language checks the end of a statement, only a
// comment may stand there (checked in pass 2, as for instructions).
bool another_item(int pass)
{
    const size_t before = reading_position().offset;
    if (readword() == ",") return true;
    if (pass == EMITTING_PASS) {
        set_position(before);
        check_statement_end();
    }
    return false;
}

// An expression item: its low byte at the location, checked as a byte
// operand is (in pass 2, when every name has its value).
void expression_item(int pass)
{
    const uint16_t value = evaluate_expression().value;
    if (pass != EMITTING_PASS) return;
    if (!fits_byte(value)) report_byte_out_of_range();
    emit_byte(location_counter(), static_cast<uint8_t>(value & 0xFF));
}

// The characters of a string item up to the closing quote or the end of the
// line; returns the number of characters placed.
uint16_t string_item(int pass)
{
    uint16_t index = 0;
    for (;;) {
        int c = next_char();
        if (c == 0 || c == '"') break;
        if (c == '\\') {
            // A backslash quotes the next character, so \" does not end the
            // string; a backslash at the end of the line just ends it.
            c = next_char();
            if (c == 0) break;
            c = escape_character(c);
        }
        if (pass == EMITTING_PASS)
            emit_byte(static_cast<uint16_t>(location_counter() + index),
                      static_cast<uint8_t>(c & 0x7F));
        ++index;
    }
    return index;
}

// The items of a DB or DW list, each placed by item (which returns its
// size) at the location, which then moves past it; returns the bytes placed.
template <typename Item>
uint16_t place_items(int pass, Item item)
{
    uint16_t total = 0;
    uint32_t emitted = 0;
    do {
        const uint16_t size = item();
        location_counter() = static_cast<uint16_t>(location_counter() + size);
        total = static_cast<uint16_t>(total + size);
        emitted += size;
    } while (another_item(pass));
    count_data_bytes(emitted);
    return total;
}

}  // namespace

uint16_t define_bytes(Statement& statement)
{
    return place_items(statement.pass, [&statement]() -> uint16_t {
        // readword has left the item's first non-blank character pending.
        if (next_char() == '"') return string_item(statement.pass);
        unget_char();
        expression_item(statement.pass);
        return 1;
    });
}

namespace {

// ASM51: the text of a quoted item, a doubled quote standing for one; the
// reader is just after the opening quote. False when the line ended first.
bool quoted_text(int quote, std::string& text)
{
    for (;;) {
        int c = next_char();
        if (c == 0) return false;
        if (c == quote && next_char() != quote) {
            unget_char();
            return true;
        }
        text.push_back(static_cast<char>(c));
    }
}

}  // namespace

// ASM51's DB: a quoted item that ends the item is a string of bytes, all 8
// bits kept; one that goes on with an operator ('T'+80H) is an expression.
uint16_t define_bytes_asm51(Statement& statement)
{
    std::string text;
    return place_items(statement.pass, [&statement, &text]() -> uint16_t {
        const size_t item_start = reading_position().offset;
        const int first = next_char();
        bool is_string = false;
        if (first == '\'' || first == '"') {
            text.clear();
            const bool closed = quoted_text(first, text);
            const int after = skip_blanks();
            is_string = after == 0 || after == ',' || after == ';';
            if (is_string && !closed) report_error("missing closing quote");
        }
        if (!is_string) {
            set_position(item_start);
            expression_item(statement.pass);
            return 1;
        }
        const auto size = static_cast<uint16_t>(text.size());
        if (statement.pass == EMITTING_PASS)
            for (uint16_t i = 0; i < size; ++i)
                emit_byte(static_cast<uint16_t>(location_counter() + i),
                          static_cast<uint8_t>(text[i]));
        return size;
    });
}

namespace {

// Words of two bytes each, in the order the language stores them.
uint16_t define_word_values(Statement& statement, bool high_first)
{
    return place_items(statement.pass, [&statement, high_first]() -> uint16_t {
        const uint16_t value = evaluate_expression().value;
        if (statement.pass == EMITTING_PASS) {
            const auto low = static_cast<uint8_t>(value & 0xFF);
            const auto high = static_cast<uint8_t>(value >> 8);
            emit_byte(location_counter(), high_first ? high : low);
            emit_byte(static_cast<uint16_t>(location_counter() + 1), high_first ? low : high);
        }
        return 2;
    });
}

}  // namespace

// Low byte first: sources for this assembler rely on that order, although
// instruction operands are stored high byte first.
uint16_t define_words(Statement& statement)
{
    return define_word_values(statement, false);
}

// ASM51's words are high byte first, as Intel's object format has them.
uint16_t define_words_high_first(Statement& statement)
{
    return define_word_values(statement, true);
}

uint16_t define_storage(Statement& statement)
{
    const uint16_t count = evaluate_expression().value;
    const bool filled = another_item(statement.pass);
    const uint16_t fill = filled ? evaluate_expression().value : 0;

    if (filled && statement.pass == EMITTING_PASS) {
        // The fill byte is checked as a DB item is.
        check_statement_end();
        if (!fits_byte(fill)) report_byte_out_of_range();
        count_data_bytes(count);
        // A run of fill bytes at a time, as emitting them one by one would:
        // the bytes that no longer fit the line's byte buffer are reported
        // each, and the object still gets them.
        std::array<uint8_t, FILL_RUN> run;
        run.fill(static_cast<uint8_t>(fill & 0xFF));
        for (uint16_t left = count; left > 0;) {
            const auto n = static_cast<uint16_t>(left < FILL_RUN ? left : FILL_RUN);
            emit_bytes(location_counter(), std::span<const uint8_t>(run.data(), n));
            location_counter() = static_cast<uint16_t>(location_counter() + n);
            left = static_cast<uint16_t>(left - n);
        }
        return count;
    }
    // Reserved storage is a gap in the object output.
    location_counter() = static_cast<uint16_t>(location_counter() + count);
    return 0;
}

}  // namespace koral
