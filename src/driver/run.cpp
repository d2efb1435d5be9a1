// Start-up: options, banner, the built-in names in their fixed order, the
// files, then the two passes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "asm/instruction_set.h"
#include "asm/statement.h"
#include "directives/directives.h"
#include "directives/handlers.h"
#include "directives/include.h"
#include "directives/segments.h"
#include "listing/listing.h"
#include "driver/asm51_hint.h"
#include "driver/depfile.h"
#include "driver/options.h"
#include "driver/driver_state.h"
#include "driver/outputs.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/passes.h"
#include "lex/dialects.h"
#include "lex/expression.h"
#include "lex/numbers.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
#include "output/notices.h"
#include "macro/macro.h"
#include "output/emit.h"
#include "output/messages.h"
#include "output/out_stream.h"
#include "symbols/definitions.h"
#include "symbols/predefined.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

OutStream& listing_file()
{
    return driver_state().listing_file;
}

OutStream& dependency_file()
{
    return driver_state().dependency_file;
}

// With --diagnostics=gnu the console is silent; the failure must show.
[[noreturn]] void fail_open(const char* what, const std::string& name)
{
    OutStream& out = run_options().gnu_diagnostics ? error_stream() : console();
    out.print("open failure on %s %s\n", what, name.c_str());
    out.flush();
    throw RunEnded{1};
}

// A KORAL that is not flag text (a make variable KORAL=koral names the
// program, not flags) would turn outputs off by accident: it is ignored.
void apply_environment_flags()
{
    const char* env = std::getenv("KORAL");
    if (env == nullptr) return;
    if (const char unknown = first_unknown_flag(env)) {
        error_stream().print("KORAL='%s' is not flag text (unknown flag '%c'); ignored\n", env,
                             unknown);
        error_stream().flush();
        return;
    }
    parse_flags(env);
}

// False, with the reason told, when a name cannot stand in a make rule.
bool write_dependency_file(const std::string& source_name, std::vector<std::string> targets)
{
    std::vector<std::string> prerequisites{source_name};
    for (const std::string& name : included_files())
        if (std::find(prerequisites.begin(), prerequisites.end(), name) == prerequisites.end())
            prerequisites.push_back(name);
    for (const auto* names : {&targets, &prerequisites}) {
        for (const std::string& name : *names) {
            if (!fits_make_rule(name)) {
                error_stream().print("koral: %s: %s\n", run_options().depfile.c_str(),
                                     "a make rule cannot name a file with a line feed");
                error_stream().flush();
                return false;
            }
        }
    }
    dependency_file().write(dependency_rule(targets, prerequisites));
    return true;
}

// The order matters: a lookup finds the oldest record of a name, and the -d
// label list walks the slots in order.
void enter_builtin_names(const char* argv0)
{
    symbol_table_clear();
    symbol_insert("_KORAL", SymbolType::Const, 1);
    register_dollar_forms();
    symbol_remove("DIV", true);  // DIV is the instruction, never an operator
    load_instruction_set(argv0);
    register_operators();
    register_directives();
    // ASM51 leaves the control-character and truth names to the source.
    if (dialect_rules().character_names) register_character_names();
    register_register_names();
    symbol_insert_keyword("JMP", SymbolType::Psudoop,
                          static_cast<uint16_t>(DirectiveClass::ListBytes), assemble_jmp);
    symbol_insert_keyword("CALL", SymbolType::Psudoop,
                          static_cast<uint16_t>(DirectiveClass::ListBytes), assemble_call);
}

// What entering the built-in names leaves, kept for the process: the same
// language and program give the same names, so a process that runs koral
// many times (the fuzzer, a test harness, an editor) enters them twice and
// copies them from then on. (A copy costs a first run more than it saves.)
struct BuiltinNames {
    const DialectRules* rules = nullptr;
    std::string program;
    std::shared_ptr<const SymbolTableImage> table;
    OpcodeTable opcodes{};
    bool dollar_forms_registered = false;
    uint16_t next_free_segment = 0;
};

void register_builtin_names(const char* argv0)
{
    static BuiltinNames kept;
    const std::string program = argv0 != nullptr ? argv0 : "";
    const bool same = kept.rules == &dialect_rules() && kept.program == program;
    if (same && kept.table) {
        restore_symbol_table(*kept.table);
        asm_state().opcodes = kept.opcodes;
        directives_state().dollar_forms_registered = kept.dollar_forms_registered;
        directives_state().next_free_segment = kept.next_free_segment;
        return;
    }
    enter_builtin_names(argv0);
    if (!same) {
        kept = BuiltinNames{};
        kept.rules = &dialect_rules();
        kept.program = program;
        return;
    }
    kept.table = copy_symbol_table();
    kept.opcodes = asm_state().opcodes;
    kept.dollar_forms_registered = directives_state().dollar_forms_registered;
    kept.next_free_segment = directives_state().next_free_segment;
}

void print_banner()
{
    console().print("- KORAL Macro Assembler %.*s\n", int(version_text().size()),
                    version_text().data());
}

