// The standard macro language (DialectRules::macro_language): MACRO ...
// ENDM with whole-word parameters and LOCAL names, EXITM, and the repeat
// blocks REPT, IRP and IRPC expanded where they stand. The text engine of
// macro/asm51_macro.h records the bodies and makes the expansions; this
// file is its host: it decides what a line means, keeps the macros, counts
// the pass's work against the run's bounds and assembles the expansions,
// whose lines are listed and pointed at as koral's own macros' are.
//
// A block is recorded at the level it opens at: from the source's lines
// (the line loop hands them over while recording_macro() is true) or from
// the lines of the expansion it stands in, so that a REPT inside a macro
// body is expanded at each call. The ENDM of a REPT, IRP or IRPC is the
// invocation: its row shows the first statement of the expansion.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "directives/conditional.h"
#include "directives/handlers.h"
#include "directives/segments.h"
#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
#include "listing/listing.h"
#include "macro/asm51_macro.h"
#include "macro/macro.h"
#include "macro/macro_shared.h"
#include "macro/macro_state.h"
#include "output/messages.h"
#include "output/out_stream.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

MacroState& macros()
{
    return macro_state();
}

StandardMacros& standard()
{
    return macro_state().standard;
}

// The engine reports through the run's messages; a %expr argument is
// evaluated as an operand would be.
class Host final : public asm51::MacroHost {
public:
    void report(std::string_view message) override
    {
        report_error("%.*s", static_cast<int>(message.size()), message.data());
    }

    std::optional<uint16_t> evaluate(std::string_view expression) override
    {
        const TextPosition outer = reading_position();
        const std::string text(expression);
        set_text(text.c_str());
        const uint32_t errors = error_count();
        const ExpressionValue value = evaluate_expression();
        if (error_count() == errors && skip_blanks() != 0)
            report_error("String '%s' : Not recognised", unread_text());
        restore_reading_position(outer);
        if (error_count() != errors) return std::nullopt;
        return value.value;
    }

    bool names_exact() const override { return source_names_exact(); }
};

// The operand text of the statement being read: the rest of its line.
// The line ends at its line feed or a NUL, as the tokenizer reads it (a
// source line stands in a larger buffer: its NUL may be far away).
std::string_view rest_of_line()
{
    const char* rest = unread_text();
    return std::string_view(rest, static_cast<size_t>(strchrnul(rest, '\n') - rest));
}

// The block being recorded at the level being assembled.
OpenBlock& block_here()
{
    if (macros().depth == 0) return standard().source_block;
    return standard().frames[static_cast<size_t>(macros().depth - 1)].block;
}

OpenBlock& open_block(asm51::BlockKind kind, std::vector<std::string> parameters, BlockUse use,
                      std::string name)
{
    OpenBlock& block = block_here();
    block = OpenBlock{};
    block.recorder.emplace(kind, std::move(parameters));
    block.use = use;
    block.name = std::move(name);
    if (macros().depth == 0) macros().recording = true;
    return block;
}

// The column of the statement word just read, for the note at a call.
unsigned word_column()
{
    return static_cast<unsigned>(word_start_offset() + 1);
}

size_t names_size(const std::vector<std::string>& names)
{
    size_t size = 0;
    for (const std::string& name : names) size += name.size() + 1;
    return size;
}

// A body's share of the store: its text, its names and a line's record.
size_t stored_size(const asm51::MacroBody& body)
{
    size_t size = names_size(body.parameters) + names_size(body.locals);
    for (const asm51::BodyLine& line : body.lines) size += line.text.size() + sizeof line;
    return size;
}

void store_macro(Symbol* symbol, asm51::MacroBody body, std::vector<BodyOrigin> origins)
{
    StandardMacros& state = standard();
    const size_t size = stored_size(body) + sizeof(StandardMacro);
    if (size > MAX_STANDARD_MACRO_STORE - state.stored_bytes) {
        report_error("out of macro mem at %zx", state.stored_bytes);
        // The name stays a macro, with nothing in its body.
        body = asm51::MacroBody{};
        origins.clear();
        state.stored_bytes = MAX_STANDARD_MACRO_STORE;
    } else {
        state.stored_bytes += size;
    }
    if (!state.by_symbol) state.by_symbol = std::make_unique<std::unordered_map<const Symbol*, uint32_t>>();
    (*state.by_symbol)[symbol] = static_cast<uint32_t>(state.macros.size());
    state.macros.push_back(std::make_unique<StandardMacro>(StandardMacro{symbol, std::move(body), std::move(origins)}));
}

