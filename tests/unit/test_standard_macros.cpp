// The standard macros of --asm51 held to the run's bounds, with the
// messages koral's own macros give.
#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "lex/dialects.h"
#include "output/messages.h"

namespace koral {
namespace {

class BoundedRun : public ::testing::Test {
protected:
    void SetUp() override { saved_ = run_bounds(); }
    void TearDown() override
    {
        run_bounds() = saved_;
        reset_assembler();
    }

    // The listing of source assembled with --asm51.
    std::string listing_of(const std::string& source)
    {
        MemoryRun memory;
        memory.sources["prog.a51"] = source;
        Assembler run(memory);
        run.options().dialect = &ASM51_RULES;
        status_ = run.assemble("prog");
        return memory.outputs["prog.lst"];
    }

    RunBounds saved_;
    int status_ = 0;
};

TEST_F(BoundedRun, ExpansionsOfAPassAreCountedCallsAndRepeatBlocksAlike)
{
    run_bounds().expansions_per_pass = 3;
    const std::string listing = listing_of(
        "ONE\tMACRO\n\tNOP\n\tENDM\n\tONE\n\tONE\n\tREPT 2\n\tNOP\n\tENDM\n\tONE\n");
    EXPECT_EQ(status_, 4);
    // The fourth expansion of pass 2 is refused; the first three make 4 NOPs.
    EXPECT_NE(listing.find("too many macro expansions"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Total 0004 bytes"), std::string::npos) << listing;
}

TEST_F(BoundedRun, StatementsOfExpansionsEndTheExpansionsInProgress)
{
    run_bounds().expansion_statements_per_pass = 10;
    const std::string listing = listing_of("\tREPT 100\n\tNOP\n\tENDM\n\tNOP\n");
    EXPECT_EQ(status_, 4);
    EXPECT_NE(listing.find("too many macro expansion lines"), std::string::npos) << listing;
    // Ten NOPs of the block, then the one after it.
    EXPECT_NE(listing.find("Total 000b bytes"), std::string::npos) << listing;
}

TEST_F(BoundedRun, ARecursionStopsAtTheNestingLimit)
{
    const std::string listing = listing_of("DOWN\tMACRO\n\tNOP\n\tDOWN\n\tENDM\n\tDOWN\n");
    EXPECT_EQ(status_, 4);
    EXPECT_NE(listing.find("macro nesting too deep"), std::string::npos) << listing;
    // One NOP at each of the 16 levels.
    EXPECT_NE(listing.find("Total 0010 bytes"), std::string::npos) << listing;
}

}  // namespace
}  // namespace koral
