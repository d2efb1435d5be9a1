// The standard macro language of ASM51 sources (--asm51): MACRO ... ENDM
// with LOCAL labels, the repeat blocks REPT, IRP and IRPC, and the operators
// & < > ! % and ;;. This is the text engine only: it records block bodies,
// reads parameter and argument lists and makes the text of expansions. The
// statement processor decides what each line means, evaluates REPT counts
// and % expressions (through MacroHost), keeps the LOCAL counter, tests NUL
// and assembles the expansion lines.
//
// How a host drives it:
//
//   definition  `NAME MACRO a, b`: read_macro_line tells the word and gives
//               the name and operands; parse_parameters reads "a, b"; a
//               BodyRecorder(Macro, parameters) takes every following line
//               until add() returns true (its closing ENDM came).
//   call        `NAME x, <y,z>`: parse_arguments reads the operand text;
//               expand(body, arguments, counter, host) makes the lines; the
//               host adds Expansion::locals_used to its counter.
//   REPT n      the host evaluates n, records the body (Rept), then
//               expand_rept(body, n, ...), at once where the block stands.
//   IRP, IRPC   parse_irp / parse_irpc read the opening line's operands; the
//               body is recorded with {list.parameter}; expand_irp(body,
//               list.items, ...) makes one copy per item.
//
// EXITM stays in the expansion as an ordinary line: the host stops
// assembling the expansion when it assembles an EXITM, so that an EXITM in
// a skipped IF branch does nothing. The lines after it, and so the later
// copies of a repeat block, are then dropped: Intel's EXITM ends all of a
// REPT, IRP or IRPC. An EXITM inside a nested repeat block ends that block.
//
// LOCAL names become ??0000, ??0001, ... (four hexadecimal digits, more past
// FFFF): every LOCAL name of every expansion takes the next number of one
// counter the host keeps for the whole pass. Start it at 0 in each pass, so
// that pass 2 makes the same names as pass 1. The host's names must accept
// '?', as Intel's do.
//
// NUL is the host's: after substitution `IF NUL X` with X empty reads
// `IF NUL `, and NUL with nothing after it is true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koral::asm51 {

// The text of one expansion, arguments put in: "macro expansion too long"
// and the expansion ends at the last whole line that fits. The body text
// read per expansion is held to the same count (each copy of a repeat block
// reads its body again), so that a body whose parameters vanish cannot make
// an expansion run long while it makes little text.
constexpr size_t MAX_EXPANSION_TEXT = 65536;
// A body longer than one expansion could never be expanded whole: "macro
// body too long", and the rest of it is not kept (its ENDM still counts).
constexpr size_t MAX_BODY_TEXT = MAX_EXPANSION_TEXT;
// An IRP list or IRPC text comes from one source line.
constexpr size_t MAX_LIST_TEXT = 16384;
// Parameters of one macro, and LOCAL names of one block.
constexpr size_t MAX_NAMES = 64;

class MacroHost {
public:
    virtual ~MacroHost() = default;
    // One error, in the wording the listing shows.
    virtual void report(std::string_view message) = 0;
    // The value of the expression of a %expr argument; nullopt once the host
    // has reported why there is none (the argument is then empty).
    virtual std::optional<uint16_t> evaluate(std::string_view expression) = 0;
    // Whether parameter and LOCAL names match only as written (a source
    // whose names are case-sensitive); else in any case.
    virtual bool names_exact() const { return false; }
};

// The statement words the engine knows, read in any case.
enum class MacroWord : uint8_t { None, Macro, Rept, Irp, Irpc, Endm, Exitm, Local };

struct MacroLine {
    MacroWord word = MacroWord::None;
    // `NAME MACRO ...` gives the name; `LBL: REPT 3` gives LBL. Empty when
    // there is none.
    std::string_view label;
    // What follows the word, from its first non-blank (comment included).
    std::string_view operands;
};

// A line is a block line by its statement word: the first word, the word
// after a `label:`, or MACRO as the second word (`NAME MACRO`). A word in
// quotes or in a comment is none.
MacroLine read_macro_line(std::string_view line);

// Parameter names after MACRO, LOCAL names after LOCAL: separated by commas
// or blanks, up to a ';'. Names begin with a letter, '_' or '?' and go on
// with those, digits and '$'. Bad, repeated and too many names are reported
// and left out.
std::vector<std::string> parse_parameters(std::string_view text, MacroHost& host);
std::vector<std::string> parse_locals(std::string_view text, MacroHost& host);

// The arguments of a call, from its operand text. Commas separate them and
// a ';' outside quotes and brackets ends the list; blank text gives none,
// and "a,,c" gives an empty second one. Each is trimmed of the blanks around
// it. <...> makes one argument of its text (commas, blanks and ';' too),
// the outer brackets removed and inner pairs kept; '!' makes the next
// character plain text (`!,` `!<` `!>` `!!`); quoted text is taken as
// written, quotes included, and no comma or bracket in it counts. An
// argument that begins with '%' is the decimal value of the expression
// that follows (through MacroHost::evaluate).
std::vector<std::string> parse_arguments(std::string_view text, MacroHost& host);
// The same into arguments, whose room is used again.
void parse_arguments(std::string_view text, MacroHost& host, std::vector<std::string>& arguments);

