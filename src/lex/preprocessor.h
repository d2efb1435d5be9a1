// The C preprocessor lines of ASM51 sources (#define, #if, #include ...):
// a pass over each line before the assembler reads it. The engine holds
// its own state (definitions, the #if blocks of each file, an open /* */
// comment) and reaches the rest of koral only through PreprocessorHost.
//
// Per line the caller asks needs(); only when it says yes does the line go
// through process(), which says whether to assemble it (and which text),
// to list it only, or to read an include file named by include_name().
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace koral {

class PreprocessorHost {
public:
    virtual ~PreprocessorHost() = default;
    // A counted error at the current line. Warnings begin with "Warning".
    virtual void report(std::string_view message) = 0;
    // The number of the line being read, for the messages that name where
    // an #if was opened.
    virtual uint32_t line_number() const = 0;
};

enum class LineAction : uint8_t {
    Assemble,  // assemble `text` (the line as read when nothing was replaced, else the substituted copy)
    Skip,      // a preprocessor line, or a line inside a false branch: list it, do not assemble it
    Include,   // a #include: list the line, then read the file named by include_name()
};

namespace preprocessor_detail {
class Engine;
}

class Preprocessor {
public:
    Preprocessor();
    ~Preprocessor();
    Preprocessor(Preprocessor&&) noexcept;
    Preprocessor& operator=(Preprocessor&&) noexcept;

    // Whether the line must go through process() at all: its first
    // non-blank character is '#', or a name is defined, or a false branch,
    // an open /* comment or a continued directive is in progress. A line
    // with a '/' also goes through, as it may open a comment that hides
    // later '#' lines.
    bool needs(std::string_view line) const
    {
        if (engaged_) return true;
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return false;
        return line[i] == '#' || std::memchr(line.data() + i, '/', line.size() - i) != nullptr;
    }

    // Whether every line must go through process(): a name is defined, or
    // a false branch, an open /* comment or a continued directive is in
    // progress.
    bool engaged() const { return engaged_; }
    // Engaged only by its definitions: a line that holds no name outside
    // its comments (a comment or blank line) need not go through process().
    bool names_only() const { return engaged_ && !follows_; }

    // line: one line as read, ending in '\n' unless it is a file's last
    // line. text is set to what to assemble: the line itself, or a copy
    // valid until the next call.
    LineAction process(std::string_view line, std::string_view& text, PreprocessorHost& host);

    // After Include: the file name as written between the quotes or the
    // angle brackets.
    const std::string& include_name() const;
    bool include_is_angled() const;

    // A file begins / ends (the main file and every include): each file has
    // its own #if blocks and comment state; leave_file reports the blocks
    // left open and restores the including file's state.
    void enter_file();
    void leave_file(PreprocessorHost& host);

    // The start of each assembler pass: no definitions, no open blocks.
    // Names given with define() must be given again after it.
    void reset();

    // A definition made before the source (a command-line name): as
    // "#define NAME TEXT"; NAME may carry a parameter list ("MAX(a,b)").
    // False, defining nothing, when NAME is not a name or the list is bad.
    // The last definition of a name wins, without a warning.
    bool define(std::string_view name, std::string_view text);
    bool is_defined(std::string_view name) const;

private:
    void update_engaged();

    std::unique_ptr<preprocessor_detail::Engine> engine_;
    bool engaged_ = false;
    bool follows_ = false;
};

}  // namespace koral
