/*
 * Keeps the list of a run's outputs in driver_state() and decides at the end whether they take
 * effect. open_output and watch_console_output add entries; commit_outputs flushes them all, looks
 * for write failures and name clashes, and then commits or drops them. drop_output removes a
 * single entry before that, and discard_outputs gives up the whole list. Entries hold pointers to
 * streams, so a stream must outlive its entry. When the run is held in memory, the outputs are
 * strings in memory_outputs.
 */
#include "driver/outputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/driver_state.h"
#include "output/messages.h"
#include "output/out_stream.h"

namespace koral {

namespace {

std::vector<OutputEntry>& outputs()
{
    return driver_state().outputs;
}

void listing_too_large(OutStream&)
{
    stop_run("listing too large");
}

void tell(const std::string& name, const std::string& reason)
{
    error_stream().print("koral: %s: %s\n", name.c_str(), reason.c_str());
    error_stream().flush();
}

// What a name refers to: the file's device and inode when it exists, else
// the real path of its folder and its own name, so that two spellings of
// one new file compare equal.
struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
    bool operator==(const Identity&) const = default;
};

// stat follows symbolic links, so a link and its target, or two hard links, compare equal. For a
// new file the folder is resolved instead: "sub/../new.lst" and "new.lst" give the same path when
// sub is a plain folder.
Identity identity_of(const std::string& name)
{
    Identity id;
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
        return id;
    }
    const size_t slash = name.rfind('/');
    // The slash is kept so that "/x" yields the folder "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        id.path = real;
        std::free(real);
    } else {
        // A folder that cannot be resolved is compared as it was written.
        id.path = folder;
    }
    id.path += '/';
    id.path += slash == std::string::npos ? name : name.substr(slash + 1);
    return id;
}

// Whether an output would replace one of the inputs, or another output:
// the later one's name is told. A run held in memory compares names.
bool clashes(std::span<const std::string> inputs)
{
    if (driver_state().memory_outputs != nullptr) {
        std::vector<std::string> taken(inputs.begin(), inputs.end());
        const size_t input_count = taken.size();
        for (const OutputEntry& entry : outputs()) {
            if (entry.console) continue;
            const auto same = std::find(taken.begin(), taken.end(), entry.name);
            if (same != taken.end()) {
                // Inputs fill the front of taken, so the position tells which kind was hit: with
                // two inputs, positions 0 and 1 are inputs and 2 onwards are earlier outputs.
                tell(entry.name, same - taken.begin() < static_cast<std::ptrdiff_t>(input_count)
                                     ? "output would overwrite an input"
                                     : "output would overwrite another output");
                return true;
            }
            taken.push_back(entry.name);
        }
        return false;
    }
    std::vector<Identity> taken;
    for (const std::string& input : inputs) taken.push_back(identity_of(input));
    const size_t input_count = taken.size();
    bool clash = false;
    for (const OutputEntry& entry : outputs()) {
        // The console and outputs written straight into a device or FIFO replace no file, so they
        // cannot clash.
        if (entry.console || entry.stream->writes_through()) continue;
        const Identity id = identity_of(entry.stream->target());
        for (size_t i = 0; i < taken.size(); ++i) {
            if (!(taken[i] == id)) continue;
            tell(entry.name, i < input_count ? "output would overwrite an input"
                                             : "output would overwrite another output");
            // Goes on to the next output, so each clashing one is told, once, with inputs matched
            // before outputs.
            clash = true;
            break;
        }
        taken.push_back(id);
    }
    return clash;
}

// An output not kept: its temporary file removed, or, held in memory, its
// text gone.
void drop(OutputEntry& entry)
{
    // Has to come before the erase: the stream was opened on the very string that erase destroys.
    entry.stream->discard();
    if (auto* memory = driver_state().memory_outputs) memory->erase(entry.name);
}

}  // namespace

void open_output(OutStream& stream, const std::string& name, const char* what,
                 std::string_view close_message)
{
    if (auto* memory = driver_state().memory_outputs) {
        stream.open_memory(&(*memory)[name]);
    } else if (!stream.open_replacing(name)) {
        tell(name, stream.failure_reason());
        OutStream& out = console();
        out.print("open failure on %s %s\n", what, name.c_str());
        out.flush();
        throw RunEnded{1};
    }
    // Registered only once the open has succeeded; a failed open leaves no entry to commit or
    // drop.
    outputs().push_back({&stream, name, std::string(close_message)});
}

void limit_listing_size(OutStream& stream)
{
    stream.set_limit(run_bounds().listing_bytes, listing_too_large);
}

void watch_console_output(OutStream& console_stream)
{
    // The final true marks a console entry: commit_outputs checks it for write failures, and one
    // makes the files be dropped, but it is not itself committed or dropped there.
    outputs().push_back({&console_stream, "standard output", "", true});
}

bool commit_outputs(std::span<const std::string> inputs)
{
    bool ok = true;
    for (OutputEntry& entry : outputs()) {
        // All streams are flushed and checked before the first commit, because buffered text may
        // fail only now and a file already replaced cannot be taken back.
        entry.stream->flush();
        if (!entry.stream->failed()) continue;
        if (!entry.close_message.empty()) error_stream().write(entry.close_message);
        tell(entry.name, entry.stream->failure_reason());
        ok = false;
    }
    // Clashes are looked for before committing, while the inputs still have their own identities.
    if (ok && clashes(inputs)) ok = false;
    for (OutputEntry& entry : outputs()) {
        if (!ok) {
            if (!entry.console) drop(entry);
            continue;
        }
        if (entry.console) continue;
        if (!entry.stream->commit()) {
            if (!entry.close_message.empty()) error_stream().write(entry.close_message);
            tell(entry.name, entry.stream->failure_reason());
            ok = false;
        }
    }
    // With the list empty, a later discard_outputs finds nothing to undo.
    outputs().clear();
    return ok;
}

// Finds the entry by the stream's address; a stream that was not registered is ignored. Erasing
// the entry keeps commit_outputs from committing it.
void drop_output(const OutStream& stream)
{
    const auto entry = std::find_if(outputs().begin(), outputs().end(),
                                    [&](const OutputEntry& e) { return e.stream == &stream; });
    if (entry == outputs().end()) return;
    drop(*entry);
    outputs().erase(entry);
}

void discard_outputs()
{
    for (OutputEntry& entry : outputs())
        if (!entry.console) drop(entry);
    outputs().clear();
}

}  // namespace koral
