// Start-up: options, banner, the built-in names in their fixed order, the
// files, then the two passes.
#include <cstdlib>
#include <string>

#include "asm/encoder.h"
#include "asm/instruction_set.h"
#include "directives/directives.h"
#include "driver/options.h"
#include "driver/out_stream.h"
#include "driver/passes.h"
#include "driver/state.h"
#include "lex/expression.h"
#include "output/emit.h"
#include "symbols/predefined.h"
#include "symbols/symbol_table.h"

namespace koral {

AssemblerState state;

namespace {

OutStream listing_file;

[[noreturn]] void fail_open(const char* what, const std::string& name)
{
    console().print("open failure on %s %s\n", what, name.c_str());
    console().flush();
    std::exit(1);
}

// The order matters: a lookup finds the oldest record of a name, and the -d
// label list walks the slots in order.
void register_builtin_names(const char* argv0)
{
    symbol_table_clear();
    symbol_insert("_KORAL", SymbolType::Const, 1, no_action);
    register_dollar_forms();
    symbol_remove("DIV", true);  // DIV is the instruction, never an operator
    load_instruction_set(argv0);
    register_operators();
    register_directives();
    register_character_names();
    register_register_names();
    symbol_insert_keyword("JMP", SymbolType::Psudoop,
                          static_cast<uint16_t>(DirectiveClass::ListBytes), assemble_jmp);
    symbol_insert_keyword("CALL", SymbolType::Psudoop,
                          static_cast<uint16_t>(DirectiveClass::ListBytes), assemble_call);
}

}  // namespace

int run_assembler(int argc, char** argv)
{
    options.listing_stream = &console();
    if (argc == 2) {
        std::string_view only = argv[1];
        if (only == "--help") {
            print_usage();
        }
        if (only == "--version") {
            console().print("- KORAL Macro Assembler %.*s\n", int(version_text().size()),
                            version_text().data());
            console().flush();
            return 0;
        }
    }
    std::string base;
    bool have_base = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.empty() && arg[0] == '-') {
            parse_flags(arg);
        } else if (!have_base) {
            base = arg;
            have_base = true;
        }
    }
    if (const char* env = std::getenv("KORAL")) parse_flags(env);
    if (!options.compact_errors)
        console().print("- KORAL Macro Assembler %.*s\n", int(version_text().size()),
                        version_text().data());
    if (argc <= 1) print_usage();

    register_builtin_names(argc > 0 ? argv[0] : nullptr);

    std::string source_name = build_file_name(base, ".a51");
    SourceFile source;
    if (!source.open(source_name)) fail_open("input file", source_name);

    std::string listing_name = build_file_name(base, ".lst");
    if (options.listing_to_console) {
        options.listing_stream = &console();
    } else {
        if (!listing_file.open(listing_name)) fail_open("list output file", listing_name);
        options.listing_stream = &listing_file;
    }

    std::string object_name = build_file_name(base, object_extension(options.output_format));
    if (!object_stream.open(object_name)) fail_open("hex output file", object_name);

    state.source_name = source_name;
    run_passes(source);
    console().flush();
    return state.error_count != 0 ? 4 : 0;
}

}  // namespace koral
