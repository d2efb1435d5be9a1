// Expansion of ASM51 macro bodies and repeat blocks: parameter and LOCAL
// names replaced as whole words, joined with '&', bounded in text made and
// read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macro/asm51_macro.h"
#include "macro/asm51_macro_text.h"

namespace koral::asm51 {

namespace {

using namespace text;

// The names of one copy of a body and the text each stands for: the
// parameters first, so that they win over LOCAL names. Most words of a
// body are no name: their first letter and length rule them out at once.
class Replacements {
public:
    void clear(bool exact)
    {
        exact_ = exact;
        count_ = 0;
        more_.clear();
        first_letters_ = 0;
        lengths_ = 0;
    }

    // The first few in place, the others (rare) in more_.
    void add(std::string_view name, std::string_view value)
    {
        if (name.empty()) return;
        if (count_ < first_.size())
            first_[count_++] = {name, value};
        else
            more_.emplace_back(name, value);
        first_letters_ |= letter_bit(name[0]);
        lengths_ |= length_bit(name.size());
    }

    // The text for a name in any case; nullptr when it is none of them.
    const std::string_view* find(std::string_view word) const
    {
        if (word.empty() || (first_letters_ & letter_bit(word[0])) == 0 ||
            (lengths_ & length_bit(word.size())) == 0)
            return nullptr;
        for (size_t i = 0; i < count_; ++i)
            if (same_name(first_[i].first, word)) return &first_[i].second;
        for (const auto& [name, value] : more_)
            if (same_name(name, word)) return &value;
        return nullptr;
    }

    // A name starts at at, the one that begins there.
    const std::string_view* name_at(std::string_view line, size_t at) const
    {
        if (at >= line.size() || !is_name_start(line[at])) return nullptr;
        return find(line.substr(at, word_end(line, at) - at));
    }

private:
    bool same_name(std::string_view name, std::string_view word) const
    {
        return exact_ ? name == word : same_name_folded(name, word);
    }

    // Lengths of 63 and more share the last bit.
    static uint64_t length_bit(size_t length) { return uint64_t{1} << std::min<size_t>(length, 63); }
    // A bit per first character in any case (letters, '_', '?' share the
    // 64 bits by their low six bits once folded).
    static uint64_t letter_bit(char c) { return uint64_t{1} << (static_cast<unsigned char>(fold_upper(c)) & 63); }

    using Entry = std::pair<std::string_view, std::string_view>;
    std::array<Entry, 8> first_;
    size_t count_ = 0;
    std::vector<Entry> more_;
    uint64_t first_letters_ = 0;
    uint64_t lengths_ = 0;
    bool exact_ = false;
};

// What substitute looks at; every other character is copied as it stands.
namespace mark {
constexpr uint8_t NAME = 1, QUOTE = 2, SEMICOLON = 4, AMPERSAND = 8;
constexpr std::array<uint8_t, 256> TABLE = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        uint8_t m = 0;
        if (is_name_char(ch)) m |= NAME;
        if (is_quote(ch)) m |= QUOTE;
        if (ch == ';') m |= SEMICOLON;
        if (ch == '&') m |= AMPERSAND;
        t[static_cast<size_t>(c)] = m;
    }
    return t;
}();
}  // namespace mark

// Puts the text of one body line with the names replaced into out, without
// its line feed. False when out would pass limit. Text that stays as it is
// is copied a run at a time, up to the next replacement or dropped '&'.
bool substitute(std::string_view line, const Replacements& replacements, size_t limit,
                std::string& out)
{
    enum class Part : uint8_t { Code, Quoted, Comment };
    Part part = Part::Code;
    char quote = 0;
    out.clear();
    size_t run = 0;  // start of the text not yet copied
    const auto copy_run = [&](size_t to) {
        out.append(line.data() + run, to - run);
        run = to;
    };
    for (size_t at = 0; at < line.size();) {
        const char c = line[at];
        const uint8_t marks = mark::TABLE[static_cast<unsigned char>(c)];
        if (marks == 0) {
            ++at;
            continue;
        }
        if (part == Part::Quoted && c == quote) {
            part = Part::Code;
        } else if (part == Part::Code && (marks & mark::QUOTE) != 0) {
            part = Part::Quoted;
            quote = c;
        } else if (part == Part::Code && c == ';') {
            part = Part::Comment;
        } else if (c == '&' && replacements.name_at(line, at + 1) != nullptr) {
            // Joins the name that follows, replaced next in every part.
            copy_run(at);
            run = ++at;
            continue;
        } else if ((marks & mark::NAME) != 0) {
            const size_t end = word_end(line, at);
            const bool joined_before = at > 0 && line[at - 1] == '&';
            const bool joined_after = end < line.size() && line[end] == '&';
            const std::string_view* value =
                is_name_start(c) && (part == Part::Code || joined_before || joined_after)
                    ? replacements.find(line.substr(at, end - at))
                    : nullptr;
            if (value != nullptr) {
                copy_run(at);
                if (out.size() > limit || value->size() > limit - out.size()) return false;
                out.append(*value);
                at = joined_after ? end + 1 : end;
                run = at;
            } else {
                at = end;
            }
            continue;
        }
        ++at;
    }
    copy_run(line.size());
    return out.size() <= limit;
}

