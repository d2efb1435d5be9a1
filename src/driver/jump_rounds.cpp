#include "driver/jump_rounds.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "asm/generic_jumps.h"
#include "driver/run_state.h"
#include "lex/expression.h"
#include "listing/listing.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "output/out_stream.h"
#include "symbols/symbol_table.h"

namespace koral {

// What pass 1 changes and pass 2 would see. The macro store is not kept:
// only the source defines macros, so before pass 1 it is empty.
struct PassOneStart::Saved {
    std::shared_ptr<const SymbolTableImage> table;
    bool definitions_present = false;
    LexState lex;
    DirectivesState directives;
    ListingSettings listing_settings;
    ListingState listing_state;
    ShortRows short_rows;
    LineNumberDigits last_number;
    ObjectSettings object_settings;
    uint8_t fill = 0;
    SourcePosition position;
    // What shows a round's messages: the streams they go to, where each
    // stood, and the counts.
    std::array<OutStream*, 3> streams{};
    std::array<uint64_t, 3> positions{};
    uint32_t error_count = 0;
    uint32_t shown = 0;
    std::unordered_set<std::string> reported;
    bool any_reported = false;
};

[[gnu::cold]] PassOneStart::PassOneStart() : saved_(std::make_unique<Saved>())
{
    Saved& saved = *saved_;
    saved.table = copy_symbol_table();
    saved.definitions_present = symbols_state().definitions_present;
    saved.lex = lex_state();
    saved.directives = directives_state();
    const ListingRun& listing = listing_state_of_run();
    saved.listing_settings = listing.settings;
    saved.listing_state = listing.state;
    saved.short_rows = listing.short_rows;
    saved.last_number = listing.last_number;
    saved.object_settings = output_state().emission.settings;
    saved.fill = output_state().emission.fill;
    saved.position = output_state().messages.position;
    saved.streams = {&console(), &error_stream(), listing_settings().stream};
    for (size_t i = 0; i < saved.streams.size(); ++i) {
        if (saved.streams[i] == nullptr) continue;
        saved.positions[i] = saved.streams[i]->position();
        saved.streams[i]->hold();
    }
    saved.error_count = output_state().messages.error_count;
    saved.shown = listing.diagnostics.shown;
    saved.any_reported = listing.diagnostics.reported != nullptr;
    if (saved.any_reported) saved.reported = *listing.diagnostics.reported;
}

PassOneStart::~PassOneStart()
{
    for (OutStream* stream : saved_->streams)
        if (stream != nullptr) stream->release();
}

[[gnu::cold]] bool PassOneStart::take_back_output() const
{
    const Saved& saved = *saved_;
    for (size_t i = 0; i < saved.streams.size(); ++i)
        if (saved.streams[i] != nullptr && saved.streams[i]->bytes_written() > saved.positions[i])
            return false;
    for (size_t i = 0; i < saved.streams.size(); ++i)
        if (saved.streams[i] != nullptr) saved.streams[i]->cut_back(saved.positions[i]);
    output_state().messages.error_count = saved.error_count;
    output_state().messages.line_has_error = false;
    DiagnosticsState& diagnostics = listing_state_of_run().diagnostics;
    diagnostics.shown = saved.shown;
    if (saved.any_reported)
        *diagnostics.reported = saved.reported;
    else
        diagnostics.reported.reset();
    return true;
}

[[gnu::cold]] void PassOneStart::restore() const
{
    const Saved& saved = *saved_;
    restore_symbol_table(*saved.table);
    symbols_state().definitions_present = saved.definitions_present;
    lex_state() = saved.lex;
    directives_state() = saved.directives;
    ListingRun& listing = listing_state_of_run();
    listing.settings = saved.listing_settings;
    listing.state = saved.listing_state;
    listing.short_rows = saved.short_rows;
    listing.last_number = saved.last_number;
    output_state().emission.settings = saved.object_settings;
    output_state().emission.fill = saved.fill;
    output_state().messages.position = saved.position;
    MacroState& macros = macro_state();
    const ExpansionLineProcessor line_processor = macros.line_processor;
    std::destroy_at(&macros);
    std::construct_at(&macros);
    macros.line_processor = line_processor;
}

namespace {

// The values every defined name has now, for the next round to look ahead
// with.
[[gnu::cold]] ForwardValues defined_values()
{
    ForwardValues values;
    for (const Symbol* symbol : symbol_slots()) {
        if (symbol == nullptr || symbol->name.empty()) continue;
        const bool defined_label = symbol->type == SymbolType::Label && symbol->flags != 0;
        if (defined_label || symbol->type == SymbolType::Const || symbol->type == SymbolType::Bit)
            values.emplace(forward_value_key(symbol->name), symbol->value);
    }
    return values;
}

// A round whose output cannot be taken back (the round before wrote more
// than a stream holds): nothing it writes reaches an output, and its
// messages are neither shown nor counted; the round before stands for it.
class SilentRound {
public:
    SilentRound()
        : streams_{&console(), &error_stream(), listing_settings().stream},
          muted_{false, false, false}
    {
        for (size_t i = 0; i < streams_.size(); ++i) {
            if (streams_[i] == nullptr) continue;
            // What the round before wrote stays: it goes out before the mute.
            streams_[i]->release();
            muted_[i] = streams_[i]->muted();
            streams_[i]->set_muted(true);
        }
    }
    ~SilentRound()
    {
        // Backwards: with -c the listing is the console, muted here twice.
        for (size_t i = streams_.size(); i-- > 0;) {
            if (streams_[i] == nullptr) continue;
            streams_[i]->flush();
            streams_[i]->set_muted(muted_[i]);
        }
    }
    SilentRound(const SilentRound&) = delete;
    SilentRound& operator=(const SilentRound&) = delete;

private:
    QuietReports reports_;
    std::array<OutStream*, 3> streams_;
    std::array<bool, 3> muted_;
};

}  // namespace

[[gnu::cold]] void settle_generic_jumps(const PassOneStart& start, PassOne pass_one, void* context)
{
    if (!generic_jumps_guessed()) return;
    const uint32_t bound = run_bounds().pass_one_rounds;
    for (uint32_t round = 2;; ++round) {
        const bool last_resort = round > bound;
        const std::vector<uint8_t> before = generic_jump_sizes();
        ForwardValues values = defined_values();
        const bool shown = start.take_back_output();
        start.restore();
        generic_jumps_look_ahead(std::move(values), last_resort);
        if (shown) {
            pass_one(context);
        } else {
            const SilentRound silent;
            pass_one(context);
        }
        if (last_resort) {
            // This warning belongs to no statement.
            set_text("");
            report_error("Warning : generic JMP and CALL sizes still changing after %u rounds "
                         "of pass 1; those to targets further on are long",
                         static_cast<unsigned>(bound));
            start_statement_mark();
            return;
        }
        if (generic_jump_sizes() == before) return;
    }
}

}  // namespace koral
