#include "lex/source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace koral {

namespace {

constexpr size_t READ_BLOCK = 1 << 18;

bool is_special(char c)
{
    return c == '\r' || c == '\0' || c == 0x1A;
}

}  // namespace

SourceFile::~SourceFile()
{
    close();
}

bool SourceFile::open(const std::string& path)
{
    close();
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0) return false;
    // Never zeroed: only what read() delivered is looked at.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(READ_BLOCK);
    pos_ = end_ = 0;
    eof_ = false;
    return true;
}

void SourceFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SourceFile::rewind()
{
    if (fd_ >= 0) ::lseek(fd_, 0, SEEK_SET);
    pos_ = end_ = 0;
    eof_ = false;
}

bool SourceFile::fill()
{
    if (eof_ || fd_ < 0) return false;
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.get(), READ_BLOCK);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    // Most blocks hold no CR, NUL or end mark; then lines are copied without
    // looking at each character.
    const char* data = buffer_.get();
    block_clean_ = !std::memchr(data, '\r', end_) && !std::memchr(data, '\0', end_) &&
                   !std::memchr(data, 0x1A, end_);
    return true;
}

bool SourceFile::read_line(std::string& storage, std::string_view& line)
{
    // A whole clean line inside the block is handed out where it lies; it
    // ends with its line feed, which ends the line for every reader of it.
    if (pos_ < end_ && block_clean_) {
        const char* start = buffer_.get() + pos_;
        size_t limit = std::min(end_ - pos_, SOURCE_LINE_MAX);
        if (const void* nl = std::memchr(start, '\n', limit)) {
            size_t span = static_cast<size_t>(static_cast<const char*>(nl) - start) + 1;
            pos_ += span;
            line = std::string_view(start, span);
            return true;
        }
    }
    if (!read_line(storage)) return false;
    line = storage;
    return true;
}

bool SourceFile::read_line(std::string& line)
{
    line.clear();
    for (;;) {
        if (pos_ == end_ && !fill()) return !line.empty();
        const char* start = buffer_.get() + pos_;
        size_t limit = std::min(end_ - pos_, SOURCE_LINE_MAX - line.size());
        const void* nl = std::memchr(start, '\n', limit);
        size_t span = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : limit;
        size_t clean = span;
        if (!block_clean_) {
            clean = 0;
            while (clean < span && !is_special(start[clean])) ++clean;
        }
        if (clean == span) {
            // The common case: a run of plain text, copied at once.
            line.append(start, span);
            pos_ += span;
            if (nl || line.size() == SOURCE_LINE_MAX) return true;
            continue;
        }
        line.append(start, clean);
        pos_ += clean;
        char c = buffer_[pos_++];
        if (c == 0x1A) {
            // End-of-file mark: nothing after it is text.
            eof_ = true;
            pos_ = end_;
            return !line.empty();
        }
        // CR and NUL are dropped wherever they stand.
    }
}

}  // namespace koral