class ExpansionBuilder {
public:
    // Makes the expansion in out, whose lines and their text are written
    // over: a host that keeps one Expansion per nesting level allocates
    // little once its first expansions have been made.
    ExpansionBuilder(const MacroBody& body, uint32_t local_number, MacroHost& host, Expansion& out)
        : body_(body), next_local_(local_number), host_(host), result_(out)
    {
        result_.locals_used = 0;
        result_.text_read = 0;
        result_.cut = false;
    }

    ExpansionBuilder(const ExpansionBuilder&) = delete;
    ExpansionBuilder& operator=(const ExpansionBuilder&) = delete;
    ~ExpansionBuilder() { result_.lines.resize(used_); }

    // One copy of the body, the parameters standing for values (missing
    // ones empty). False once the expansion is cut.
    bool add_copy(std::span<const std::string> values)
    {
        if (result_.cut) return false;
        Replacements& replacements = replacements_;
        replacements.clear(host_.names_exact());
        result_.lines.reserve(used_ + body_.lines.size());
        for (size_t i = 0; i < body_.parameters.size(); ++i)
            replacements.add(body_.parameters[i], i < values.size() ? values[i] : std::string_view());
        local_names_.clear();
        for (size_t i = 0; i < body_.locals.size(); ++i)
            local_names_.push_back(local_name(next_local_ + static_cast<uint32_t>(i)));
        for (size_t i = 0; i < body_.locals.size(); ++i)
            replacements.add(body_.locals[i], local_names_[i]);
        next_local_ += static_cast<uint32_t>(body_.locals.size());
        result_.locals_used += static_cast<uint32_t>(body_.locals.size());

        for (const BodyLine& line : body_.lines)
            if (!add_line(line, replacements)) return false;
        return true;
    }

private:
    bool add_line(const BodyLine& line, const Replacements& replacements)
    {
        // A recorded line ends with its one line feed.
        const std::string_view raw = std::string_view(line.text).substr(
            0, line.text.empty() || line.text.back() != '\n' ? line.text.size() : line.text.size() - 1);
        // Both counts include the line feed.
        const bool read_fits = raw.size() + 1 <= MAX_EXPANSION_TEXT - result_.text_read;
        const size_t room = MAX_EXPANSION_TEXT - made_;
        if (used_ == result_.lines.size()) result_.lines.emplace_back();
        ExpansionLine& made = result_.lines[used_];
        if (!read_fits || room == 0 || !substitute(raw, replacements, room - 1, made.text)) {
            host_.report("macro expansion too long");
            result_.cut = true;
            return false;
        }
        result_.text_read += raw.size() + 1;
        made_ += made.text.size() + 1;
        made.text.push_back('\n');
        made.body_line = line.origin;
        ++used_;
        return true;
    }

    const MacroBody& body_;
    uint32_t next_local_;
    MacroHost& host_;
    Expansion& result_;
    size_t used_ = 0;  // lines of result_ made so far
    size_t made_ = 0;  // characters of the lines made
    std::vector<std::string> local_names_;
    Replacements replacements_;  // of the copy being made; kept for its room
};

}  // namespace

std::string local_name(uint32_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "??%04X", static_cast<unsigned>(number));
    return digits;
}

void expand(const MacroBody& body, const std::vector<std::string>& arguments,
            uint32_t local_number, MacroHost& host, Expansion& out)
{
    if (arguments.size() > body.parameters.size()) host.report("too many macro arguments");
    ExpansionBuilder builder(body, local_number, host, out);
    builder.add_copy(arguments);
}

void expand_rept(const MacroBody& body, uint32_t count, uint32_t local_number, MacroHost& host,
                 Expansion& out)
{
    ExpansionBuilder builder(body, local_number, host, out);
    // Every body line makes at least its line feed, so the text bound ends
    // even a count of billions; a body without lines makes nothing at all.
    if (body.lines.empty()) return;
    for (uint32_t copy = 0; copy < count; ++copy)
        if (!builder.add_copy({})) break;
}

void expand_irp(const MacroBody& body, const std::vector<std::string>& items,
                uint32_t local_number, MacroHost& host, Expansion& out)
{
    ExpansionBuilder builder(body, local_number, host, out);
    if (items.empty()) {
        builder.add_copy({});
        return;
    }
    for (const std::string& item : items)
        if (!builder.add_copy(std::span<const std::string>(&item, 1))) break;
}

Expansion expand(const MacroBody& body, const std::vector<std::string>& arguments,
                 uint32_t local_number, MacroHost& host)
{
    Expansion out;
    expand(body, arguments, local_number, host, out);
    return out;
}

Expansion expand_rept(const MacroBody& body, uint32_t count, uint32_t local_number,
                      MacroHost& host)
{
    Expansion out;
    expand_rept(body, count, local_number, host, out);
    return out;
}

Expansion expand_irp(const MacroBody& body, const std::vector<std::string>& items,
                     uint32_t local_number, MacroHost& host)
{
    Expansion out;
    expand_irp(body, items, local_number, host, out);
    return out;
}

}  // namespace koral::asm51
