// Expansion of ASM51 macro bodies and repeat blocks: parameter and LOCAL
// names replaced as whole words, joined with '&', bounded in text made and
// read.
#include <cstdio>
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
// parameters first, so that they win over LOCAL names.
class Replacements {
public:
    void add(std::string_view name, std::string_view value)
    {
        names_.push_back(name);
        values_.push_back(value);
    }

    // The text for a name in any case; nullptr when it is none of them.
    const std::string_view* find(std::string_view word) const
    {
        for (size_t i = 0; i < names_.size(); ++i)
            if (same_name_folded(names_[i], word)) return &values_[i];
        return nullptr;
    }

    // A name starts at at, the one that begins there.
    const std::string_view* name_at(std::string_view line, size_t at) const
    {
        if (at >= line.size() || !is_name_start(line[at])) return nullptr;
        return find(line.substr(at, word_end(line, at) - at));
    }

private:
    std::vector<std::string_view> names_;
    std::vector<std::string_view> values_;
};

// Puts the text of one body line with the names replaced into out, without
// its line feed. False as soon as out would pass limit.
bool substitute(std::string_view line, const Replacements& replacements, size_t limit,
                std::string& out)
{
    enum class Part : uint8_t { Code, Quoted, Comment };
    Part part = Part::Code;
    char quote = 0;
    out.clear();
    for (size_t at = 0; at < line.size();) {
        if (out.size() > limit) return false;
        const char c = line[at];
        if (part == Part::Quoted && c == quote) {
            part = Part::Code;
        } else if (part == Part::Code && is_quote(c)) {
            part = Part::Quoted;
            quote = c;
        } else if (part == Part::Code && c == ';') {
            part = Part::Comment;
        } else if (c == '&' && replacements.name_at(line, at + 1) != nullptr) {
            ++at;  // joins the name that follows, replaced next in every part
            continue;
        } else if (is_name_char(c)) {
            const size_t end = word_end(line, at);
            const std::string_view* value =
                is_name_start(c) ? replacements.find(line.substr(at, end - at)) : nullptr;
            const bool joined_before = at > 0 && line[at - 1] == '&';
            const bool joined_after = end < line.size() && line[end] == '&';
            if (value != nullptr && (part == Part::Code || joined_before || joined_after)) {
                if (value->size() > limit - out.size()) return false;
                out.append(*value);
                at = joined_after ? end + 1 : end;
            } else {
                out.append(line.substr(at, end - at));
                at = end;
            }
            continue;
        }
        out.push_back(c);
        ++at;
    }
    return out.size() <= limit;
}

class ExpansionBuilder {
public:
    ExpansionBuilder(const MacroBody& body, uint32_t local_number, MacroHost& host)
        : body_(body), next_local_(local_number), host_(host)
    {
    }

    // One copy of the body, the parameters standing for values (missing
    // ones empty). False once the expansion is cut.
    bool add_copy(const std::vector<std::string_view>& values)
    {
        if (result_.cut) return false;
        Replacements replacements;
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

    Expansion take() { return std::move(result_); }

private:
    bool add_line(const BodyLine& line, const Replacements& replacements)
    {
        const std::string_view raw = without_newline(line.text);
        // Both counts include the line feed.
        const bool read_fits = raw.size() + 1 <= MAX_EXPANSION_TEXT - result_.text_read;
        const size_t room = MAX_EXPANSION_TEXT - made_;
        if (!read_fits || room == 0 || !substitute(raw, replacements, room - 1, text_)) {
            host_.report("macro expansion too long");
            result_.cut = true;
            return false;
        }
        result_.text_read += raw.size() + 1;
        made_ += text_.size() + 1;
        text_.push_back('\n');
        result_.lines.push_back({text_, line.origin});
        return true;
    }

    const MacroBody& body_;
    uint32_t next_local_;
    MacroHost& host_;
    Expansion result_;
    size_t made_ = 0;  // characters of the lines made
    std::vector<std::string> local_names_;
    std::string text_;
};

}  // namespace

std::string local_name(uint32_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "??%04X", static_cast<unsigned>(number));
    return digits;
}

Expansion expand(const MacroBody& body, const std::vector<std::string>& arguments,
                 uint32_t local_number, MacroHost& host)
{
    if (arguments.size() > body.parameters.size()) host.report("too many macro arguments");
    std::vector<std::string_view> values(arguments.begin(), arguments.end());
    ExpansionBuilder builder(body, local_number, host);
    builder.add_copy(values);
    return builder.take();
}

Expansion expand_rept(const MacroBody& body, uint32_t count, uint32_t local_number,
                      MacroHost& host)
{
    ExpansionBuilder builder(body, local_number, host);
    // Every body line makes at least its line feed, so the text bound ends
    // even a count of billions; a body without lines makes nothing at all.
    if (body.lines.empty()) return builder.take();
    for (uint32_t copy = 0; copy < count; ++copy)
        if (!builder.add_copy({})) break;
    return builder.take();
}

Expansion expand_irp(const MacroBody& body, const std::vector<std::string>& items,
                     uint32_t local_number, MacroHost& host)
{
    ExpansionBuilder builder(body, local_number, host);
    if (items.empty()) {
        builder.add_copy({});
        return builder.take();
    }
    for (const std::string& item : items)
        if (!builder.add_copy({item})) break;
    return builder.take();
}

}  // namespace koral::asm51
