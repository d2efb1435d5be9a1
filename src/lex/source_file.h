// Source text read through a large buffer of its own: CR and NUL bytes are
// dropped, 0x1A ends the file, a UTF-8 byte-order mark at the start is
// skipped, and a line holds at most SOURCE_LINE_MAX characters (the rest of
// a longer one is dropped and the line is marked as cut).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace koral {

// The texts a run held in memory reads instead of files, by name.
using MemorySources = std::map<std::string, std::string, std::less<>>;

constexpr size_t SOURCE_LINE_MAX = 16384;
constexpr size_t SOURCE_READ_BLOCK = 1 << 18;  // bytes asked of each read

// How a block's line feeds are found: a byte at a time, or 16 or 32 bytes
// at a time where the processor has SSE2 or AVX2. All give the same lines;
// the reader takes the fastest the processor runs.
enum class ScanPath : uint8_t { Plain, Sse2, Avx2 };
bool scan_path_runs(ScanPath path);
ScanPath scan_path();
// For tests that read through each path: false, with nothing changed,
// when the processor cannot run it.
bool set_scan_path(ScanPath path);

class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    // Only a regular file opens: a directory, a device or a FIFO is refused
    // without reading from it or waiting for a writer (failure_reason says
    // why). A run held in memory reads its texts instead (use_memory_sources).
    bool open(const std::string& path);
    // A file of the file system whatever the run reads (8051.defs).
    bool open_file(const std::string& path);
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
            const size_t at = next_line_feed(pos_);
            if (at - pos_ <= SOURCE_LINE_MAX) {
                line = std::string_view(buffer_.get() + pos_, at + 1 - pos_);
                pos_ = at + 1;
                line_cut_ = false;
                return true;
            }
        }
        return read_line_across(storage, line);
    }

    // Whether the line read last was longer than SOURCE_LINE_MAX.
    bool line_cut() const { return line_cut_; }

    // A pass that rewrites the lines holding one character (MPL and its
    // metacharacter) reads the rest of the file its own way from the first
    // line that may hold it, and pays nothing per line before: each block is
    // looked through for the character as it is read. While c is watched,
    // read_line returns false, with watch_stopped() true, instead of handing
    // out a line that has bytes of a block holding c; that line is held
    // (take_held_line). '\0' watches nothing, as after open and rewind.
    void watch_for(char c)
    {
        watched_ = c;
        watch_stopped_ = false;
    }
    char watched() const { return watched_; }
    bool watch_stopped() const { return watch_stopped_; }
    // Makes the next read_line stop as a watched character does, with no
    // line held: the character to look for changed.
    void stop_watching();
    // The line held when the watch stopped; false when none is.
    bool take_held_line(std::string& line);

    // Whether line, the last one read, may hold c: false only where the
    // block it lies in holds no c up to its end. One search per c met, not
    // one per line: a block's next c is kept until a line passes it. A
    // line copied out of the block (storage) may always hold it.
    bool may_hold(std::string_view line, char c)
    {
        // Addresses as numbers: the line may lie in storage, apart from
        // the block.
        const auto begin = reinterpret_cast<uintptr_t>(line.data());
        if (begin >= held_searched_ && begin + line.size() <= held_next_ && next_held_char_ == c)
            return false;
        return may_hold_slow(line, c);
    }

    // Bytes read from the file since it was opened (every rewind included).
    uint64_t bytes_read() const { return bytes_read_; }

    // Whether opening or reading failed, and the system's reason.
    bool failed() const { return error_ != 0; }
    const std::string& path() const { return path_; }
    // Whether the open failed because there is no such file.
    bool missing() const;
    std::string failure_reason() const;

private:
    // Blocks keep this many zero bytes after their end: the line feeds are
    // marked 64 bytes at a time.
    static constexpr size_t BLOCK_PADDING = 64;
    static constexpr size_t FEED_WORDS = (SOURCE_READ_BLOCK + BLOCK_PADDING) / 64;

    // Where the first line feed at or after offset from of the block is;
    // SIZE_MAX when the block has none. Each block's line feeds are marked
    // in one bit per byte as it is read, so a line costs one word or two
    // instead of a search through its bytes.
    size_t next_line_feed(size_t from) const
    {
        size_t i = from / 64;
        const uint64_t first = line_feeds_[i] >> (from % 64);
        if (first != 0) return from + static_cast<size_t>(__builtin_ctzll(first));
        for (++i; i < feed_words_; ++i)
            if (line_feeds_[i] != 0) return i * 64 + static_cast<size_t>(__builtin_ctzll(line_feeds_[i]));
        return SIZE_MAX;
    }
    // Marks the line feeds of the block as read and cleaned.
    void mark_line_feeds();
    // The same for a block as read, where the check that it needs no
    // cleaning costs little on the way; false, with the marks not to be
    // used, when the block needs cleaning or was not checked.
    bool mark_if_clean();
    void clean_block();

    bool read_line_across(std::string& storage, std::string_view& line);
    bool may_hold_slow(std::string_view line, char c);
    void allocate_buffers();
    bool fill();
    bool read_slow(std::string& line);

    std::string path_;
    int fd_ = -1;
    const std::string* memory_ = nullptr;  // a text of a run held in memory
    size_t memory_read_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<uint64_t[]> line_feeds_;
    size_t feed_words_ = 0;  // the words of line_feeds_ the block covers
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool at_start_ = true;  // the next block is the file's first
    bool end_mark_ = false;  // a 0x1A was met: the current block is the last
    bool line_cut_ = false;
    char watched_ = '\0';
    // may_hold: the block's next next_held_char_ at or after the line it
    // was asked for (the block's end when none); nothing in a fresh block,
    // where the first line asks again.
    uintptr_t held_searched_ = 0;  // where the search began: the address of a line
    uintptr_t held_next_ = 0;      // the address of the c it found, or of the block's end
    char next_held_char_ = '\0';
    bool watch_stopped_ = false;
    bool watch_hit_ = false;    // a block read holds the watched character
    bool stop_forced_ = false;  // stop_watching: end_ is held in forced_end_
    size_t forced_end_ = 0;
    bool has_held_ = false;
    std::string held_;
    uint64_t bytes_read_ = 0;
    int error_ = 0;           // errno, or NOT_REGULAR
};

}  // namespace koral