bool is_long_option(std::string_view argument)
{
    return argument.size() > 2 && argument.starts_with("--");
}

}  // namespace

void reset_assembler()
{
    begin_run();
    set_text("");
}

namespace {

// The first name is the source; a second one is no output name (koral prog
// -o prog.hex), and is told so.
std::string parse_arguments(int argc, char** argv)
{
    std::string base;
    bool have_base = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (is_long_option(arg)) {
            parse_long_option(arg);
        } else if (!arg.empty() && arg[0] == '-') {
            parse_flags(arg);
        } else if (!have_base) {
            base = arg;
            have_base = true;
        } else {
            error_stream().print("koral reads one source; '%s' ignored\n", argv[i]);
            error_stream().flush();
        }
    }
    return base;
}

// The run proper, once the options are set. usage: the command line was
// empty, so the usage text follows the banner.
int assemble_source(const std::string& base, const char* program, bool usage)
{
    const Options& options = run_options();
    set_gnu_diagnostics(options.gnu_diagnostics);
    // Tools read standard error; the console has nothing for them (unless
    // -c makes it the listing).
    if (options.gnu_diagnostics && !options.listing_to_console) console().mute();
    if (!options.listing.compact_errors && !options.gnu_diagnostics) print_banner();
    if (usage) print_usage();

    // Until the listing file is open, messages go to the console.
    ListingSettings listing = options.listing;
    listing.stream = &console();
    configure_listing(listing);
    configure_object_output(options.object);

    set_dialect_rules(*options.dialect);
    set_symbol_case_folding(dialect_rules().syntax.fold_case);
    set_symbol_table_growth(dialect_rules().growing_tables);
    register_builtin_names(program);
    apply_command_line_defines();

    std::string source_name = source_file_name(base);
    SourceFile source;
    if (!source.open(source_name)) {
        // That a name is missing says the message; any other reason is told.
        if (!source.missing()) {
            error_stream().print("koral: %s: %s\n", source_name.c_str(),
                                 source.failure_reason().c_str());
            error_stream().flush();
        }
        fail_open("input file", source_name);
    }

    std::vector<std::string> outputs;
    std::string listing_name = output_file_name(base, ".lst");
    if (options.listing_to_console) {
        watch_console_output(console());
        limit_listing_size(console());
    } else {
        open_output(listing_file(), listing_name, "list output file", "File error closing .LST file\n");
        limit_listing_size(listing_file());
        listing.stream = &listing_file();
        configure_listing(listing);
        outputs.push_back(listing_name);
    }

    std::string object_name = output_file_name(base, options.object.format->extension);
    open_output(object_file(), object_name, "hex output file", "File error closing .HEX file\n");
    outputs.push_back(object_name);

    if (!options.depfile.empty()) {
        open_output(dependency_file(), options.depfile, "dependency file",
                    "File error closing " + options.depfile + "\n");
        // make reads it: plain LF.
        dependency_file().set_lf_line_ends();
    }

    set_source_position({source_name, 0});
    configure_run_notices(options.gnu_diagnostics, source_name);
    run_passes(source);
    if (!object_settings().file_written) {
        // $NOOBJECT: no object file, neither written nor named in the rule.
        drop_output(object_file());
        std::erase(outputs, object_name);
    }
    if (!options.depfile.empty() && !write_dependency_file(source_name, std::move(outputs))) {
        discard_outputs();
        return 1;
    }
    std::vector<std::string> inputs{source_name};
    inputs.insert(inputs.end(), included_files().begin(), included_files().end());
    if (!commit_outputs(inputs)) return 1;
    if (dialect_rules().suggests_asm51 && error_count() != 0) suggest_asm51_mode(source_name);
    console().flush();
    return error_count() != 0 ? 4 : 0;
}

// A run stopped by an output bound or by its errors ends with its totals on
// the console; nothing it wrote is kept.
void end_early(int status)
{
    discard_outputs();
    if (status == 4) report_totals(console(), report_order());
    console().flush();
}

template <typename Run>
int ending_early_where_told(Run run)
{
    try {
        return run();
    } catch (const RunEnded& ended) {
        end_early(ended.status);
        return ended.status;
    }
}

}  // namespace

Assembler::Assembler()
{
    reset_assembler();
}

Assembler::Assembler(MemoryRun& memory)
{
    reset_assembler();
    memory.outputs.clear();
    memory.console.clear();
    memory.errors.clear();
    use_memory(memory);
}

Options& Assembler::options()
{
    return run_options();
}

int Assembler::assemble(std::string_view name, const char* program)
{
    return ending_early_where_told([&] { return assemble_source(std::string(name), program, false); });
}

int Assembler::run_command_line(int argc, char** argv)
{
    return ending_early_where_told([&] {
        std::string base = parse_arguments(argc, argv);
        apply_environment_flags();
        return assemble_source(base, argc > 0 ? argv[0] : nullptr, argc <= 1);
    });
}

int run_assembler(int argc, char** argv)
{
    return Assembler().run_command_line(argc, argv);
}

}  // namespace koral
