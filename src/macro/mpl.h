// MPL, Intel's Macro Processing Language: a character-stream pass run over
// each source file before the assembler reads its lines.
//
// The engine copies text and replaces each call (it begins with the
// metacharacter, '%' until %METACHAR changes it) by its value. It knows
// nothing of assembler syntax: quotes and ';' comments are text like any
// other, so a call inside them is expanded too. A metacharacter that cannot
// begin a call (one followed by a blank, the end of the line, or another
// character that starts no call form) is copied unchanged.
//
// Everything the engine needs from its host goes through LineSource and
// MplHost; it has no global state of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace koral::mpl {

// Every bound is reported and then stops the construct being expanded; none
// ends the run.
constexpr uint64_t PASS_WORK_PER_OUTPUT = 1024;

struct MplLimits {
    int max_depth = 64;              // user macro calls active at once ("macro nesting too deep")
    uint32_t max_calls = 100000;     // user macro calls plus loop iterations per pass ("too many macro expansions")
    size_t max_output = 65536;       // text of one top-level call, and of any body or argument ("macro expansion too long")
    uint32_t max_open_lines = 100000;  // source lines one construct may read before it counts as not closed
};
// Besides, the characters the expansions of one pass scan and produce are
// bounded by PASS_WORK_PER_OUTPUT * max_output (also "too many macro
// expansions"), and
// constructs of any kind (brackets, IFs, arguments) nest at most
// 4 * max_depth + 8 deep.

// How %EVAL, %SET and %LEN write a value: Decimal as a signed 16-bit number
// ("-29", "3"); IntelHex as the 16-bit pattern in hexadecimal with at least
// two digits, a leading 0 before a letter and the suffix H ("0FFE3H",
// "03H", "0AH").
enum class NumberFormat : uint8_t { Decimal, IntelHex };

struct MplOptions {
    NumberFormat numbers = NumberFormat::IntelHex;  // Intel ASM51; Keil A51 writes decimal
    // Macro, parameter, local and variable names match in any case (both
    // assemblers fold names; built-in names and THEN, ELSE, FI, LOCAL match
    // in any case whatever this says).
    bool names_fold_case = true;
    // Keil's extra number forms in expressions: '$' between digits
    // (1111$0000B) and the 0x prefix (0xFE02).
    bool keil_number_forms = false;
    MplLimits limits;
};

struct MplDiagnostic {
    std::string message;  // "undefined macro 'FOO'", "IF without FI (macro 'TST')"
    // Line (of the file being read) where the construct began; for a
    // construct inside a macro body, the line of the call that expanded it.
    uint32_t line;
};

// The lines of one file, each ending in '\n' except perhaps the last.
// Returns false at the end of the file. `number` is the line's number in its
// file. The text need stay valid only until the next call.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual bool read_line(std::string_view& line, uint32_t& number) = 0;
};

class MplHost {
public:
    virtual ~MplHost() = default;
    virtual void report(const MplDiagnostic& diagnostic) = 0;
    // %IN: one line without its line end; false at the end of the input.
    virtual bool read_console_line(std::string& line) = 0;
    virtual void write_console(std::string_view text) = 0;  // %OUT
};

namespace detail {
struct StateData;
struct ReaderData;
}  // namespace detail

// Macros, variables, the metacharacter, the LOCAL counter and the per-pass
// counts: shared by every file of a run (a definition made in an include
// file is known in the including file after it). reset() at the start of
// each assembler pass, so that both passes see the same text.
class MplState {
public:
    explicit MplState(MplOptions options = {});
    ~MplState();
    MplState(const MplState&) = delete;
    MplState& operator=(const MplState&) = delete;

    void reset();
    const MplOptions& options() const;
    char metachar() const;
    bool defined(std::string_view name) const;  // a user macro or variable of that name

private:
    friend class MplReader;
    std::unique_ptr<detail::StateData> data_;
};

// One output line: the expanded text (ending in '\n' unless it is the file's
// last line without one), the source lines it was made from, and whether it
// is exactly the source line as read.
//
// Text without calls is copied line by line; a call is expanded whole, so a
// call that spans lines gives its output when its last line has been read.
// first_line is the source line where the output line's text began: for the
// first output line of a source line, that source line, however many lines
// a call in it then read; for an output line that starts inside a call's
// output, the line where that call ended. last_line is the line of the last
// source character consumed when the output line ended (its own line end, or
// that of the call whose output held the '\n'). So the ranges of successive
// output lines cover every source line in order, and two of them share a
// line only where a call's output holds line ends. A call that swallows its
// line's end (%'comment<line end>) joins the next line to the same output
// line.
struct MplLine {
    std::string text;
    uint32_t first_line = 0;
    uint32_t last_line = 0;
    bool unchanged = false;  // no call in it: text is the source line as read
};

// Reads one file through the shared state, one expanded line at a time. An
// $INCLUDE line in the output makes the assembler read another file with a
// second MplReader over the same MplState, then come back to this one.
class MplReader {
public:
    MplReader(MplState& state, LineSource& source, MplHost& host);
    ~MplReader();
    MplReader(const MplReader&) = delete;
    MplReader& operator=(const MplReader&) = delete;

    // False at the end of the file, after anything left open was reported.
    bool next_line(MplLine& line);
    // Whether every output line made so far has been handed out: the reader
    // then holds nothing of the file, and a host may read the next line
    // itself (one that holds no metacharacter is its own output).
    bool idle() const;

private:
    void read_segment();

    std::unique_ptr<detail::ReaderData> data_;
};

}  // namespace koral::mpl