const StandardMacro* stored_macro(const Symbol* symbol)
{
    const StandardMacros& state = standard();
    if (!state.by_symbol) return nullptr;
    const auto found = state.by_symbol->find(symbol);
    return found == state.by_symbol->end() ? nullptr : state.macros[found->second].get();
}

// origins: where the lines were written, when they belong to a stored
// macro; block_origins: those of a repeat block.
void run_expansion(const std::vector<BodyOrigin>* origins, std::vector<BodyOrigin> block_origins,
                   std::string_view name, unsigned column, int pass, uint32_t line_number,
                   std::string_view text);

// The frame the next expansion is made in (expansion_refused has made sure
// there is one).
asm51::Expansion& next_expansion()
{
    return standard().frames[static_cast<size_t>(macros().depth)].expansion;
}

// The ENDM of a block came: a definition is stored, a repeat block
// expanded in place, as if called from the ENDM line (line, whose
// statement's column the notes of --diagnostics=gnu give). text is that
// line as the listing shows it.
void close_block(OpenBlock& block, std::string_view line, int pass, uint32_t line_number,
                 std::string_view text)
{
    if (macros().depth == 0) macros().recording = false;
    asm51::MacroBody body = block.recorder->take();
    block.recorder.reset();
    std::vector<BodyOrigin> origins = std::move(block.origins);
    if (block.use != BlockUse::Expand) {
        if (block.use == BlockUse::Define && pass == 1)
            store_macro(block.macro, std::move(body), std::move(origins));
        if (pass == 2 || line_has_error()) list_line(location_counter(), 0, line_number, text);
        return;
    }
    if (expansion_refused(line_number, text)) return;
    Host host;
    const uint32_t first_local = standard().local_number;
    asm51::Expansion& expansion = next_expansion();
    if (body.kind == asm51::BlockKind::Rept)
        asm51::expand_rept(body, block.count, first_local, host, expansion);
    else
        asm51::expand_irp(body, block.items, first_local, host, expansion);
    standard().local_number += expansion.locals_used;
    const std::string name = std::move(block.name);
    const size_t column = line.find_first_not_of(" \t");
    run_expansion(nullptr, std::move(origins), name,
                  column == std::string_view::npos ? 1U : static_cast<unsigned>(column + 1), pass,
                  line_number, text);
}

// One line for the block open at this level; origin is where it was written.
void record_line(OpenBlock& block, std::string_view line, BodyOrigin origin, int pass,
                 uint32_t line_number, std::string_view text)
{
    block.origins.push_back(origin);
    Host host;
    if (block.recorder->add(line, host)) {
        close_block(block, line, pass, line_number, text);
        return;
    }
    // Pass 1 lists nothing, but a message made here must mark this line's
    // echo rather than the next one's.
    if (pass == 2 || line_has_error()) list_line(location_counter(), 0, line_number, text);
}

BodyOrigin no_origin()
{
    return {nullptr, 0};
}

BodyOrigin origin_of(const StandardFrame& frame, uint32_t body_line)
{
    return body_line < frame.origins->size() ? (*frame.origins)[body_line] : no_origin();
}

void note_origin(BodyOrigin origin)
{
    expansion_line_origin(origin.file, origin.line);
}

