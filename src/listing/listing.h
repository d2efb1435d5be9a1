// Listing rows, error echo and pages.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace koral {

class OutStream;

struct ListingState {
    bool paging_enabled = false;
    uint16_t page_length = 66;
    uint16_t page_width = 80;
    bool has_title = false;
    std::string page_title;
    uint16_t page_number = 1;
    uint16_t lines_on_page = 0;
    bool list_expansions = false;
};

extern ListingState listing;

// count: bytes generated (from line_bytes), 0 for none, -1 for a value row.
void list_line(uint16_t address, int count, uint32_t number, std::string_view text);
// list_line for a source line that generated no bytes (a comment or blank
// line): the same row, written without the general formatter when nothing
// special (paging, an error mark) is in force.
void list_source_line(uint16_t address, uint32_t number, std::string_view line);
void format_list_line(OutStream& out, uint16_t address, int count, uint32_t number,
                      std::string_view text);
void print_pass_banner(int pass);
void eject_page();
void page_throw(OutStream& out);
void print_page_header(OutStream& out);

// End of run: segment summary, symbol report, totals, -p dumps; closes the
// listing.
void finish_listing();

// Paging of the listing stream (rows echoed to the console are never paged).
void page_start();
void page_line_done();
bool page_full();

// The end reports, each to one stream; dump_symbol_table writes to the console.
void segment_summary(OutStream& out);
void symbol_report(OutStream& out);  // sorts symbol_slots() in place
void report_totals(OutStream& out);
void dump_symbol_table();
std::string segment_name(uint16_t number);

// Page-header date in asctime's layout without its newline, e.g.
// "Tue Dec 22 05:30:16 2026"; current_header_date uses SOURCE_DATE_EPOCH (UTC)
// when set, else the local time.
std::string header_date_text(const std::tm& time);
std::string current_header_date();

}  // namespace koral
