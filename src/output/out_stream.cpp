#include "output/out_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>

namespace koral {

OutStream::~OutStream()
{
    close();
}

bool OutStream::open(const std::string& path)
{
    close();
    file_ = std::fopen(path.c_str(), "wb");
    owned_ = file_ != nullptr;
    failed_ = false;
    return file_ != nullptr;
}

void OutStream::attach(std::FILE* file)
{
    close();
    file_ = file;
    owned_ = false;
    failed_ = false;
}

void OutStream::write(std::string_view text)
{
    while (!text.empty()) {
        size_t nl = text.find('\n');
        size_t piece = nl == std::string_view::npos ? text.size() : nl;
        // Copy in chunks that always fit the buffer.
        size_t done = 0;
        while (done < piece) {
            size_t chunk = std::min(piece - done, CAPACITY / 2);
            std::memcpy(room(chunk), text.data() + done, chunk);
            used_ += chunk;
            done += chunk;
        }
        if (nl == std::string_view::npos) break;
        put('\n');
        text.remove_prefix(nl + 1);
    }
}

// Straight to the file descriptor: the buffer here is large already, and
// a second copy through stdio would only cost time.
bool OutStream::write_all(const void* data, size_t size)
{
    if (!file_) return true;
    int fd = fileno(file_);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void OutStream::write_raw(const void* data, size_t size)
{
    flush();
    if (!write_all(data, size)) failed_ = true;
}

void OutStream::print(const char* format, ...)
{
    char local[512];
    va_list args;
    va_start(args, format);
    va_list copy;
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

void OutStream::flush()
{
    if (used_ > 0) {
        if (!write_all(buffer_.get(), used_)) failed_ = true;
        used_ = 0;
    }
    if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool OutStream::close()
{
    if (!file_) return true;
    flush();
    bool ok = !failed_;
    if (owned_ && std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    owned_ = false;
    return ok;
}

namespace {

OutStream& attached_stream(OutStream& stream, std::FILE* file)
{
    if (!stream.is_open()) stream.attach(file);
    return stream;
}

}  // namespace

OutStream& console()
{
    static OutStream stream;
    return attached_stream(stream, stdout);
}

OutStream& error_stream()
{
    static OutStream stream;
    return attached_stream(stream, stderr);
}

}  // namespace koral
