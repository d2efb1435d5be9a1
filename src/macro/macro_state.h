// The macro subsystem's part of a run: the macro store, the expansions in
// progress and what a pass has spent on them. The run owns it
// (driver/run_state.h); only macro/ reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "macro/asm51_macro.h"
#include "macro/macro.h"
#include "macro/mpl.h"

namespace koral {

// Where a macro's parts lie in the store.
struct MacroEntry {
    uint16_t body = 0;        // first byte of the body text
    uint16_t parameters = 0;  // the parameter table
};

// One expansion being assembled. The frames live in a fixed array so that a
// nested expansion never moves the line buffer the outer statement is being
// read from.
struct ExpansionFrame {
    std::string text;        // the body with the arguments put in
    size_t position = 0;     // start of the next body line in text
    std::string line;        // the body line the tokenizer reads
    bool abandoned = false;  // an ENDM ended the expansion
    int macro = -1;          // the macro's number, for its body lines' origins
};

// Where a body line was written: for messages that tools read.
struct BodyOrigin {
    const std::string* file;
    uint32_t line;
};

class SourceFile;

// MPL's part of a run (macro/mpl_run.h).
struct MplRun {
    bool enabled = false;  // the language runs it and no $NOMACRO holds
    int pass = 0;
    // Made when a file first needs it; reset at the start of each pass.
    std::unique_ptr<mpl::MplState> state;
    // The files being read line by line that watch for the metacharacter.
    std::vector<SourceFile*> watching;
};

struct Symbol;

// The standard macro language (DialectRules::macro_language): a block
// whose body is being recorded, at the source's level or inside an
// expansion (a REPT in a macro body is recorded from the expansion's lines).
enum class BlockUse : uint8_t {
    Define,    // a new macro: its body is stored at the ENDM
    ReadPast,  // a definition met again (pass 2) or refused: read to its ENDM
    Expand,    // REPT, IRP, IRPC: expanded where the ENDM stands
};

struct OpenBlock {
    std::optional<asm51::BodyRecorder> recorder;  // while the block is open
    BlockUse use = BlockUse::ReadPast;
    Symbol* macro = nullptr;         // Define: the macro's symbol
    uint32_t count = 0;              // REPT: the number of copies
    std::vector<std::string> items;  // IRP, IRPC: one copy per item
    std::vector<BodyOrigin> origins;  // of each line given to the recorder
    std::string name;                // for the notes of --diagnostics=gnu
};

struct StandardMacro {
    Symbol* symbol = nullptr;
    asm51::MacroBody body;
    std::vector<BodyOrigin> origins;  // per body line's origin number
};

// One standard expansion being assembled; the frames stay where they are
// (a fixed array, as koral's), so that the line an outer statement is read
// from never moves.
struct StandardFrame {
    // The lines are read in place: a nested expansion uses the next frame.
    // Made over the last expansion at this level, so that its room is
    // used again.
    asm51::Expansion expansion;
    // Where the lines were written: a stored macro's origins, or those of
    // a repeat block, kept here.
    const std::vector<BodyOrigin>* origins = nullptr;
    std::vector<BodyOrigin> block_origins;
    bool abandoned = false;
    bool exited = false;  // by EXITM
    OpenBlock block;
};

struct StandardMacros {
    // Every macro, in the order defined; the store grows as they come,
    // bounded by MAX_STANDARD_MACRO_STORE.
    // Each at a stable address: an expansion reads its macro's origins
    // while a definition inside it may add another macro.
    std::vector<std::unique_ptr<StandardMacro>> macros;
    std::unique_ptr<std::unordered_map<const Symbol*, uint32_t>> by_symbol;
    size_t stored_bytes = 0;
    OpenBlock source_block;
    std::array<StandardFrame, MAX_EXPANSION_DEPTH> frames;
    uint32_t local_number = 0;  // the next LOCAL name's, counted per pass
    std::vector<std::string> arguments;  // of the call being expanded
    int pass = 0;
};

struct MacroState {
    // Per macro: the parameter names (NUL-terminated), the parameter table
    // (2-byte references, each the name's position plus one so that 0 can end
    // the table; little-endian), then the body lines ("text \n" each) and a
    // NUL. Bytes past the used part are never written and stay 0, so a part
    // that could not be stored reads as empty.
    std::array<char, MACRO_STORE_SIZE> store{};
    // End of the used part. It moves on also for allocations that did not fit,
    // so once one has failed every later one reports as well.
    size_t store_end = 0;
    std::array<MacroEntry, MAX_MACROS> table{};
    uint16_t macro_count = 0;
    // The definition being recorded ran out of store: the rest of it is not
    // stored.
    bool definition_dropped = false;

    std::array<ExpansionFrame, MAX_EXPANSION_DEPTH> frames;
    int depth = 0;
    uint32_t expansions_this_pass = 0;
    uint32_t statements_this_pass = 0;  // statements the expansions produced
    size_t text_this_pass = 0;          // characters of expansion text

    bool recording = false;
    int open_definitions = 0;  // MACRO lines less ENDMs, counted in pass 1

    // The origin of each stored body line, per macro; the macro whose body
    // is being recorded (-1: a body that is stored but never used).
    std::array<std::vector<BodyOrigin>, MAX_MACROS> origins;
    std::vector<std::unique_ptr<std::string>> origin_files;  // stable: origins point here
    int recording_index = -1;

    ExpansionLineProcessor line_processor = nullptr;

    MplRun mpl;
    StandardMacros standard;
};


MacroState& macro_state();

}  // namespace koral
