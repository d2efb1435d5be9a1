// Listing rows, paging, the page-header date and the end reports.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "directives/segments.h"
#include "driver/options.h"
#include "driver/out_stream.h"
#include "driver/state.h"
#include "lex/tokenizer.h"
#include "listing/listing.h"
#include "saved_globals.h"
#include "output/emit.h"
#include "symbols/symbol_table.h"

namespace koral {
namespace {

// Every listing line ends in CR LF; the expectations are written with '\n'.
std::string crlf(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n') result.push_back('\r');
        result.push_back(c);
    }
    return result;
}

// An OutStream on a temporary file, read back as text.
class Capture {
public:
    Capture()
    {
        static int serial = 0;
        // gtest_discover_tests runs every test in a process of its own, possibly
        // in parallel: the process id keeps the files apart.
        path_ = ::testing::TempDir() + "koral_listing_" + std::to_string(::getpid()) + "_" +
                std::to_string(serial++) + ".txt";
        EXPECT_TRUE(stream.open(path_));
    }
    ~Capture()
    {
        stream.close();
        std::remove(path_.c_str());
    }
    std::string text()
    {
        stream.flush();
        std::ifstream in(path_, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    OutStream stream;

private:
    std::string path_;
};

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options = Options{};
        listing = ListingState{};
        segment_table = SegmentTable{};
        state.pass_number = 2;
        state.line_has_error = false;
        state.error_count = 0;
        options.listing_stream = &capture_.stream;
        set_text("\n");
    }
    void TearDown() override
    {
        symbol_table_clear();
    }

    Capture capture_;

private:
    SavedGlobals saved_;
};

TEST_F(ListingTest, RowLayout)
{
    struct Case {
        const char* name;
        uint16_t bytes_per_line;
        bool pad;
        uint16_t address;
        int count;
        uint32_t number;
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"two bytes, text at column 24", 6, true, 0x0000, 2, 1, "LOOP: DJNZ R7,LOOP\n",
         "0000 0001" "        " " " " 0001 LOOP: DJNZ R7,LOOP\n"},
        {"value row", 6, true, 0x1234, -1, 2, "X EQU 1234H\n",
         "1234=" "            " " " " 0002 X EQU 1234H\n"},
        {"no bytes", 6, true, 0x0100, 0, 3, "; note\n",
         "0100 " "            " " " " 0003 ; note\n"},
        {"exactly one row full", 6, true, 0x0010, 6, 4, "DB 0,1,2,3,4,5\n",
         "0010 000102030405" " " " 0004 DB 0,1,2,3,4,5\n"},
        {"one byte more gives a second row", 6, true, 0x0010, 7, 4, "DB 0,1,2,3,4,5,6\n",
         "0010 000102030405" " " " 0004 DB 0,1,2,3,4,5,6\n"
         "0016 06" "          " " " " 0004 *\n"},
        {"two per line, text at column 16", 2, true, 0x0000, 1, 5, "NOP\n",
         "0000 00" "  " " " " 0005 NOP\n"},
        {"without the tab fill", 6, false, 0x0000, 1, 6, "NOP\n",
         "0000 00" "          " " 0006 NOP\n"},
        {"zero per line is read as one", 0, true, 0x0000, 2, 7, "DW 1\n",
         "0000 00" "   " " 0007 DW 1\n"
         "0001 01" "   " " 0007 *\n"},
        {"five-digit line number", 6, true, 0x0000, 0, 12345, "\n",
         "0000 " "            " " " " 12345 \n"},
        {"expansion line suppressed", 6, true, 0x0000, 0, 8, "+\n", ""},
        {"expansion line with bytes listed", 6, true, 0x0000, 1, 8, "+\n",
         "0000 00" "          " " " " 0008 +\n"},
        {"last line without newline", 6, true, 0x0000, 0, 9, "END",
         "0000 " "            " " " " 0009 END"},
    };
    for (size_t i = 0; i < LINE_BYTES_SIZE && i < 16; ++i) line_bytes[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases) {
        Capture out;
        options.listing_stream = &out.stream;
        options.bytes_per_line = c.bytes_per_line;
        options.pad_byte_columns = c.pad;
        list_line(c.address, c.count, c.number, c.text);
        EXPECT_EQ(out.text(), crlf(c.expected)) << c.name;
    }
}

TEST_F(ListingTest, PassOneListsNothing)
{
    state.pass_number = 1;
    list_line(0, 0, 1, "NOP\n");
    EXPECT_EQ(capture_.text(), "");
}

