// Tests change the assembler's global records; a fixture holding one of these
// gets them all back as they were when it ends.
#pragma once

#include <cstdint>

#include "directives/conditional.h"
#include "directives/segments.h"
#include "driver/options.h"
#include "driver/state.h"
#include "lex/numbers.h"
#include "listing/listing.h"
#include "output/emit.h"

namespace koral {

class SavedGlobals {
public:
    SavedGlobals() = default;
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;
    ~SavedGlobals()
    {
        state = state_;
        options = options_;
        listing = listing_;
        segment_table = segments_;
        conditional = conditional_;
        next_free_segment = next_free_segment_;
        default_base = default_base_;
        fill_byte = fill_byte_;
    }

private:
    AssemblerState state_ = state;
    Options options_ = options;
    ListingState listing_ = listing;
    SegmentTable segments_ = segment_table;
    ConditionalState conditional_ = conditional;
    uint16_t next_free_segment_ = next_free_segment;
    uint16_t default_base_ = default_base;
    uint8_t fill_byte_ = fill_byte;
};

}  // namespace koral
