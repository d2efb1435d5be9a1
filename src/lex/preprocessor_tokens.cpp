// The preprocessor's lexer, comment stripping and definition table.
#include <algorithm>

#include "lex/preprocessor_engine.h"

namespace koral::preprocessor_detail {

// Without block_open, an unclosed block comment ends with this text and is not carried on to the
// next line.
Lexer::Lexer(std::string_view text, LexMode mode, bool* block_open)
    : text_(text), mode_(mode), block_open_(block_open)
{
}

// Leaves out one final newline, so that a comment reaching the end of the line does not swallow
// it.
size_t Lexer::content_end() const
{
    return !text_.empty() && text_.back() == '\n' ? text_.size() - 1 : text_.size();
}

// Takes at least one character whenever it returns true, so a loop over it ends. The token texts
// are views of the source and, joined in order, give it back unchanged.
bool Lexer::next(Token& token)
{
    const size_t n = text_.size();
    if (pos_ >= n) return false;
    const size_t start = pos_;
    token.no_expand = false;
    token.param = -1;
    const bool comments = mode_ == LexMode::Line;
    const auto finish = [&](TokenKind kind, size_t end) {
        token.kind = kind;
        token.text = text_.substr(start, end - start);
        pos_ = end;
        return true;
    };

    // The rest of a block comment opened on an earlier line.
    if (comments && block_open_ != nullptr && *block_open_) {
        const size_t close = text_.find("*/", start);
        if (close != std::string_view::npos) {
            *block_open_ = false;
            return finish(TokenKind::Comment, close + 2);
        }
        // The comment goes on past this line, so the flag stays set. If just the newline is left,
        // it falls through and becomes a token of its own.
        if (content_end() > start) return finish(TokenKind::Comment, content_end());
    }

    const char c = text_[start];
    if (is_blank(c)) {
        size_t end = start + 1;
        while (end < n && is_blank(text_[end])) ++end;
        return finish(TokenKind::Blank, end);
    }
    if (comments) {
        const char after = start + 1 < n ? text_[start + 1] : '\0';
        if (c == ';' || (c == '/' && after == '/')) return finish(TokenKind::Comment, std::max(start + 1, content_end()));
        if (c == '/' && after == '*') {
            const size_t close = text_.find("*/", start + 2);
            if (close != std::string_view::npos) return finish(TokenKind::Comment, close + 2);
            if (block_open_ != nullptr) *block_open_ = true;
            return finish(TokenKind::Comment, std::max(start + 2, content_end()));
        }
    }
    if (c == '\'' || c == '"') {
        // A doubled quote inside is one quote; the line's end closes the text.
        size_t end = start + 1;
        while (end < n && text_[end] != '\n') {
            if (text_[end] != c) {
                ++end;
                continue;
            }
            if (end + 1 < n && text_[end + 1] == c) {
                end += 2;
                continue;
            }
            ++end;
            break;
        }
        return finish(TokenKind::Quoted, end);
    }
    // In an expression '?' is the conditional operator; in the other modes it may be part of a
    // name.
    const bool question_is_name = mode_ != LexMode::Expression;
    if (is_name_start(c) && (c != '?' || question_is_name)) {
        size_t end = start + 1;
        while (end < n && is_name_char(text_[end]) && (text_[end] != '?' || question_is_name)) ++end;
        return finish(TokenKind::Name, end);
    }
    if (is_digit(c)) {
        // One number with its letters, so that no name inside 0FFH or
        // 10UL is replaced.
        size_t end = start + 1;
        while (end < n && is_number_char(text_[end])) ++end;
        return finish(TokenKind::Number, end);
    }
    // ## must stay one token; other punctuation is given out one character at a time.
    if (c == '#' && start + 1 < n && text_[start + 1] == '#') return finish(TokenKind::Punct, start + 2);
    return finish(TokenKind::Punct, start + 1);
}

std::string strip_comments(std::string_view text, bool* block_open)
{
    std::string out;
    out.reserve(text.size());
    Lexer lexer(text, LexMode::Line, block_open);
    Token token;
    bool was_blank = false;
    for (;;) {
        // The end of a comment opened on an earlier line may begin with ';'.
        const bool continues_comment = block_open != nullptr && *block_open;
        if (!lexer.next(token)) break;
        const bool is_line_comment = !continues_comment && token.kind == TokenKind::Comment &&
                                     (token.text[0] == ';' || token.text.starts_with("//"));
        if (is_line_comment) break;
        if (token.kind == TokenKind::Blank || token.kind == TokenKind::Comment) {
            if (!was_blank) out.push_back(' ');
            was_blank = true;
            continue;
        }
        out.append(token.text);
        was_blank = false;
    }
    return out;
}

// A cheap test before real expansion. False means that no defined name was found outside quotes,
// numbers and comments; true may still turn out to change nothing.
bool MacroSet::may_apply_to(std::string_view line) const
{
    // A pointer walk: every character of every line read while names are
    // defined passes here, most of them in names that are no definition.
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        const char c = *p;
        if (is_name_start(c)) {
            const char* const start = p++;
            while (p < end && is_name_char(*p)) ++p;
            // The count by first character spares most names the table lookup.
            if (by_first_[static_cast<unsigned char>(c)] != 0 &&
                contains(std::string_view(start, static_cast<size_t>(p - start))))
                return true;
            continue;
        }
        if (is_digit(c)) {
            // Skips a number with its letters, as the lexer does, so that the FFH in 0FFH is not
            // looked up as a name.
            while (++p < end && is_number_char(*p)) {
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            // As the lexer reads quotes: a doubled one stays inside.
            for (++p; p < end && *p != '\n'; ++p) {
                if (*p != c) continue;
                if (p + 1 < end && p[1] == c) {
                    ++p;
                    continue;
                }
                break;
            }
            if (p < end) ++p;
            continue;
        }
        if (c == ';') return false;
        if (c == '/' && p + 1 < end && (p[1] == '/' || p[1] == '*')) return p[1] == '*';
        ++p;
    }
    return false;
}

void MacroSet::insert(std::string_view name, std::unique_ptr<Macro> macro)
{
    const auto it = table_.find(name);
    if (it != table_.end()) {
        // The name is already counted. Counting it again would leave the counters above zero after
        // remove().
        it->second = std::move(macro);
        return;
    }
    table_.emplace(std::string(name), std::move(macro));
    // Needs a name that is not empty. Both counters must match the table's keys, because a
    // first-character count of 0 makes may_apply_to() skip the lookup.
    ++by_first_[static_cast<unsigned char>(name[0])];
    ++by_length_[length_slot(name.size())];
}

void MacroSet::remove(std::string_view name)
{
    const auto it = table_.find(name);
    // An unknown name must leave the counters alone, or they would fall below the number of names
    // in the table.
    if (it == table_.end()) return;
    table_.erase(it);
    --by_first_[static_cast<unsigned char>(name[0])];
    --by_length_[length_slot(name.size())];
}

void MacroSet::clear()
{
    table_.clear();
    // The counters go back to zero together with the table they describe.
    by_first_.fill(0);
    by_length_.fill(0);
}

}  // namespace koral::preprocessor_detail
