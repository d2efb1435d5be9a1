// The binary object writer: an image of the whole 64 KB address space,
// written from address 0 to the highest address that received a byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace koral {

class BinaryImage {
public:
    static constexpr uint32_t IMAGE_SIZE = 0x10000;

    // The first call of a pass-2 run: obtains the image filled with the fill
    // value as it stands then. False when no memory is available.
    bool prepare(uint8_t fill);
    bool prepared() const { return !image_.empty(); }

    // A later byte at the same address overwrites the earlier one.
    void store(uint16_t address, uint8_t byte);

    // Bytes from address 0 to the highest address stored (at least one, so
    // an empty program still gives one fill byte).
    uint32_t size() const { return highest_address_ + 1; }
    std::span<const uint8_t> contents() const;

private:
    std::vector<uint8_t> image_;
    uint32_t highest_address_ = 0;
};

}  // namespace koral
