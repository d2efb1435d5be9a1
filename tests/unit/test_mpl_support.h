// A line source over a string and a host that records what the engine
// reports, for the MPL engine's tests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "macro/mpl.h"

namespace koral::mpl::testing {

// The lines of a text, numbered from first_number.
class StringSource : public LineSource {
public:
    explicit StringSource(std::string text, uint32_t first_number = 1)
        : text_(std::move(text)), number_(first_number)
    {
    }
    bool read_line(std::string_view& line, uint32_t& number) override
    {
        if (pos_ >= text_.size()) return false;
        const size_t nl = text_.find('\n', pos_);
        const size_t end = nl == std::string::npos ? text_.size() : nl + 1;
        line = std::string_view(text_).substr(pos_, end - pos_);
        pos_ = end;
        number = number_++;
        ++lines_read;
        return true;
    }
    uint32_t lines_read = 0;

private:
    std::string text_;
    size_t pos_ = 0;
    uint32_t number_;
};

class RecordingHost : public MplHost {
public:
    void report(const MplDiagnostic& d) override { diagnostics.push_back(d); }
    bool read_console_line(std::string& line) override
    {
        if (console_in.empty()) return false;
        line = console_in.front();
        console_in.pop_front();
        return true;
    }
    void write_console(std::string_view text) override { console_out += text; }

    std::vector<MplDiagnostic> diagnostics;
    std::deque<std::string> console_in;
    std::string console_out;

    // "line: message" each, joined by newlines.
    std::string messages() const
    {
        std::string s;
        for (const MplDiagnostic& d : diagnostics) {
            if (!s.empty()) s += '\n';
            s += std::to_string(d.line) + ": " + d.message;
        }
        return s;
    }
};

struct Expansion {
    std::string text;  // every output line joined
    std::vector<MplLine> lines;
    std::string messages;
};

// Reads all of input through one reader over state.
inline Expansion expand_with(MplState& state, const std::string& input, RecordingHost& host)
{
    StringSource source(input);
    MplReader reader(state, source, host);
    Expansion e;
    MplLine line;
    while (reader.next_line(line)) {
        e.text += line.text;
        e.lines.push_back(line);
    }
    e.messages = host.messages();
    return e;
}

inline Expansion expand(const std::string& input, MplOptions options = {})
{
    MplState state(options);
    RecordingHost host;
    return expand_with(state, input, host);
}

inline MplOptions decimal()
{
    MplOptions o;
    o.numbers = NumberFormat::Decimal;
    return o;
}

}  // namespace koral::mpl::testing
