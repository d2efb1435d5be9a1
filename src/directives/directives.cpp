#include "directives/directives.h"

#include <array>
#include <optional>
#include <string_view>

#include "directives/asm51.h"
#include "directives/conditional.h"
#include "directives/conditional_controls.h"
#include "directives/directives_state.h"
#include "directives/handlers.h"
#include "directives/include.h"
#include "directives/register_statements.h"
#include "directives/segments.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/statement_checks.h"
#include "output/messages.h"
#include "listing/listing.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

enum class Cases : uint8_t { AsWritten, Both };

// Which language has the row: koral's words that ASM51 does not reserve are
// plain names there, and some words act as ASM51 has them. The words of the
// standard macro language belong to every language that speaks it.
enum class Use : uint8_t { Always, Koral, Asm51, StandardMacros };

struct DirectiveRow {
    std::string_view name;
    DirectiveClass cls;
    DirectiveHandler handler;
    Cases cases = Cases::Both;
    Use use = Use::Always;
    DirectiveTraits traits = {};
};

constexpr auto ALWAYS = Use::Always;
constexpr auto KORAL = Use::Koral;
constexpr auto ASM51 = Use::Asm51;
constexpr auto STANDARD_MACROS = Use::StandardMacros;
constexpr auto BOTH = Cases::Both;

// The traits column.
constexpr auto MOVES = DirectiveTrait::MovesLabel;
constexpr auto DEFINES = DirectiveTrait::DefinesLabel;
constexpr auto ENDS_BRANCH = DirectiveTrait::EndsSkippedBranch;
constexpr auto OPENS_BODY = DirectiveTrait::OpensMacroBody;
constexpr auto ENDS_BODY = DirectiveTrait::EndsMacroBody;
constexpr auto DEFINES_TEXT = DirectiveTrait::DefinesText;
constexpr auto RUNS_WORDS = DirectiveTrait::RunsDirectiveWords;
constexpr auto OPENS_BRANCH = DirectiveTrait::OpensBranch;
constexpr auto CLOSES_BRANCH = DirectiveTrait::ClosesBranch;

constexpr auto LIST_FIRST = DirectiveClass::ListFirst;
constexpr auto LIST_BYTES = DirectiveClass::ListBytes;
constexpr auto LIST_VALUE = DirectiveClass::ListValue;
constexpr auto LIST_NEW_LOCATION = DirectiveClass::ListNewLocation;

