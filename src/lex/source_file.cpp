#include "lex/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "lex/lex_state.h"
#include "output/buffer_pool.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace koral {

namespace {

constexpr char END_MARK = 0x1A;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Not an errno: the name opened, but as something other than a plain file.
constexpr int NOT_REGULAR = -1;

// Removes every CR and NUL byte of data[from, n) in place; returns the new
// length. NUL bytes come in long runs (a sparse or zero-filled file), so a
// run of them is stepped over eight bytes at a time; other bytes are copied
// without a branch on whether they are kept.
size_t drop_cr_and_nul(char* data, size_t n, size_t from)
{
    size_t out = from;
    size_t i = from;
    while (i < n) {
        const char c = data[i];
        if (c == '\0') {
            ++i;
            for (uint64_t word = 0; i + sizeof word <= n; i += sizeof word) {
                std::memcpy(&word, data + i, sizeof word);
                if (word != 0) break;
            }
            continue;
        }
        data[out] = c;
        out += c != '\r';
        ++i;
    }
    return out;
}

}  // namespace

SourceFile::~SourceFile()
{
    close();
    if (buffer_) {
        BufferPool<char>::give_back(std::move(buffer_), SOURCE_READ_BLOCK + BLOCK_PADDING);
        BufferPool<uint64_t>::give_back(std::move(line_feeds_), FEED_WORDS);
    }
}

bool SourceFile::open(const std::string& path)
{
    const MemorySources* memory = lex_state().memory_sources;
    if (memory == nullptr) return open_file(path);
    close();
    path_ = path;
    error_ = 0;
    bytes_read_ = 0;
    const auto found = memory->find(path);
    if (found == memory->end()) {
        error_ = ENOENT;
        return false;
    }
    memory_ = &found->second;
    allocate_buffers();
    rewind();
    return true;
}

void SourceFile::allocate_buffers()
{
    // Never zeroed: only what was read is looked at.
    if (!buffer_) {
        buffer_ = BufferPool<char>::take(SOURCE_READ_BLOCK + BLOCK_PADDING);
        line_feeds_ = BufferPool<uint64_t>::take(FEED_WORDS);
    }
}

bool SourceFile::open_file(const std::string& path)
{
    close();
    path_ = path;
    error_ = 0;
    bytes_read_ = 0;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the file type
    // is checked before anything is read.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = S_ISDIR(info.st_mode) ? EISDIR : NOT_REGULAR;
        close();
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    allocate_buffers();
    rewind();
    return true;
}

void SourceFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    memory_ = nullptr;
}

void SourceFile::rewind()
{
    if (fd_ >= 0) ::lseek(fd_, 0, SEEK_SET);
    memory_read_ = 0;
    pos_ = end_ = 0;
    feed_words_ = 0;
    eof_ = false;
    at_start_ = true;
    end_mark_ = false;
    line_cut_ = false;
    watched_ = '\0';
    watch_stopped_ = watch_hit_ = stop_forced_ = has_held_ = false;
}

void SourceFile::stop_watching()
{
    if (watched_ == '\0' || stop_forced_) return;
    // The inline read finds no line left in the block and asks
    // read_line_across, which stops and puts the end back.
    stop_forced_ = true;
    forced_end_ = end_;
    end_ = pos_;
}

bool SourceFile::take_held_line(std::string& line)
{
    if (!has_held_) return false;
    has_held_ = false;
    line = std::move(held_);
    return true;
}

bool SourceFile::missing() const
{
    return error_ == ENOENT || error_ == ENOTDIR;
}

std::string SourceFile::failure_reason() const
{
    if (error_ == NOT_REGULAR) return "Not a regular file";
    return std::strerror(error_);
}

// Reads the next block and cleans it: afterwards it holds no CR, NUL or
// end mark, and its line feeds are marked.
bool SourceFile::fill()
{
    for (;;) {
        if (eof_ || end_mark_ || (fd_ < 0 && memory_ == nullptr)) return false;
        ssize_t n;
        if (memory_ != nullptr) {
            n = static_cast<ssize_t>(std::min(SOURCE_READ_BLOCK, memory_->size() - memory_read_));
            std::memcpy(buffer_.get(), memory_->data() + memory_read_, static_cast<size_t>(n));
            memory_read_ += static_cast<size_t>(n);
        } else {
            do {
                n = ::read(fd_, buffer_.get(), SOURCE_READ_BLOCK);
            } while (n < 0 && errno == EINTR);
        }
        if (n < 0) error_ = errno;
        if (n <= 0) {
            eof_ = true;
            feed_words_ = 0;
            return false;
        }
        char* data = buffer_.get();
        pos_ = 0;
        end_ = static_cast<size_t>(n);
        held_searched_ = held_next_ = 0;
        next_held_char_ = '\0';
        bytes_read_ += end_;
        if (at_start_) {
            at_start_ = false;
            if (std::string_view(data, end_).starts_with(BYTE_ORDER_MARK))
                pos_ = BYTE_ORDER_MARK.size();
        }
        // The padding after the text is defined, so the marking never looks
        // at bytes left over from an earlier block or at memory never
        // written, and marks nothing there.
        std::memset(data + end_, 0, BLOCK_PADDING);
        if (!mark_if_clean()) {
            clean_block();
            std::memset(data + end_, 0, BLOCK_PADDING);
            mark_line_feeds();
            // A clean block has no watched character, as its marking found.
            if (watched_ != '\0' && std::memchr(data + pos_, watched_, end_ - pos_) != nullptr)
                watch_hit_ = true;
        }
        if (pos_ < end_) return true;
    }
}

