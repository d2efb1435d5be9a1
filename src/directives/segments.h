// Location counters of the ten segments.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace koral {

constexpr int SEGMENT_COUNT = 10;

struct Segment {
    uint16_t start_address = 0;
    uint16_t block_start = 0;
    uint16_t location = 0;
    uint16_t placed_size = 0;
};

struct SegmentTable {
    uint8_t current_segment = 0;
    std::array<Segment, SEGMENT_COUNT> segments{};
};

extern SegmentTable segment_table;

inline uint16_t& location_counter()
{
    return segment_table.segments[segment_table.current_segment].location;
}

void reset_segments();
void register_segment_name(std::string_view name, uint16_t number);

uint16_t directive_org(uint16_t reader, uint16_t pass);
uint16_t directive_cseg(uint16_t reader, uint16_t pass);
uint16_t directive_dseg(uint16_t reader, uint16_t pass);
uint16_t directive_seg(uint16_t reader, uint16_t pass);

}  // namespace koral
