// Messages go to the console while no listing file is open: tests that look
// at them run the code with the console captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "listing/listing.h"
#include "output/out_stream.h"

namespace koral {

// Runs f with the console captured; returns what it printed.
template <typename F>
std::string captured(F&& f)
{
    ListingSettings settings;
    settings.stream = &console();
    configure_listing(settings);
    console().flush();
    testing::internal::CaptureStdout();
    f();
    console().flush();
    return testing::internal::GetCapturedStdout();
}

}  // namespace koral