// Registration order matters: a lookup finds the oldest record of a name, so
// a source name that collides with a directive sees the directive. The two
// segment names that precede ORG are entered by register_directives itself.
constexpr std::array DIRECTIVES = {
    DirectiveRow{"ORG", LIST_FIRST, directive_org, BOTH, ALWAYS, MOVES},
    DirectiveRow{"CSEG", LIST_NEW_LOCATION, directive_cseg, BOTH, KORAL, MOVES},
    DirectiveRow{"CSEG", LIST_NEW_LOCATION, directive_cseg_asm51, BOTH, ASM51, MOVES},
    DirectiveRow{"DSEG", LIST_NEW_LOCATION, directive_dseg, BOTH, KORAL, MOVES},
    DirectiveRow{"DSEG", LIST_NEW_LOCATION, directive_dseg_asm51, BOTH, ASM51, MOVES},
    DirectiveRow{"SEG", LIST_NEW_LOCATION, directive_seg, BOTH, KORAL, MOVES},
    DirectiveRow{"ASEG", LIST_NEW_LOCATION, directive_seg, BOTH, KORAL, MOVES},
    DirectiveRow{"=", LIST_VALUE, directive_equ, Cases::AsWritten, ALWAYS, DEFINES},
    DirectiveRow{"EQU", LIST_VALUE, directive_equ, BOTH, KORAL, DEFINES},
    DirectiveRow{"EQU", LIST_VALUE, directive_equ_asm51, BOTH, ASM51, DEFINES},
    DirectiveRow{"DATA", LIST_VALUE, directive_data, BOTH, ALWAYS, DEFINES},
    DirectiveRow{"SET", LIST_VALUE, directive_set, BOTH, KORAL, DEFINES},
    DirectiveRow{"SET", LIST_VALUE, directive_set_asm51, BOTH, ASM51, DEFINES},
    DirectiveRow{"BIT", LIST_VALUE, directive_bit, BOTH, ALWAYS, DEFINES},
    DirectiveRow{"DB", LIST_BYTES, define_bytes, BOTH, KORAL},
    DirectiveRow{"DB", LIST_BYTES, define_bytes_asm51, BOTH, ASM51},
    DirectiveRow{"DW", LIST_BYTES, define_words, BOTH, KORAL},
    DirectiveRow{"DW", LIST_BYTES, define_words_high_first, BOTH, ASM51},
    DirectiveRow{"DS", LIST_BYTES, define_storage},
    DirectiveRow{"END", LIST_FIRST, no_action, BOTH, KORAL},
    DirectiveRow{"END", LIST_FIRST, directive_end_asm51, BOTH, ASM51},
    DirectiveRow{"$INTEL", LIST_FIRST, directive_intel},
    DirectiveRow{"$MACROFILE", LIST_FIRST, directive_macrofile, BOTH, ALWAYS, RUNS_WORDS},
    DirectiveRow{"DEBUG", LIST_FIRST, directive_debug, BOTH, KORAL},
    DirectiveRow{"XREF", LIST_FIRST, directive_xref, BOTH, KORAL},
    DirectiveRow{"GEN", LIST_FIRST, directive_gen, BOTH, KORAL},
    DirectiveRow{"NOGEN", LIST_FIRST, directive_nogen, BOTH, KORAL},
    DirectiveRow{"TITLE", LIST_FIRST, directive_title, BOTH, KORAL},
    DirectiveRow{"PAGELENGTH", LIST_FIRST, directive_pagelength, BOTH, KORAL},
    DirectiveRow{"PAGEWIDTH", LIST_FIRST, directive_pagewidth, BOTH, KORAL},
    DirectiveRow{"PAGE", LIST_FIRST, directive_page, BOTH, KORAL},
    DirectiveRow{"EJECT", LIST_FIRST, directive_eject, BOTH, KORAL},
    DirectiveRow{"EJE", LIST_FIRST, directive_eject, BOTH, KORAL},
    DirectiveRow{"LIST", LIST_FIRST, directive_list, BOTH, KORAL},
    DirectiveRow{"NOLIST", LIST_FIRST, directive_nolist, BOTH, KORAL},
    DirectiveRow{"INCLUDE", LIST_FIRST, directive_include},
    DirectiveRow{"PRINT", LIST_FIRST, directive_print, BOTH, KORAL},
    DirectiveRow{"OBJECT", LIST_FIRST, directive_object, BOTH, KORAL},
    DirectiveRow{"SYMBOLS", LIST_FIRST, directive_symbols, BOTH, KORAL},
    DirectiveRow{"FILLBYTE", LIST_FIRST, directive_fillbyte, BOTH, KORAL},
    DirectiveRow{"BASE", LIST_FIRST, directive_base, BOTH, KORAL},
    DirectiveRow{"DEFINE", LIST_FIRST, directive_define, BOTH, KORAL, DEFINES_TEXT},
    DirectiveRow{"UNDEF", LIST_FIRST, directive_undef, BOTH, KORAL},
    DirectiveRow{"DUPSYM", LIST_FIRST, directive_dupsym, BOTH, KORAL},
    DirectiveRow{"MACRO", LIST_FIRST, directive_macro, BOTH, ALWAYS, DEFINES | OPENS_BODY},
    DirectiveRow{"ENDM", LIST_FIRST, directive_endm, BOTH, ALWAYS, ENDS_BODY},
    DirectiveRow{"IF", LIST_FIRST, directive_if, BOTH, ALWAYS, OPENS_BRANCH},
    DirectiveRow{"IFDEF", LIST_FIRST, directive_ifdef, BOTH, ALWAYS, OPENS_BRANCH},
    DirectiveRow{"IFNDEF", LIST_FIRST, directive_ifndef, BOTH, ALWAYS, OPENS_BRANCH},
    DirectiveRow{"ELSE", LIST_FIRST, directive_else, BOTH, ALWAYS, ENDS_BRANCH},
    DirectiveRow{"ELSEIF", LIST_FIRST, directive_elseif, BOTH, ALWAYS, ENDS_BRANCH},
    DirectiveRow{"ENDIF", LIST_FIRST, directive_endif, BOTH, ALWAYS, ENDS_BRANCH | CLOSES_BRANCH},
    // ASM51's own words.
    DirectiveRow{"IDATA", LIST_VALUE, directive_idata, BOTH, ASM51, DEFINES},
    DirectiveRow{"XDATA", LIST_VALUE, directive_xdata, BOTH, ASM51, DEFINES},
    DirectiveRow{"CODE", LIST_VALUE, directive_code, BOTH, ASM51, DEFINES},
    DirectiveRow{"XSEG", LIST_NEW_LOCATION, directive_xseg, BOTH, ASM51, MOVES},
    DirectiveRow{"ISEG", LIST_NEW_LOCATION, directive_iseg, BOTH, ASM51, MOVES},
    DirectiveRow{"BSEG", LIST_NEW_LOCATION, directive_bseg, BOTH, ASM51, MOVES},
    DirectiveRow{"DBIT", LIST_BYTES, directive_dbit, BOTH, ASM51},
    DirectiveRow{"USING", LIST_FIRST, directive_using, BOTH, ASM51},
    DirectiveRow{"NAME", LIST_FIRST, directive_accepted, BOTH, ASM51},
    DirectiveRow{"PUBLIC", LIST_FIRST, directive_accepted, BOTH, ASM51},
    DirectiveRow{"EXTRN", LIST_FIRST, directive_relocatable, BOTH, ASM51, DEFINES},
    DirectiveRow{"SEGMENT", LIST_FIRST, directive_relocatable, BOTH, ASM51, DEFINES},
    DirectiveRow{"RSEG", LIST_FIRST, directive_relocatable, BOTH, ASM51, DEFINES},
    // The standard macro language's blocks; MACRO and ENDM are above.
    DirectiveRow{"REPT", LIST_FIRST, directive_rept, BOTH, STANDARD_MACROS},
    DirectiveRow{"IRP", LIST_FIRST, directive_irp, BOTH, STANDARD_MACROS},
    DirectiveRow{"IRPC", LIST_FIRST, directive_irpc, BOTH, STANDARD_MACROS},
    DirectiveRow{"EXITM", LIST_FIRST, directive_exitm, BOTH, STANDARD_MACROS},
    DirectiveRow{"LOCAL", LIST_FIRST, directive_local, BOTH, STANDARD_MACROS},
};

