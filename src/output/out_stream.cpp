#include "output/out_stream.h"

#include "output/buffer_pool.h"
#include "output/output_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace koral {

namespace {

// The temporary files being written, so that a signal that ends the
// program removes them (a kill cannot be caught; it leaves one behind, but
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

// Every signal whose default action ends the program and that a program may
// catch: a broken pipe (koral prog | head) and a file-size limit included.
constexpr int TERMINATING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,   SIGPIPE,
                                       SIGXFSZ, SIGXCPU, SIGALRM,   SIGUSR1,   SIGUSR2,
                                       SIGVTALRM, SIGPROF};

void watch_signals()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
    for (int signal_number : TERMINATING_SIGNALS) {
        // Only where the signal would end the program as it is: a signal
        // the caller ignores stays ignored (then the write that would have
        // raised it fails, and the run reports that), and a program that
        // runs koral inside it keeps its own handlers.
        struct sigaction now {};
        if (::sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = remove_pending_files;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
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

// The temporary file's name beside the target: ".NAME.XXXXXX", with NAME
// cut so that the whole stays within the length a file name may have
// wherever the target's may.
constexpr size_t TEMPORARY_NAME_ROOM = 255 - 8;

std::string temporary_pattern(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(name_at);
    if (name.size() > TEMPORARY_NAME_ROOM) name.resize(TEMPORARY_NAME_ROOM);
    return path.substr(0, name_at) + "." + name + ".XXXXXX";
}

}  // namespace

OutStream::~OutStream()
{
    // An unfinished replacing stream must not replace anything.
    if (!temporary_.empty()) discard();
    close();
    BufferPool<char>::give_back(std::move(buffer_), capacity_);
}

bool OutStream::open_replacing(const std::string& requested)
{
    close();
    failed_ = false;
    error_ = 0;
    written_ = 0;
    direct_ = false;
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
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
            // A device or a FIFO is no file to replace: renaming over it
            // would put a plain file in its place. It is written into.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                note_failure(errno);
                return false;
            }
            file_ = ::fdopen(fd, "wb");
            if (file_ == nullptr) {
                note_failure(errno);
                ::close(fd);
                return false;
            }
            owned_ = true;
            direct_ = true;
            failed_ = false;
            target_ = path;
            return true;
        }
        if (!S_ISREG(info.st_mode)) {
            note_failure(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
            return false;
        }
        if (::access(path.c_str(), W_OK) != 0) {
            note_failure(errno);
            return false;
        }
    }
    std::string temporary = temporary_pattern(path);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        note_failure(errno);
        return false;
    }
    ::fchmod(fd, creation_mode());
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        note_failure(errno);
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
    used_ = 0;
    if (memory_) {
        memory_->clear();
        memory_ = nullptr;
        return;
    }
    if (temporary_.empty()) {
        // A device or FIFO has what it was given; nothing more goes to it.
        if (direct_) close();
        return;
    }
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
    set_pending(nullptr, temporary_);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    target_.clear();
}

bool OutStream::commit()
{
    return close();
}

std::string OutStream::failure_reason() const
{
    if (error_ == EINVAL) return "Not a regular file";
    return std::strerror(error_ != 0 ? error_ : EIO);
}

void OutStream::note_failure(int error)
{
    if (!failed_) error_ = error;
    failed_ = true;
}

bool OutStream::truncate_to(uint64_t position)
{
    flush();
    if (file_ == nullptr || direct_ || position > written_) return false;
    const int fd = fileno(file_);
    if (::ftruncate(fd, static_cast<off_t>(position)) != 0 ||
        ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        note_failure(errno);
        return false;
    }
    written_ = position;
    return true;
}

bool OutStream::open(const std::string& path)
{
    close();
    file_ = std::fopen(path.c_str(), "wb");
    owned_ = file_ != nullptr;
    failed_ = false;
    error_ = file_ != nullptr ? 0 : errno;
    written_ = 0;
    return file_ != nullptr;
}

void OutStream::attach(std::FILE* file)
{
    close();
    file_ = file;
    owned_ = false;
    failed_ = false;
    error_ = 0;
    written_ = 0;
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
void OutStream::make_room()
{
    if (!buffer_) {
        buffer_ = BufferPool<char>::take(CAPACITY);
        capacity_ = CAPACITY;
        return;
    }
    if (held_ && capacity_ < HOLD_LIMIT) {
        auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(larger.get(), buffer_.get(), used_);
        BufferPool<char>::give_back(std::exchange(buffer_, std::move(larger)), capacity_);
        capacity_ *= 2;
        return;
    }
    write_out();
}

void OutStream::open_memory(std::string* text)
{
    close();
    memory_ = text;
    failed_ = false;
    error_ = 0;
    written_ = 0;
}

bool OutStream::write_all(const void* data, size_t size)
{
    if (memory_) {
        memory_->append(static_cast<const char*>(data), size);
        written_ += size;
        return true;
    }
    if (!file_) return true;
    int fd = fileno(file_);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            note_failure(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    return true;
}

void OutStream::write_raw(const void* data, size_t size)
{
    // Straight to the target: what is buffered goes first, held or not.
    write_out();
    if (muted_) return;
    write_all(data, size);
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
    if (!held_) write_out();
}

void OutStream::write_out()
{
    if (muted_) used_ = 0;
    if (used_ > 0) {
        // A stream that failed takes nothing more: what it holds is lost
        // anyway, and the run reports the first failure.
        if (!failed_) write_all(buffer_.get(), used_);
        used_ = 0;
    }
    // Standard output and error may hold text that went through stdio.
    if (file_ && !owned_ && std::fflush(file_) != 0) note_failure(errno);
    if (limit_ != 0 && written_ > limit_) {
        const LimitHandler handler = limit_handler_;
        limit_ = 0;
        if (handler) handler(*this);
    }
}

bool OutStream::close()
{
    held_ = false;
    if (memory_) {
        flush();
        memory_ = nullptr;
        return true;
    }
    if (!file_) return true;
    flush();
    if (owned_ && std::fclose(file_) != 0) note_failure(errno);
    bool ok = !failed_;
    file_ = nullptr;
    owned_ = false;
    direct_ = false;
    if (!temporary_.empty()) {
        if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            note_failure(errno);
            ok = false;
        }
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
    return attached_stream(output_state().console, stdout);
}

OutStream& error_stream()
{
    OutStream& stream = output_state().errors;
    // Tools read standard error line by line: plain LF, as on every Unix.
    stream.set_lf_line_ends();
    return attached_stream(stream, stderr);
}

}  // namespace koral
