// INCLUDE and $INCLUDE: the lines of another file are assembled at the place
// of the directive, through the same line loop as the main source.
#include "directives/include.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "directives/directives.h"
#include "directives/directives_state.h"
#include "directives/handlers.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "output/out_stream.h"

namespace koral {

namespace {

// A file that includes itself would otherwise nest until the stack runs out.
constexpr int MAX_INCLUDE_DEPTH = 32;
// Bounds a tree of files that include each other many times over.
constexpr int MAX_INCLUDE_OPENINGS = 10000;

IncludeState& includes()
{
    return directives_state().include;
}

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

// The folder part of a path, with its slash; empty when there is none.
std::string_view folder_of(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string joined(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path += name;
    return path;
}

// The name as written, then beside the including file, then in each
// include folder: the first that opens wins. Only an absolute name is
// never searched for. Returns the path as opened, or empty.
std::string open_include(SourceFile& file, const std::string& name, std::string& reason)
{
    std::vector<std::string> candidates{name};
    if (!name.starts_with('/')) {
        const std::string_view here = folder_of(source_position().file);
        if (!here.empty()) candidates.push_back(joined(here, name));
        for (const std::string& folder : includes().directories)
            candidates.push_back(joined(folder, name));
    }
    for (const std::string& path : candidates) {
        if (file.open(path)) return path;
        // A name that is there but cannot be read (a folder, a device, no
        // permission) is worth telling; a name that is not there is not.
        if (reason.empty() && !file.missing())
            reason = path + ": " + file.failure_reason();
    }
    return {};
}

// Said once, in pass 1: the counted message itself comes in each pass.
void tell_reason(int pass, const std::string& reason)
{
    if (pass != 1 || reason.empty()) return;
    error_stream().print("koral: %s\n", reason.c_str());
    error_stream().flush();
}

}  // namespace

void add_include_directory(std::string_view directory)
{
    includes().directories.emplace_back(directory);
}

const std::vector<std::string>& included_files()
{
    return includes().opened_files;
}

void reset_include_counters()
{
    includes().depth = 0;
    includes().openings = 0;
    includes().bytes = 0;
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
    include_file(statement.pass, name);
    restore_reading_position(resume);
    return 0;
}

void include_file(int pass, const std::string& name)
{
    if (includes().depth >= MAX_INCLUDE_DEPTH) {
        report_error("INCLUDE nesting too deep");
        return;
    }
    if (includes().openings >= MAX_INCLUDE_OPENINGS) {
        report_error("too many INCLUDE files");
        return;
    }
    // And the text they bring: a large file included many times over would
    // take minutes to read.
    if (includes().bytes >= run_bounds().include_bytes_per_pass) {
        report_error("too much INCLUDE text");
        return;
    }

    SourceFile file;
    std::string reason;
    std::string path = open_include(file, name, reason);
    if (path.empty()) {
        report_error("open failure on INCLUDE file %s", name.c_str());
        tell_reason(pass, reason);
        return;
    }
    ++includes().openings;
    if (std::find(includes().opened_files.begin(), includes().opened_files.end(), path) == includes().opened_files.end())
        includes().opened_files.push_back(path);

    SourcePosition including = source_position();
    set_source_position({path, 0});
    // The directive's row is out already; a conversion notice must not mark
    // the included file's first line as erroneous.
    start_statement_mark();

    ++includes().depth;
    if (includes().line_reader) includes().line_reader(file, pass);
    --includes().depth;

    includes().bytes += file.bytes_read();
    file.close();
    set_source_position(std::move(including));
    if (file.failed()) {
        // A file that fails while being read is an open failure too, told
        // at the directive; what was read of it stays assembled.
        report_error("open failure on INCLUDE file %s", name.c_str());
        tell_reason(pass, path + ": " + file.failure_reason());
    }
}

}  // namespace koral