// The Intel-style spellings; each shares the handler of its plain form.
constexpr std::array DOLLAR_FORMS = {
    DirectiveRow{"$DEBUG", LIST_FIRST, directive_debug},
    DirectiveRow{"$XREF", LIST_FIRST, directive_xref},
    DirectiveRow{"$GEN", LIST_FIRST, directive_gen},
    DirectiveRow{"$NOGEN", LIST_FIRST, directive_nogen},
    DirectiveRow{"$TITLE", LIST_FIRST, directive_title},
    DirectiveRow{"$PAGELENGTH", LIST_FIRST, directive_pagelength},
    DirectiveRow{"$PAGEWIDTH", LIST_FIRST, directive_pagewidth},
    DirectiveRow{"$PAGE", LIST_FIRST, directive_page},
    DirectiveRow{"$EJECT", LIST_FIRST, directive_eject},
    DirectiveRow{"$EJE", LIST_FIRST, directive_eject},
    DirectiveRow{"$LIST", LIST_FIRST, directive_list},
    DirectiveRow{"$NOLIST", LIST_FIRST, directive_nolist},
    DirectiveRow{"$INCLUDE", LIST_FIRST, directive_include},
};

void register_row(const DirectiveRow& row)
{
    const bool asm51_words = dialect_rules().directives == DirectiveFamily::Asm51;
    if (row.use == (asm51_words ? Use::Koral : Use::Asm51)) return;
    if (row.use == Use::StandardMacros && dialect_rules().macro_language != MacroLanguage::Standard)
        return;
    const auto value = static_cast<uint16_t>(row.cls);
    const SymbolHandler handler(row.handler, row.traits);
    if (row.cases == Cases::Both)
        symbol_insert_keyword(row.name, SymbolType::Psudoop, value, handler);
    else
        symbol_insert(row.name, SymbolType::Psudoop, value, handler);
}

