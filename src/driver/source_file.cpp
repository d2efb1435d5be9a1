#include "driver/source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace koral {

namespace {
constexpr size_t READ_BLOCK = 1 << 18;
}

SourceFile::~SourceFile()
{
    close();
}

bool SourceFile::open(const std::string& path)
{
    close();
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0) return false;
    buffer_.resize(READ_BLOCK);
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
        n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
}

bool SourceFile::read_line(std::string& line)
{
    line.clear();
    for (;;) {
        if (pos_ == end_ && !fill()) return !line.empty();
        // Scan the buffered block in place; only kept characters are copied.
        const char* data = buffer_.data();
        while (pos_ < end_) {
            char c = data[pos_++];
            if (c == '\r' || c == '\0') continue;
            if (c == 0x1A) {
                // End-of-file mark: nothing after it is text.
                eof_ = true;
                pos_ = end_;
                return !line.empty();
            }
            line.push_back(c);
            if (c == '\n' || line.size() == SOURCE_LINE_MAX) return true;
        }
    }
}

}  // namespace koral
