// Buffered text output with the DOS line ends every koral output uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace koral {

// One output stream: a file or the console. Every '\n' written through
// put/write/print becomes CR LF; write_raw bypasses the translation (binary
// object images). Output is collected in a large buffer and flushed rarely,
// because the listing of a big source is written row by row.
class OutStream {
public:
    OutStream() = default;
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    ~OutStream();

    bool open(const std::string& path);  // create or truncate
    void attach(std::FILE* file);        // stdout / stderr, never closed
    bool is_open() const { return file_ != nullptr; }

    void put(char c)
    {
        if (c == '\n') {
            reserve(2);
            buffer_.push_back('\r');
        } else {
            reserve(1);
        }
        buffer_.push_back(c);
    }
    void write(std::string_view text);
    void write_raw(const void* data, size_t size);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void spaces(int count);
    void hex(uint32_t value, int digits);  // lower-case, zero padded
    void dec(uint32_t value, int digits);  // zero padded to at least digits

    void flush();
    bool close();  // false when flushing or closing failed

private:
    void reserve(size_t n)
    {
        if (buffer_.size() + n > BUFFER_LIMIT) flush();
    }
    static constexpr size_t BUFFER_LIMIT = 1 << 16;

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    std::string buffer_;
};

// The console (standard output) and standard error.
OutStream& console();
OutStream& error_stream();

}  // namespace koral
