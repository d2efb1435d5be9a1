// INCLUDE and $INCLUDE: the lines of another file are assembled at the place
// of the directive, through the same line loop as the main source.
#include "directives/include.h"

#include <string>
#include <string_view>
#include <utility>

#include "directives/directives.h"
#include "directives/handlers.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"

namespace koral {

namespace {

// A file that includes itself would otherwise nest until the stack runs out.
constexpr int MAX_INCLUDE_DEPTH = 32;
// Bounds a tree of files that include each other many times over.
constexpr int MAX_INCLUDE_OPENINGS = 10000;

int include_depth = 0;
int include_openings = 0;
IncludeLineReader line_reader = nullptr;

// "(:F1:PROG.INC)" -> "PROG.INC": the device between the two colons is
// dropped, and the name runs to the closing bracket. Without a second colon
// nothing is left of the name.
std::string convert_intel_name(std::string_view name)
{
    name.remove_prefix(2);
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {};
    name.remove_prefix(colon + 1);
    return std::string(name.substr(0, name.find(')')));
}

}  // namespace

void reset_include_counters()
{
    include_depth = 0;
    include_openings = 0;
}

void set_include_line_reader(IncludeLineReader reader)
{
    line_reader = reader;
}

uint16_t directive_include(Statement& statement)
{
    const std::string_view field = read_field();
    if (field.empty()) {
        report_error("open failure on INCLUDE file %s", "");
        return 0;
    }
    // The field is a view into the line, which the included lines replace.
    std::string name(field);
    // Whoever reads on after the directive (the statement processor, a
    // $MACROFILE word loop, a macro expansion) finds the line as it was.
    const TextPosition resume = reading_position();

    if (name.starts_with("(:")) {
        report_error("Convert Intel MDS Filename %s to DOS format", name.c_str());
        name = convert_intel_name(name);
    }
    if (include_depth >= MAX_INCLUDE_DEPTH) {
        report_error("INCLUDE nesting too deep");
        return 0;
    }
    if (include_openings >= MAX_INCLUDE_OPENINGS) {
        report_error("too many INCLUDE files");
        return 0;
    }

    SourceFile file;
    if (!file.open(name)) {
        report_error("open failure on INCLUDE file %s", name.c_str());
        return 0;
    }
    ++include_openings;

    SourcePosition including = source_position();
    set_source_position({name, 0});
    // The directive's row is out already; a conversion notice must not mark
    // the included file's first line as erroneous.
    start_statement_mark();

    ++include_depth;
    if (line_reader) line_reader(file, statement.pass);
    --include_depth;

    file.close();
    set_source_position(std::move(including));
    restore_reading_position(resume);
    return 0;
}

}  // namespace koral
