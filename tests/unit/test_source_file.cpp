// The source reader: lines of any length up to the limit, lines across read
// blocks, the bytes it drops, the inputs it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lex/source_file.h"
#include "temp_file.h"

namespace koral {
namespace {

struct ReadLine {
    std::string text;
    bool cut = false;
    bool operator==(const ReadLine&) const = default;
};

constexpr ScanPath SCAN_PATHS[] = {ScanPath::Plain, ScanPath::Sse2, ScanPath::Avx2};

const char* path_name(ScanPath path)
{
    switch (path) {
    case ScanPath::Plain: return "plain";
    case ScanPath::Sse2: return "SSE2";
    case ScanPath::Avx2: return "AVX2";
    }
    return "?";
}

// Every line through the reader's view interface, as the line loop reads.
std::vector<ReadLine> read_all(SourceFile& file)
{
    std::vector<ReadLine> lines;
    std::string storage;
    std::string_view line;
    while (file.read_line(storage, line)) lines.push_back({std::string(line), file.line_cut()});
    return lines;
}

// The lines of contents, read once through each way of finding line feeds
// that the processor runs; every way must give the same lines.
std::vector<ReadLine> read_file(const std::string& contents)
{
    TempFile temp(contents);
    const ScanPath fastest = scan_path();
    std::vector<ReadLine> first;
    bool have_first = false;
    for (const ScanPath path : SCAN_PATHS) {
        if (!set_scan_path(path)) continue;
        SourceFile file;
        EXPECT_TRUE(file.open(temp.path()));
        std::vector<ReadLine> lines = read_all(file);
        if (!have_first) {
            first = std::move(lines);
            have_first = true;
        } else {
            EXPECT_TRUE(lines == first) << path_name(path) << " reads other lines";
        }
    }
    set_scan_path(fastest);
    return first;
}

TEST(SourceFile, ScanPathsTheProcessorRuns)
{
    EXPECT_TRUE(scan_path_runs(ScanPath::Plain));
    // The reader starts on the fastest path there is.
    for (const ScanPath path : SCAN_PATHS) {
        if (scan_path_runs(path)) {
            EXPECT_GE(static_cast<int>(scan_path()), static_cast<int>(path));
        }
    }
    const ScanPath fastest = scan_path();
    EXPECT_TRUE(set_scan_path(ScanPath::Plain));
    EXPECT_EQ(scan_path(), ScanPath::Plain);
    EXPECT_TRUE(set_scan_path(fastest));
}

TEST(SourceFile, LinesOfEveryLengthUpToTheLimit)
{
    const std::string at_limit(SOURCE_LINE_MAX, 'a');
    const std::string over(SOURCE_LINE_MAX + 1, 'b');
    // Longer than a whole read block: the rest spans more than one read.
    const std::string huge(SOURCE_READ_BLOCK + 1000, 'c');
    const std::vector<ReadLine> lines =
        read_file(at_limit + "\n" + over + "\nnext\n" + huge + "\nlast\n" + over);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text, at_limit + "\n");
    EXPECT_FALSE(lines[0].cut);
    EXPECT_EQ(lines[1].text, over.substr(0, SOURCE_LINE_MAX) + "\n");
    EXPECT_TRUE(lines[1].cut);
    EXPECT_EQ(lines[2].text, "next\n");
    EXPECT_FALSE(lines[2].cut);
    EXPECT_EQ(lines[3].text, huge.substr(0, SOURCE_LINE_MAX) + "\n");
    EXPECT_TRUE(lines[3].cut);
    EXPECT_EQ(lines[4].text, "last\n");
    // Cut at the end of the file: no line feed to keep.
    EXPECT_EQ(lines[5].text, over.substr(0, SOURCE_LINE_MAX));
    EXPECT_TRUE(lines[5].cut);
}

TEST(SourceFile, LinesAcrossTheBlockBoundary)
{
    // Short lines fill the first block up to a few bytes before its end;
    // then a line that ends at, or crosses, the boundary, and a long one.
    for (size_t shift : {0u, 1u, 2u, 100u, 5000u}) {
        std::string contents;
        while (contents.size() + 2 <= SOURCE_READ_BLOCK - shift) contents += "x\n";
        const size_t short_lines = contents.size() / 2;
        const std::string across(300, 'y');
        const std::string long_line(SOURCE_LINE_MAX, 'z');
        contents += across + "\n" + long_line + "\nend";
        const std::vector<ReadLine> lines = read_file(contents);
        ASSERT_EQ(lines.size(), short_lines + 3) << shift;
        EXPECT_EQ(lines[short_lines - 1].text, "x\n") << shift;
        EXPECT_EQ(lines[short_lines].text, across + "\n") << shift;
        EXPECT_EQ(lines[short_lines + 1].text, long_line + "\n") << shift;
        EXPECT_EQ(lines[short_lines + 2].text, "end") << shift;
        for (const ReadLine& line : lines) ASSERT_FALSE(line.cut) << shift;
    }
}

TEST(SourceFile, DropsCrAndNulEndsAtTheMark)
{
    struct Case {
        const char* what;
        std::string contents;
        std::vector<std::string> lines;
    };
    const std::string nul_run(1000, '\0');
    const std::vector<Case> cases = {
        {"CR LF", "a\r\nb\r\n", {"a\n", "b\n"}},
        {"CR and NUL anywhere", std::string("m\0o\rv\0\0\r\n", 10), {"mov\n"}},
        {"a long NUL run in a line", "ab" + nul_run + "cd" + nul_run + "\n", {"abcd\n"}},
        {"NUL run to the end", "x\n" + nul_run, {"x\n"}},
        {"nothing but CR", std::string(5000, '\r'), {}},
        {"end mark", "a\nb\x1A" "c\nd\n", {"a\n", "b"}},
        {"byte-order mark at the start", "\xEF\xBB\xBFNOP\n", {"NOP\n"}},
        {"byte-order mark elsewhere is text", "a\n\xEF\xBB\xBF\n", {"a\n", "\xEF\xBB\xBF\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        for (const ReadLine& line : read_file(c.contents)) texts.push_back(line.text);
        EXPECT_EQ(texts, c.lines) << c.what;
    }
    // A NUL run over the block boundary, the text on both sides one line.
    std::string big;
    while (big.size() < SOURCE_READ_BLOCK - 4) big += "q\n";
    big += "a" + std::string(SOURCE_READ_BLOCK, '\0') + "b\nrest\n";
    const std::vector<ReadLine> lines = read_file(big);
    ASSERT_EQ(lines.size(), (SOURCE_READ_BLOCK - 4) / 2 + 2);
    EXPECT_EQ(lines[lines.size() - 2].text, "ab\n");
    EXPECT_EQ(lines.back().text, "rest\n");
}

// A CR LF and the end mark right behind it, wherever the read block ends
// among them: the last line is the NOP, and nothing of the mark shows.
TEST(SourceFile, EndMarkAfterCrLfAtTheBlockEnd)
{
    const std::string tail = "\tNOP\r\n\x1A";
    for (size_t at = SOURCE_READ_BLOCK - 8; at <= SOURCE_READ_BLOCK + 1; ++at) {
        std::string contents;
        while (contents.size() + 2 <= at - tail.size()) contents += "x\n";
        if (contents.size() < at - tail.size()) contents += "\n";
        contents += tail + "\tDB 1\n";
        const std::vector<ReadLine> lines = read_file(contents);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, "\tNOP\n") << "mark at " << at;
    }
}

// The lines a plain reading gives: CR and NUL dropped, nothing from an end
// mark on, split after each line feed.
std::vector<std::string> expected_lines(const std::string& contents)
{
    std::string kept;
    for (char c : contents) {
        if (c == '\x1A') break;
        if (c != '\r' && c != '\0') kept.push_back(c);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < kept.size()) {
        const size_t nl = kept.find('\n', start);
        const size_t end = nl == std::string::npos ? kept.size() : nl + 1;
        lines.push_back(kept.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Line feeds are marked, and CR, NUL and end-mark bytes looked for, 64
// bytes at a time: each such byte lands in the first, a middle and the last
// byte of a word, in a last word that is full or partial, and before line
// feeds of the same word.
TEST(SourceFile, CleansAndSplitsWhereverTheBytesFallInAWord)
{
    for (const char odd : {'\r', '\0', '\x1A'}) {
        for (const size_t length : {1u, 62u, 63u, 64u, 65u, 127u, 128u, 129u, 200u}) {
            std::string base;
            for (size_t i = 0; i < length; ++i) base.push_back(i % 7 == 6 ? '\n' : 'a');
            for (const size_t at : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, length - 1}) {
                if (at >= length) continue;
                std::string contents = base;
                contents[at] = odd;
                std::vector<std::string> texts;
                for (const ReadLine& line : read_file(contents)) texts.push_back(line.text);
                EXPECT_EQ(texts, expected_lines(contents))
                    << "byte " << int(odd) << " at " << at << " of " << length;
            }
        }
    }
}

TEST(SourceFile, RewindReadsTheSameLinesAgain)
{
    TempFile temp("\xEF\xBB\xBF" "one\r\n" + std::string(20000, 'w') + "\ntwo");
    SourceFile file;
    ASSERT_TRUE(file.open(temp.path()));
    const std::vector<ReadLine> first = read_all(file);
    file.rewind();
    const std::vector<ReadLine> second = read_all(file);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].text, second[i].text);
        EXPECT_EQ(first[i].cut, second[i].cut);
    }
    EXPECT_EQ(second[0].text, "one\n");
}

TEST(SourceFile, RefusesWhatIsNoRegularFile)
{
    SourceFile file;
    EXPECT_FALSE(file.open(::testing::TempDir()));
    EXPECT_TRUE(file.failed());
    EXPECT_FALSE(file.missing());
    EXPECT_EQ(file.failure_reason(), "Is a directory");

    EXPECT_FALSE(file.open("/dev/zero"));
    EXPECT_EQ(file.failure_reason(), "Not a regular file");

    // A FIFO without a writer: refused at once, not waited on.
    const std::string fifo = ::testing::TempDir() + "koral_fifo_" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(file.open(fifo));
    EXPECT_EQ(file.failure_reason(), "Not a regular file");
    std::remove(fifo.c_str());

    EXPECT_FALSE(file.open(::testing::TempDir() + "koral_no_such_file.a51"));
    EXPECT_TRUE(file.missing());
}

TEST(SourceFile, ReadFailureIsNotTheEndOfTheFile)
{
    // The process's own memory at address 0 opens as a regular file and
    // fails to read.
    SourceFile file;
    if (!file.open("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    std::string line;
    EXPECT_FALSE(file.read_line(line));
    EXPECT_TRUE(file.failed());
    EXPECT_FALSE(file.failure_reason().empty());
}

}  // namespace
}  // namespace koral

namespace koral {
namespace {

// may_hold answers for a line from the block's next '/', searched once per
// '/' met: it must say yes for every line that holds one, wherever the line
// lies (a block's first line, across the block boundary, after a long run
// of lines without one), and may say no only for lines that hold none.
TEST(SourceFile, MayHoldFindsEveryLineWithTheCharacter)
{
    std::string contents;
    for (int i = 0; i < 40000; ++i) {
        contents += "\tMOV\tA,#" + std::to_string(i);
        if (i % 997 == 0 || i % 4093 < 2) contents += "\t// a C comment";
        if (i % 1511 == 0) contents += "/";
        contents += "\n";
    }
    TempFile file(contents);
    SourceFile source;
    ASSERT_TRUE(source.open(file.path()));
    std::string storage;
    std::string_view line;
    size_t lines = 0, said_no = 0;
    while (source.read_line(storage, line)) {
        ++lines;
        const bool holds = line.find('/') != std::string_view::npos;
        const bool may = source.may_hold(line, '/');
        if (holds) {
            EXPECT_TRUE(may) << "line " << lines;
        }
        if (!may) ++said_no;
    }
    EXPECT_EQ(lines, 40000u);
    // The search is worth its keep: most lines are answered no.
    EXPECT_GT(said_no, 35000u);
}

}  // namespace
}  // namespace koral