// Reported where any statement's label message stands: before the row for a
// directive listed after its handler, after it for one listed first.
void check_moved_label(const Statement& statement, std::optional<uint16_t> pass1_value)
{
    if (!pass1_value || !statement.label) return;
    const Symbol& label = *statement.label;
    if (label.value != *pass1_value)
        report_error("Label '%s' : Value differs in pass 2  %04x/%04x", label.name.c_str(),
                     *pass1_value, label.value);
}

}  // namespace

void register_directives()
{
    register_segment_name("_CODE", 0);
    register_segment_name("_DATA", 1);
    for (const DirectiveRow& row : DIRECTIVES) register_row(row);
    if (dialect_rules().directives == DirectiveFamily::Asm51) register_asm51_segments();
    if (dialect_rules().sfr_statements) register_sfr_statements();
}

void register_dollar_forms()
{
    // $INTEL and $MACROFILE call this again from the source; the names must
    // not be entered twice.
    if (directives_state().dollar_forms_registered) return;
    for (const DirectiveRow& row : DOLLAR_FORMS) register_row(row);
    register_operator_words();
    directives_state().dollar_forms_registered = true;
}

std::optional<ListedRow> dispatch_directive(const Symbol* symbol, Statement& statement,
                                            std::optional<uint16_t> label_pass1_value)
{
    const DirectiveHandler run = symbol->handler.run ? symbol->handler.run : no_action;
    switch (static_cast<DirectiveClass>(symbol->value)) {
    case DirectiveClass::ListBytes: {
        const uint16_t count = run(statement);
        return ListedRow{statement.start, count};
    }
    case DirectiveClass::ListValue:
        run(statement);
        // The value is read; where the language checks it, only a comment
        // may follow (in pass 2, as after an instruction). Without a label
        // the operand was left unread, its message given.
        if (statement.pass == 2 && statement.label) check_statement_end();
        return ListedRow{static_cast<uint16_t>(statement.label ? statement.label->value : 0), -1};
    case DirectiveClass::ListNewLocation:
        run(statement);
        check_moved_label(statement, label_pass1_value);
        return ListedRow{location_counter(), 0};
    case DirectiveClass::ListFirst:
    default:
        list_line(location_counter(), 0, statement.line_number, statement.text);
        run(statement);
        check_moved_label(statement, label_pass1_value);
        // The row is already out, so the handler's messages stand after it;
        // left set, the mark would flag and echo the next, unrelated line.
        start_statement_mark();
        return std::nullopt;
    }
}

void directives_start_pass()
{
    if (dialect_rules().directives == DirectiveFamily::Asm51) asm51_start_pass();
    reset_conditional();
    if (dialect_rules().conditional_controls) reset_control_names();
    reset_include_counters();
}

}  // namespace koral
