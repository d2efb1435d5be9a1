// The preprocessor's inner parts, shared by its source files and its unit
// test: tokens, the lexer, the definitions, the substitution and the #if
// evaluator. Nothing else in koral includes this header: the interface is
// lex/preprocessor.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lex/preprocessor.h"

namespace koral::preprocessor_detail {

// A substituted line, and a directive with its continuation lines, hold at
// most this many characters (the assembler's own line limit).
constexpr size_t MAX_LINE = 16384;
// Open #if blocks, over all files.
constexpr size_t MAX_CONDITIONAL_DEPTH = 256;
// Brackets, unary operators and ?: of an #if expression.
constexpr int MAX_EXPRESSION_DEPTH = 256;
// Macro invocations inside the arguments of macro invocations: each level
// substitutes its arguments with a nested scan.
constexpr int MAX_ARGUMENT_DEPTH = 200;
constexpr size_t MAX_PARAMETERS = 256;
// The token steps of substitution (tokens read back from expansions,
// copied into arguments and bodies, given out). One line takes at most
// MAX_WORK: far above any real use, low enough that a line whose expansion
// grows without end stops quickly. Over a source the steps are bounded by
// its size too: a pass starts with INITIAL_CREDIT steps and every line
// read adds CREDIT_PER_CHARACTER for each of its characters, so that a
// source of many short lines, each expanding as far as it may, still ends
// soon. A line replacing a few names spends about two steps per
// character.
constexpr size_t MAX_WORK = size_t{1} << 21;
constexpr size_t INITIAL_CREDIT = MAX_WORK;
constexpr size_t CREDIT_PER_CHARACTER = 8;

enum class TokenKind : uint8_t { Name, Number, Quoted, Blank, Comment, Punct, Placemarker };

struct Token {
    std::string_view text;
    TokenKind kind = TokenKind::Punct;
    // A name met while its own expansion was being read: as in C it is
    // never replaced afterwards, wherever it goes.
    bool no_expand = false;
    // In a macro body: the index of the parameter this name stands for.
    int16_t param = -1;
};

// Names: a letter, '_' or '?', then letters, digits, '_' and '?'. In #if
// expressions '?' is the conditional operator only. One table lookup per
// test: the lexer classifies every character of the lines it reads.
namespace char_class {
constexpr uint8_t LETTER = 1, DIGIT = 2, UNDERSCORE = 4, QUESTION = 8, BLANK = 16;

constexpr std::array<uint8_t, 256> build()
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        uint8_t f = 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) f |= LETTER;
        if (c >= '0' && c <= '9') f |= DIGIT;
        if (c == '_') f |= UNDERSCORE;
        if (c == '?') f |= QUESTION;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n') f |= BLANK;
        t[static_cast<size_t>(c)] = f;
    }
    return t;
}

inline constexpr std::array<uint8_t, 256> TABLE = build();

constexpr bool has(char c, uint8_t flags)
{
    return (TABLE[static_cast<unsigned char>(c)] & flags) != 0;
}
}  // namespace char_class

constexpr bool is_letter(char c)
{
    return char_class::has(c, char_class::LETTER);
}
constexpr bool is_digit(char c)
{
    return char_class::has(c, char_class::DIGIT);
}
constexpr bool is_name_start(char c)
{
    return char_class::has(c, char_class::LETTER | char_class::UNDERSCORE | char_class::QUESTION);
}
constexpr bool is_name_char(char c)
{
    return char_class::has(c, char_class::LETTER | char_class::UNDERSCORE | char_class::QUESTION | char_class::DIGIT);
}
// The letters, digits and '_' of a number (0FFH, 10UL).
constexpr bool is_number_char(char c)
{
    return char_class::has(c, char_class::LETTER | char_class::UNDERSCORE | char_class::DIGIT);
}
constexpr bool is_blank(char c)
{
    return char_class::has(c, char_class::BLANK);
}

enum class LexMode : uint8_t {
    Line,        // a source line: ';', '//' and '/* */' comments are tokens of their own
    Text,        // a directive's text without its comments, a body, a pasted token
    Expression,  // as Text, with '?' an operator and never part of a name
};

// Splits text into tokens; every character belongs to exactly one token,
// so the tokens put together give the text back. In Line mode an open
// block comment is followed through *block_open.
class Lexer {
public:
    Lexer() = default;
    Lexer(std::string_view text, LexMode mode, bool* block_open = nullptr);
    bool next(Token& token);

private:
    size_t content_end() const;  // the end of the text before its line feed

    std::string_view text_;
    size_t pos_ = 0;
    LexMode mode_ = LexMode::Text;
    bool* block_open_ = nullptr;
};

