// ASM51 control lines: "$" and one or more controls separated by blanks,
// each with an optional argument in brackets ($TITLE('Monitor'),
// $INCLUDE (REGS.INC)). A control acts as the directive of the same job
// does; those that have no job here are accepted and change nothing.
#include <array>
#include <string>
#include <string_view>

#include "directives/asm51.h"
#include "directives/conditional_controls.h"
#include "directives/directives.h"
#include "directives/handlers.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "listing/listing.h"
// Up the house: $MACRO and $NOMACRO switch MPL for the lines after them.
#include "macro/mpl_run.h"
#include "output/emit.h"
#include "directives/segments.h"
#include "symbols/predefined.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

enum class Control : uint8_t {
    Nomod51, Mod51, Mod52, Include, Title, PageLength, PageWidth, Paging, NoPaging, Page,
    Eject, List, NoList, Symbols, NoSymbols, Gen, NoGen, GenOnly, Object, NoObject, Case, NoCase,
    Macro, NoMacro, Ignored,
    // The conditional controls, where the language has them.
    Set, Reset, If, ElseIf, Else, EndIf,
};

bool is_conditional(Control control)
{
    return control >= Control::Set;
}

struct ControlRow {
    std::string_view name;
    Control control;
};

// Names in upper case; the short forms are Intel's.
constexpr std::array CONTROLS = {
    ControlRow{"NOMOD51", Control::Nomod51},   ControlRow{"NOMO", Control::Nomod51},
    ControlRow{"MOD51", Control::Mod51},       ControlRow{"MO", Control::Mod51},
    ControlRow{"MOD52", Control::Mod52},       ControlRow{"INCLUDE", Control::Include},
    ControlRow{"IC", Control::Include},        ControlRow{"TITLE", Control::Title},
    ControlRow{"TT", Control::Title},          ControlRow{"PAGELENGTH", Control::PageLength},
    ControlRow{"PL", Control::PageLength},     ControlRow{"PAGEWIDTH", Control::PageWidth},
    ControlRow{"PW", Control::PageWidth},      ControlRow{"PAGING", Control::Paging},
    ControlRow{"PI", Control::Paging},         ControlRow{"NOPAGING", Control::NoPaging},
    ControlRow{"NOPI", Control::NoPaging},     ControlRow{"PAGE", Control::Page},
    ControlRow{"EJECT", Control::Eject},       ControlRow{"EJ", Control::Eject},
    ControlRow{"EJE", Control::Eject},         ControlRow{"LIST", Control::List},
    ControlRow{"LI", Control::List},           ControlRow{"NOLIST", Control::NoList},
    ControlRow{"NOLI", Control::NoList},       ControlRow{"SYMBOLS", Control::Symbols},
    ControlRow{"SB", Control::Symbols},        ControlRow{"NOSYMBOLS", Control::NoSymbols},
    ControlRow{"NOSB", Control::NoSymbols},    ControlRow{"GEN", Control::Gen},
    ControlRow{"GE", Control::Gen},            ControlRow{"NOGEN", Control::NoGen},
    ControlRow{"NOGE", Control::NoGen},        ControlRow{"GENONLY", Control::GenOnly},
    ControlRow{"GO", Control::GenOnly},        ControlRow{"OBJECT", Control::Object},
    ControlRow{"OJ", Control::Object},         ControlRow{"NOOBJECT", Control::NoObject},
    ControlRow{"NOOJ", Control::NoObject},     ControlRow{"DEBUG", Control::Ignored},
    ControlRow{"DB", Control::Ignored},        ControlRow{"NODEBUG", Control::Ignored},
    ControlRow{"NODB", Control::Ignored},      ControlRow{"XREF", Control::Ignored},
    ControlRow{"XR", Control::Ignored},        ControlRow{"NOXREF", Control::Ignored},
    ControlRow{"NOXR", Control::Ignored},      ControlRow{"PRINT", Control::Ignored},
    ControlRow{"PR", Control::Ignored},        ControlRow{"NOPRINT", Control::Ignored},
    ControlRow{"NOPR", Control::Ignored},      ControlRow{"DATE", Control::Ignored},
    ControlRow{"DA", Control::Ignored},        ControlRow{"ERRORPRINT", Control::Ignored},
    ControlRow{"EP", Control::Ignored},        ControlRow{"NOERRORPRINT", Control::Ignored},
    ControlRow{"NOEP", Control::Ignored},      ControlRow{"MACRO", Control::Macro},
    ControlRow{"MR", Control::Macro},          ControlRow{"NOMACRO", Control::NoMacro},
    ControlRow{"NOMR", Control::NoMacro},      ControlRow{"COND", Control::Ignored},
    ControlRow{"CO", Control::Ignored},        ControlRow{"NOCOND", Control::Ignored},
    ControlRow{"NOCO", Control::Ignored},      ControlRow{"SAVE", Control::Ignored},
    ControlRow{"SA", Control::Ignored},        ControlRow{"RESTORE", Control::Ignored},
    ControlRow{"RS", Control::Ignored},        ControlRow{"INTEL", Control::Ignored},
    ControlRow{"MACROFILE", Control::Ignored}, ControlRow{"MPL", Control::Macro},
    // Keil's: names as written, or folded (the default); M51 is its short
    // MOD51.
    ControlRow{"CASE", Control::Case},         ControlRow{"CA", Control::Case},
    ControlRow{"NOCASE", Control::NoCase},     ControlRow{"NOCA", Control::NoCase},
    ControlRow{"M51", Control::Mod51},
    // What Keil's and ASEM-51's tools write into their object files and
    // listings beside the code (register banks used, line numbers, make
    // information, symbol lists, tab expansion): nothing of it here.
    ControlRow{"REGISTERBANK", Control::Ignored}, ControlRow{"RB", Control::Ignored},
    ControlRow{"NOREGISTERBANK", Control::Ignored}, ControlRow{"NORB", Control::Ignored},
    ControlRow{"REGUSE", Control::Ignored},    ControlRow{"RU", Control::Ignored},
    ControlRow{"NOLINES", Control::Ignored},   ControlRow{"NOLN", Control::Ignored},
    ControlRow{"NOAMAKE", Control::Ignored},   ControlRow{"NOAM", Control::Ignored},
    ControlRow{"SYMLIST", Control::Ignored},   ControlRow{"SL", Control::Ignored},
    ControlRow{"NOSYMLIST", Control::Ignored}, ControlRow{"NOSL", Control::Ignored},
    ControlRow{"NOTABS", Control::Ignored},
    ControlRow{"SET", Control::Set},           ControlRow{"RESET", Control::Reset},
    ControlRow{"IF", Control::If},             ControlRow{"ELSEIF", Control::ElseIf},
    ControlRow{"ELSE", Control::Else},         ControlRow{"ENDIF", Control::EndIf},
};

