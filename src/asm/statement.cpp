#include "asm/statement.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "asm/encoder.h"
#include "asm/instruction_set.h"
#include "asm/operands.h"
#include "directives/asm51.h"
#include "directives/directives.h"
#include "directives/handlers.h"
#include "directives/segments.h"
#include "lex/comments.h"
#include "lex/dialects.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "listing/listing.h"
#include "macro/macro.h"
#include "output/emit.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

bool is_name_start(std::string_view word)
{
    const int c = static_cast<unsigned char>(word[0]);
    return is_letter(c) || c == '_';
}

bool is_comment_or_empty(std::string_view word)
{
    return word.empty() || word[0] == ';' || word[0] == '*';
}

int sv_len(std::string_view s)
{
    return static_cast<int>(s.size());
}

// A label on ORG, CSEG, DSEG, SEG or ASEG is moved by the directive, so in
// pass 2 its pass-1 value is compared with where the directive puts it, not
// with the location before the directive. Peeks at the statement word.
bool next_word_is_segment_directive()
{
    mark_position();
    std::string_view word = readword();
    if (word == ":") word = readword();
    bool result = is_directive_with(symbol_lookup(word), DirectiveTrait::MovesLabel);
    reset_to_mark();
    return result;
}

struct LabelStep {
    std::string_view word;        // the statement word
    Symbol* label = nullptr;      // the label the line defines
    Symbol* known = nullptr;      // the statement word's symbol, when already looked up
    bool check_after_directive = false;  // compare with pass1_value once the directive ran
    uint16_t pass1_value = 0;
};

// Where labels may stand in any column, an indented name is a label when a
// colon follows it or a directive that defines its label (EQU, DATA,
// MACRO, ...). Peeks only.
bool indented_name_is_label()
{
    if (skip_blanks() == ':') return true;
    mark_position();
    const bool defines = is_directive_with(symbol_lookup(readword()), DirectiveTrait::DefinesLabel);
    reset_to_mark();
    return defines;
}

// Steps over a label at the start of the statement and defines or checks it;
// symbol is the first word's, as the caller looked it up. The statement
// word is the next word when a label was consumed; when it is the first
// word itself, its symbol is known and need not be looked up again.
template <const SyntaxRules& S>
LabelStep handle_label(std::string_view word, Symbol* symbol, bool column1, int pass)
{
    LabelStep step;
    step.word = word;
    const uint16_t location = location_counter();
    const uint16_t located = located_flags(segment_table().current_segment);
    if (symbol && symbol->type == SymbolType::Label) {
        if ((symbol->flags & FLAG_LOCATED) && symbol->value != location) {
            if (pass == 1) {
                report_error("Label '%.*s' : Multiply defined", sv_len(word), word.data());
            } else if (next_word_is_segment_directive()) {
                step.check_after_directive = true;
                step.pass1_value = symbol->value;
            } else {
                report_error("Label '%.*s' : Value differs in pass 2  %04x/%04x", sv_len(word),
                             word.data(), symbol->value, location);
            }
        }
        if (!(symbol->flags & FLAG_EQUATED)) {
            symbol->value = location;
            symbol->flags |= located;
        }
        step.label = symbol;
        step.word = readword();
        return step;
    }
    if (symbol && symbol->type == SymbolType::Bit) {
        if (symbol->value != location && pass == 1)
            report_error("Warning: Bit '%.*s' : redefined", sv_len(word), word.data());
        symbol->value = location;
        step.label = symbol;
        step.word = readword();
        return step;
    }
    if constexpr (S.register_aliases && S.labels_in_any_column) {
        // A register name given by EQU or SET is defined again on its line.
        if (symbol && symbol->type == SymbolType::Register && indented_name_is_label()) {
            step.label = symbol;
            step.word = readword();
            return step;
        }
    }
    if (symbol) {
        step.known = symbol;
        return step;
    }
    bool is_label = column1;
    if constexpr (S.labels_in_any_column) {
        const bool name = is_name_start(word) || (S.question_mark_names && word[0] == '?');
        if (!is_label && name) is_label = indented_name_is_label();
    }
    if (is_label) {
        Symbol* label = symbol_insert(word, SymbolType::Label, location);
        if (label) label->flags |= located;
        step.label = label;
        step.word = readword();
    }
    return step;
}

// Kept out of the default language's statement path.
[[gnu::noinline]] LabelStep label_in_any_column(std::string_view word, Symbol* symbol, bool column1,
                                                int pass)
{
    return with_syntax([&]<const SyntaxRules& S>() { return handle_label<S>(word, symbol, column1, pass); });
}

// A one-byte instruction: any operand text is ignored.
ListedRow assemble_single_byte(const OpcodeEntry& fixed)
{
    uint16_t location = location_counter();
    emit_byte(location, fixed.opcode);
    location_counter() = static_cast<uint16_t>(location + 1);
    return {location, 1};
}

