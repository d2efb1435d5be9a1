#include "asm/statement.h"

#include <string>

#include "asm/encoder.h"
#include "asm/instruction_set.h"
#include "asm/operands.h"
#include "directives/conditional.h"
#include "directives/directives.h"
#include "directives/segments.h"
#include "driver/state.h"
#include "lex/expression.h"
#include "listing/diagnostics.h"
#include "listing/listing.h"
#include "macro/macro.h"
#include "output/emit.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

constexpr uint8_t FIRST_CJNE = 0xB4, LAST_CJNE = 0xBF;

bool is_comment_or_empty(std::string_view word)
{
    return word.empty() || word[0] == ';' || word[0] == '*';
}

int sv_len(std::string_view s)
{
    return static_cast<int>(s.size());
}

bool is_segment_directive(const Symbol* symbol)
{
    return symbol && symbol->type == SymbolType::Psudoop &&
           (symbol->handler == directive_org || symbol->handler == directive_cseg ||
            symbol->handler == directive_dseg || symbol->handler == directive_seg);
}

// A label on ORG, CSEG, DSEG, SEG or ASEG is moved by the directive, so in
// pass 2 its pass-1 value is compared with where the directive puts it, not
// with the location before the directive. Peeks at the statement word.
bool next_word_is_segment_directive(CharReader reader)
{
    mark_position();
    std::string_view word = readword(reader);
    if (word == ":") word = readword(reader);
    bool result = is_segment_directive(symbol_lookup(word));
    reset_to_mark();
    return result;
}

// Step over a label at the start of the statement. Returns the statement
// word (the next word when a label was consumed); when that is the first
// word itself, known is its symbol, so it need not be looked up again.
std::string_view handle_label(CharReader reader, std::string_view word, bool column1, int pass,
                              bool& check_after_directive, uint16_t& pass1_value,
                              Symbol*& known)
{
    uint16_t location = location_counter();
    uint16_t segment_bits = static_cast<uint16_t>(segment_table.current_segment * 4 + 2);
    Symbol* symbol = symbol_lookup(word);
    if (symbol && symbol->type == SymbolType::Label) {
        if ((symbol->flags & FLAG_LOCATED) && symbol->value != location) {
            if (pass == 1) {
                report_error("Label '%.*s' : Multiply defined", sv_len(word), word.data());
            } else if (next_word_is_segment_directive(reader)) {
                check_after_directive = true;
                pass1_value = symbol->value;
            } else {
                report_error("Label '%.*s' : Value differs in pass 2  %04x/%04x", sv_len(word),
                             word.data(), symbol->value, location);
            }
        }
        if (!(symbol->flags & FLAG_EQUATED)) {
            symbol->value = location;
            symbol->flags |= segment_bits;
        }
        state.current_label = symbol;
        return readword(reader);
    }
    if (symbol && symbol->type == SymbolType::Bit) {
        if (symbol->value != location && pass == 1)
            report_error("Warning: Bit '%.*s' : redefined", sv_len(word), word.data());
        symbol->value = location;
        state.current_label = symbol;
        return readword(reader);
    }
    if (symbol) {
        state.current_label = nullptr;
        known = symbol;
        return word;
    }
    if (column1) {
        Symbol* label = symbol_insert(word, SymbolType::Label, location, no_action);
        if (label) label->flags |= segment_bits;
        state.current_label = label;
        return readword(reader);
    }
    return word;
}

// A one-byte instruction: any operand text is ignored.
void assemble_single_byte(const OpcodeEntry& fixed, uint32_t line_number, std::string_view text)
{
    uint16_t location = location_counter();
    emit_byte(location, fixed.opcode);
    list_line(location, 1, line_number, text);
    location_counter() = static_cast<uint16_t>(location + 1);
}

// An instruction of one form with a single expression operand.
void assemble_one_operand(CharReader reader, const OpcodeEntry& fixed, uint32_t line_number,
                          std::string_view text)
{
    uint16_t location = location_counter();
    uint16_t value = evaluate_expression(reader);
    encode_instruction(location, fixed.opcode, fixed.length, value, 0, 0);
    list_line(location, fixed.length, line_number, text);
    location_counter() = static_cast<uint16_t>(location + fixed.length);
}

void assemble_mnemonic(CharReader reader, const Symbol* symbol, uint32_t line_number,
                       std::string_view text)
{
    uint16_t location = location_counter();
    if (symbol->value >= OPCODE_ROWS) {
        list_line(location, 0, line_number, text);
        return;
    }
    const OpcodeRow& row = opcode_table[symbol->value];
    const OpcodeEntry& fixed = row[0];
    if (fixed.length == 1) {
        assemble_single_byte(fixed, line_number, text);
        return;
    }
    if (fixed.length >= 2) {
        assemble_one_operand(reader, fixed, line_number, text);
        return;
    }
    Operands operands = parse_operands(reader);
    const OpcodeEntry* entry = select_entry(row, operands.mode);
    if (!entry) {
        list_line(location, 0, line_number, text);
        return;
    }
    uint16_t value2 = operands.value2;
    if (entry->opcode >= FIRST_CJNE && entry->opcode <= LAST_CJNE) {
        // Compare-and-jump takes its branch target as a third operand.
        if (next_char(reader) != ',') {
            unget_char();
            report_error("comma expected before label [CJNE Reg,data,label]");
        }
        value2 = evaluate_expression(reader);
    }
    encode_instruction(location, entry->opcode, entry->length, operands.value1, value2,
                       state.operand_register);
    list_line(location, entry->length, line_number, text);
    location_counter() = static_cast<uint16_t>(location + entry->length);
}

