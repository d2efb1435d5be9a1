// MplState and MplReader: the shared state, the source lines, and how
// expanded text is cut into output lines that point back at the source.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macro/mpl.h"
#include "macro/mpl_internal.h"

namespace koral::mpl {

namespace detail {

bool SourceBuffer::read(std::string_view& line, uint32_t& number)
{
    if (eof_) return false;
    if (!source_.read_line(line, number)) {
        eof_ = true;
        return false;
    }
    return true;
}

void SourceBuffer::add(std::string_view line, uint32_t number)
{
    lines_.emplace_back(text.size(), number);
    text.append(line);
    last_number_ = number;
}

bool SourceBuffer::pull()
{
    std::string_view line;
    uint32_t number = 0;
    if (!read(line, number)) return false;
    add(line, number);
    return true;
}

bool SourceBuffer::pull_for_construct()
{
    if (construct_lines_ >= max_open_lines_ || !pull()) return false;
    ++construct_lines_;
    return true;
}

void SourceBuffer::clear()
{
    text.clear();
    lines_.clear();
}

uint32_t SourceBuffer::line_at(size_t pos) const
{
    if (lines_.empty()) return last_number_;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                               [](size_t p, const std::pair<size_t, uint32_t>& l) { return p < l.first; });
    if (it != lines_.begin()) --it;
    return it->second;
}

// Where an output line ended: its end in the output, the source line then
// being read, and the line where the next output line's text begins.
struct LineEnd {
    size_t end;
    uint32_t last;
    uint32_t next_first;
};

struct ReaderData {
    ReaderData(StateData& s, LineSource& source, MplHost& host)
        : state(s), buffer(source, s.options.limits.max_open_lines), expander(s, host)
    {
    }

    StateData& state;
    SourceBuffer buffer;
    Expander expander;
    std::vector<MplLine> pending;  // output lines of the last segment not yet handed out
    size_t next = 0;
    std::string out;
    std::vector<LineEnd> ends;
};

}  // namespace detail

MplState::MplState(MplOptions options) : data_(std::make_unique<detail::StateData>(options)) {}
MplState::~MplState() = default;

void MplState::reset() { data_->reset(); }
const MplOptions& MplState::options() const { return data_->options; }
char MplState::metachar() const { return data_->metachar; }
bool MplState::defined(std::string_view name) const { return data_->macros.count(data_->key(name)) != 0; }

MplReader::MplReader(MplState& state, LineSource& source, MplHost& host)
    : data_(std::make_unique<detail::ReaderData>(*state.data_, source, host))
{
}
MplReader::~MplReader() = default;

bool MplReader::idle() const
{
    return data_->next >= data_->pending.size();
}

bool MplReader::next_line(MplLine& line)
{
    detail::ReaderData& d = *data_;
    if (d.next < d.pending.size()) {
        line = std::move(d.pending[d.next++]);
        return true;
    }
    std::string_view text;
    uint32_t number = 0;
    if (!d.buffer.read(text, number)) return false;
    // The common case: a line without the metacharacter is its own output.
    if (std::memchr(text.data(), d.state.metachar, text.size()) == nullptr) {
        line.text.assign(text);
        line.first_line = number;
        line.last_line = number;
        line.unchanged = true;
        return true;
    }
    d.buffer.clear();
    d.buffer.add(text, number);
    read_segment();
    line = std::move(d.pending[d.next++]);
    return true;
}

// Expands the source from the line in the buffer on until the output ends
// a line with the source: text is copied up to each metacharacter, each
// construct is expanded whole (reading the lines it needs), and a construct
// that swallowed its line's end pulls the next line into the same output.
void MplReader::read_segment()
{
    detail::ReaderData& d = *data_;
    d.pending.clear();
    d.next = 0;
    d.out.clear();
    d.ends.clear();
    std::string& out = d.out;
    const uint32_t first = d.buffer.line_at(0);
    detail::Stream in(d.buffer);
    d.expander.start_segment();
    uint32_t joined = 0;
    for (;;) {
        while (in.pos() < in.size()) {
            const char* base = in.data();
            const size_t pos = in.pos();
            const void* hit = std::memchr(base + pos, d.state.metachar, in.size() - pos);
            const size_t stop = hit ? static_cast<size_t>(static_cast<const char*>(hit) - base) : in.size();
            for (size_t q = pos; q < stop;) {
                const void* nl = std::memchr(base + q, '\n', stop - q);
                const size_t e = nl ? static_cast<size_t>(static_cast<const char*>(nl) - base) + 1 : stop;
                out.append(base + q, e - q);
                if (nl) {
                    const uint32_t l = d.buffer.line_at(e - 1);
                    d.ends.push_back({out.size(), l, e < in.size() ? d.buffer.line_at(e) : l + 1});
                }
                q = e;
            }
            in.seek(stop);
            if (!hit) break;
            const size_t before = out.size();
            d.buffer.start_construct();
            d.expander.top_level_construct(in, out);
            if (in.pos() == stop) {
                // Nothing consumed: the metacharacter is text (never loop on it).
                out.push_back(d.state.metachar);
                in.advance();
            }
            const uint32_t l = d.buffer.line_at(in.pos() - 1);
            for (size_t q = before; (q = out.find('\n', q)) != std::string::npos; ++q) {
                d.ends.push_back({q + 1, l, l});
            }
        }
        if (!out.empty() && out.back() == '\n') break;
        if (joined >= d.state.options.limits.max_open_lines) break;
        d.buffer.clear();
        if (!d.buffer.pull()) break;
        in.restart();
        ++joined;
    }

    const uint32_t last = d.buffer.last_line();
    size_t start = 0;
    uint32_t next_first = first;
    for (const detail::LineEnd& e : d.ends) {
        d.pending.push_back(
            MplLine{out.substr(start, e.end - start), std::min(next_first, e.last), e.last, false});
        next_first = e.next_first;
        start = e.end;
    }
    if (start < out.size() || out.empty()) {
        d.pending.push_back(MplLine{out.substr(start), std::min(next_first, last), last, false});
    }
    if (joined == 0 && d.pending.size() == 1 && d.buffer.line_count() == 1 && out == d.buffer.text) {
        d.pending.front().unchanged = true;
    }
}

}  // namespace koral::mpl
