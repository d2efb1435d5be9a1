// The one symbol table: 2083 slots, open addressing with linear probing from
// a byte-sum hash. Every name the assembler knows lives here.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace koral {

enum class SymbolType : uint8_t {
    Illegal = 0,
    Mnemonic = 1,
    Psudoop = 2,
    Operator = 3,
    Label = 4,
    Const = 5,
    Bit = 6,
    Macro = 7,
    Define = 8,
    Struct = 9,
    AddressMode = 10,
    SegName = 11,
    Register = 12,  // --asm51: a name given to a register by EQU (0-7 Rn, 8 A)
};

constexpr uint16_t REGISTER_A = 8;

struct Statement;

// What a directive or operator symbol does. Operators combine two values;
// directives (and the generic JMP and CALL) act on the statement they stand
// in (directives/handlers.h). Other symbols have no handler.
using OperatorHandler = uint16_t (*)(uint16_t left, uint16_t right);
using DirectiveHandler = uint16_t (*)(Statement& statement);

// What a directive is, beside what it does: the statement processor, the
// recorders of conditional branches and macro bodies, and text substitution
// ask these, never which function a directive runs. A column of the
// directive table; DUPSYM copies them with the handler.
enum class DirectiveTrait : uint16_t {
    None = 0,
    MovesLabel = 1 << 0,          // ORG and the segment directives: the line's label is
                                  // where the directive leads, checked once it ran
    DefinesLabel = 1 << 1,        // EQU, SET, DATA, BIT, MACRO ...: gives its label a value
    EndsSkippedBranch = 1 << 2,   // ELSE, ELSEIF, ENDIF: read inside a skipped branch
    OpensMacroBody = 1 << 3,      // MACRO
    EndsMacroBody = 1 << 4,       // ENDM
    DefinesText = 1 << 5,         // DEFINE: its own line is not substituted
    RunsDirectiveWords = 1 << 6,  // $MACROFILE: runs the directives named after it
    OpensBranch = 1 << 7,         // IF, IFDEF, IFNDEF: where blocks nest, counted while skipping
    ClosesBranch = 1 << 8,        // ENDIF: the same
};

class DirectiveTraits {
public:
    constexpr DirectiveTraits() = default;
    constexpr DirectiveTraits(DirectiveTrait trait) : bits_(static_cast<uint16_t>(trait)) {}
    constexpr DirectiveTraits operator|(DirectiveTraits other) const
    {
        return DirectiveTraits(static_cast<uint16_t>(bits_ | other.bits_));
    }
    constexpr bool has(DirectiveTrait trait) const
    {
        return (bits_ & static_cast<uint16_t>(trait)) != 0;
    }
    bool operator==(const DirectiveTraits&) const = default;

private:
    constexpr explicit DirectiveTraits(uint16_t bits) : bits_(bits) {}
    uint16_t bits_ = 0;
};

constexpr DirectiveTraits operator|(DirectiveTrait a, DirectiveTrait b)
{
    return DirectiveTraits(a) | DirectiveTraits(b);
}

struct SymbolHandler {
    OperatorHandler apply = nullptr;
    DirectiveHandler run = nullptr;
    DirectiveTraits traits;

    constexpr SymbolHandler() = default;
    constexpr SymbolHandler(OperatorHandler op) : apply(op) {}
    constexpr SymbolHandler(DirectiveHandler directive, DirectiveTraits directive_traits = {})
        : run(directive), traits(directive_traits)
    {
    }
    bool operator==(const SymbolHandler&) const = default;
    bool empty() const { return apply == nullptr && run == nullptr; }
};

constexpr int SYMBOL_TABLE_SIZE = 2083;
// Bytes for all names and DEFINE texts together (each name counts with its
// terminator). Lines inside macro expansions can be very long, and so can
// the names on them; this keeps the table's memory bounded.
constexpr size_t SYMBOL_STRING_SPACE = size_t{4} << 20;
constexpr uint16_t FLAG_EQUATED = 1;
constexpr uint16_t FLAG_LOCATED = 2;

// A located label's flags carry its segment number above the two flag bits.
constexpr uint16_t located_flags(unsigned segment)
{
    return static_cast<uint16_t>(segment << 2 | FLAG_LOCATED);
}
constexpr unsigned label_segment(uint16_t flags)
{
    return flags >> 2;
}

struct Symbol {
    std::string name;  // empty once removed
    uint16_t flags = 0;
    uint16_t value = 0;
    SymbolType type = SymbolType::Illegal;
    SymbolHandler handler;
    std::string text;  // replacement text of a DEFINE
    uint16_t id = 0;   // creation number, shown by the -p dump
};

using SymbolSlots = std::array<Symbol*, SYMBOL_TABLE_SIZE>;

// Whether a symbol is a directive with the trait.
inline bool is_directive_with(const Symbol* symbol, DirectiveTrait trait)
{
    return symbol != nullptr && symbol->type == SymbolType::Psudoop && symbol->handler.traits.has(trait);
}

// The directive that does nothing (END).
uint16_t no_action(Statement&);

// Empties the table; creation numbers go on.
void symbol_table_clear();
// With folding on (--asm51) a name is found whatever the case it is written
// in; each record keeps the spelling it was entered with. Names are folded
// once per lookup, not per comparison. Set before the built-in names.
void set_symbol_case_folding(bool on);
bool symbol_case_folding();
// With folding, ASM51's $CASE: the names entered from now on are kept as
// written and found only so, while the names entered before (the built-in
// ones) are still found in any case. Off again: names fold as before.
void set_source_names_exact(bool on);
bool source_names_exact();

// With growth on (DialectRules::growing_tables) the table takes names past
// its SYMBOL_TABLE_SIZE slots, bounded only by SYMBOL_STRING_SPACE; off, a
// full table reports "Symbol table entry full". Set before the built-in
// names.
void set_symbol_table_growth(bool on);
int symbol_hash(std::string_view name);
Symbol* symbol_lookup(std::string_view name);
uint16_t symbol_value_of(std::string_view name);
// The text is a DEFINE's replacement text.
Symbol* symbol_insert(std::string_view name, SymbolType type, uint16_t value,
                      SymbolHandler handler = {}, std::string_view text = {});
// Enters the name as written and again in lower case.
void symbol_insert_keyword(std::string_view name, SymbolType type, uint16_t value,
                           SymbolHandler handler = {});
void symbol_duplicate(std::string_view existing, std::string_view new_name);
void symbol_remove(std::string_view name, bool complain);
std::string_view symbol_type_name(SymbolType type);

// Whether any REGISTER name exists, so that operands look for one only then.
void note_register_alias();
bool register_aliases_exist();

// The table as it stands, to be put back later: the built-in names are
// entered once per process and language, and every later run starts from
// a copy of that table instead of entering them again.
struct SymbolTableImage;
std::shared_ptr<const SymbolTableImage> copy_symbol_table();
void restore_symbol_table(const SymbolTableImage& image);

// The slot array in slot order, then the records past it where the table
// grew, for the end-of-run report and the -d label list. Read-only: the
// name index refers to the slots. Valid until the next insert.
std::span<Symbol* const> symbol_slots();

}  // namespace koral
