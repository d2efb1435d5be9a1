// The parts of the MPL engine shared by its source files; nothing outside
// src/macro/mpl*.cpp includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "macro/mpl.h"

namespace koral::mpl::detail {

constexpr char DEFAULT_METACHAR = '%';
constexpr uint64_t WORK_PER_OUTPUT_LIMIT = PASS_WORK_PER_OUTPUT;  // characters of work a pass, per max_output
constexpr int CONSTRUCT_DEPTH_FACTOR = 4;
constexpr int CONSTRUCT_DEPTH_EXTRA = 8;
constexpr uint32_t LOCAL_COUNTER_MODULUS = 100000;  // LOCAL suffixes have 1 to 5 digits

inline bool is_ident_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '?';
}
inline bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Blanks, tabs and line ends: what separates the parts of a construct.
inline bool is_logical_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool equal_folded(std::string_view a, std::string_view b);
// Text quoted in a message: trimmed, on one line, cut when long.
std::string shown(std::string_view text);

// ---- Expressions (mpl_expr.cpp) ----

enum class ExprStatus : uint8_t { Ok, Bad, DivisionByZero };
struct ExprResult {
    ExprStatus status = ExprStatus::Ok;
    int32_t value = 0;  // a signed 16-bit value
};
// Evaluates an expanded expression: signed 16-bit arithmetic, 1 for true
// and 0 for false from the relations. Parentheses and prefix operators nest
// at most max_nesting deep.
ExprResult evaluate_expression(std::string_view text, bool keil_number_forms, int max_nesting);
std::string format_number(int32_t value, NumberFormat format);
// MPL tests the low bit: 1 (and 0FFFFH) is true, 0 (and NOT 1) is false.
inline bool is_true(int32_t value) { return (value & 1) != 0; }

// ---- Macros ----

struct PatternItem {
    enum class Kind : uint8_t { Param, Literal, Blank, Ident };
    Kind kind;
    std::string text;  // parameter name (folded), literal text, or identifier (folded)
};

struct MacroDef {
    std::string name;  // as written in the definition
    std::vector<PatternItem> pattern;
    std::vector<std::string> locals;  // as written
    std::string body;
    bool is_value = false;  // %SET and %MATCH results: returned as they are
};

// Splits the text after a macro name into parameters and delimiters.
// Escapes (%n) and brackets (%( )) make their characters part of a literal
// delimiter; blanks next to a literal delimiter are dropped.
std::vector<PatternItem> parse_pattern(std::string_view text, char meta, bool fold);

struct StateData {
    explicit StateData(const MplOptions& o) : options(o) {}
    void reset();
    std::string key(std::string_view name) const;  // the map key of a name

    MplOptions options;
    std::unordered_map<std::string, std::shared_ptr<const MacroDef>> macros;
    char metachar = DEFAULT_METACHAR;
    uint32_t local_counter = 0;
    uint32_t calls = 0;   // user macro calls and loop iterations this pass
    uint64_t work = 0;    // characters scanned and produced by expansions this pass
    bool exhausted = false;  // a pass budget ran out: later calls give nothing
};

// ---- Input ----

// The source lines a top-level construct has read so far. Lines are added
// as constructs need them; text is dropped only between constructs.
class SourceBuffer {
public:
    SourceBuffer(LineSource& source, uint32_t max_open_lines) : source_(source), max_open_lines_(max_open_lines) {}

    // The next line of the file, not yet added; false at its end.
    bool read(std::string_view& line, uint32_t& number);
    void add(std::string_view line, uint32_t number);
    // The next line for a construct; false at the end of the file or once
    // the construct has read max_open_lines lines.
    bool pull_for_construct();
    // The next line between constructs; false at the end of the file.
    bool pull();
    void start_construct() { construct_lines_ = 0; }
    void clear();
    uint32_t line_at(size_t pos) const;
    uint32_t last_line() const { return lines_.empty() ? last_number_ : lines_.back().second; }
    size_t line_count() const { return lines_.size(); }

