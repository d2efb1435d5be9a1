#include "output/hex_writer.h"

#include <algorithm>
#include <new>

namespace koral {

namespace {

// The size the original single buffer had; reserving it up front keeps the
// common case free of reallocation.
constexpr size_t INITIAL_TEXT_CAPACITY = 65536;

}  // namespace

void append_hex_digits(std::string& text, uint32_t value, int digits)
{
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text.push_back(DIGITS[(value >> shift) & 15]);
}

void append_intel_hex_record(std::string& text, uint16_t address, std::span<const uint8_t> data)
{
    uint8_t sum = static_cast<uint8_t>(data.size() + (address & 0xFF) + (address >> 8));
    text.push_back(':');
    append_hex_digits(text, static_cast<uint32_t>(data.size()), 2);
    append_hex_digits(text, address, 4);
    text.append("00");
    for (uint8_t byte : data) {
        append_hex_digits(text, byte, 2);
        sum = static_cast<uint8_t>(sum + byte);
    }
    append_hex_digits(text, static_cast<uint8_t>(-sum), 2);
    text.push_back('\n');
}

bool RecordWriter::prepare()
{
    try {
        text_.reserve(INITIAL_TEXT_CAPACITY);
    } catch (const std::bad_alloc&) {
        return false;
    }
    prepared_ = true;
    return true;
}

void RecordWriter::add_byte(uint16_t address, uint8_t byte)
{
    const size_t capacity = std::min(format_.max_bytes, MAX_RECORD_BYTES);
    // The address wraps: a byte at 0000 after one at FFFF continues the record.
    if (record_count_ > 0 && address == static_cast<uint16_t>(last_address_ + 1) &&
        record_count_ < capacity) {
        record_data_[record_count_++] = byte;
        last_address_ = address;
        return;
    }
    close_record();
    record_address_ = address;
    record_data_[0] = byte;
    record_count_ = 1;
    last_address_ = address;
}

void RecordWriter::close_record()
{
    if (record_count_ == 0) return;
    format_.append_record(text_, record_address_,
                          std::span<const uint8_t>(record_data_.data(), record_count_));
    record_count_ = 0;
}

const std::string& RecordWriter::finish()
{
    close_record();
    text_.append(format_.end_record);
    return text_;
}

}  // namespace koral
