// The listing's pages: the header line with its title and date, page
// throws (a form feed, or blank lines up to the page length) and the line
// count that decides them. The rows themselves are listing.cpp's.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "listing/listing.h"
#include "listing/listing_state.h"
#include "output/messages.h"
#include "output/out_stream.h"

namespace koral {

namespace {

constexpr char FORM_FEED = 12;

ListingSettings& settings()
{
    return listing_state_of_run().settings;
}

ListingState& listing()
{
    return listing_state_of_run().state;
}

int listing_pass()
{
    return listing_state_of_run().pass;
}

constexpr std::array<std::string_view, 7> DAY_NAMES = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> MONTH_NAMES = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// SOURCE_DATE_EPOCH makes listings reproducible; a value that is not a plain
// decimal number is ignored rather than guessed at.
bool source_date_epoch(std::time_t& result)
{
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return false;
    std::string_view view(text);
    long long seconds = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), seconds);
    if (error != std::errc() || end != view.data() + view.size()) return false;
    result = static_cast<std::time_t>(seconds);
    return true;
}

}  // namespace

void set_page_title(std::string_view title)
{
    listing().page_title = std::string(title);
    listing().has_title = true;
}

void set_page_length(uint16_t length)
{
    listing().page_length = length;
}

void set_page_width(uint16_t width)
{
    listing().page_width = width;
}

std::string header_date_text(const std::tm& time)
{
    // Built by hand: strftime's %a and %b follow the locale.
    auto pick = [](const auto& names, int index) {
        return index >= 0 && static_cast<size_t>(index) < names.size()
                   ? names[static_cast<size_t>(index)]
                   : std::string_view("???");
    };
    std::string_view day = pick(DAY_NAMES, time.tm_wday);
    std::string_view month = pick(MONTH_NAMES, time.tm_mon);
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.3s %.3s %2d %02d:%02d:%02d %d", day.data(),
                  month.data(), time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec,
                  time.tm_year + 1900);
    return buffer.data();
}

std::string current_header_date()
{
    std::tm parts{};
    std::time_t now = 0;
    if (source_date_epoch(now)) {
        gmtime_r(&now, &parts);
    } else {
        now = std::time(nullptr);
        localtime_r(&now, &parts);
    }
    return header_date_text(parts);
}

bool page_full()
{
    // Unsigned 16-bit arithmetic on purpose: a titled page of length 0 or 1
    // is effectively endless.
    if (listing().has_title)
        return listing().lines_on_page >= static_cast<uint16_t>(listing().page_length - 2);
    return listing().lines_on_page >= listing().page_length;
}

void page_start()
{
    if (!listing().paging_enabled || listing().lines_on_page != 0) return;
    if (settings().stream != nullptr) print_page_header(*settings().stream);
    // The header counts as a line even when there is no title to print.
    listing().lines_on_page = 1;
}

void page_line_done()
{
    if (listing().paging_enabled) ++listing().lines_on_page;
    if (listing().page_length > 0 && page_full() && settings().enabled && listing_pass() == 2 &&
        settings().stream != nullptr)
        page_throw(*settings().stream);
}

void page_throw(OutStream& out)
{
    if (!listing().paging_enabled) return;
    if (settings().use_form_feed) {
        out.put(FORM_FEED);
        out.put('\n');
    } else if (listing().page_length > 0) {
        // Without form feeds the page is filled with empty lines. A page of
        // length 0 never ends, so there is nothing to fill.
        while (!page_full()) {
            out.put('\n');
            ++listing().lines_on_page;
        }
    }
    listing().lines_on_page = 0;
    ++listing().page_number;
}

void print_page_header(OutStream& out)
{
    if (!settings().enabled || listing_pass() == 1 || !listing().has_title) return;
    const int width = std::max(0, static_cast<int>(listing().page_width) - 60);
    const std::string date = current_header_date();
    out.print("FILE %-12s TITLE %-*.*s %s   PAGE %d\n", source_position().file.c_str(), width,
              width, listing().page_title.c_str(), date.c_str(),
              static_cast<int>(listing().page_number));
    out.put('\n');
}

void eject_page()
{
    if (settings().enabled && listing_pass() == 2 && settings().stream != nullptr)
        page_throw(*settings().stream);
}

}  // namespace koral
