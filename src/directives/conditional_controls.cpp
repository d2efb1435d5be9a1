// $SET, $RESET and the $IF blocks. A condition is read by the assembler's
// own evaluator (its operators, numbers and precedence) on a copy of the
// text in which every control name stands replaced by its value: the
// source's symbols are never seen, and a name never set is 0.
#include "directives/conditional_controls.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "directives/conditional.h"
#include "directives/directives_state.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"

namespace koral {

namespace {

ControlNames& names()
{
    return directives_state().control_names;
}

ControlNameMap& made(std::unique_ptr<ControlNameMap>& map)
{
    if (!map) map = std::make_unique<ControlNameMap>();
    return *map;
}

ControlNameMap& values()
{
    return made(names().values);
}

std::string folded(std::string_view name)
{
    std::string key(name);
    for (char& c : key) c = fold_upper(c);
    return key;
}

// The evaluator's operator words keep their meaning in a condition.
constexpr std::array OPERATOR_WORDS = {
    std::string_view("NOT"), std::string_view("HIGH"), std::string_view("LOW"),
    std::string_view("MOD"), std::string_view("SHL"),  std::string_view("SHR"),
    std::string_view("AND"), std::string_view("OR"),   std::string_view("XOR"),
    std::string_view("EQ"),  std::string_view("NE"),   std::string_view("LT"),
    std::string_view("LE"),  std::string_view("GT"),   std::string_view("GE"),
};

bool is_operator_word(std::string_view word)
{
    for (std::string_view op : OPERATOR_WORDS)
        if (equals_folded(word, op)) return true;
    return false;
}

bool is_name_start(unsigned char c)
{
    return is_letter(c) || c == '_' || c == '?';
}

bool is_name_char(unsigned char c)
{
    return is_alnum(c) || c == '_' || c == '?';
}

bool ends_text(unsigned char c)
{
    return c == 0 || c == '\n' || c == ';';
}

// The condition or value at the reading position, up to the end of the line
// or a comment; inside a list (stop_at_list) also up to a ',' or ')' that
// stands outside brackets. Quoted text is copied as it is. The tokenizer
// steps over what was taken.
std::string substituted_text(bool stop_at_list)
{
    const auto* const start = reinterpret_cast<const unsigned char*>(unread_text());
    const unsigned char* p = start;
    std::string out;
    int depth = 0;
    while (!ends_text(*p)) {
        const unsigned char c = *p;
        if (stop_at_list && depth == 0 && (c == ',' || c == ')')) break;
        if (c == '\'' || c == '"') {
            const unsigned char* q = p + 1;
            while (*q != 0 && *q != '\n' && *q != c) ++q;
            if (*q == c) ++q;
            out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
            p = q;
        } else if (is_name_start(c)) {
            const unsigned char* q = p + 1;
            while (is_name_char(*q)) ++q;
            const std::string_view name(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
            if (is_operator_word(name)) {
                out.append(name);
            } else {
                std::array<char, 8> number{};
                std::snprintf(number.data(), number.size(), "0%04XH", control_value(name));
                out.append(number.data());
            }
            p = q;
        } else if (is_digit(c)) {
            const unsigned char* q = p + 1;
            while (is_name_char(*q)) ++q;
            out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
            p = q;
        } else {
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            out.push_back(static_cast<char>(c));
            ++p;
        }
    }
    advance_over(static_cast<size_t>(p - start));
    return out;
}

uint16_t value_of(const std::string& text, const char* what)
{
    const TextPosition resume = reading_position();
    set_text(text.c_str());
    const uint16_t value = evaluate_expression().value;
    if (more_on_line()) report_error("text after the %s", what);
    restore_reading_position(resume);
    return value;
}

uint16_t condition_value()
{
    return value_of(substituted_text(false), "condition");
}

}  // namespace

void set_command_line_control(std::string_view name, uint16_t value)
{
    made(names().from_command_line)[folded(name)] = value;
}

void reset_control_names()
{
    values() = made(names().from_command_line);
}

uint16_t control_value(std::string_view name)
{
    const auto it = values().find(folded(name));
    return it == values().end() ? 0 : it->second;
}

void control_set(bool reset)
{
    const char* control = reset ? "RESET" : "SET";
    for (;;) {
        const int c = skip_blanks();
        if (!is_name_start(static_cast<unsigned char>(c))) {
            report_error("control name expected in %s", control);
            break;
        }
        const std::string_view word = readword();
        std::string key = folded(word);
        uint16_t value = reset ? 0 : CONTROL_TRUE;
        if (!reset && skip_blanks() == '=') {
            next_char();
            value = value_of(substituted_text(true), "value");
        }
        values()[std::move(key)] = value;
        const int after = skip_blanks();
        if (after == ',') {
            next_char();
            continue;
        }
        if (after == ')') {
            next_char();
            return;
        }
        report_error("',' or ')' expected in %s", control);
        break;
    }
    // The rest of the line is no further control.
    skip_line();
}

void control_if()
{
    open_block(BlockKind::Control, condition_value() != 0);
}

void control_elseif()
{
    // The condition is read only while the block waits for a branch.
    const bool waits = block_waits(BlockKind::Control);
    const bool condition = waits && condition_value() != 0;
    if (!waits) skip_line();
    alternative_branch(BlockKind::Control, false, condition);
}

void control_else()
{
    alternative_branch(BlockKind::Control, true, false);
}

void control_endif()
{
    close_block(BlockKind::Control);
}

}  // namespace koral
