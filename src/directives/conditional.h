// Conditional assembly: one flat block at a time.
#pragma once

namespace koral {

struct ConditionalState {
    bool inside_if = false;
    bool skipping = false;
};

extern ConditionalState conditional;

}  // namespace koral