// Assembles an expansion one line per statement, as koral's expansions
// are: the first statement is listed with the invoking line's text, the
// later ones as "+", and an empty statement meets the end of the text
// (unless EXITM ended it). A block that opens on one of its lines is
// recorded from the lines after it.
void run_expansion(const std::vector<BodyOrigin>* origins, std::vector<BodyOrigin> block_origins,
                   std::string_view name, unsigned column, int pass, uint32_t line_number,
                   std::string_view text)
{
    StandardFrame& frame = standard().frames[static_cast<size_t>(macros().depth)];
    const std::vector<asm51::ExpansionLine>& lines = frame.expansion.lines;
    size_t made = 0;
    for (const asm51::ExpansionLine& line : lines) made += line.text.size();
    count_expansion_text(std::max(frame.expansion.text_read, made));
    frame.block_origins = std::move(block_origins);
    frame.origins = origins != nullptr ? origins : &frame.block_origins;
    frame.abandoned = false;
    frame.exited = false;

    // The invoking statement is read from the line loop's text or from the
    // outer expansion's line; it gets the tokenizer back when this ends.
    const TextPosition invoking = reading_position();
    // EXITM inside an IF of the body leaves that IF behind.
    const ConditionalState conditional = conditional_snapshot();
    ++macros().depth;
    enter_expansion(name, column);

    std::string_view listing_text = text;
    for (size_t i = 0; !frame.abandoned && i < lines.size(); ++i) {
        if (!count_expansion_statement(line_number, listing_text)) break;
        const BodyOrigin origin = origin_of(frame, lines[i].body_line);
        note_origin(origin);
        const std::string& line = lines[i].text;
        if (frame.block.recorder) {
            record_line(frame.block, line, origin, pass, line_number, listing_text);
        } else {
            set_text(line.c_str());
            macros().line_processor(pass, line_number, listing_text);
        }
        listing_text = LATER_STATEMENT_TEXT;
    }
    if (!frame.abandoned && count_expansion_statement(line_number, listing_text)) {
        note_origin(no_origin());
        if (frame.block.recorder) report_error("no ENDM for the block in the expansion");
        set_text("");
        macros().line_processor(pass, line_number, listing_text);
    }
    if (frame.exited) restore_conditional(conditional);
    // A block left open (reported above, or cut short by EXITM) ends here.
    if (frame.block.recorder) frame.block = OpenBlock{};

    leave_expansion();
    --macros().depth;
    restore_reading_position(invoking);
}

}  // namespace

bool standard_macros()
{
    return dialect_rules().macro_language == MacroLanguage::Standard;
}

void standard_start_pass()
{
    StandardMacros& state = standard();
    state.source_block = OpenBlock{};
    // Pass 2 makes the LOCAL names pass 1 made.
    state.local_number = 0;
    ++state.pass;
}

bool standard_block_open_at_end()
{
    // Warned once, after pass 1, as koral's own open definitions are.
    return standard().source_block.recorder.has_value() && standard().pass == 1;
}

void standard_abandon_all()
{
    for (int i = 0; i < macros().depth; ++i) standard().frames[static_cast<size_t>(i)].abandoned = true;
}

// NAME MACRO p1, p2: the label is the name.
void standard_define(Statement& statement)
{
    Host host;
    std::vector<std::string> parameters = asm51::parse_parameters(rest_of_line(), host);
    skip_line();
    Symbol* label = statement.label;
    BlockUse use = BlockUse::ReadPast;
    if (label == nullptr) {
        report_error("macro without name");
    } else if (label->type == SymbolType::Macro) {
        if (statement.pass == 1) report_error("macro name redefined");
    } else if (label->type != SymbolType::Label) {
        report_error("Illegal name for macro");
    } else {
        label->type = SymbolType::Macro;
        label->value = static_cast<uint16_t>(standard().macros.size());
        use = BlockUse::Define;
    }
    OpenBlock& block = open_block(asm51::BlockKind::Macro, std::move(parameters), use,
                                  label ? label->name : std::string());
    block.macro = use == BlockUse::Define ? label : nullptr;
}

