#include "listing/listing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
#include "listing/listing_state.h"
#include "output/messages.h"
#include "output/emit.h"
#include "output/hex_digits.h"
#include "output/out_stream.h"

namespace koral {

namespace {

ListingRun& listing_run()
{
    return listing_state_of_run();
}

ListingSettings& settings()
{
    return listing_run().settings;
}

ListingState& listing()
{
    return listing_run().state;
}

int& listing_pass()
{
    return listing_run().pass;
}

ShortRows& short_rows()
{
    return listing_run().short_rows;
}


void update_short_rows();

// The options accept any -w value; a row must hold at least one byte or a
// multi-row statement would never end, and more than LineBytes can hold
// would only print blank columns.
int bytes_per_row()
{
    return std::clamp<int>(settings().bytes_per_line, 1, LINE_BYTES_SIZE);
}

bool is_listing_stream(const OutStream& out)
{
    return &out == settings().stream;
}

// Fill so that the text starts at a multiple of 8: tabs in the source then
// line up in the listing as they did in the editor.
int tab_fill(int per_row)
{
    return settings().pad_byte_columns ? 8 - static_cast<int>((2u * unsigned(per_row) + 11u) % 8u) : 0;
}

constexpr std::array<char, 200> build_digit_pairs()
{
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}

constexpr std::array<char, 200> DIGIT_PAIRS = build_digit_pairs();

// Decimal, zero padded to at least four digits (line numbers pass 9999 in
// large sources, so the long form must be quick too). Two digits a step.
char* put_dec4(char* p, uint32_t value)
{
    int n = 4;
    for (uint64_t limit = 10000; n < 10 && value >= limit; limit *= 10) ++n;
    char* end = p + n;
    char* q = end;
    for (int left = n; left >= 2; left -= 2) {
        const char* pair = &DIGIT_PAIRS[static_cast<size_t>(value % 100) * 2];
        *--q = pair[1];
        *--q = pair[0];
        value /= 100;
    }
    if (q > p) *--q = static_cast<char>('0' + value % 10);
    return end;
}

LineNumberDigits& last_number()
{
    return listing_run().last_number;
}

// The digits one up in place, the nines that carry becoming zeros; false,
// with nothing changed, when all are nines and one digit more is needed.
inline bool count_up(LineNumberDigits& last)
{
    // Nine rows in ten only step the last digit.
    char& units = last.digits[last.length - 1];
    if (units != '9') {
        ++units;
        return true;
    }
    size_t carry = last.length;
    while (carry > 0 && last.digits[carry - 1] == '9') --carry;
    if (carry == 0) return false;
    ++last.digits[carry - 1];
    for (size_t j = carry; j < last.length; ++j) last.digits[j] = '0';
    return true;
}

[[gnu::noinline]] void count_line_number(uint32_t number)
{
    LineNumberDigits& last = last_number();
    if (number != last.value + 1 || !count_up(last))
        last.length = static_cast<size_t>(put_dec4(last.digits.data(), number) - last.digits.data());
    last.value = number;
}

// put_dec4 through the cache. Writes 16 bytes; the row claim leaves room.
// Nine rows in ten only step the last digit.
inline char* put_line_number(char* p, uint32_t number)
{
    LineNumberDigits& last = last_number();
    char& units = last.digits[last.length - 1];
    if (number == last.value + 1 && units != '9') {
        ++units;
        last.value = number;
    } else if (number != last.value) {
        count_line_number(number);
    }
    std::memcpy(p, last.digits.data(), last.digits.size());
    return p + last.length;
}

constexpr size_t BLANK_RUN = 32;
constexpr std::array<char, BLANK_RUN> BLANKS = [] {
    std::array<char, BLANK_RUN> b{};
    b.fill(' ');
    return b;
}();

// Copies a row's text, its line feed written as CR LF. A row's text is one
// line: a line feed can only be its last character.
char* put_text(char* p, std::string_view text)
{
    size_t n = text.size();
    const bool newline = n > 0 && text[n - 1] == '\n';
    if (newline) --n;
    std::memcpy(p, text.data(), n);
    p += n;
    if (newline) {
        *p++ = '\r';
        *p++ = '\n';
    }
    return p;
}

// The one row layout: address field, the given bytes, blank columns for the
// rest, the tab fill, the number field (marked >NNNN< on an erroneous
// line) and the text. Formatted straight into the stream's buffer: a
// listing has one row per source line, so this is the hottest output path,
// and it is inlined into its callers.
[[gnu::always_inline]] inline void write_row(OutStream& out, uint16_t address, char address_mark,
                                             const uint8_t* bytes, int in_row, int per_row,
                                             uint32_t number, std::string_view text, bool marked)
{
    // The fields, and room for the fixed-size stores of blanks and digits.
    size_t worst = 5 + 2 * static_cast<size_t>(per_row) + 8 + 16 + text.size() + 1 + BLANK_RUN;
    if (worst > OutStream::CLAIM_LIMIT) {
        // Only absurd -w values or huge texts get here.
        out.hex(address, 4);
        out.put(address_mark);
        for (int i = 0; i < in_row; ++i) out.hex(bytes[i], 2);
        out.spaces(2 * (per_row - in_row) + tab_fill(per_row));
        out.put(marked ? '>' : ' ');
        out.dec(number, 4);
        out.put(marked ? '<' : ' ');
        out.write(text);
        return;
    }
    char* p = out.claim(worst);
    // The fields before the number have one width whatever the row holds:
    // blanks first, then the address and the bytes over them.
    const size_t prefix = 5 + 2 * static_cast<size_t>(per_row) + static_cast<size_t>(tab_fill(per_row));
    if (prefix <= BLANK_RUN)
        std::memcpy(p, BLANKS.data(), BLANK_RUN);
    else
        std::memset(p, ' ', prefix);
    put_hex4(p, address);
    p[4] = address_mark;
    for (int i = 0; i < in_row; ++i) put_hex2(p + 5 + 2 * i, bytes[i]);
    p += prefix;
    *p++ = marked ? '>' : ' ';
    p = put_line_number(p, number);
    *p++ = marked ? '<' : ' ';
    p = put_text(p, text);
    out.commit(p);
}

// The caret stands under the start of the last word the tokenizer read;
// tabs are copied so that the caret lines up whatever the tab width.
void write_pointer_line(OutStream& out, int per_row, std::string_view text)
{
    out.spaces(5 + 2 * per_row + tab_fill(per_row) + 6);
    size_t offset = word_start_offset();
    for (size_t i = 0; i < offset; ++i) out.put(i < text.size() && text[i] == '\t' ? '\t' : ' ');
    out.write("^\n");
}

void write_byte_rows(OutStream& out, uint16_t address, int count, uint32_t number,
                     std::string_view text, bool marked, int per_row)
{
    // A statement may emit more than LineBytes holds; only what it holds is
    // listed (the rest was reported as "memory overflow").
    int remaining = std::min(count, LINE_BYTES_SIZE);
    for (int row = 0; remaining > 0; ++row) {
        const int first = row * per_row;
        const int in_row = std::min(remaining, per_row);
        write_row(out, static_cast<uint16_t>(address + first), ' ',
                  line_bytes().data() + first, in_row, per_row, number,
                  row == 0 ? text : std::string_view("*\n"), marked);
        remaining -= per_row;
        if (is_listing_stream(out)) page_line_done();
    }
}

// Later statements of a macro expansion carry the text "+"; they are shown
// only when they generate bytes or expansions are listed.
bool is_suppressed(int count, std::string_view text)
{
    return count == 0 && !text.empty() && text.front() == '+' && !listing().list_expansions;
}

}  // namespace

void configure_listing(const ListingSettings& new_settings)
{
    settings() = new_settings;
    update_short_rows();
}

const ListingSettings& listing_settings()
{
    return settings();
}

const ListingState& listing_state()
{
    return listing();
}

void set_listing_enabled(bool enabled)
{
    settings().enabled = enabled;
    update_short_rows();
}

void set_symbols_to_console(bool enabled)
{
    settings().symbols_to_console = enabled;
}

void set_paging(bool enabled)
{
    listing().paging_enabled = enabled;
    update_short_rows();
}

void set_list_expansions(bool enabled)
{
    listing().list_expansions = enabled;
}

void format_list_line(OutStream& out, uint16_t address, int count, uint32_t number,
                      std::string_view text)
{
    const bool to_listing = is_listing_stream(out);
    if (to_listing) page_start();

    const int per_row = bytes_per_row();
    const bool marked = line_has_error();
    if (!is_suppressed(count, text)) {
        if (count > 0) {
            write_byte_rows(out, address, count, number, text, marked, per_row);
        } else {
            write_row(out, address, count == -1 ? '=' : ' ', nullptr, 0, per_row, number, text,
                      marked);
            if (to_listing) page_line_done();
        }
    }
    if (marked && settings().verbose_errors) write_pointer_line(out, per_row, text);
}

namespace {

void update_short_rows()
{
    short_rows().per_row = bytes_per_row();
    short_rows().prefix = 5 + 2 * static_cast<size_t>(short_rows().per_row) +
                        static_cast<size_t>(tab_fill(short_rows().per_row));
    short_rows().on = settings().enabled && listing_pass() != 1 && settings().stream != nullptr &&
                    !listing().paging_enabled && short_rows().prefix <= BLANK_RUN;
}

// Copies n bytes with overlapping word moves: no call, and no byte read
// outside the source (the destination has room to spare).
inline void copy_short(char* to, const char* from, size_t n)
{
    if (n >= 16) {
        size_t i = 0;
        for (; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// An unmarked row the way write_row lays it out, for the common case
// alone: the row fits the buffer as it is, its line number is one more
// than the row before's with as many digits, and the statement's bytes
// fill one row at most. Makes no call, so it costs little more than the
// bytes it writes; false, with nothing written, when the row needs
// write_list_line.
inline bool write_short_row(uint16_t address, int count, uint32_t number, std::string_view text)
{
    // A copy: the row's bytes are written through char pointers, which
    // could alias the record, and would have it read again after each.
    const ShortRows rows = short_rows();
    if (count < -1 || count > rows.per_row) return false;
    if (count == 0 && !text.empty() && text.front() == '+') return false;
    LineNumberDigits& last = last_number();
    if (number != last.value + 1) return false;
    const size_t worst = rows.prefix + 1 + 16 + 1 + text.size() + 1 + BLANK_RUN;
    if (worst > OutStream::CLAIM_LIMIT) return false;
    OutStream& out = *settings().stream;
    char* p = out.claim_unflushed(worst);
    if (p == nullptr) return false;
    // One digit more is count_line_number's work.
    if (!count_up(last)) return false;
    last.value = number;

    std::memcpy(p, BLANKS.data(), BLANK_RUN);
    put_hex4(p, address);
    if (count > 0) {
        const uint8_t* bytes = line_bytes().data();
        for (int i = 0; i < count; ++i) put_hex2(p + 5 + 2 * i, bytes[i]);
    } else if (count < 0) {
        p[4] = '=';
    }
    p += rows.prefix;
    *p++ = ' ';
    std::memcpy(p, last.digits.data(), last.digits.size());
    p += last.length;
    *p++ = ' ';
    // The text with its line feed, which then becomes CR LF.
    const size_t n = text.size();
    copy_short(p, text.data(), n);
    p += n;
    if (n > 0 && p[-1] == '\n') {
        p[-1] = '\r';
        *p++ = '\n';
    }
    out.commit(p);
    return true;
}

[[gnu::noinline]] void write_list_line(uint16_t address, int count, uint32_t number,
                                       std::string_view text, bool marked)
{
    OutStream* out = settings().stream;
    if (settings().enabled && listing_pass() != 1 && out != nullptr) {
        const int per_row = bytes_per_row();
        // One unmarked row without paging (most statements): straight to the
        // row writer. Macro "+" rows without bytes need the general path.
        if (!marked && !listing().paging_enabled && count >= -1 && count <= per_row &&
            !(count == 0 && !text.empty() && text.front() == '+')) {
            write_row(*out, address, count == -1 ? '=' : ' ', line_bytes().data(),
                      count > 0 ? count : 0, per_row, number, text, false);
        } else {
            format_list_line(*out, address, count, number, text);
        }
    }
    // The console echo of an erroneous line, in both passes; with the listing
    // on the console the line has been written already.
    if (marked && out != &console() && settings().verbose_errors && errors_shown())
        format_list_line(console(), address, count, number, text);
    start_statement_mark();
}

}  // namespace

void list_line(uint16_t address, int count, uint32_t number, std::string_view text)
{
    // Pass 1 lists nothing; only an erroneous line is echoed. An unmarked
    // line needs no new mark.
    const bool marked = line_has_error();
    if (!marked) {
        if (short_rows().on) {
            if (write_short_row(address, count, number, text)) return;
        } else if (listing_pass() == 1) {
            return;
        }
    }
    write_list_line(address, count, number, text, marked);
}

void set_listing_pass(int pass)
{
    listing_pass() = pass;
    update_short_rows();
}

bool rows_listed()
{
    return listing_pass() != 1;
}

void listing_start_pass(int pass)
{
    set_listing_pass(pass);
    OutStream* out = settings().stream;
    if (settings().enabled && out != nullptr) out->print("PASS %d\n", pass);
    if (out != &console()) console().print("PASS %d\n", pass);
}

}  // namespace koral