// Blank runs become one blank; comments are dropped, a block comment
// leaving a blank where it stood. *block_open follows a block comment that
// is still open at the end.
std::string strip_comments(std::string_view text, bool* block_open);

struct Macro {
    std::string text;  // the body as written: the body's tokens view it
    std::vector<Token> body;
    std::vector<std::string> params;
    bool function_like = false;
    bool plain = true;      // no parameter, no ##: the body is the expansion as it stands
    bool disabled = false;  // its expansion is being read
};

// FNV-1a: names are short, and a lookup is made for every name read back
// from an expansion.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const
    {
        uint64_t h = 14695981039346656037ULL;
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return static_cast<size_t>(h);
    }
};

// The definitions. Most names of a line are no macro: a count of the
// defined names by first character and by length turns them away before
// the hash lookup.
class MacroSet {
public:
    Macro* find(std::string_view name)
    {
        if (!may_hold(name)) return nullptr;
        const auto it = table_.find(name);
        return it == table_.end() ? nullptr : it->second.get();
    }
    const Macro* find(std::string_view name) const
    {
        if (!may_hold(name)) return nullptr;
        const auto it = table_.find(name);
        return it == table_.end() ? nullptr : it->second.get();
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Whether a source line may hold a defined name outside its quotes and
    // comments, or opens a block comment (which the lexer must follow).
    // Most lines of a source hold neither: they are let through here
    // without being split into tokens.
    bool may_apply_to(std::string_view line) const;
    bool empty() const { return table_.empty(); }
    void insert(std::string_view name, std::unique_ptr<Macro> macro);
    void remove(std::string_view name);
    void clear();

private:
    static constexpr size_t LENGTH_SLOTS = 64;
    static size_t length_slot(size_t length) { return length < LENGTH_SLOTS ? length : LENGTH_SLOTS - 1; }
    bool may_hold(std::string_view name) const
    {
        return !name.empty() && by_first_[static_cast<unsigned char>(name[0])] != 0 &&
               by_length_[length_slot(name.size())] != 0;
    }

    std::unordered_map<std::string, std::unique_ptr<Macro>, NameHash, std::equal_to<>> table_;
    std::array<uint32_t, 256> by_first_{};
    std::array<uint32_t, LENGTH_SLOTS> by_length_{};
};

// Replaces the macro names of a text as C does: function-like names only
// before '(', arguments substituted after their own expansion (except
// beside # and ##), the result rescanned with the rest of the text, and a
// name never replaced inside its own expansion.
class Expander {
public:
    explicit Expander(MacroSet& macros) : macros_(macros) {}

    struct Result {
        bool in_out = false;  // out holds the text (else, in Line mode, nothing was replaced)
        bool failed = false;  // cut or abandoned, with a message
    };
    // Line mode: text is a source line whose comments stay as they are
    // and are followed through *block_open; out is written only when a
    // name is replaced. Other modes: out always receives the result, and
    // in Expression mode the operand of `defined` is left as written.
    // credit: the steps left to spend (at most MAX_WORK are taken); the
    // steps spent are taken off it.
    Result expand(std::string_view text, LexMode mode, bool* block_open, std::string& out,
                  PreprocessorHost& host, size_t& credit);

private:
    struct Context {
        std::vector<Token> tokens;
        size_t pos = 0;
        Macro* macro = nullptr;  // enabled again when the context is left
    };
    // Where a scan reads: the contexts from floor up, then (from_base) the
    // text being expanded.
    struct Scope {
        size_t floor = 0;
        bool from_base = true;
    };
    // The working storage of the invocation being read at one depth of
    // argument scans (one at a time at each depth): kept from line to line
    // so that an invocation allocates nothing once it has run before.
    struct Invocation {
        std::vector<Token> skipped;  // read in looking for '('
        std::vector<Token> raw;      // everything between the brackets, as read
        struct Range {
            size_t begin = 0;
            size_t end = 0;
        };
        std::vector<Range> args;  // each argument in raw, without the blanks around it
        std::vector<std::vector<Token>> expanded;
        std::vector<uint8_t> expanded_ready;
    };

    void rescan(Scope scope, std::vector<Token>* into);
    bool next_raw(Scope scope, Token& token);
    bool invoke(Macro& macro, const Token& name, Scope scope, std::vector<Token>* into);
    bool collect_arguments(const Macro& macro, const Token& name, Scope scope, Invocation& call, bool& closed);
    void pass_defined_operand(Scope scope, std::vector<Token>* into);
    void substitute(const Macro& macro, Invocation* call, std::vector<Token>& out);
    const std::vector<Token>& expanded_argument(Invocation& call, size_t index);
    Token stringize(const Token* raw, size_t count);
    void paste(std::vector<Token>& out, const Token* operand, size_t count);
    Context& open_context();
    void push_context(const Token* tokens, size_t count);
    void pop_context();
    void emit(const Token& token, std::vector<Token>* into);
    void start_output(const Token& name, std::vector<Token>* into);
    bool charge(size_t steps);
    void fail(std::string_view message);
    std::string_view keep(std::string text);