TEST_F(ListingTest, ErroneousLineIsMarkedWithCaret)
{
    // The caret goes under the last word read; tabs before it are copied.
    set_text("\tMOV\tA,#1\n");
    readword(CharReader::Line);
    readword(CharReader::Line);
    ASSERT_EQ(word_start_offset(), 5u);

    options.listing_stream = &capture_.stream;
    options.verbose_errors = false;  // keep the console echo out of the test output
    state.line_has_error = true;
    format_list_line(capture_.stream, 0, 0, 3, "\tMOV\tA,#1\n");
    EXPECT_EQ(capture_.text(), crlf("0000 " "            " " " ">0003<\tMOV\tA,#1\n"));

    Capture verbose;
    options.listing_stream = &verbose.stream;
    options.verbose_errors = true;
    format_list_line(verbose.stream, 0, 0, 3, "\tMOV\tA,#1\n");
    EXPECT_EQ(verbose.text(), crlf("0000 " "            " " " ">0003<\tMOV\tA,#1\n"
                                   "     " "            " " " "      " "\t   \t^\n"));
}

TEST_F(ListingTest, ListLineClearsTheErrorMark)
{
    options.verbose_errors = false;
    state.line_has_error = true;
    list_line(0, 0, 1, "X\n");
    EXPECT_FALSE(state.line_has_error);
    list_line(0, 0, 2, "Y\n");
    EXPECT_EQ(capture_.text(), crlf("0000 " "            " " " ">0001<X\n"
                                    "0000 " "            " " " " 0002 Y\n"));
}

TEST_F(ListingTest, UntitledPagesThrowAfterLengthMinusOneRows)
{
    listing.paging_enabled = true;
    listing.page_length = 4;
    for (uint32_t n = 1; n <= 4; ++n) list_line(0, 0, n, "\n");
    const std::string row = "0000 " "            " " ";
    EXPECT_EQ(capture_.text(), crlf(row + " 0001 \n" + row + " 0002 \n" + row + " 0003 \n" +
                                    "\f\n" + row + " 0004 \n"));
    EXPECT_EQ(listing.page_number, 2);
}

TEST_F(ListingTest, EjectWithoutFormFeedFillsThePage)
{
    listing.paging_enabled = true;
    listing.page_length = 5;
    options.use_form_feed = false;
    list_line(0, 0, 1, "\n");  // header line + this row: 2 of 5
    eject_page();
    const std::string row = "0000 " "            " " ";
    EXPECT_EQ(capture_.text(), crlf(row + " 0001 \n\n\n\n"));
    EXPECT_EQ(listing.lines_on_page, 0);
    EXPECT_EQ(listing.page_number, 2);
}

TEST_F(ListingTest, EjectDoesNothingWithoutPaging)
{
    list_line(0, 0, 1, "\n");
    eject_page();
    EXPECT_EQ(capture_.text(), crlf("0000 " "            " " " " 0001 \n"));
}

TEST_F(ListingTest, PageHeaderWithReproducibleDate)
{
    ::setenv("SOURCE_DATE_EPOCH", "1797917416", 1);  // Tue Dec 22 05:30:16 2026 UTC
    state.source_name = "prog.a51";
    listing.has_title = true;
    listing.page_title = "A TITLE LONGER THAN TWENTY CHARACTERS";
    listing.page_number = 3;
    print_page_header(capture_.stream);
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(capture_.text(), crlf("FILE prog.a51     TITLE A TITLE LONGER THAN  "
                                    "Tue Dec 22 05:30:16 2026   PAGE 3\n\n"));
}

TEST_F(ListingTest, NarrowPageGivesEmptyTitleField)
{
    ::setenv("SOURCE_DATE_EPOCH", "0", 1);
    state.source_name = "a.a51";
    listing.has_title = true;
    listing.page_title = "T";
    listing.page_width = 50;
    print_page_header(capture_.stream);
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(capture_.text(),
              crlf("FILE a.a51        TITLE  Thu Jan  1 00:00:00 1970   PAGE 1\n\n"));
}

TEST(HeaderDate, AsctimeLayout)
{
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 22;
    time.tm_wday = 2;
    time.tm_hour = 5;
    time.tm_min = 30;
    time.tm_sec = 16;
    EXPECT_EQ(header_date_text(time), "Tue Dec 22 05:30:16 2026");
    time.tm_mday = 5;
    time.tm_mon = 0;
    time.tm_wday = 0;
    EXPECT_EQ(header_date_text(time), "Sun Jan  5 05:30:16 2026");
}

