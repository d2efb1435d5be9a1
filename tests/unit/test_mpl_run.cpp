// MPL in a run: wherever the first call falls in the file (the first read
// block, a later one, a line or a definition across the blocks' boundary),
// the program assembles to the bytes of the same program written out by
// hand, and the listing shows the source lines as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "lex/dialect_asm51.h"
#include "lex/source_file.h"

namespace koral {
namespace {

struct Outputs {
    int status;
    std::string hex;
    std::string listing;
};

Outputs assemble_asm51(const std::string& source)
{
    MemoryRun memory;
    memory.sources["prog.a51"] = source;
    Assembler run(memory);
    run.options().dialect = &ASM51_RULES;
    Outputs out;
    out.status = run.assemble("prog");
    out.hex = memory.outputs["prog.hex"];
    out.listing = memory.outputs["prog.lst"];
    reset_assembler();
    return out;
}

// NOPs up to `before` bytes short of the first block's end.
std::string filler(size_t before)
{
    std::string text = "\tORG\t0\n";
    while (text.size() + 5 <= SOURCE_READ_BLOCK - before) text += "\tNOP\n";
    return text;
}

TEST(MplRun, TheFirstCallAnywhereInTheFileGivesTheBytesWrittenOut)
{
    const std::string defined = "%*DEFINE(PAIR(A,B))(DB %A\n\tDB %B)\n";
    struct Case {
        const char* name;
        std::string with_mpl;
        std::string written_out;
    };
    const std::vector<Case> cases = {
        {"first block", defined + filler(200) + "\t%PAIR(1,2)\n\tDB\t3\n",
         filler(200) + "\tDB 1\n\tDB 2\n\tDB\t3\n"},
        {"later block", filler(0) + "\tNOP\n\tNOP\n" + defined + "\t%PAIR(4,5)\n",
         filler(0) + "\tNOP\n\tNOP\n" + "\tDB 4\n\tDB 5\n"},
        {"line across the boundary", filler(3) + "\tDB\t%EVAL(6+1)\n",
         filler(3) + "\tDB\t7\n"},
        {"definition across the boundary", filler(12) + defined + "\t%PAIR(8,9)\n",
         filler(12) + "\tDB 8\n\tDB 9\n"},
    };
    for (const Case& c : cases) {
        const Outputs mpl = assemble_asm51(c.with_mpl);
        const Outputs plain = assemble_asm51(c.written_out);
        EXPECT_EQ(mpl.status, 0) << c.name;
        EXPECT_EQ(plain.status, 0) << c.name;
        EXPECT_FALSE(mpl.hex.empty()) << c.name;
        EXPECT_TRUE(mpl.hex == plain.hex) << c.name;
        if (c.with_mpl.find("%*DEFINE") != std::string::npos) {
            EXPECT_NE(mpl.listing.find(" %*DEFINE(PAIR(A,B))(DB %A"), std::string::npos) << c.name;
        }
    }
}

}  // namespace
}  // namespace koral
