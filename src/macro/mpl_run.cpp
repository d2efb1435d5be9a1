#include "macro/mpl_run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "lex/dialect.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"
#include "macro/macro.h"
#include "macro/macro_state.h"
#include "output/messages.h"
#include "output/out_stream.h"

namespace koral {

namespace {

MplRun& run_mpl()
{
    return macro_state().mpl;
}

// MPL's messages are counted errors of the line where the construct
// began. %OUT writes a line where koral's messages go (the console, or
// standard error where --diagnostics=gnu silences the console), in pass 2
// only, so that each text appears once. %IN reads nothing (a batch run has
// nobody to ask, and both passes must read the same text): it gives
// empty text.
class RunHost final : public mpl::MplHost {
public:
    void report(const mpl::MplDiagnostic& diagnostic) override
    {
        const uint32_t line = source_position().line;
        // The caret of a tool's message stands at the line's start: no
        // statement's word is meant.
        const TextPosition resume = reading_position();
        set_text("");
        set_source_line(diagnostic.line);
        report_error("%s", diagnostic.message.c_str());
        set_source_line(line);
        restore_reading_position(resume);
    }
    bool read_console_line(std::string&) override { return false; }
    void write_console(std::string_view text) override
    {
        if (run_mpl().pass != 2) return;
        OutStream& out = console().muted() ? error_stream() : console();
        out.write(text);
        out.put('\n');
        if (&out == &error_stream()) out.flush();
    }
};

// Holds nothing: every run may share it.
RunHost host;

mpl::MplOptions run_options()
{
    mpl::MplOptions options;
    const bool keil = dialect_rules().mpl_keil_numbers;
    options.numbers = keil ? mpl::NumberFormat::Decimal : mpl::NumberFormat::IntelHex;
    options.keil_number_forms = keil;
    // The bounds of koral's own macros: as many calls, as much text per
    // expansion, and no more text in a pass than their expansions may make.
    const RunBounds& bounds = run_bounds();
    options.limits.max_calls = bounds.expansions_per_pass;
    options.limits.max_output = std::max<size_t>(
        1, std::min<size_t>(MAX_EXPANSION_TEXT, bounds.expansion_text_per_pass / mpl::PASS_WORK_PER_OUTPUT));
    return options;
}

}  // namespace

void mpl_start_pass(int pass)
{
    MplRun& mpl = run_mpl();
    mpl.enabled = dialect_rules().mpl;
    mpl.pass = pass;
    mpl.watching.clear();
    if (mpl.state) mpl.state->reset();
}

bool mpl_enabled()
{
    return run_mpl().enabled;
}

void set_mpl_enabled(bool enabled)
{
    run_mpl().enabled = enabled && dialect_rules().mpl;
}

mpl::MplState& mpl_state()
{
    MplRun& mpl = run_mpl();
    if (!mpl.state) mpl.state = std::make_unique<mpl::MplState>(run_options());
    return *mpl.state;
}

mpl::MplHost& mpl_host()
{
    return host;
}

char mpl_metachar()
{
    const MplRun& mpl = run_mpl();
    return mpl.state ? mpl.state->metachar() : '%';
}

void watch_for_metachar(SourceFile& file)
{
    file.watch_for(mpl_metachar());
    run_mpl().watching.push_back(&file);
}

void end_watch(SourceFile& file)
{
    auto& watching = run_mpl().watching;
    watching.erase(std::remove(watching.begin(), watching.end(), &file), watching.end());
}

void recheck_watches()
{
    const char meta = mpl_metachar();
    for (SourceFile* file : run_mpl().watching)
        if (file->watched() != '\0' && file->watched() != meta) file->stop_watching();
}

}  // namespace koral
