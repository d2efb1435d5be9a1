#include "driver/mpl_lines.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "directives/asm51.h"
#include "directives/directives.h"
#include "directives/segments.h"
#include "driver/passes.h"
#include "lex/dialect.h"
#include "lex/source_file.h"
#include "listing/listing.h"
#include "macro/mpl.h"
#include "macro/mpl_run.h"
#include "output/messages.h"

namespace koral {

namespace {

struct SourceLine {
    uint32_t number;
    std::string text;
};

// The file's lines, numbered on from the lines read before: handed to MPL,
// or looked at first (peek) and taken by the loop itself. The lines MPL
// reads are kept until the listing has shown them.
class FileLines final : public mpl::LineSource {
public:
    FileLines(SourceFile& source, uint32_t& number) : source_(source), number_(number) {}

    // The next line, not taken; false at the end of the file.
    bool peek(std::string_view& line)
    {
        if (!peeked_) {
            if (!fetch()) return false;
            peeked_ = true;
        }
        line = line_;
        return true;
    }
    // Takes the line peek gave; returns its number.
    uint32_t take()
    {
        peeked_ = false;
        return number_;
    }
    bool read_line(std::string_view& line, uint32_t& number) override
    {
        if (!peek(line)) return false;
        peeked_ = false;
        number = number_;
        kept_.push_back({number, std::string(line)});
        return true;
    }
    std::deque<SourceLine>& kept() { return kept_; }

private:
    bool fetch()
    {
        if (first_) {
            first_ = false;
            if (source_.take_held_line(held_)) {
                line_ = held_;
                counted();
                return true;
            }
        }
        if (!source_.read_line(storage_, line_)) return false;
        counted();
        return true;
    }
    void counted()
    {
        set_source_line(++number_);
        // The rest of the line was dropped; it is never taken as more lines.
        if (source_.line_cut()) report_error("line too long");
    }

    SourceFile& source_;
    uint32_t& number_;
    std::string storage_;
    std::string held_;
    std::string_view line_;
    bool first_ = true;
    bool peeked_ = false;
    std::deque<SourceLine> kept_;
};

class ExpandedLines {
public:
    ExpandedLines(FileLines& lines, int pass) : lines_(lines), pass_(pass) {}

    // A source line the loop read itself, as read.
    void plain(std::string_view line, uint32_t number)
    {
        set_source_line(number);
        process_source_line(line, line, buffers_, pass_, number);
        listed_through_ = number;
    }

    // One output line of MPL. The first output line of a source line is
    // assembled on that line's row; the lines its construct read on are
    // listed after it, and the output lines that follow it (a call whose
    // text holds line ends) as "+" rows with their text, as expansions are
    // listed. With GEN the source rows come first and every output line of
    // theirs is a "+" row.
    void expanded(mpl::MplLine& out)
    {
        set_source_line(out.first_line);
        if (out.unchanged) {
            drop_through(out.last_line);
            process_source_line(out.text, out.text, buffers_, pass_, out.first_line);
            listed_through_ = out.last_line;
            return;
        }
        if (out.text.size() > SOURCE_LINE_MAX) {
            report_error("line too long");
            out.text.resize(SOURCE_LINE_MAX);
            out.text.push_back('\n');
        }
        // After END the lines are listed, not assembled: as written.
        if (dialect_rules().end_stops_file && source_ended()) {
            list_through(out.last_line);
            return;
        }
        const bool fresh = out.first_line > listed_through_;
        if (fresh && !listing_state().list_expansions && !lines_.kept().empty() &&
            lines_.kept().front().number == out.first_line) {
            // The row shows the source; a copy, as the kept lines go next.
            shown_ = lines_.kept().front().text;
            lines_.kept().pop_front();
            listed_through_ = out.first_line;
            process_source_line(out.text, shown_, buffers_, pass_, out.first_line);
            list_through(out.last_line);
            return;
        }
        list_through(out.last_line);
        shown_ = "+";
        shown_ += out.text;
        set_source_line(out.first_line);
        process_source_line(out.text, shown_, buffers_, pass_, out.first_line);
    }

    // The source lines read but not yet listed, up to last, as rows of
    // their own.
    void list_through(uint32_t last)
    {
        auto& kept = lines_.kept();
        while (!kept.empty() && kept.front().number <= last) {
            const SourceLine& line = kept.front();
            if (line.number > listed_through_) {
                set_source_line(line.number);
                if (!skipping_lines() && rows_listed())
                    list_line(location_counter(), 0, line.number, line.text);
                listed_through_ = line.number;
            }
            kept.pop_front();
        }
    }

private:
    void drop_through(uint32_t last)
    {
        auto& kept = lines_.kept();
        while (!kept.empty() && kept.front().number <= last) kept.pop_front();
    }

    FileLines& lines_;
    int pass_;
    uint32_t listed_through_ = 0;
    LineBuffers buffers_;
    std::string shown_;
};

}  // namespace

void read_expanded_lines(SourceFile& source, int pass, uint32_t number)
{
    FileLines lines(source, number);
    mpl::MplReader reader(mpl_state(), lines, mpl_host());
    ExpandedLines expanded(lines, pass);
    mpl::MplLine out;
    std::string_view line;
    for (;;) {
        // Between calls, a line without the metacharacter goes straight on,
        // as do all lines while MPL is off.
        if (reader.idle()) {
            if (!lines.peek(line)) break;
            if (!mpl_enabled() || std::memchr(line.data(), mpl_metachar(), line.size()) == nullptr) {
                const uint32_t at = lines.take();
                expanded.plain(line, at);
                continue;
            }
        }
        if (!reader.next_line(out)) break;
        expanded.expanded(out);
    }
    // What a construct left open at the end of the file read.
    expanded.list_through(number);
    // This file's %METACHAR holds in the files that include it.
    recheck_watches();
}

}  // namespace koral
