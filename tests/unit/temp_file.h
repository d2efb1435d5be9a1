// A file of the given contents in the test's temporary folder, named
// uniquely per process and per file, removed at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace koral {

class TempFile {
public:
    explicit TempFile(const std::string& contents)
    {
        static int serial = 0;
        path_ = ::testing::TempDir() + "koral_source_" + std::to_string(::getpid()) + "_" +
                std::to_string(serial++) + ".a51";
        std::ofstream(path_, std::ios::binary) << contents;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace koral
