#include "output/hex_writer.h"

#include <algorithm>
#include <array>
#include <new>

#include <unistd.h>


#include "output/hex_digits.h"
#include "output/out_stream.h"

namespace koral {

namespace {

// The size the original single buffer had; reserving it up front keeps the
// common case free of reallocation.
constexpr size_t INITIAL_TEXT_CAPACITY = 65536;

}  // namespace

void append_hex_digits(std::string& text, uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text.push_back(HEX_DIGITS[(value >> shift) & 15]);
}

void append_intel_hex_record(std::string& text, uint16_t address, std::span<const uint8_t> data)
{
    // Formatted in a local buffer and appended once: one record is at most
    // 11 + 2 x 255 characters.
    std::array<char, 11 + 2 * 255 + 2> line;
    char* p = line.data();
    const size_t count = std::min<size_t>(data.size(), 255);
    uint8_t sum = static_cast<uint8_t>(count + (address & 0xFF) + (address >> 8));
    *p++ = ':';
    p = put_hex2(p, static_cast<unsigned>(count));
    p = put_hex4(p, address);
    *p++ = '0';
    *p++ = '0';
    for (size_t i = 0; i < count; ++i) {
        p = put_hex2(p, data[i]);
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    p = put_hex2(p, static_cast<uint8_t>(-sum));
    *p++ = '\n';
    text.append(line.data(), static_cast<size_t>(p - line.data()));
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

// Closes the open record, if any, and opens a new one at the address. The
// address wraps: a byte at 0000 after one at FFFF continues a record, which
// add_byte sees as consecutive.
void RecordWriter::start_record(uint16_t address, uint8_t byte)
{
    close_record();
    record_address_ = address;
    record_data_[0] = byte;
    record_count_ = 1;
    last_address_ = address;
}

void RecordWriter::close_record()
{
    if (record_count_ == 0) return;
    if (!given_up_)
        format_.append_record(text_, record_address_,
                              std::span<const uint8_t>(record_data_.data(), record_count_));
    record_count_ = 0;
    if (given_up_ || text_.size() < SPILL_SIZE) return;
    if (!spill_stopped_)
        spill();
    else if (text_.size() >= MEMORY_LIMIT)
        give_up();
}

// The text goes to the temporary file. When that cannot be written (no
// temporary file, a full disk), what it holds is kept and the rest stays in
// memory, up to MEMORY_LIMIT.
void RecordWriter::spill()
{
    if (!spill_file_) spill_file_.reset(std::tmpfile());
    std::FILE* file = spill_file_.get();
    if (file != nullptr && std::fwrite(text_.data(), 1, text_.size(), file) == text_.size()) {
        spilled_ += text_.size();
        text_.clear();
        return;
    }
    spill_stopped_ = true;
    if (file == nullptr) return;
    // Take back a partial write.
    std::clearerr(file);
    if (ftruncate(fileno(file), static_cast<off_t>(spilled_)) != 0 ||
        std::fseek(file, 0, SEEK_END) != 0)
        give_up();
}

// Past every bound the object file could not be written whole anyway: the
// records are dropped rather than held without bound, and finish says so.
void RecordWriter::give_up()
{
    given_up_ = true;
    spill_file_.reset();
    spilled_ = 0;
    std::string().swap(text_);
}

const std::string& RecordWriter::finish()
{
    close_record();
    text_.append(format_.end_record);
    return text_;
}

void RecordWriter::finish(OutStream& out)
{
    if (given_up_) {
        // Nothing of the records: a file cut short would still look whole.
        error_stream().write("File error closing .HEX file\n");
        error_stream().flush();
        return;
    }
    finish();
    if (std::FILE* file = spill_file_.get(); file != nullptr && spilled_ > 0) {
        std::rewind(file);
        std::array<char, 65536> chunk;
        for (size_t left = spilled_; left > 0;) {
            const size_t n = std::fread(chunk.data(), 1, std::min(left, chunk.size()), file);
            if (n == 0) break;
            out.write(std::string_view(chunk.data(), n));
            left -= n;
        }
    }
    out.write(text_);
}

std::unique_ptr<ObjectWriter> make_intel_hex_writer(uint8_t)
{
    auto writer = std::make_unique<RecordWriter>(INTEL_HEX_FORMAT);
    if (!writer->prepare()) return nullptr;
    return writer;
}

}  // namespace koral