    std::string text;

private:
    LineSource& source_;
    uint32_t max_open_lines_;
    uint32_t construct_lines_ = 0;
    std::vector<std::pair<size_t, uint32_t>> lines_;  // start offset, line number
    uint32_t last_number_ = 0;
    bool eof_ = false;
};

// Text being scanned: a macro body or argument in memory, or the source
// lines, which grow when a construct reads past the end of what is there.
class Stream {
public:
    Stream(std::string_view text, uint32_t origin_line, uint64_t* work)
        : data_(text.data()), size_(text.size()), origin_line_(origin_line), work_(work)
    {
    }
    explicit Stream(SourceBuffer& source) : source_(&source) { resync(); }

    bool at_end() { return pos_ >= size_ && !refill(); }
    // Whether the character k places ahead exists (reading lines as needed).
    bool has(size_t k)
    {
        while (pos_ + k >= size_) {
            if (!refill()) return false;
        }
        return true;
    }
    char peek(size_t k = 0) const { return data_[pos_ + k]; }
    void advance(size_t n = 1)
    {
        pos_ += n;
        if (work_) *work_ += n;
    }
    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    void seek(size_t pos) { pos_ = pos; }
    const char* data() const { return data_; }
    uint32_t line_at(size_t pos) const { return source_ ? source_->line_at(pos) : origin_line_; }
    uint32_t line() const { return line_at(pos_); }
    // After the source buffer changed outside the stream.
    void resync()
    {
        data_ = source_->text.data();
        size_ = source_->text.size();
    }
    void restart() { pos_ = 0; resync(); }

private:
    bool refill()
    {
        if (!source_ || !source_->pull_for_construct()) return false;
        resync();
        return true;
    }

    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    SourceBuffer* source_ = nullptr;
    uint32_t origin_line_ = 0;
    uint64_t* work_ = nullptr;
};

// ---- Expansion (mpl_scan.cpp, mpl_builtins.cpp) ----

std::string read_identifier(Stream& in);

// Where an expansion writes: the text and the size it may not pass.
struct Sink {
    std::string* text;
    size_t limit;
};

// The user macro whose body is being expanded, with its parameters and
// local symbols bound.
struct Frame {
    const MacroDef* macro = nullptr;
    std::vector<std::pair<std::string, std::string>> bindings;  // folded name, value
    const std::string* find(std::string_view key) const;
};

struct Context {
    const Frame* frame = nullptr;
    bool literal = false;  // only parameters, escapes, comments and brackets are processed
};

// What ends a scan besides the end of the text.
struct Terminator {
    enum class Kind : uint8_t {
        None,          // a body: parentheses are not counted
        Paren,         // the ')' that closes the text (consumed)
        ParenOrComma,  // a ',' or the closing ')' at depth 0 (consumed)
        Literal,       // the literal delimiter text at depth 0 (not consumed)
        Blank,         // a logical blank at depth 0 (not consumed)
        Ident,         // the identifier, standing alone, at depth 0 (not consumed)
        LastParam,     // a blank, or a ')' that opens no pair (not consumed)
    };
    Kind kind = Kind::None;
    std::string_view text;
};

enum class ScanEnd : uint8_t { End, Closed, Comma, AtTerminator, Unbalanced, Stopped };

enum class Builtin : uint8_t {
    None, Define, Set, Eval, If, While, Repeat, Exit, Len, Substr, Match,
    Eqs, Nes, Lts, Les, Gts, Ges, In, Out, Metachar,
};
Builtin find_builtin(std::string_view name);

class Expander {
public:
    Expander(StateData& state, MplHost& host) : state_(state), host_(host) {}