void standard_expand(const Symbol* macro, const Statement& statement)
{
    const int pass = statement.pass;
    const uint32_t line_number = statement.line_number;
    const unsigned column = word_column();
    mark_position();
    const std::string_view next = readword();
    // Only a name can be MACRO; a call's first argument rarely is one.
    if (!next.empty() && is_letter(static_cast<unsigned char>(next[0])) &&
        is_directive_with(symbol_lookup(next), DirectiveTrait::OpensMacroBody)) {
        // A definition line of a name that is a macro already: pass 2
        // meets every definition this way. Its body is read past (listed).
        Host host;
        std::vector<std::string> parameters = asm51::parse_parameters(rest_of_line(), host);
        skip_line();
        if (pass == 1) report_error("macro name redefined");
        open_block(asm51::BlockKind::Macro, std::move(parameters), BlockUse::ReadPast, macro->name);
        list_line(location_counter(), 0, line_number, statement.text);
        return;
    }
    reset_to_mark();
    Host host;
    std::vector<std::string>& arguments = standard().arguments;
    asm51::parse_arguments(rest_of_line(), host, arguments);
    skip_line();
    if (expansion_refused(line_number, statement.text)) return;
    const StandardMacro* stored = stored_macro(macro);
    asm51::Expansion& expansion = next_expansion();
    if (stored != nullptr) {
        asm51::expand(stored->body, arguments, standard().local_number, host, expansion);
        standard().local_number += expansion.locals_used;
    } else {
        expansion = asm51::Expansion{};
    }
    run_expansion(stored ? &stored->origins : nullptr, {}, macro->name, column, pass, line_number,
                  statement.text);
}

void standard_record_line(int pass, uint32_t line_number, std::string_view text)
{
    OpenBlock& block = standard().source_block;
    if (!block.recorder) {
        macros().recording = false;
        return;
    }
    record_line(block, text, {origin_file(source_position().file), line_number}, pass,
                line_number, text);
}

void standard_dump()
{
    OutStream& out = console();
    for (size_t i = 0; i < standard().macros.size(); ++i) {
        const StandardMacro& macro = *standard().macros[i];
        out.print("Macro %zu %s\n", i, macro.symbol ? macro.symbol->name.c_str() : "");
        for (const std::string& name : macro.body.parameters) {
            out.write("{");
            out.write(name);
            out.write("}\n");
        }
        for (const std::string& name : macro.body.locals) {
            out.write("LOCAL ");
            out.write(name);
            out.write("\n");
        }
        for (const asm51::BodyLine& line : macro.body.lines) out.write(line.text);
        out.write("\n");
    }
}

// REPT n: n copies of the body.
uint16_t directive_rept(Statement&)
{
    const ExpressionValue count = evaluate_expression();
    skip_line();
    // A count not known yet (a name defined further down) makes no copies
    // in pass 1; pass 2 reports the name.
    OpenBlock& block = open_block(asm51::BlockKind::Rept, {}, BlockUse::Expand, "REPT");
    block.count = count.used_undefined ? 0 : count.value;
    return 0;
}

namespace {

uint16_t open_repeat_list(asm51::BlockKind kind, std::string_view word)
{
    Host host;
    const std::optional<asm51::RepeatList> list = kind == asm51::BlockKind::Irp
                                                      ? asm51::parse_irp(rest_of_line(), host)
                                                      : asm51::parse_irpc(rest_of_line(), host);
    skip_line();
    if (!list) {
        open_block(kind, {}, BlockUse::ReadPast, std::string(word));
        return 0;
    }
    OpenBlock& block =
        open_block(kind, {list->parameter}, BlockUse::Expand, std::string(word));
    block.items = list->items;
    return 0;
}

}  // namespace

// IRP p, <a, b, c>: one copy per item.
uint16_t directive_irp(Statement&)
{
    return open_repeat_list(asm51::BlockKind::Irp, "IRP");
}

// IRPC p, text: one copy per character.
uint16_t directive_irpc(Statement&)
{
    return open_repeat_list(asm51::BlockKind::Irpc, "IRPC");
}

uint16_t directive_exitm(Statement&)
{
    if (macros().depth == 0) {
        report_error("EXITM outside a macro");
        return 0;
    }
    StandardFrame& frame = standard().frames[static_cast<size_t>(macros().depth - 1)];
    frame.abandoned = true;
    frame.exited = true;
    return 0;
}

// The recorder takes the LOCAL lines of a body; one that reaches a
// statement stands outside any.
uint16_t directive_local(Statement&)
{
    report_error("LOCAL outside a macro");
    skip_line();
    return 0;
}

}  // namespace koral
