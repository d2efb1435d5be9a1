// Buffered text output with the DOS line ends every koral output uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "output/hex_digits.h"

namespace koral {

// One output stream: a file or the console. Every '\n' written through
// put/write/print becomes CR LF (standard error keeps plain LF); write_raw
// bypasses the translation (binary object images). Output is collected in a large buffer of its own and
// flushed rarely, because the listing of a big source is written row by row;
// the small writers are inline for the same reason.
class OutStream {
public:
    constexpr OutStream() = default;
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    ~OutStream();

    bool open(const std::string& path);  // create or truncate
    void attach(std::FILE* file);        // stdout / stderr, never closed
    bool is_open() const { return file_ != nullptr || memory_ != nullptr; }

    // Written into text instead of a file (a run held in memory): nothing
    // can fail, commit keeps it, discard empties it.
    void open_memory(std::string* text);

    // An output file of the run. A regular file (or a link to one) is
    // written to a temporary file in its folder, which commit() renames over
    // it; until then it is left as it was, so a run that is killed or fails
    // changes nothing. A character device or a FIFO is written straight
    // into. Anything else (a directory, a socket) is refused, as is a
    // folder that takes no new file: false, with failure_reason() set.
    bool open_replacing(const std::string& path);
    // Whether the stream writes straight into its target (a device, a FIFO).
    bool writes_through() const { return direct_; }
    // The file a committed stream replaces (the real file behind a link).
    const std::string& target() const { return target_; }
    // Writes what is buffered and renames the temporary file over the
    // target; false, with the temporary file removed and the target as it
    // was, when any write, the close or the rename failed.
    bool commit();
    // Drops what a replacing stream wrote; the target stays as it was.
    void discard();

    // Whether any write so far failed, and the system's reason for the
    // first failure.
    bool failed() const { return failed_; }
    std::string failure_reason() const;

    // Bytes handed to the file so far (what is buffered not included).
    uint64_t bytes_written() const { return written_; }
    // The position where the next byte will stand.
    uint64_t position() const { return written_ + used_; }
    // Cuts a file written so far back to an earlier position; false when
    // the target cannot be cut (a device, a FIFO).
    bool truncate_to(uint64_t position);

    // Called once, with the stream, when more than limit bytes have been
    // written from now on (looked at whenever the buffer is flushed, so the
    // call comes within a buffer's length of the limit). 0: no limit.
    using LimitHandler = void (*)(OutStream& stream);
    void set_limit(uint64_t limit, LimitHandler handler)
    {
        limit_ = limit == 0 ? 0 : written_ + used_ + limit;
        limit_handler_ = handler;
    }

    // Plain LF line ends instead of CR LF.
    void set_lf_line_ends() { crlf_ = false; }

    // Everything written from now on is dropped (a console that must stay
    // silent).
    void mute() { muted_ = true; }
    // For a while: what is written meanwhile is dropped at the next flush,
    // so flush before muting what must stay.
    void set_muted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

    // While held, what is written stays in the buffer (up to HOLD_LIMIT
    // bytes; past it the buffer goes out as usual), so that it can be cut
    // back: flushes wait for release. cut_back returns to an earlier
    // position, false when bytes after it have gone out already.
    static constexpr size_t HOLD_LIMIT = size_t{4} << 20;
    void hold() { held_ = true; }
    void release()
    {
        held_ = false;
        flush();
    }
    bool cut_back(uint64_t position)
    {
        if (position < written_ || position > written_ + used_) return false;
        used_ = static_cast<size_t>(position - written_);
        return true;
    }

    void put(char c)
    {
        char* p = room(2);
        if (c == '\n' && crlf_) *p++ = '\r';
        *p++ = c;
        used_ = static_cast<size_t>(p - buffer_.get());
    }
    void write(std::string_view text);
    void write_raw(const void* data, size_t size);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void spaces(int count)
    {
        if (count <= 0) return;
        if (static_cast<size_t>(count) > CAPACITY / 2) {
            for (int i = 0; i < count; ++i) put(' ');
            return;
        }
        char* p = room(static_cast<size_t>(count));
        std::memset(p, ' ', static_cast<size_t>(count));
        used_ += static_cast<size_t>(count);
    }

    // Lower-case hexadecimal, zero padded to digits (more when needed).
    void hex(uint32_t value, int digits)
    {
        int n = 1;
        for (uint32_t v = value >> 4; v != 0; v >>= 4) ++n;
        if (n < digits) n = digits;
        char* p = room(static_cast<size_t>(n));
        for (int i = n - 1; i >= 0; --i) {
            p[i] = HEX_DIGITS[value & 15];
            value >>= 4;
        }
        used_ += static_cast<size_t>(n);
    }

    // Decimal, zero padded to at least digits.
    void dec(uint32_t value, int digits)
    {
        int n = 1;
        for (uint32_t v = value / 10; v != 0; v /= 10) ++n;
        if (n < digits) n = digits;
        char* p = room(static_cast<size_t>(n));
        for (int i = n - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        used_ += static_cast<size_t>(n);
    }

    // Direct formatting into the buffer, for the listing rows: claim space
    // for at most n bytes (n at most CAPACITY / 2), write them from the
    // returned pointer, then commit the end of what was written.
    char* claim(size_t n) { return room(n); }
    // The same without flushing: nullptr when the buffer lacks the room, so
    // that a caller's short way makes no call.
    char* claim_unflushed(size_t n)
    {
        return used_ + n > capacity_ ? nullptr : buffer_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
    static constexpr size_t CLAIM_LIMIT = (1 << 18) / 2;

    void flush();
    // Flushes and closes a stream that open or attach gave; a replacing
    // stream commits. False when any write or the close failed.
    bool close();

private:
    static constexpr size_t CAPACITY = 1 << 18;

    // Space for n more bytes (n well below CAPACITY). The buffer is made at
    // the first write, so that a stream costs nothing until it is used (and
    // can be made at compile time): until then it has no room at all.
    char* room(size_t n)
    {
        if (used_ + n > capacity_) make_room();
        return buffer_.get() + used_;
    }
    void make_room();
    void write_out();

    bool write_all(const void* data, size_t size);
    void note_failure(int error);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    int error_ = 0;          // errno of the first failure
    bool direct_ = false;    // written straight into a device or FIFO
    uint64_t written_ = 0;
    uint64_t limit_ = 0;
    LimitHandler limit_handler_ = nullptr;
    bool crlf_ = true;
    bool muted_ = false;
    bool held_ = false;
    std::string target_;     // a replacing stream: the file it replaces
    std::string temporary_;  // and the file it writes meanwhile
    std::string* memory_ = nullptr;  // a stream held in memory writes here
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t used_ = 0;
};

// The console (standard output) and standard error.
OutStream& console();
OutStream& error_stream();

}  // namespace koral
