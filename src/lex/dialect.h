// The source languages koral reads, as tables of named rules. Each language
// is one table of values (lex/dialect_koral.h, lex/dialect_asm51.h), chosen
// once for a run (--asm51, --a51) before the built-in names are registered; code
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
    // Unary NOT takes the binary operators that bind tighter than it does
    // in the language's operator table: in Intel's everything up to the
    // next AND, OR or XOR, in Keil's none.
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
    // A word that begins an instruction of fixed operand text is that
    // instruction in column 1 too (MOVC A,@A+DPTR), never a label: a label
    // there needs a colon or a defining directive (EQU, MACRO ...) after it.
    bool mnemonics_in_column1 = false;
    // '?' is a name character anywhere in a name: ?TMP, ?C_START.
    bool question_mark_names = false;
    // Octal numbers may also end in Q (17Q), which no one misreads as 0.
    bool octal_q_suffix = false;
    // Hexadecimal numbers may be written as C writes them: 0x1F, 0X1F.
    bool c_hex_prefix = false;
    // '$' between two digits of a number only makes it readable: 1111$0000B.
    bool dollar_digit_separator = false;
    // A '+' before a term leaves it as it is: #+5.
    bool unary_plus = false;
    // In a bit operand A.n is the accumulator's bit: SETB A.3 is SETB ACC.3.
    bool accumulator_bits = false;
    // Text after a statement's operands, other than a comment, is an error
    // (MOV A,R0 R1), checked in pass 2; the operand reader leaves what
    // follows a single operand unread for it.
    bool checks_trailing_text = false;
    // NUL tests whether the rest of its operand is empty (IF NUL X, where a
    // macro argument X may be left out).
    bool nul_operator = false;
};

// Which set of directive words a language reserves.
enum class DirectiveFamily : uint8_t { Koral, Asm51 };

// Which precedence of the operators a language uses (the evaluator's
// operator table has a column for each). Keil's A51 binds the comparisons
// loosest, then AND OR XOR together, then SHL SHR, + -, * / MOD, and NOT
// as tightly as HIGH and LOW.
enum class OperatorTable : uint8_t { Koral, Intel, Keil };

// How a generic JMP or CALL whose target lies further on is sized. Intel's
// ASM51 decides in its first pass, where such a target is not known yet,
// and gives the long form; Keil's A51 and MCU 8051 IDE give the shortest
// form that reaches, which takes pass 1 again until no size changes.
enum class GenericJumps : uint8_t { LongForward, Shortest };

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
    // The source is read by the name given when that has an extension
    // (prog.asm, prog.v2.asm), and the outputs replace its last one
    // (prog.lst); otherwise NAME.a51 is read and the extension given is
    // replaced, from its first dot on.
    bool source_extension_kept;
    // MPL, Intel's Macro Processing Language, expands the text of every
    // file before the assembler reads its lines ($NOMACRO turns it off,
    // $MACRO and $MPL on).
    bool mpl;
    // MPL writes the values of %EVAL, %SET and %LEN in decimal and reads
    // Keil's number forms (1111$0000B, 0xFE); else Intel's hexadecimal
    // with the suffix H (0FFE3H).
    bool mpl_keil_numbers;
    // Keil's register statements: sfr NAME = addr, sfr16, sbit NAME = BYTE^n.
    bool sfr_statements;
    // A bit number above 7 in byte.bit is an error, not the next byte's bit.
    bool checks_bit_numbers;
    // A byte operand or DB item must fit a byte: its high byte 00H or FFH.
    bool checks_byte_range;
    GenericJumps generic_jumps = GenericJumps::LongForward;
    // IF, ELSEIF, ELSE and ENDIF nest, and ELSEIF chains: an inner block
    // is skipped with the branch around it. (Else every IF starts a fresh
    // block and the first ENDIF ends conditional assembly.)
    bool nested_conditionals;
    // $SET, $RESET, $IF, $ELSEIF, $ELSE and $ENDIF test control names, a
    // name space of their own; --define sets one too. Their blocks are
    // nested ones (with nested_conditionals) and need '$' lines
    // (dollar_controls).
    bool conditional_controls;
    // Lines go through the C preprocessor (#define, #include, #if ...)
    // before the assembler reads them.
    bool c_preprocessor;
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