TEST_F(ListingTest, TotalsWithoutSymbolsOrErrors)
{
    symbol_table_clear();
    report_totals(capture_.stream);
    EXPECT_EQ(capture_.text(), crlf("\n- No Undefined Labels\n- No Errors\n\n"));
}

TEST_F(ListingTest, TotalsSingularAndPlural)
{
    symbol_table_clear();
    symbol_insert("LATER", SymbolType::Label, 0xFFFF, no_action);
    state.error_count = 1;
    report_totals(capture_.stream);

    Capture plural;
    symbol_insert("AGAIN", SymbolType::Label, 0xFFFF, no_action);
    state.error_count = 70000;  // beyond 16 bits
    report_totals(plural.stream);

    EXPECT_EQ(capture_.text(),
              crlf("\n-   1 Undefined Label \n          LATER\n-   1 Error \n\n"));
    const std::string text = plural.text();
    EXPECT_NE(text.find("-   2 Undefined Labels\r\n"), std::string::npos);
    EXPECT_NE(text.find("- 70000 Errors\r\n"), std::string::npos);
}

TEST_F(ListingTest, SymbolReportGroups)
{
    symbol_table_clear();
    symbol_insert("_CODE", SymbolType::SegName, 0, no_action);
    Symbol* start = symbol_insert("START", SymbolType::Label, 0x0100, no_action);
    Symbol* limit = symbol_insert("LIMIT", SymbolType::Label, 0x0005, no_action);
    Symbol* flag = symbol_insert("A_VERY_LONG_FLAG_NAME", SymbolType::Bit, 0x0020, no_action);
    Symbol* value = symbol_insert("VALUE", SymbolType::Const, 0x0007, no_action);
    Symbol* lost = symbol_insert("IN_EMPTY_SEG", SymbolType::Label, 0x0000, no_action);
    ASSERT_TRUE(start && limit && flag && value && lost);
    start->flags = FLAG_LOCATED;            // segment 0
    limit->flags = FLAG_EQUATED;
    flag->flags = FLAG_EQUATED;
    value->flags = FLAG_EQUATED;            // a CONST is never reported
    lost->flags = 3 * 4 + FLAG_LOCATED;     // segment 3 holds no bytes
    segment_table.segments[0].start_address = 0x0100;
    segment_table.segments[0].placed_size = 3;

    symbol_report(capture_.stream);
    EXPECT_EQ(capture_.text(), crlf("CONSTANTS\n"
                                    "0005 LIMIT          0020 A_VERY_LONG_FL \n"
                                    "\n"
                                    "Seg '_CODE'\n"
                                    "Base 0100  Total 0003 bytes\n"
                                    "0100 START          \n"));
}

TEST_F(ListingTest, SymbolReportWrapsAtPageWidth)
{
    symbol_table_clear();
    for (int i = 0; i < 5; ++i) {
        Symbol* s = symbol_insert("C" + std::to_string(i), SymbolType::Label,
                                  static_cast<uint16_t>(i), no_action);
        ASSERT_NE(s, nullptr);
        s->flags = FLAG_EQUATED;
    }
    symbol_report(capture_.stream);
    EXPECT_EQ(capture_.text(),
              crlf("CONSTANTS\n"
                   "0000 C0             0001 C1             0002 C2             0003 C3"
                   "            \n"
                   "0004 C4             \n"));
}

TEST_F(ListingTest, NameSortOrdersUndefinedLabels)
{
    symbol_table_clear();
    for (const char* name : {"zeta", "Alpha", "beta"})
        symbol_insert(name, SymbolType::Label, 0xFFFF, no_action);
    options.sort_by_name = true;
    Capture report;
    symbol_report(report.stream);
    report_totals(capture_.stream);
    EXPECT_EQ(capture_.text(), crlf("\n-   3 Undefined Labels\n"
                                    "          Alpha\n          beta\n          zeta\n"
                                    "- No Errors\n\n"));
}

TEST_F(ListingTest, SegmentNames)
{
    symbol_table_clear();
    symbol_insert("MYSEG", SymbolType::SegName, 2, no_action);
    EXPECT_EQ(segment_name(2), "MYSEG");
    EXPECT_EQ(segment_name(3), "_03");
}

}  // namespace
}  // namespace koral