const ControlRow* find_control(std::string_view word)
{
    for (const ControlRow& row : CONTROLS)
        if (equals_folded(word, row.name))
            return !is_conditional(row.control) || dialect_rules().conditional_controls ? &row : nullptr;
    return nullptr;
}

// A conditional control; false when the rest of the line has been used.
bool run_conditional_control(Control control, bool bracketed)
{
    switch (control) {
    case Control::Set:
    case Control::Reset:
        if (!bracketed) {
            report_error("'(' expected after %s", control == Control::Set ? "SET" : "RESET");
            return false;
        }
        control_set(control == Control::Reset);
        return true;
    case Control::If: control_if(); return false;
    case Control::ElseIf: control_elseif(); return false;
    case Control::Else: control_else(); return true;
    case Control::EndIf: control_endif(); return true;
    default: return true;
    }
}

bool closing_bracket()
{
    if (skip_blanks() == ')') {
        next_char();
        return true;
    }
    report_error("')' expected after control argument");
    return false;
}

// The text inside the brackets, the opening one read already: up to the
// closing bracket, or a quoted text with doubled quotes.
std::string bracket_text()
{
    std::string text;
    int c = skip_blanks();
    if (c == '\'' || c == '"') {
        const int quote = next_char();
        for (;;) {
            c = next_char();
            if (c == 0) {
                unget_char();
                break;
            }
            if (c == quote && next_char() != quote) {
                unget_char();
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        closing_bracket();
        return text;
    }
    // Brackets inside pair up: $TITLE(MCS-51(TM) MONITOR); those in a
    // quoted part count for nothing ($TITLE(Press ')' to stop)). The depth
    // is bounded by the line's length.
    size_t depth = 0;
    int quote = 0;
    for (c = next_char(); c != 0 && (c != ')' || depth != 0 || quote != 0); c = next_char()) {
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        text.push_back(static_cast<char>(c));
    }
    if (c == 0) {
        unget_char();
        report_error("')' expected after control argument");
    }
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// A numeric argument: in brackets, or as koral writes it, an expression
// after a blank.
uint16_t number_argument(bool bracketed)
{
    const uint16_t value = evaluate_expression().value;
    if (bracketed) closing_bracket();
    return value;
}

// INCLUDE reads its file name from the tokenizer: give it the name alone.
void include_named(Statement& statement, const std::string& name)
{
    const TextPosition resume = reading_position();
    set_text(name.c_str());
    directive_include(statement);
    restore_reading_position(resume);
}

// Carries out one control; false when the rest of the line has been used.
bool run_control(Statement& statement, Control control, std::string_view name, bool bracketed)
{
    const bool first_pass = statement.pass == 1;
    switch (control) {
    case Control::Nomod51:
        if (first_pass) remove_register_names();
        break;
    case Control::Mod51:
        if (first_pass) restore_register_names();
        break;
    case Control::Mod52:
        if (first_pass) add_8052_names();
        break;
    case Control::Include:
        if (bracketed) {
            include_named(statement, bracket_text());
        } else {
            directive_include(statement);
            return false;
        }
        break;
    case Control::Title:
        if (!bracketed) {
            directive_title(statement);
            return false;
        }
        {
            const std::string title = bracket_text();
            if (first_pass) set_page_title(title);
        }
        break;
    case Control::PageLength:
        set_page_length(number_argument(bracketed));
        set_paging(true);
        break;
    case Control::PageWidth: set_page_width(number_argument(bracketed)); break;
    case Control::Paging: set_paging(true); break;
    case Control::NoPaging: set_paging(false); break;
    case Control::Page: set_paging(number_argument(bracketed) != 0); break;
    case Control::Eject: eject_page(); break;
    case Control::List: set_listing_enabled(true); break;
    case Control::NoList: set_listing_enabled(false); break;
    case Control::Symbols: set_symbols_to_console(true); break;
    case Control::NoSymbols: set_symbols_to_console(false); break;
    case Control::Gen:
    case Control::GenOnly: set_list_expansions(true); break;
    case Control::NoGen: set_list_expansions(false); break;
    case Control::Object:
    case Control::NoObject:
        if (bracketed) bracket_text();  // a file name: the object file is named by koral
        set_object_enabled(control == Control::Object);
        // The last of them decides whether the run writes its object file.
        set_object_file_written(control == Control::Object);
        return true;
    case Control::Case:
    case Control::NoCase:
        // Names found in one way before and in another after would make
        // the two passes disagree: it holds for the whole source.
        if (!at_source_head()) {
            report_error("control '%.*s' allowed only before the first statement",
                         int(name.size()), name.data());
            break;
        }
        set_source_names_exact(control == Control::Case);
        break;
    case Control::Macro:
    case Control::NoMacro:
        if (bracketed) bracket_text();  // the share of memory Intel's MPL may use
        set_mpl_enabled(control == Control::Macro);
        return true;
    case Control::Ignored:
        if (bracketed) bracket_text();
        return true;
    case Control::Set:
    case Control::Reset:
    case Control::If:
    case Control::ElseIf:
    case Control::Else:
    case Control::EndIf:
        return run_conditional_control(control, bracketed);
    }
    return true;
}

}  // namespace

void process_controls(Statement& statement)
{
    for (int c = skip_blanks(); c != 0 && c != ';'; c = skip_blanks()) {
        const std::string_view word = readword();
        const ControlRow* row = is_letter(static_cast<unsigned char>(word[0]))
                                    ? find_control(word)
                                    : nullptr;
        if (!row) {
            report_error("Unknown control '%.*s'", int(word.size()), word.data());
            return;
        }
        // In a skipped branch only the block's own $ELSE, $ELSEIF or $ENDIF
        // is run (the line was let through for it); what follows it on the
        // line only if the branch it opens is assembled.
        const Control control = row->control;
        if (skipping_lines() && control != Control::ElseIf && control != Control::Else &&
            control != Control::EndIf)
            return;
        if (control == Control::If || control == Control::ElseIf) {
            // The condition is the rest of the line, brackets and all.
            run_conditional_control(control, false);
            return;
        }
        const bool bracketed = skip_blanks() == '(';
        if (bracketed) next_char();
        if (!run_control(statement, control, word, bracketed)) return;
    }
}

}  // namespace koral
