#include "output/binary_writer.h"

#include <new>

namespace koral {

bool BinaryImage::prepare(uint8_t fill)
{
    try {
        image_.assign(IMAGE_SIZE, fill);
    } catch (const std::bad_alloc&) {
        return false;
    }
    highest_address_ = 0;
    return true;
}

void BinaryImage::store(uint16_t address, uint8_t byte)
{
    image_[address] = byte;
    if (address > highest_address_) highest_address_ = address;
}

std::span<const uint8_t> BinaryImage::contents() const
{
    if (image_.empty()) return {};
    return std::span<const uint8_t>(image_.data(), size());
}

}  // namespace koral