// An unknown statement word joined with the following operand text may name
// an instruction form of fixed operand text, such as MOVC A,@A+DPTR.
void two_word_attempt(CharReader reader, std::string_view first, uint32_t line_number,
                      std::string_view text)
{
    uint16_t location = location_counter();
    std::string joined(first);
    skip_blanks(reader);
    size_t second_start = joined.size();
    for (;;) {
        int c = next_char(reader);
        if (c == 0 || is_blank(c) || c == '#' || c == ';') {
            unget_char();
            break;
        }
        joined.push_back(static_cast<char>(c));
    }
    std::string_view second = std::string_view(joined).substr(second_start);
    const Symbol* symbol = symbol_lookup(joined);
    if (symbol && symbol->type == SymbolType::Mnemonic && symbol->value < OPCODE_ROWS) {
        const OpcodeEntry& fixed = opcode_table[symbol->value][0];
        if (fixed.length == 1) {
            assemble_single_byte(fixed, line_number, text);
            return;
        }
        std::string_view hash = readword(reader);
        if (hash != "#") report_error(" # expected for const expressions");
        assemble_one_operand(reader, fixed, line_number, text);
        return;
    }
    report_error("String '%.*s %.*s' : Not recognised", sv_len(first), first.data(),
                 sv_len(second), second.data());
    list_line(location, 0, line_number, text);
}

}  // namespace

bool line_is_skipped(std::string_view first_word)
{
    if (!conditional.inside_if || !conditional.skipping) return false;
    const Symbol* symbol = symbol_lookup(first_word);
    // Only the block's own directives end a skipped branch; compared by
    // action so lower-case forms and aliases count too.
    return !(symbol && symbol->type == SymbolType::Psudoop &&
             (symbol->handler == directive_else || symbol->handler == directive_elseif ||
              symbol->handler == directive_endif));
}

bool handle_comment_line(std::string_view line, uint32_t line_number)
{
    size_t i = 0;
    while (i < line.size() && line[i] != '\n' && is_blank(static_cast<unsigned char>(line[i])))
        ++i;
    if (i < line.size() && line[i] != ';' && line[i] != '*' && line[i] != '\n') return false;
    // A pending error mark needs the caret position the word reader records.
    if (state.line_has_error) return false;
    if (conditional.inside_if && conditional.skipping) return true;  // skipped: not listed
    list_source_line(location_counter(), line_number, line);
    return true;
}

void process_statement(CharReader reader, int pass, uint32_t line_number, std::string_view text)
{
    bool column1 = false;
    int first = skip_blanks(reader, &column1);
    // Comment and blank lines are most of a large source: list them without
    // reading words, unless a skipped branch must hide them (or a pending
    // error mark needs the caret position the word reader records).
    if ((first == ';' || first == '*' || first == 0) && !conditional.skipping &&
        !state.line_has_error) {
        // Nothing else on the line is read: the next text set replaces it.
        list_line(location_counter(), 0, line_number, text);
        return;
    }
    std::string_view word = readword(reader);
    if (line_is_skipped(word)) {
        skip_line(reader);
        return;
    }
    if (is_comment_or_empty(word)) {
        list_line(location_counter(), 0, line_number, text);
        skip_line(reader);
        return;
    }
    bool check_after_directive = false;
    uint16_t pass1_value = 0;
    // The word points into the line, which stays as it is for the whole
    // statement; a label inserted under it copies the name.
    Symbol* known = nullptr;
    word = handle_label(reader, word, column1, pass, check_after_directive, pass1_value, known);
    state.statement_start = location_counter();
    if (word == ":") {
        word = readword(reader);
        known = nullptr;
    }
    if (is_comment_or_empty(word)) {
        list_line(location_counter(), 0, line_number, text);
        skip_line(reader);
        return;
    }
    state.bit_complemented = false;
    Symbol* symbol = known ? known : symbol_lookup(word);
    if (!symbol) {
        two_word_attempt(reader, word, line_number, text);
    } else {
        switch (symbol->type) {
        case SymbolType::Mnemonic:
            assemble_mnemonic(reader, symbol, line_number, text);
            break;
        case SymbolType::Psudoop:
            dispatch_directive(symbol, reader, pass, line_number, state.statement_start, text);
            if (check_after_directive && state.current_label &&
                state.current_label->value != pass1_value) {
                report_error("Label '%s' : Value differs in pass 2  %04x/%04x",
                             state.current_label->name.c_str(), pass1_value,
                             state.current_label->value);
                // Its row is already written; keep the mark off the next line.
                state.line_has_error = false;
            }
            break;
        case SymbolType::Macro:
            expand_macro(reader, symbol, pass, line_number, text);
            break;
        case SymbolType::Label:
        case SymbolType::Const:
            report_error("Label '%.*s' : Incorrect position", sv_len(word), word.data());
            list_line(location_counter(), 0, line_number, text);
            break;
        default:
            report_error("String '%.*s' : Partially recognised", sv_len(word), word.data());
            list_line(location_counter(), 0, line_number, text);
            break;
        }
    }
    skip_line(reader);
}

}  // namespace koral
