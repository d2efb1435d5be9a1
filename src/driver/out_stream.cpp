/*
 * Collects output in a string buffer and hands it to a C FILE when the buffer is full, on flush or
 * on close. Text passes through write, which turns '\n' into CR LF, while write_raw empties the
 * buffer and goes straight to the file. A failed write sets failed_, which stays set until the
 * next open or attach, so callers can write without checking and ask close once at the end.
 */
#include "driver/out_stream.h"

#include <cstdarg>

namespace koral {

// The result of close is lost here; a caller that must know about write errors calls close itself
// first.
OutStream::~OutStream()
{
    close();
}

bool OutStream::open(const std::string& path)
{
    close();
    file_ = std::fopen(path.c_str(), "wb");
    // Ownership decides whether close calls fclose; attached files are left open.
    owned_ = file_ != nullptr;
    failed_ = false;
    buffer_.reserve(BUFFER_LIMIT);
    return file_ != nullptr;
}

void OutStream::attach(std::FILE* file)
{
    close();
    file_ = file;
    owned_ = false;
    failed_ = false;
    buffer_.reserve(BUFFER_LIMIT);
}

void OutStream::write(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view piece = text.substr(start, end - start);
        // Leaves room for the line end too, so that CR LF needs no check of its own below.
        reserve(piece.size() + 2);
        if (piece.size() > BUFFER_LIMIT) {
            // A piece larger than the whole buffer is written directly, after what was buffered
            // before it, to keep the order.
            flush();
            if (file_ && std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size())
                failed_ = true;
        } else {
            buffer_.append(piece);
        }
        if (nl == std::string_view::npos) break;
        buffer_.append("\r\n");
        start = nl + 1;
    }
}

void OutStream::write_raw(const void* data, size_t size)
{
    // Buffered text must reach the file before the raw bytes.
    flush();
    if (file_ && size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
}

void OutStream::print(const char* format, ...)
{
    char local[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args; the copy serves a second pass when the text does not fit.
    // Up to 511 characters fit beside the terminator.
    va_copy(copy, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(n) < sizeof local) {
        write(std::string_view(local, static_cast<size_t>(n)));
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        big.resize(static_cast<size_t>(n));
        write(big);
    }
    va_end(copy);
}

void OutStream::spaces(int count)
{
    if (count <= 0) return;
    reserve(static_cast<size_t>(count));
    buffer_.append(static_cast<size_t>(count), ' ');
}

// Digits are produced lowest first and then emitted backwards. digits is a minimum: 0x1f with 4
// gives "001f", while 0x12345 with 4 keeps all five. The do loop makes zero yield one digit.
void OutStream::hex(uint32_t value, int digits)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    char tmp[16];
    int n = 0;
    do {
        tmp[n++] = DIGITS[value & 15];
        value >>= 4;
    } while (value != 0 && n < 16);
    reserve(static_cast<size_t>(digits > n ? digits : n));
    for (int i = n; i < digits; ++i) buffer_.push_back('0');
    while (n > 0) buffer_.push_back(tmp[--n]);
}

void OutStream::dec(uint32_t value, int digits)
{
    char tmp[16];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    reserve(static_cast<size_t>(digits > n ? digits : n));
    for (int i = n; i < digits; ++i) buffer_.push_back('0');
    while (n > 0) buffer_.push_back(tmp[--n]);
}

void OutStream::flush()
{
    if (!buffer_.empty()) {
        if (file_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            failed_ = true;
        // Cleared even after a failure or without a file, so the buffer cannot grow without bound.
        buffer_.clear();
    }
    if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool OutStream::close()
{
    if (!file_) return true;
    flush();
    // Covers every failure since the file was opened, not just that of the last flush.
    bool ok = !failed_;
    if (owned_ && std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    owned_ = false;
    return ok;
}

OutStream& console()
{
    static OutStream stream;
    static bool attached = false;
    // Attaches once: attach closes first, so repeating it would flush the buffer at every call.
    if (!attached) {
        stream.attach(stdout);
        attached = true;
    }
    return stream;
}

OutStream& error_stream()
{
    static OutStream stream;
    static bool attached = false;
    if (!attached) {
        stream.attach(stderr);
        attached = true;
    }
    return stream;
}

}  // namespace koral