// Drops what is no text from the block: everything from an end mark on,
// and every CR and NUL byte.
void SourceFile::clean_block()
{
    char* data = buffer_.get();
    if (const void* mark = std::memchr(data + pos_, END_MARK, end_ - pos_)) {
        // Nothing after the end-of-file mark is text.
        end_ = static_cast<size_t>(static_cast<const char*>(mark) - data);
        end_mark_ = true;
    }
    const auto* cr = static_cast<const char*>(std::memchr(data + pos_, '\r', end_ - pos_));
    const auto* nul = static_cast<const char*>(std::memchr(data + pos_, '\0', end_ - pos_));
    if (cr || nul) {
        const char* first = !cr ? nul : !nul ? cr : std::min(cr, nul);
        end_ = drop_cr_and_nul(data, end_, static_cast<size_t>(first - data));
    }
}

// The line feeds of a block are marked in one bit per byte, 64 bytes to a
// word. The bytes of the last word past the end are the zero padding,
// which marks nothing.
namespace {

#if defined(__x86_64__)
// The bytes a clean block may not hold (CR, NUL, the end mark) and the
// watched character are found by their two halves: each half looks up a
// bit set in a 16-entry table, and a byte is one of them where the two
// sets meet. As cheap as comparing with the three bytes alone, so the
// watch costs a clean block nothing. Bit 0: high half 0 (NUL, CR); bit 1:
// high half 1 (the end mark); bit 2: the watched character, below 80H
// (the look-up gives nothing for a byte with its top bit set).
struct ByteClasses {
    std::array<uint8_t, 16> low{};
    std::array<uint8_t, 16> high{};
};

constexpr ByteClasses byte_classes(char watched)
{
    ByteClasses classes;
    classes.low[0x0] |= 1;
    classes.low[0xD] |= 1;
    classes.high[0x0] |= 1;
    classes.low[END_MARK & 0xF] |= 2;
    classes.high[END_MARK >> 4] |= 2;
    if (watched != '\0') {
        const auto c = static_cast<uint8_t>(watched);
        classes.low[c & 0xF] |= 4;
        classes.high[c >> 4] |= 4;
    }
    return classes;
}

struct ByteTables {
    __m256i low;
    __m256i high;
};

[[gnu::target("avx2")]] inline ByteTables load_tables(const ByteClasses& classes)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes.low.data()));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes.high.data()));
    return {_mm256_broadcastsi128_si256(low), _mm256_broadcastsi128_si256(high)};
}

// Non-zero in each byte of the group that needs cleaning or is watched.
[[gnu::target("avx2")]] inline __m256i unclean_bytes(__m256i group, const ByteTables& tables)
{
    const __m256i low_half = _mm256_shuffle_epi8(tables.low, group);
    const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi16(group, 4), _mm256_set1_epi8(0x0F));
    return _mm256_and_si256(low_half, _mm256_shuffle_epi8(tables.high, high_nibbles));
}

// Where the processor has AVX2: 32 bytes a step, and the bytes that need
// cleaning are looked for in the same step, so a clean block is read
// once. False when the block needs cleaning or holds the watched
// character; its marks are then made again once it is clean. n: the
// block's length.
[[gnu::target("avx2")]] bool mark_clean_avx2(const char* data, size_t n, uint64_t* feeds, size_t words,
                                             char watched)
{
    const ByteTables tables = load_tables(byte_classes(watched));
    const __m256i line_feed = _mm256_set1_epi8('\n');
    __m256i seen = _mm256_setzero_si256();
    for (size_t i = 0; i < words; ++i) {
        const char* block = data + i * 64;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        const auto l = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, line_feed)));
        const auto h = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, line_feed)));
        feeds[i] = uint64_t{l} | uint64_t{h} << 32;
        if (i + 1 < words) {
            seen = _mm256_or_si256(seen, _mm256_or_si256(unclean_bytes(low, tables), unclean_bytes(high, tables)));
        } else {
            // The last word's bytes past the end are the zero padding.
            const __m256i zero = _mm256_setzero_si256();
            const auto ul = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(unclean_bytes(low, tables), zero)));
            const auto uh = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(unclean_bytes(high, tables), zero)));
            const size_t tail = n - i * 64;
            const uint64_t valid = tail >= 64 ? ~uint64_t{0} : (uint64_t{1} << tail) - 1;
            if (((uint64_t{ul} | uint64_t{uh} << 32) & valid) != 0) return false;
        }
    }
    return _mm256_testz_si256(seen, seen) != 0;
}

#endif