// The parameter and the items of an IRP or IRPC line, from its operands.
struct RepeatList {
    std::string parameter;
    std::vector<std::string> items;
};
// `p, <a, b, c>`: the items as the arguments of a call (a list without
// brackets is read the same way).
std::optional<RepeatList> parse_irp(std::string_view operands, MacroHost& host);
// `p, text` or `p, <text>`: one item per character. Without brackets the
// text ends at a blank, ',' or ';'; in brackets it may hold them, with '!'
// and inner brackets as in arguments.
std::optional<RepeatList> parse_irpc(std::string_view operands, MacroHost& host);

enum class BlockKind : uint8_t { Macro, Rept, Irp, Irpc };

struct BodyLine {
    std::string text;  // ends with '\n'
    uint32_t origin;   // which line given to BodyRecorder::add, from 0
};

struct MacroBody {
    BlockKind kind = BlockKind::Macro;
    std::vector<std::string> parameters;  // an IRP or IRPC block has one
    std::vector<std::string> locals;
    std::vector<BodyLine> lines;
};

// Records the lines after an opening line, up to its ENDM. Nested MACRO,
// REPT, IRP and IRPC lines are counted so that only the right ENDM closes
// the body; the ENDMs of nested blocks stay in it. A closing `LBL: ENDM`
// leaves `LBL:` as the last body line.
//
// LOCAL lines before the first statement (blank and comment lines may come
// between) give the locals and are not kept; a LOCAL later at this level is
// reported, and its names are taken all the same. A ";;" comment is not
// kept ("NOP ;; note" keeps "NOP"; a line of only a ";;" comment is
// dropped); a ';' comment is.
class BodyRecorder {
public:
    explicit BodyRecorder(BlockKind kind, std::vector<std::string> parameters = {});

    // One line as read (a '\n' at its end is optional); true when it was the
    // closing ENDM, and for every line after that.
    bool add(std::string_view line, MacroHost& host);
    // Still false when the file ended first: the host reports the open block.
    bool closed() const { return closed_; }
    MacroBody take() { return std::move(body_); }

private:
    MacroBody body_;
    uint32_t lines_added_ = 0;
    uint32_t depth_ = 0;  // nested blocks opened and not yet closed
    size_t text_size_ = 0;
    bool before_statements_ = true;
    bool closed_ = false;
    bool cut_ = false;
};

struct ExpansionLine {
    std::string text;     // ends with '\n'
    uint32_t body_line;   // the BodyLine::origin it was made from
};

struct Expansion {
    std::vector<ExpansionLine> lines;
    // LOCAL numbers used from the one given: add them to the host's counter.
    uint32_t locals_used = 0;
    // Body text read, for a host that counts the work of a pass's expansions.
    size_t text_read = 0;
    bool cut = false;  // "macro expansion too long" was reported
};

// In the body each parameter and LOCAL name is replaced wherever it stands
// as a whole word, in any case (as written where the host's names are
// exact); '@' is plain text (`@R0` stays). In quoted
// text and in a ';' comment a name is replaced only when joined with '&'.
// '&' joins a name to the text before or after it and is dropped
// (`AR&N`, `L&N:`, `'X&N'`); an '&' next to no name stays (`A&0FH`).
// Inserted text is never looked at again. Missing arguments are empty; more
// arguments than parameters are reported ("too many macro arguments") and
// the rest left out.
Expansion expand(const MacroBody& body, const std::vector<std::string>& arguments,
                 uint32_t local_number, MacroHost& host);
// count copies of the body; each copy has LOCAL names of its own.
Expansion expand_rept(const MacroBody& body, uint32_t count, uint32_t local_number,
                      MacroHost& host);
// One copy per item with the block's parameter set to it; no items give one
// copy with it empty, as Intel's IRP and IRPC do.
Expansion expand_irp(const MacroBody& body, const std::vector<std::string>& items,
                     uint32_t local_number, MacroHost& host);

// The same into out, whose lines and their text are written over: a host
// that keeps an Expansion per nesting level allocates little once its
// first expansions are made.
void expand(const MacroBody& body, const std::vector<std::string>& arguments,
            uint32_t local_number, MacroHost& host, Expansion& out);
void expand_rept(const MacroBody& body, uint32_t count, uint32_t local_number, MacroHost& host,
                 Expansion& out);
void expand_irp(const MacroBody& body, const std::vector<std::string>& items,
                uint32_t local_number, MacroHost& host, Expansion& out);

// The name a LOCAL label takes: ??0000 for 0.
std::string local_name(uint32_t number);

}  // namespace koral::asm51
