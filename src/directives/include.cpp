// INCLUDE and $INCLUDE: the lines of another file are assembled at the place
// of the directive, through the same line loop as the main source.
#include <string>
#include <string_view>
#include <utility>

#include "directives/directives.h"
#include "directives/handlers.h"
#include "driver/passes.h"
#include "driver/source_file.h"
#include "driver/state.h"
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

// The including line's reading position and reader, so that whoever reads
// on after the directive (the statement processor, a $MACROFILE word loop,
// a macro expansion) finds them as they were.
struct ReaderPosition {
    CharReader reader;
    const char* text;
    size_t offset;
};

void restore(const ReaderPosition& position)
{
    current_reader = position.reader;
    set_text(position.text);
    set_position(position.offset);
}

}  // namespace

void reset_include_counters()
{
    include_depth = 0;
    include_openings = 0;
}

uint16_t directive_include(uint16_t reader, uint16_t pass)
{
    const auto source = static_cast<CharReader>(reader);
    const uint32_t saved_line_number = state.line_number;

    const std::string_view field = read_field(source);
    if (field.empty()) {
        report_error("open failure on INCLUDE file %s", "");
        return 0;
    }
    // The field is a view into the line, which the included lines replace.
    std::string name(field);
    const ReaderPosition resume{current_reader, current_text(),
                                static_cast<size_t>(field.data() - current_text()) +
                                    field.size()};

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

    std::string saved_source_name = std::move(state.source_name);
    state.source_name = name;
    state.line_number = 0;
    current_reader = CharReader::Line;
    // The directive's row is out already; a conversion notice must not mark
    // the included file's first line as erroneous.
    state.line_has_error = false;

    ++include_depth;
    read_source_lines(file, static_cast<int>(pass));
    --include_depth;

    state.line_number = saved_line_number;
    file.close();
    state.source_name = std::move(saved_source_name);
    restore(resume);
    return 0;
}

}  // namespace koral
