// The directives' part of a run: the segments, the conditional block, the
// include files, and what some directives leave set. The run owns it
// (driver/run_state.h); only directives/ reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "directives/conditional.h"
#include "directives/directives.h"
#include "directives/segments.h"

namespace koral {

struct IncludeState {
    int depth = 0;
    int openings = 0;       // in this pass
    uint64_t bytes = 0;     // read in this pass
    IncludeLineReader line_reader = nullptr;
    std::vector<std::string> directories;   // --include-dir
    std::vector<std::string> opened_files;  // every file opened in the run
};

struct DirectivesState {
    SegmentTable segments;
    // The number the next new SEG name gets: 2 at the start of the run,
    // never reset, at most SEGMENT_COUNT (then no name is free).
    uint16_t next_free_segment = 2;
    ConditionalState conditional;
    ControlNames control_names;
    IncludeState include;
    bool statements_begun = false;         // this pass: a label, directive or macro call ran
    bool dollar_forms_registered = false;  // $INTEL and $MACROFILE enter them once
    uint16_t cross_reference_switch = 0;   // XREF: kept, produces nothing
};

DirectivesState& directives_state();

}  // namespace koral