// An instruction of one form with a single expression operand.
ListedRow assemble_one_operand(int pass, const OpcodeEntry& fixed)
{
    uint16_t location = location_counter();
    const ExpressionValue operand = evaluate_expression();
    encode_instruction(pass, {location, fixed.opcode, fixed.length, operand.value, 0, 0,
                              operand.complemented});
    location_counter() = static_cast<uint16_t>(location + fixed.length);
    return {location, fixed.length};
}

ListedRow assemble_mnemonic(int pass, const Symbol* symbol)
{
    uint16_t location = location_counter();
    if (symbol->value >= OPCODE_ROWS) return {location, 0};
    const OpcodeRow& row = opcode_table()[symbol->value];
    const OpcodeEntry& fixed = row[0];
    if (fixed.length == 1) return assemble_single_byte(fixed);
    if (fixed.length >= 2) return assemble_one_operand(pass, fixed);
    Operands operands = parse_operands();
    const OpcodeEntry* entry = select_entry(row, operands);
    if (!entry) return {location, 0};
    uint16_t value2 = operands.value2;
    bool complemented = operands.complemented;
    if (is_cjne(entry->opcode)) {
        // Compare-and-jump takes its branch target as a third operand. The
        // character in the comma's place is consumed whatever it is.
        if (next_char() != ',') report_error("comma expected before label [CJNE Reg,data,label]");
        const ExpressionValue target = evaluate_expression();
        value2 = target.value;
        complemented = complemented || target.complemented;
    }
    encode_instruction(pass, {location, entry->opcode, entry->length, operands.value1, value2,
                              operands.reg, complemented});
    location_counter() = static_cast<uint16_t>(location + entry->length);
    return {location, entry->length};
}

// An unknown statement word joined with the following operand text may name
// an instruction form of fixed operand text, such as MOVC A,@A+DPTR.
// Where blanks may stand in operands (MOVC A, @A + DPTR) they are left out
// of the joined name.
template <const SyntaxRules& S>
ListedRow two_word_attempt(int pass, std::string_view first)
{
    uint16_t location = location_counter();
    // The joined name on the stack: every instruction name is short, and a
    // longer one is still looked up, from the heap.
    std::array<char, 64> short_name;
    std::string long_name;
    size_t length = 0;
    const auto append = [&](const char* from, size_t count) {
        if (long_name.empty() && length + count <= short_name.size()) {
            for (size_t i = 0; i < count; ++i) short_name[length + i] = from[i];
        } else {
            if (long_name.empty()) long_name.assign(short_name.data(), length);
            long_name.append(from, count);
        }
        length += count;
    };
    append(first.data(), first.size());
    skip_blanks();
    const char* rest = unread_text();
    size_t n = 0;
    if constexpr (S.blanks_in_operands) {
        // The runs between blanks, appended a run at a time.
        for (;;) {
            size_t run = n;
            for (;; ++n) {
                const auto c = static_cast<unsigned char>(rest[n]);
                if (c == 0 || c == '\n' || is_blank(c) || c == '#' || c == ';') break;
            }
            append(rest + run, n - run);
            while (is_inline_blank(static_cast<unsigned char>(rest[n]))) ++n;
            const auto c = static_cast<unsigned char>(rest[n]);
            if (c == 0 || c == '\n' || c == '#' || c == ';') break;
        }
    } else {
        for (;; ++n) {
            const auto c = static_cast<unsigned char>(rest[n]);
            if (c == 0 || c == '\n' || is_blank(c) || c == '#' || c == ';') break;
        }
        append(rest, n);
    }
    advance_over(n);
    const std::string_view joined = long_name.empty() ? std::string_view(short_name.data(), length)
                                                      : std::string_view(long_name);
    const std::string_view second = joined.substr(first.size());
    const Symbol* symbol = symbol_lookup(joined);
    if (symbol && symbol->type == SymbolType::Mnemonic && symbol->value < OPCODE_ROWS) {
        const OpcodeEntry& fixed = opcode_table()[symbol->value][0];
        if (fixed.length == 1) return assemble_single_byte(fixed);
        std::string_view hash = readword();
        if (hash != "#") report_error(" # expected for const expressions");
        return assemble_one_operand(pass, fixed);
    }
    report_error("String '%.*s %.*s' : Not recognised", sv_len(first), first.data(),
                 sv_len(second), second.data());
    return {location, 0};
}

[[gnu::noinline]] ListedRow spaced_two_word_attempt(int pass, std::string_view first)
{
    return with_syntax([&]<const SyntaxRules& S>() { return two_word_attempt<S>(pass, first); });
}

}  // namespace

bool line_is_skipped(std::string_view first_word)
{
    if (!skipping_lines()) return false;
    // Only the block's own directives end a skipped branch.
    return !ends_skipped_branch(symbol_lookup(first_word));
}

void process_expansion_line(int pass, uint32_t line_number, std::string_view text)
{
    if (!list_comment_or_position_tokenizer(current_text(), line_number, text))
        process_statement(pass, line_number, text);
}

