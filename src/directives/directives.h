// The directive table and its dispatch by listing class.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "listing/listing.h"

namespace koral {

class SourceFile;
struct Statement;
struct Symbol;

enum class DirectiveClass : uint16_t {
    ListFirst = 1,
    ListBytes = 2,
    ListValue = 3,
    ListNewLocation = 4,
};

void register_directives();
void register_dollar_forms();

// Runs the directive's handler. A directive listed after it returns its
// row for the caller to list; one listed first has written its row before
// the handler ran, so that the handler's messages stand after it, and
// returns none. label_pass1_value: in pass 2, the pass-1 value of a label
// that the directive (ORG or a segment directive) moves, compared once it
// has moved.
std::optional<ListedRow> dispatch_directive(const Symbol* symbol, Statement& statement,
                        std::optional<uint16_t> label_pass1_value = std::nullopt);

// The per-pass state of the directives (INCLUDE counts, the conditional
// block); the pass driver calls this at the start of each pass.
void directives_start_pass();

// The IF blocks still open (for the end-of-pass check), and the messages
// for them: koral's warning, or one error for each block naming where it
// was opened.
int open_conditional_depth();
void report_open_conditionals();

// Inside a false branch of an IF block: lines other than the block's own
// directives are skipped.
bool skipping_lines();
// Whether a symbol is ELSE, ELSEIF or ENDIF, which end a skipped branch.
bool ends_skipped_branch(const Symbol* symbol);
// Inside a false branch: whether the line whose first word this is is
// skipped. Where blocks nest, the blocks it opens and closes inside the
// skipped branch are counted here.
bool skipped_line(std::string_view first_word);

// INCLUDE hands each file it opens to the line loop through this.
using IncludeLineReader = void (*)(SourceFile& file, int pass);

}  // namespace koral
