// The source reader's watch for one character (MPL's metacharacter): the
// lines before the stop never hold it, no line is lost or doubled at the
// stop, wherever the character falls in the blocks and on every scan path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lex/source_file.h"
#include "temp_file.h"

namespace koral {
namespace {

// Copies each line out of its view before the next read_line call. The lines keep their line
// feeds, so comparing two results also compares the line ends.
std::vector<std::string> plain_lines(SourceFile& file)
{
    std::vector<std::string> lines;
    std::string storage;
    std::string_view line;
    while (file.read_line(storage, line)) lines.emplace_back(line);
    return lines;
}

struct Watched {
    std::vector<std::string> before;  // read while watching
    std::vector<std::string> after;   // the held line, then the rest
    bool stopped = false;
};

// Reads in two phases around the stop. The first loop ends at the stop or at the end of the file,
// as read_line returns false for both.
Watched watched_lines(SourceFile& file, char c)
{
    Watched result;
    file.watch_for(c);
    std::string storage;
    std::string_view line;
    while (file.read_line(storage, line)) result.before.emplace_back(line);
    // Tells a stop from the end of the file, and is asked before the held line is taken and
    // reading goes on.
    result.stopped = file.watch_stopped();
    std::string held;
    // The held line comes before what read_line returns next, so it must be stored first for
    // joined to give the file's order.
    if (file.take_held_line(held)) result.after.push_back(held);
    while (file.read_line(storage, line)) result.after.emplace_back(line);
    return result;
}

std::vector<std::string> joined(const Watched& w)
{
    std::vector<std::string> all = w.before;
    all.insert(all.end(), w.after.begin(), w.after.end());
    return all;
}

constexpr ScanPath SCAN_PATHS[] = {ScanPath::Plain, ScanPath::Sse2, ScanPath::Avx2};

TEST(SourceWatch, StopsBeforeTheFirstLineThatMayHoldTheCharacter)
{
    // Whole 5-byte lines fill the block until it is 1 to 5 bytes short of SOURCE_READ_BLOCK. The 6
    // bytes of rest then always cross the boundary, and a line after them starts in the second
    // block.
    std::string block;
    while (block.size() + 6 <= SOURCE_READ_BLOCK) block += "\tNOP\n";
    const std::string rest = "\tDB 1\n";
    struct Case {
        const char* name;
        std::string contents;
        bool stops;
    };
    // The line across the blocks cuts "OP\n" off the last NOP, which makes it "\tNDB 1 %X\n". The
    // byte 0xA5 is '%' (0x25) with the top bit set, so a scan that ignored that bit would stop
    // wrongly.
    const std::vector<Case> cases = {
        {"none", block + rest + rest, false},
        {"first block", "\tDB 10%3\n" + block + rest, true},
        {"second block", block + rest + "\tDB %EVAL(1)\n" + rest, true},
        {"line across the blocks", block.substr(0, block.size() - 3) + "DB 1 %X\n" + rest, true},
        // CR bytes send the block the long way, which must look too.
        {"block with CR", "\tNOP\r\n" + block + "%X\r\n", true},
        {"last line without a line feed", block + rest + "%END", true},
        {"byte with the top bit", block + "\tDB '\xA5'\n", false},
    };
    const ScanPath fastest = scan_path();
    for (const ScanPath path : SCAN_PATHS) {
        // A path that is refused is skipped, not failed.
        if (!set_scan_path(path)) continue;
        for (const Case& c : cases) {
            TempFile temp(c.contents);
            SourceFile plain;
            ASSERT_TRUE(plain.open(temp.path()));
            // The expected lines come from an unwatched read on the same scan path.
            const std::vector<std::string> expected = plain_lines(plain);
            SourceFile file;
            ASSERT_TRUE(file.open(temp.path()));
            const Watched w = watched_lines(file, '%');
            EXPECT_EQ(w.stopped, c.stops) << c.name;
            for (const std::string& line : w.before)
                ASSERT_EQ(line.find('%'), std::string::npos) << c.name;
            EXPECT_TRUE(joined(w) == expected) << c.name << ": lines lost or doubled";
            // A rewind starts without a watch.
            file.rewind();
            EXPECT_TRUE(plain_lines(file) == expected) << c.name;
        }
    }
    set_scan_path(fastest);
}

TEST(SourceWatch, StopWatchingStopsAtTheNextLine)
{
    TempFile temp("one\ntwo\nthree\nfour\n");
    SourceFile file;
    ASSERT_TRUE(file.open(temp.path()));
    file.watch_for('%');
    std::string storage;
    std::string_view line;
    ASSERT_TRUE(file.read_line(storage, line));
    ASSERT_TRUE(file.read_line(storage, line));
    EXPECT_EQ(line, "two\n");
    file.stop_watching();
    // One read returns false although the file holds no '%' and two lines remain.
    EXPECT_FALSE(file.read_line(storage, line));
    EXPECT_TRUE(file.watch_stopped());
    std::string held;
    // The stop was asked for, not caused by a line, so nothing is held and reading resumes at
    // "three".
    EXPECT_FALSE(file.take_held_line(held));
    ASSERT_TRUE(file.read_line(storage, line));
    EXPECT_EQ(line, "three\n");
    ASSERT_TRUE(file.read_line(storage, line));
    EXPECT_EQ(line, "four\n");
    // This false is the real end of the file.
    EXPECT_FALSE(file.read_line(storage, line));
}

}  // namespace
}  // namespace koral