namespace {

// A control line of ASM51 is listed first, as the listing controls are.
[[gnu::noinline]] void control_line(int pass, uint32_t line_number, std::string_view text,
                                    std::string_view word)
{
    set_position(static_cast<size_t>(word.data() - current_text()) + 1);
    Statement statement{pass, line_number, text, nullptr, location_counter(), {}};
    list_line(location_counter(), 0, line_number, text);
    process_controls(statement);
    start_statement_mark();
}

ListedRow no_bytes()
{
    return {location_counter(), 0};
}

// A statement whose first word is no instruction: a label, a directive, a
// macro call or a fault. Out of line, so that an instruction's statement
// does not pay for its registers.
[[gnu::noinline]] std::optional<ListedRow> other_statement(int pass, uint32_t line_number,
                                                           std::string_view text,
                                                           std::string_view word, Symbol* first,
                                                           bool column1)
{
    const DialectRules& rules = dialect_rules();
    // The word points into the line, which stays as it is for the whole
    // statement; a label inserted under it copies the name.
    LabelStep step = rules.syntax.labels_in_any_column
                         ? label_in_any_column(word, first, column1, pass)
                         : handle_label<KORAL_SYNTAX>(word, first, column1, pass);
    word = step.word;
    Statement statement{pass, line_number, text, step.label, location_counter(), {}};
    begin_line_bytes(statement.start);
    if (word == ":") {
        word = readword();
        step.known = nullptr;
    }
    if (is_comment_or_empty(word)) return no_bytes();
    const Symbol* symbol = step.known ? step.known : symbol_lookup(word);
    if (!symbol) {
        if (rules.syntax.blanks_in_operands) return spaced_two_word_attempt(pass, word);
        return two_word_attempt<KORAL_SYNTAX>(pass, word);
    }
    switch (symbol->type) {
    case SymbolType::Mnemonic:
        return assemble_mnemonic(pass, symbol);
    case SymbolType::Psudoop:
        statement.operands = reading_position();
        return dispatch_directive(symbol, statement,
                                  step.check_after_directive ? std::optional(step.pass1_value)
                                                             : std::nullopt);
    case SymbolType::Macro:
        expand_macro(symbol, statement);
        return std::nullopt;
    case SymbolType::Label:
    case SymbolType::Const:
        report_error("Label '%.*s' : Incorrect position", sv_len(word), word.data());
        return no_bytes();
    default:
        report_error("String '%.*s' : Partially recognised", sv_len(word), word.data());
        return no_bytes();
    }
}

}  // namespace

// One body for every language: its rules are asked a few times per
// statement, never per character, and the helpers keep a single caller.
// The default syntax's helpers are inlined here; the others' are not.
// Each path yields the statement's row, written here once; a skipped line
// lists nothing, and a directive listed before it runs, a macro call and a
// control line write their own rows, since their messages and expansion
// stand after them.
void process_statement(int pass, uint32_t line_number, std::string_view text)
{
    // The line has left the tokenizer after its leading blanks.
    const bool column1 = text_offset() == 0;
    std::string_view word = readword();
    if (line_is_skipped(word)) return;
    ListedRow row;
    // No instruction is named like a comment or a control, so the common
    // case is asked first.
    Symbol* first = symbol_lookup(word);
    if (first && first->type == SymbolType::Mnemonic) {
        // Most statements: an instruction, which defines no label and needs
        // no statement context. What its operands leave unread (a comment)
        // is never read: the next statement sets its own text.
        begin_line_bytes(location_counter());
        row = assemble_mnemonic(pass, first);
    } else if (is_comment_or_empty(word)) {
        row = no_bytes();
    } else if (word[0] == '$' && dialect_rules().dollar_controls) {
        control_line(pass, line_number, text, word);
        return;
    } else {
        const std::optional<ListedRow> other =
            other_statement(pass, line_number, text, word, first, column1);
        if (!other) return;
        row = *other;
    }
    list_line(row.address, row.count, line_number, text);
}

PreparedLine prepare_line(const DialectRules& rules, std::string_view line, std::string& working,
                          uint32_t number)
{
    if (rules.end_stops_file && source_ended()) {
        list_line(location_counter(), 0, number, line);
        return PreparedLine::Done;
    }
    if (rules.c_comments && blank_c_comments(line, working)) return PreparedLine::Rewritten;
    return PreparedLine::AsRead;
}

FileMarks enter_file_marks()
{
    const FileMarks outer{source_ended(), inside_block_comment()};
    set_source_ended(false);
    set_inside_block_comment(false);
    return outer;
}

void leave_file_marks(FileMarks outer)
{
    if (inside_block_comment()) {
        report_error("comment not closed at the end of the file");
        start_statement_mark();
    }
    set_source_ended(outer.ended);
    set_inside_block_comment(outer.in_comment);
}

}  // namespace koral