    MacroSet& macros_;
    // The first live_ are in use; the rest keep their storage. Each one
    // apart: a context being filled stays where it is while others are
    // opened.
    std::vector<std::unique_ptr<Context>> contexts_;
    size_t live_ = 0;
    std::deque<Invocation> invocations_;  // by depth of argument scans
    std::deque<std::string> arena_;       // texts made by # and ##, for the text being expanded
    Lexer base_;
    std::string_view source_;
    std::string* out_ = nullptr;
    PreprocessorHost* host_ = nullptr;
    size_t work_ = 0;
    size_t work_limit_ = 0;
    int depth_ = 0;
    bool building_ = false;  // out_ holds everything emitted so far
    bool expression_ = false;
    bool failed_ = false;
};

// The value of an #if expression whose macros have been replaced;
// `defined NAME` is looked up in macros. Errors are reported naming the
// directive ("#if", "#elif") and give 0. Values are 64-bit, signed unless a
// u suffix or a constant too large for the signed range makes them
// unsigned, as in C.
int64_t evaluate_expression(std::string_view text, std::string_view directive, const MacroSet& macros,
                            PreprocessorHost& host);

// The whole preprocessor behind koral::Preprocessor.
class Engine {
public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    LineAction process(std::string_view line, std::string_view& text, PreprocessorHost& host);
    const std::string& include_name() const { return include_name_; }
    bool include_is_angled() const { return include_angled_; }
    void enter_file();
    void leave_file(PreprocessorHost& host);
    void reset();
    bool define(std::string_view name, std::string_view text);
    bool is_defined(std::string_view name) const { return macros_.contains(name); }
    bool engaged() const { return !macros_.empty() || skipping() || block_open_ || continuing_; }
    // Whether a line without a name (a comment line) may still change the
    // state or be skipped: a false branch, an open /* or a continued
    // directive is in progress.
    bool follows_every_line() const { return skipping() || block_open_ || continuing_; }

private:
    enum class Branch : uint8_t {
        Taking,   // this group is assembled
        Waiting,  // no group taken yet: a true #elif or the #else will be
        Done,     // a group was taken: the rest are skipped
        Dead,     // the whole block lies in a skipped group
    };
    struct Conditional {
        uint32_t line = 0;  // where the #if stands
        Branch branch = Branch::Taking;
        bool seen_else = false;
    };
    struct FileState {
        size_t conditional_base = 0;
        uint32_t overflow = 0;
        bool block_open = false;
    };

    bool skipping() const
    {
        return overflow_ > 0 || (!conditionals_.empty() && conditionals_.back().branch != Branch::Taking);
    }
    LineAction add_directive_line(std::string_view line, PreprocessorHost& host);
    LineAction run_directive(PreprocessorHost& host);
    LineAction run_conditional(std::string_view name, std::string_view rest, PreprocessorHost& host);
    bool condition(std::string_view name, std::string_view rest, PreprocessorHost& host);
    void open_block(std::string_view name, std::string_view rest, PreprocessorHost& host);
    void alternative(bool is_else, std::string_view rest, PreprocessorHost& host);
    void close_block(PreprocessorHost& host);
    bool parse_define(std::string_view rest, PreprocessorHost& host, bool warn_redefinition);
    void parse_undef(std::string_view rest, PreprocessorHost& host);
    LineAction parse_include(std::string_view rest, PreprocessorHost& host);
    void follow_comments(std::string_view line);

    MacroSet macros_;
    Expander expander_{macros_};
    std::vector<Conditional> conditionals_;
    std::vector<FileState> files_;
    size_t file_base_ = 0;   // the first of conditionals_ opened in the current file
    uint32_t overflow_ = 0;  // #if blocks opened beyond MAX_CONDITIONAL_DEPTH: skipped whole
    bool block_open_ = false;
    bool continuing_ = false;              // the directive goes on on the next line
    bool directive_comment_open_ = false;  // in a block comment of the directive
    bool directive_cut_ = false;
    uint32_t directive_line_ = 0;
    std::string directive_;  // the directive's text, continuation lines joined
    std::string stripped_;   // the same without its comments
    std::string out_;        // the substituted line
    std::string operand_;    // the substituted operand of #if, #elif or #include
    std::string include_name_;
    bool include_angled_ = false;
    size_t credit_ = INITIAL_CREDIT;  // substitution steps left in this pass
};

}  // namespace koral::preprocessor_detail
