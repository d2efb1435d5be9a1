// The source languages koral reads, as tables of named rules. Each language
// is one table of values (lex/dialect_koral.h, lex/dialect_asm51.h), chosen
// once for a run (--asm51) before the built-in names are registered; code
// that behaves differently between languages reads the rule by its name,
// so a search for a rule finds every place it acts.
//
// The rules that the readers test per character are compile-time values
// (SyntaxRules): the readers are instantiated once per syntax and the run
// picks the instance (with_syntax, lex/dialects.h), so the default language
// pays nothing for another language's forms.
#pragma once

#include <cstdint>
#include <string_view>

namespace koral {

// What the word readers, the evaluator and the operand reader do.
struct SyntaxRules {
    // Names and keywords in any case (Loop is LOOP); folded to upper case.
    bool fold_case = false;
    // '...' and "..." are strings: one or two characters are a value, DB
    // stores them all, a doubled quote is one; no backslash escapes.
    bool quoted_strings = false;
    // Equality and inequality also written "=" and "<>".
    bool equality_symbols = false;
    // Unary NOT takes everything up to the next AND, OR or XOR.
    bool not_takes_comparisons = false;
    // Blanks may stand inside operands: "A , @ R0", "MOVC A, @A + DPTR".
    bool blanks_in_operands = false;
    // A name given to a register by EQU or SET is that register as operand.
    bool register_aliases = false;
    // Beside the carry a plain number is a bit address: MOV C,17H.
    bool numbers_as_bits = false;
    // An indented name is a label when a colon or a label-defining
    // directive (EQU, DATA, MACRO ...) follows it.
    bool labels_in_any_column = false;
    // NUL tests whether the rest of its operand is empty (IF NUL X, where a
    // macro argument X may be left out).
    bool nul_operator = false;
    // A name may begin with '?' and go on with it: the labels LOCAL makes
    // in macro expansions are ??0000, ??0001, ...
    bool question_mark_names = false;
};

// Which set of directive words a language reserves.
enum class DirectiveFamily : uint8_t { Koral, Asm51 };

// Which precedence of the binary operators a language uses (the
// evaluator's operator table has a column for each).
enum class OperatorTable : uint8_t { Koral, Intel };

// Which macro language a language speaks: koral's @name parameters, or
// the standard macros of Intel's assemblers (whole-word parameters, LOCAL,
// EXITM, REPT, IRP and IRPC), made by the engine of macro/asm51_macro.h.
enum class MacroLanguage : uint8_t { Koral, Standard };

// Everything else that differs, read where it acts.
struct DialectRules {
    std::string_view name;
    const SyntaxRules& syntax;
    DirectiveFamily directives;
    OperatorTable operators;
    // NUL, SOH ... DEL, TRUE, FALSE, ON, OFF are predefined constants.
    bool character_names;
    // KORAL is a predefined constant (_KORAL always is).
    bool koral_constant;
    // A line whose first word begins with '$' holds controls ($INCLUDE ...).
    bool dollar_controls;
    // "//" and "/* ... */" are comments.
    bool c_comments;
    // END ends the file being read; later lines are listed, not assembled.
    bool end_stops_file;
    // A run with errors whose source looks like ASM51 code says so.
    bool suggests_asm51;
    MacroLanguage macro_language;
    // The symbol table, the macro store and the number of macros grow as a
    // program needs, bounded only by the run's memory bounds; otherwise
    // they have the fixed sizes of koral's own language.
    bool growing_tables;
};

// The run's language, and its syntax rules (kept apart: the readers ask for
// them once per operand).
const DialectRules& dialect_rules();
const SyntaxRules& syntax_rules();
void set_dialect_rules(const DialectRules& rules);

// ASM51's names and words are written in any case: they compare folded to
// upper case (ASCII letters only).
constexpr char fold_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a and b are the same name in any case.
inline bool same_name_folded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold_upper(a[i]) != fold_upper(b[i])) return false;
    return true;
}

// Whether word, in any case, is the upper-case upper.
inline bool equals_folded(std::string_view word, std::string_view upper)
{
    return same_name_folded(word, upper);
}

}  // namespace koral
