// --a51: the shortest generic jumps, sized over rounds of pass 1.
#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "lex/dialect_asm51.h"
#include "output/messages.h"

namespace koral {
namespace {

struct Result {
    int status;
    std::string hex;
    std::string console;
};

Result assemble(const std::string& source, const DialectRules& dialect = A51_RULES)
{
    MemoryRun memory;
    memory.sources["prog.a51"] = source;
    Assembler run(memory);
    run.options().dialect = &dialect;
    const int status = run.assemble("prog");
    return {status, memory.outputs["prog.hex"], memory.console};
}

size_t count_of(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class A51Rounds : public ::testing::Test {
protected:
    void TearDown() override
    {
        run_bounds() = RunBounds{};
        reset_assembler();
    }
};

// JMP FAR grows in the second round and pushes E2 past the 2K block; then
// JMP E2 grows and pushes E1 out, and so on: a round sees only what the
// round before ended with, so the chain settles one jump a round, and
// every jump ends long (six rounds for three).
std::string chain_of(int jumps)
{
    std::string source = "\tORG\t0\n\tJMP\tFAR\n";
    for (int i = 0; i < jumps; ++i) source += "\tJMP\tE" + std::to_string(i) + "\n";
    source += "\tDS\t7FFH - " + std::to_string(3 * jumps + 1) + "\n";
    for (int i = 0; i < jumps; ++i) source += "E" + std::to_string(i) + ":\tNOP\n";
    return source + "\tORG\t1000H\nFAR:\tRET\n\tEND\n";
}

// The first record of a chain of three: JMP FAR, then JMP E0 ... E2.
std::string first_record(const std::string& hex)
{
    return hex.substr(0, hex.find('\r'));
}

TEST_F(A51Rounds, ForwardTargetsTakeTheirShortestForms)
{
    struct Case {
        const char* source;
        const char* hex;
    };
    const Case cases[] = {
        // A target defined further on by EQU is looked ahead at as a label is.
        {"\tJMP\tT\n\tCALL\tT\nT\tEQU\t10H\n", ":04000000800e1110 4d"},
        // A name no round defines: the long form, and only "Undefined".
        {"\tJMP\tNOWHERE\n", ":03000000 02ffff fd"},
        // An expression over a label further on.
        {"\tJMP\tL+1\n\tNOP\nL:\tNOP\n\tNOP\n", ":0500000080020000 00 79"},
    };
    for (const Case& c : cases) {
        std::string expected = c.hex;
        std::erase(expected, ' ');
        const Result result = assemble(c.source);
        EXPECT_EQ(result.hex.substr(0, result.hex.find('\r')), expected) << c.source;
    }
    EXPECT_EQ(count_of(assemble("\tJMP\tNOWHERE\n").console, "ERROR"), 1u);
}

TEST_F(A51Rounds, AChainSettlesAndAsm51KeepsItsLongForms)
{
    const std::string all_long = ":0c000000021000020801020802020803be";
    const Result a51 = assemble(chain_of(3));
    EXPECT_EQ(a51.status, 0) << a51.console;
    EXPECT_EQ(first_record(a51.hex), all_long);
    EXPECT_EQ(count_of(a51.console, "PASS 1"), 1u);
    const Result asm51 = assemble(chain_of(3), ASM51_RULES);
    EXPECT_EQ(asm51.status, 0) << asm51.console;
    EXPECT_EQ(first_record(asm51.hex), all_long);
}

TEST_F(A51Rounds, TheBoundOnRoundsGivesForwardTargetsTheLongFormWithAWarning)
{
    run_bounds().pass_one_rounds = 2;
    const Result result = assemble(chain_of(3));
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(count_of(result.console, "sizes still changing after 2 rounds of pass 1"), 1u)
        << result.console;
    // The last resort needs no check: every forward jump is LJMP, none is
    // out of reach, and the warning is the only message.
    EXPECT_EQ(count_of(result.console, "ERROR"), 1u) << result.console;
    EXPECT_EQ(first_record(result.hex), ":0c000000021000020801020802020803be");
}

TEST_F(A51Rounds, OnlyTheLastRoundsMessagesAreShownAndCounted)
{
    const std::string source = "$NOMOD51\n"
                               "$FROB\n"
                               "P1\tDATA\t90H\n"
                               "TWICE\tMACRO\n\tJMP\tFAR\n\tJMP\tFAR\n\tENDM\n"
                               "\tTWICE\n"
                               "\tMOV\tP1,#BAD\n"
                               "\tORG\t900H\n"
                               "FAR:\tRET\n";
    const Result a51 = assemble(source);
    const Result asm51 = assemble(source, ASM51_RULES);
    EXPECT_EQ(a51.status, 4);
    // FROB once in each pass, BAD once in pass 2.
    EXPECT_EQ(count_of(a51.console, "Unknown control 'FROB'"), 2u) << a51.console;
    EXPECT_EQ(count_of(a51.console, "ERROR"), count_of(asm51.console, "ERROR")) << a51.console;
    EXPECT_EQ(count_of(a51.console, "PASS 1"), 1u);
    EXPECT_NE(a51.hex.find("020900020900"), std::string::npos) << a51.hex;
}

TEST_F(A51Rounds, APassOneMessageShowsTheFinalAddress)
{
    // The first round puts FROB at 0002; JMP FAR grows, and FROB is at 0003.
    const Result result = assemble("\tJMP\tFAR\nX:\tFROB\n\tORG\t900H\nFAR:\tNOP\n");
    const std::string pass_one = result.console.substr(0, result.console.find("PASS 2"));
    EXPECT_NE(pass_one.find("0003              >0002<X:"), std::string::npos) << result.console;
    EXPECT_EQ(pass_one.find("0002              >0002<"), std::string::npos) << result.console;
}

TEST_F(A51Rounds, MoreMessagesThanAStreamHoldsAreTheFirstRoundsCountedOnce)
{
    // Over 4 MB of pass-1 messages in the listing: the first round's output
    // has gone out when the second begins, so the later rounds are silent.
    std::string source = "\tJMP\tFAR\n";
    for (int i = 0; i < 100000; ++i) source += "\tFROB\n";
    source += "\tORG\t900H\nFAR:\tNOP\n";
    MemoryRun memory;
    memory.sources["prog.a51"] = source;
    Assembler run(memory);
    run.options().dialect = &A51_RULES;
    EXPECT_EQ(run.assemble("prog"), 4);
    const std::string& listing = memory.outputs["prog.lst"];
    EXPECT_EQ(count_of(listing, "PASS 1"), 1u);
    EXPECT_EQ(count_of(listing, "Not recognised"), 200000u);
    EXPECT_NE(listing.find("200000 Errors"), std::string::npos);
}

}  // namespace
}  // namespace koral