    // Expands the construct at the metacharacter where `in` stands (or
    // copies the metacharacter when none begins there), appending to out.
    void top_level_construct(Stream& in, std::string& out);
    // A message is given once for each line of the text read between two
    // line ends of the output.
    void start_segment() { reported_.clear(); }

private:
    // mpl_scan.cpp
    ScanEnd scan(Stream& in, Sink out, const Terminator& terminator, Context ctx);
    void construct(Stream& in, Sink out, Context ctx);
    void named_call(Stream& in, Sink out, Context ctx, std::string_view name, bool star, uint32_t line);
    void call_user(Stream& in, Sink out, Context ctx, std::shared_ptr<const MacroDef> def, bool literal_call,
                   uint32_t line);
    bool match_call(Stream& in, const MacroDef& def, Context ctx, Frame& frame, uint32_t line);
    bool match_delimiter(Stream& in, const PatternItem& item, bool first);
    bool at_terminator(Stream& in, const Terminator& terminator, bool after_ident_char);
    void escape(Stream& in, Sink out);
    void comment(Stream& in);
    ScanEnd collect_raw(Stream& in, std::string* out, uint32_t line, Context ctx);
    bool put(Sink out, std::string_view text);
    bool put(Sink out, char c);

    // mpl_builtins.cpp
    void builtin(Stream& in, Sink out, Context ctx, Builtin which, bool star, uint32_t line);
    void define(Stream& in, Context ctx, bool literal, uint32_t line);
    void set(Stream& in, Context ctx, uint32_t line);
    void eval(Stream& in, Sink out, Context ctx, uint32_t line);
    void if_function(Stream& in, Sink out, Context ctx, uint32_t line);
    void while_function(Stream& in, Sink out, Context ctx, uint32_t line);
    void repeat_function(Stream& in, Sink out, Context ctx, uint32_t line);
    bool loop_body(const std::string& body, Sink out, Context ctx, uint32_t line);
    void substr(Stream& in, Sink out, Context ctx, uint32_t line);
    void match(Stream& in, Context ctx, uint32_t line);
    void compare(Stream& in, Sink out, Context ctx, Builtin which, uint32_t line);
    void metachar(Stream& in, Context ctx, uint32_t line);
    bool open_paren(Stream& in, std::string_view what, Context ctx, uint32_t line);
    bool skip_to_paren(Stream& in);
    bool keyword(Stream& in, std::string_view word);
    bool expanded_arg(Stream& in, std::string& value, Context ctx, std::string_view what, uint32_t line);
    bool expanded_arg_before_comma(Stream& in, std::string& value, Context ctx, std::string_view what,
                                   uint32_t line);
    bool raw_arg(Stream& in, std::string& value, Context ctx, std::string_view what, uint32_t line);
    bool expand_text(const std::string& text, std::string& value, Context ctx, uint32_t line);
    bool evaluate(std::string_view text, int32_t& value, Context ctx, uint32_t line, std::string_view numeric_of);
    bool loop_iteration(Context ctx, uint32_t line);
    void set_value(std::string_view name, std::string value);

    // Diagnostics and bounds.
    void error(std::string message, uint32_t line, Context ctx);
    void not_closed(std::string_view what, uint32_t line, Context ctx);
    void stop_pass(uint32_t line, Context ctx);  // a pass budget ran out
    void abort_construct() { aborting_ = true; }
    bool stopping() const { return aborting_ || exiting_; }
    size_t max_output() const { return state_.options.limits.max_output; }
    uint64_t work_limit() const { return uint64_t{state_.options.limits.max_output} * WORK_PER_OUTPUT_LIMIT; }
    std::string key(std::string_view name) const { return state_.key(name); }

    StateData& state_;
    MplHost& host_;
    bool aborting_ = false;  // a bound was hit: the top-level construct ends at once
    bool exiting_ = false;   // %EXIT: the innermost macro body or loop ends
    int construct_depth_ = 0;
    int call_depth_ = 0;
    int exitables_ = 0;  // macro bodies and loop bodies being expanded
    uint32_t construct_line_ = 0;          // where the top-level construct began
    const Frame* active_frame_ = nullptr;  // the innermost macro body being expanded
    std::set<std::pair<std::string, uint32_t>> reported_;  // this segment's messages
};

}  // namespace koral::mpl::detail
