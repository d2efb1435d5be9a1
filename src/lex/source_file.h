// Source text read through a large buffer of its own: CR and NUL bytes are
// dropped, 0x1A ends the file, lines come in pieces of at most 199
// characters.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace koral {

constexpr size_t SOURCE_LINE_MAX = 199;

class SourceFile {
public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    bool open(const std::string& path);
    void close();
    void rewind();

    // Next line (at most 199 characters, ending in '\n' when the line had
    // one) into line; false at the end of the file.
    bool read_line(std::string& line);

    // The same, without copying where it can: line views either the read
    // buffer (valid until the next read) or storage. Either way the text
    // ends at its line feed or at a NUL.
    bool read_line(std::string& storage, std::string_view& line);

private:
    bool fill();

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool block_clean_ = false;
};

}  // namespace koral
