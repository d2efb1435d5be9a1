// The driver's checks of its inputs (KORAL flag text, the make rule of
// --depfile) and runs in one process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "driver/depfile.h"
#include "driver/options.h"
#include "driver/run.h"
#include "listing/diagnostics.h"

namespace koral {
namespace {

TEST(KoralVariable, FirstUnknownFlag)
{
    struct Case {
        const char* text;
        char unknown;
    };
    const std::vector<Case> cases = {
        {"-b", 0},
        {"/l /s", 0},
        {"-lso -w8 -W12", 0},
        {"-0F000H", 0},  // a value is not read as letters
        {"-w8x", 0},     // nor is what a value flag swallows
        {"-m -i -I -a -v -d -p -n -f -c", 0},
        {"", 0},
        {"koral", 'k'},
        {"/usr/bin/koral", 'u'},
        {"-l x", 'x'},
    };
    for (const Case& c : cases) EXPECT_EQ(first_unknown_flag(c.text), c.unknown) << c.text;
}

// The default language replaces an extension from its first dot on and
// always reads NAME.a51; ASM51 reads the name given when it has an
// extension and replaces only the last one in the outputs.
TEST(FileNames, SourceAndOutputsByLanguage)
{
    struct Case {
        const char* given;
        const char* koral_source;
        const char* koral_listing;
        const char* asm51_source;
        const char* asm51_listing;
    };
    const std::vector<Case> cases = {
        {"prog", "prog.a51", "prog.lst", "prog.a51", "prog.lst"},
        {"prog.asm", "prog.a51", "prog.lst", "prog.asm", "prog.lst"},
        {"prog.v2.asm", "prog.a51", "prog.lst", "prog.v2.asm", "prog.v2.lst"},
        {"../src.d/prog", "../src.d/prog.a51", "../src.d/prog.lst", "../src.d/prog.a51",
         "../src.d/prog.lst"},
        {"dir/.prog", "dir/.a51", "dir/.lst", "dir/.prog.a51", "dir/.prog.lst"},
    };
    for (const Case& c : cases) {
        set_dialect_rules(KORAL_RULES);
        EXPECT_EQ(source_file_name(c.given), c.koral_source) << c.given;
        EXPECT_EQ(output_file_name(c.given, ".lst"), c.koral_listing) << c.given;
        set_dialect_rules(ASM51_RULES);
        EXPECT_EQ(source_file_name(c.given), c.asm51_source) << c.given;
        EXPECT_EQ(output_file_name(c.given, ".lst"), c.asm51_listing) << c.given;
    }
    set_dialect_rules(KORAL_RULES);
}

TEST(DependencyRule, TargetsPrerequisitesAndEmptyRules)
{
    const std::vector<std::string> targets = {"prog.lst", "prog.hex"};
    EXPECT_EQ(dependency_rule(targets, std::vector<std::string>{"prog.a51"}),
              "prog.lst prog.hex: prog.a51\n");
    EXPECT_EQ(dependency_rule(std::vector<std::string>{"my prog.hex"},
                              std::vector<std::string>{"my prog.a51", "inc/a b.inc", "x#$.inc"}),
              "my\\ prog.hex: my\\ prog.a51 inc/a\\ b.inc x\\#$$.inc\n"
              "\ninc/a\\ b.inc:\n"
              "\nx\\#$$.inc:\n");
    // ':' would end the targets; '%' makes a target a pattern, but stands
    // for itself among prerequisites.
    EXPECT_EQ(dependency_rule(std::vector<std::string>{"50%.hex"},
                              std::vector<std::string>{"c:a.a51", "5%.inc"}),
              "50\\%.hex: c\\:a.a51 5%.inc\n"
              "\n5\\%.inc:\n");
    EXPECT_TRUE(fits_make_rule("a b:c%d"));
    EXPECT_FALSE(fits_make_rule("two\nlines.inc"));
}

// Standard output outlives a run in one process: a bound set on it for a
// listing on the console (-c) must not stop the next run, which writes
// plenty to the console too (its errors).
TEST(RunInProcess, ListingBoundOfOneRunDoesNotReachTheNext)
{
    std::string folder = ::testing::TempDir() + "koral_run_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string source = folder + "/prog";
    {
        std::ofstream out(source + ".a51");
        for (int i = 0; i < 2000; ++i) out << "\tNOPE\n";
    }
    RunBounds& bounds = run_bounds();
    const RunBounds saved = bounds;
    bounds.listing_bytes = 64 << 10;
    const auto run = [&source](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"koral", source});
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        return captured([&] { run_assembler(static_cast<int>(argv.size()), argv.data()); });
    };
    EXPECT_NE(run({"-c"}).find("listing too large"), std::string::npos);
    bounds.listing_bytes = saved.listing_bytes;
    EXPECT_EQ(run({}).find("listing too large"), std::string::npos);
    bounds = saved;
    reset_assembler();
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace koral
