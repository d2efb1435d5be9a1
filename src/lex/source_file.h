// Source text read through a large buffer of its own: CR and NUL bytes are
// dropped, 0x1A ends the file, a UTF-8 byte-order mark at the start is
// skipped, and a line holds at most SOURCE_LINE_MAX characters (the rest of
// a longer one is dropped and the line is marked as cut).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace koral {

constexpr size_t SOURCE_LINE_MAX = 16384;
constexpr size_t SOURCE_READ_BLOCK = 1 << 18;  // bytes asked of each read

class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    // Only a regular file opens: a directory, a device or a FIFO is refused
    // without reading from it or waiting for a writer (failure_reason says
    // why).
    bool open(const std::string& path);
    void close();
    void rewind();

    // Next line (at most SOURCE_LINE_MAX characters, ending in '\n' when
    // the line had one) into line; false at the end of the file or when
    // reading failed.
    bool read_line(std::string& line);

    // The same, without copying where it can: line views either the read
    // buffer (valid until the next read) or storage. Either way the text
    // ends at its line feed or at a NUL. Inline: it runs for every line of
    // every pass.
    bool read_line(std::string& storage, std::string_view& line)
    {
        // A whole line inside the block is handed out where it lies; it
        // ends with its line feed, which ends the line for every reader.
        if (pos_ < end_) {
            const char* start = buffer_.get() + pos_;
            const size_t limit = end_ - pos_ < SOURCE_LINE_MAX + 1 ? end_ - pos_ : SOURCE_LINE_MAX + 1;
            const size_t span = find_line_feed(start, limit);
            if (span != 0) {
                pos_ += span;
                line_cut_ = false;
                line = std::string_view(start, span);
                return true;
            }
        }
        return read_line_across(storage, line);
    }

    // Whether the line read last was longer than SOURCE_LINE_MAX.
    bool line_cut() const { return line_cut_; }

    // Whether opening or reading failed, and the system's reason.
    bool failed() const { return error_ != 0; }
    const std::string& path() const { return path_; }
    // Whether the open failed because there is no such file.
    bool missing() const;
    std::string failure_reason() const;

private:
    // Blocks keep this many readable bytes after their end: the line feed
    // search loads whole 16-byte groups.
    static constexpr size_t BLOCK_PADDING = 16;

    // The length of the line at p up to and including its line feed, or 0
    // when none of the n bytes is one.
    static size_t find_line_feed(const char* p, size_t n);

    bool read_line_across(std::string& storage, std::string_view& line);
    bool fill();
    bool read_slow(std::string& line);

    std::string path_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool at_start_ = true;  // the next block is the file's first
    bool end_mark_ = false;  // a 0x1A was met: the current block is the last
    bool line_cut_ = false;
    int error_ = 0;           // errno, or NOT_REGULAR
};

}  // namespace koral