void mark_feeds_plain(const char* data, uint64_t* feeds, size_t words)
{
    for (size_t i = 0; i < words; ++i) {
        uint64_t bits = 0;
        for (size_t b = 0; b < 64; ++b) bits |= uint64_t{data[i * 64 + b] == '\n'} << b;
        feeds[i] = bits;
    }
}

#if defined(__SSE2__)
void mark_feeds_sse2(const char* data, uint64_t* feeds, size_t words)
{
    const __m128i line_feed = _mm_set1_epi8('\n');
    for (size_t i = 0; i < words; ++i) {
        const char* block = data + i * 64;
        uint64_t bits = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i group =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
            const auto f = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(group, line_feed)));
            bits |= uint64_t{f} << (16 * part);
        }
        feeds[i] = bits;
    }
}
#endif

ScanPath fastest_scan_path()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return ScanPath::Avx2;
#endif
#if defined(__SSE2__)
    return ScanPath::Sse2;
#else
    return ScanPath::Plain;
#endif
}

// What the processor offers does not change during a run, nor between the
// runs of a process: chosen once, like the processor's feature bits.
ScanPath& chosen_scan_path()
{
    static ScanPath path = fastest_scan_path();
    return path;
}

}  // namespace

bool scan_path_runs(ScanPath path)
{
    switch (path) {
    case ScanPath::Plain:
        return true;
    case ScanPath::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case ScanPath::Avx2:
        return fastest_scan_path() == ScanPath::Avx2;
    }
    return false;
}

ScanPath scan_path()
{
    return chosen_scan_path();
}

bool set_scan_path(ScanPath path)
{
    if (!scan_path_runs(path)) return false;
    chosen_scan_path() = path;
    return true;
}

void SourceFile::mark_line_feeds()
{
    feed_words_ = (end_ + 63) / 64;
#if defined(__SSE2__)
    // The AVX2 path marks here too once a block is clean: SSE2 is there.
    if (chosen_scan_path() != ScanPath::Plain) {
        mark_feeds_sse2(buffer_.get(), line_feeds_.get(), feed_words_);
        return;
    }
#endif
    mark_feeds_plain(buffer_.get(), line_feeds_.get(), feed_words_);
}

bool SourceFile::mark_if_clean()
{
#if defined(__x86_64__)
    if (chosen_scan_path() == ScanPath::Avx2) {
        feed_words_ = (end_ + 63) / 64;
        // A watched byte with its top bit set is not looked for here: such
        // a block is looked through after it is marked.
        if (static_cast<unsigned char>(watched_) >= 0x80) return false;
        return mark_clean_avx2(buffer_.get(), end_, line_feeds_.get(), feed_words_, watched_);
    }
#endif
    return false;
}

bool SourceFile::read_line_across(std::string& storage, std::string_view& line)
{
    if (stop_forced_) {
        stop_forced_ = false;
        end_ = forced_end_;
        watched_ = '\0';
        watch_stopped_ = true;
        return false;
    }
    if (!read_line(storage)) return false;
    if (watch_hit_ && watched_ != '\0') {
        // The line has bytes of the block that holds the character.
        held_ = storage;
        has_held_ = true;
        watched_ = '\0';
        watch_stopped_ = true;
        return false;
    }
    line = storage;
    return true;
}

bool SourceFile::may_hold_slow(std::string_view line, char c)
{
    const char* data = buffer_.get();
    const size_t from = reinterpret_cast<uintptr_t>(line.data()) - reinterpret_cast<uintptr_t>(data);
    if (from >= end_) return true;  // a line copied out of the block
    const void* found = std::memchr(data + from, c, end_ - from);
    const char* next = found ? static_cast<const char*>(found) : data + end_;
    held_searched_ = reinterpret_cast<uintptr_t>(data + from);
    held_next_ = reinterpret_cast<uintptr_t>(next);
    next_held_char_ = c;
    return from + line.size() > static_cast<size_t>(next - data);
}

bool SourceFile::read_line(std::string& line)
{
    line.clear();
    line_cut_ = false;
    return read_slow(line);
}

// A line across blocks, a last line without a line feed, or a line that is
// too long: its first SOURCE_LINE_MAX characters are kept, the rest up to
// the line feed is dropped.
bool SourceFile::read_slow(std::string& line)
{
    for (;;) {
        if (pos_ == end_ && !fill()) return !line.empty() && error_ == 0;
        const char* start = buffer_.get() + pos_;
        const size_t available = end_ - pos_;
        if (line_cut_) {
            const void* nl = std::memchr(start, '\n', available);
            if (!nl) {
                pos_ = end_;
                continue;
            }
            pos_ += static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
            line.push_back('\n');
            return true;
        }
        const size_t room = SOURCE_LINE_MAX - line.size();
        if (const void* nl = std::memchr(start, '\n', std::min(available, room + 1))) {
            const size_t span = static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
            line.append(start, span);
            pos_ += span;
            return true;
        }
        const size_t taken = std::min(available, room);
        line.append(start, taken);
        pos_ += taken;
        if (line.size() == SOURCE_LINE_MAX && pos_ < end_) line_cut_ = true;
    }
}

}  // namespace koral
