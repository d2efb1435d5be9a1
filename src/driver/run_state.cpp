#include "driver/run_state.h"

#include <memory>

#include "asm/statement.h"
#include "directives/segments.h"
#include "driver/passes.h"
#include "driver/run.h"
#include "lex/dialect.h"

namespace koral {

constexpr RunState::RunState()
{
    directives.include.line_reader = read_source_lines;
    macros.line_processor = process_expansion_line;
    lex.evaluator.location = current_location;
    output.messages.writer = write_message;
}

namespace {

// Made before any code runs (at compile time where the compiler can make
// it so); a new run replaces it in place. No other static initializer
// reaches into a run.
RunState run;

}  // namespace

void begin_run()
{
    std::destroy_at(&run);
    std::construct_at(&run);
    // The tokenizer keeps a copy of one rule, outside the run's record.
    set_dialect_rules(*run.lex.rules);
}

LexState& lex_state()
{
    return run.lex;
}

SymbolsState& symbols_state()
{
    return run.symbols;
}

AsmState& asm_state()
{
    return run.assembly;
}

DirectivesState& directives_state()
{
    return run.directives;
}

MacroState& macro_state()
{
    return run.macros;
}

ListingRun& listing_state_of_run()
{
    return run.listing;
}

DriverState& driver_state()
{
    return run.driver;
}

void use_memory(MemoryRun& memory)
{
    run.lex.memory_sources = &memory.sources;
    run.output.console.open_memory(&memory.console);
    run.output.errors.open_memory(&memory.errors);
    run.driver.memory_outputs = &memory.outputs;
}

OutputState& output_state()
{
    return run.output;
}

}  // namespace koral
