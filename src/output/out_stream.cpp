#include "output/out_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>

namespace koral {

namespace {

// The temporary files being written, so that an interrupt or a termination
// request removes them (a kill cannot be caught; it leaves one behind, but
// never a damaged output).
constexpr size_t MAX_PENDING = 8;
std::array<const char* volatile, MAX_PENDING> pending_files{};

extern "C" void remove_pending_files(int signal_number)
{
    for (const char* path : pending_files)
        if (path != nullptr) ::unlink(path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_signals()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller ignores stays ignored.
        if (std::signal(signal_number, remove_pending_files) == SIG_IGN)
            std::signal(signal_number, SIG_IGN);
    }
}

void set_pending(const std::string* path, const std::string& old)
{
    for (auto& slot : pending_files) {
        if (path == nullptr ? slot == old.c_str() : slot == nullptr) {
            slot = path ? path->c_str() : nullptr;
            return;
        }
    }
}

mode_t creation_mode()
{
    // The mode a plain create would give: umask can only be read by setting it.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

OutStream::~OutStream()
{
    // An unfinished replacing stream must not replace anything.
    if (!temporary_.empty()) discard();
    close();
}

bool OutStream::open_replacing(const std::string& requested)
{
    close();
    // Through a symbolic link, as a plain create would write: the file it
    // names is replaced, the link stays.
    std::string path = requested;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 &&
        (S_ISDIR(info.st_mode) || ::access(path.c_str(), W_OK) != 0))
        return false;
    const size_t slash = path.rfind('/');
    const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    std::string temporary = path.substr(0, name_at) + "." + path.substr(name_at) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, creation_mode());
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    owned_ = true;
    failed_ = false;
    target_ = path;
    temporary_ = std::move(temporary);
    watch_signals();
    set_pending(&temporary_, temporary_);
    return true;
}

void OutStream::discard()
{
    if (temporary_.empty()) return;
    used_ = 0;
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
    set_pending(nullptr, temporary_);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    target_.clear();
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
    if (muted_) return;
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
    if (muted_) used_ = 0;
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
    if (!temporary_.empty()) {
        if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) ok = false;
        set_pending(nullptr, temporary_);
        if (!ok) ::unlink(temporary_.c_str());
        temporary_.clear();
        target_.clear();
    }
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
    // Tools read standard error line by line: plain LF, as on every Unix.
    stream.set_lf_line_ends();
    return attached_stream(stream, stderr);
}

}  // namespace koral
