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
    OutStream() = default;
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    ~OutStream();

    bool open(const std::string& path);  // create or truncate
    void attach(std::FILE* file);        // stdout / stderr, never closed
    bool is_open() const { return file_ != nullptr; }

    // Written to a temporary file in path's folder, which close() renames
    // over path. Until then path is left as it was: a run that is killed,
    // that fails, or whose stream is discarded changes nothing. Fails as
    // open would (no folder, a read-only file, a directory of that name).
    bool open_replacing(const std::string& path);
    // Drops what a replacing stream wrote; path stays as it was.
    void discard();

    // Plain LF line ends instead of CR LF.
    void set_lf_line_ends() { crlf_ = false; }

    // Everything written from now on is dropped (a console that must stay
    // silent).
    void mute() { muted_ = true; }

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
        return used_ + n > CAPACITY ? nullptr : buffer_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
    static constexpr size_t CLAIM_LIMIT = (1 << 18) / 2;

    void flush();
    bool close();  // false when flushing, closing or renaming failed

private:
    static constexpr size_t CAPACITY = 1 << 18;

    // Space for n more bytes (n well below CAPACITY).
    char* room(size_t n)
    {
        if (used_ + n > CAPACITY) flush();
        return buffer_.get() + used_;
    }

    bool write_all(const void* data, size_t size);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    bool crlf_ = true;
    bool muted_ = false;
    std::string target_;     // a replacing stream: the file it replaces
    std::string temporary_;  // and the file it writes meanwhile
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(CAPACITY);
    size_t used_ = 0;
};

// The console (standard output) and standard error.
OutStream& console();
OutStream& error_stream();

}  // namespace koral
