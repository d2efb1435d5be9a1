// Tables that grow (--asm51): names past the fixed slots, found in every
// spelling, shadowed and removed as the fixed ones are; a whole program far
// beyond koral's fixed sizes; and the default language's sizes as before.
#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "lex/dialects.h"
#include "output/messages.h"
#include "symbols/symbol_table.h"

namespace koral {
namespace {

class GrownTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_assembler();
        symbol_table_clear();
        set_symbol_case_folding(true);
        set_symbol_table_growth(true);
        // The fixed slots, all taken.
        for (int i = 0; i < SYMBOL_TABLE_SIZE; ++i)
            ASSERT_NE(symbol_insert("N" + std::to_string(i), SymbolType::Label, 1), nullptr);
    }
    void TearDown() override { reset_assembler(); }
};

TEST_F(GrownTable, NamesPastTheFixedSlotsAreFoundInAnyCase)
{
    const uint32_t errors = error_count();
    for (int i = 0; i < 5000; ++i)
        ASSERT_NE(symbol_insert("G" + std::to_string(i), SymbolType::Label, static_cast<uint16_t>(i)),
                  nullptr);
    EXPECT_EQ(error_count(), errors);
    ASSERT_NE(symbol_lookup("g4999"), nullptr);
    EXPECT_EQ(symbol_lookup("g4999")->value, 4999);
    EXPECT_EQ(symbol_lookup("G17")->value, 17);
    EXPECT_EQ(symbol_lookup("n5")->value, 1);
    EXPECT_EQ(symbol_lookup("G5000"), nullptr);
    // The reports see the fixed slots, then the others in the order entered.
    const auto slots = symbol_slots();
    ASSERT_EQ(slots.size(), static_cast<size_t>(SYMBOL_TABLE_SIZE) + 5000);
    EXPECT_EQ(slots.back()->name, "G4999");
}

TEST_F(GrownTable, ANameOfTheFixedSlotsShadowedAndRemovedPastThem)
{
    // N7 has its record in a fixed slot; a second one can only go past them.
    Symbol* first = symbol_lookup("N7");
    Symbol* second = symbol_insert("n7", SymbolType::Const, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(symbol_lookup("N7"), first);
    symbol_remove("N7", true);
    EXPECT_EQ(symbol_lookup("n7"), second);
    symbol_remove("N7", true);
    EXPECT_EQ(symbol_lookup("N7"), nullptr);
    const uint32_t errors = error_count();
    symbol_remove("N7", false);
    EXPECT_EQ(error_count(), errors);
}

// ASM51 keywords are also indexed in lower case; that spelling must find
// what the folded name finds through shadowing and removal.
TEST(FoldedTable, TheLowerCaseSpellingFollowsTheFoldedName)
{
    reset_assembler();
    symbol_table_clear();
    set_symbol_case_folding(true);
    symbol_insert_keyword("ACC", SymbolType::Const, 0xE0);
    Symbol* builtin = symbol_lookup("ACC");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(symbol_lookup("acc"), builtin);
    EXPECT_EQ(symbol_lookup("Acc"), builtin);
    Symbol* user = symbol_insert("acc", SymbolType::Const, 5);
    EXPECT_EQ(symbol_lookup("acc"), builtin);
    symbol_remove("ACC", false);
    EXPECT_EQ(symbol_lookup("acc"), user);
    EXPECT_EQ(symbol_lookup("ACC"), user);
    // A keyword entered over a live record adds no spelling of its own.
    symbol_insert_keyword("ACC", SymbolType::Const, 0xE0);
    EXPECT_EQ(symbol_lookup("acc"), user);
    reset_assembler();
}

// A program of labels NOPs, two instructions, then macros each called once.
std::string large_program(int labels, int macros)
{
    std::string text = "\tORG\t0\n";
    for (int i = 0; i < labels; ++i) text += "L" + std::to_string(i) + ":\tNOP\n";
    text += "\tLJMP\tL49999\n\tMOV\tDPTR,#l123\n";
    for (int i = 0; i < macros; ++i)
        text += "M" + std::to_string(i) + "\tMACRO\tX\n\tMOV\tA,#X\n\tENDM\n";
    for (int i = 0; i < macros; ++i)
        text += "\tM" + std::to_string(i) + "\t" + std::to_string(i % 200) + "\n";
    return text;
}

TEST(GrowingTables, Asm51AssemblesFiftyThousandLabelsAndFiveHundredMacros)
{
    MemoryRun memory;
    memory.sources["prog.a51"] = large_program(50000, 500);
    Assembler run(memory);
    run.options().dialect = &ASM51_RULES;
    EXPECT_EQ(run.assemble("prog"), 0) << memory.console.substr(0, 2000);
    const std::string& listing = memory.outputs["prog.lst"];
    // C350: 02 C3 4F LJMP L49999; C353: 90 00 7B MOV DPTR,#123; the last
    // macro's MOV A,#99 at C356 + 2 * 499.
    EXPECT_NE(listing.find("c350 02c34f"), std::string::npos);
    EXPECT_NE(listing.find("c353 90007b"), std::string::npos);
    EXPECT_NE(listing.find("c73c 7463"), std::string::npos);
    reset_assembler();
}

TEST(GrowingTables, TheDefaultLanguageKeepsItsFixedSizes)
{
    MemoryRun labels;
    labels.sources["prog.a51"] = large_program(3000, 0);
    EXPECT_EQ(Assembler(labels).assemble("prog"), 4);
    EXPECT_NE(labels.outputs["prog.lst"].find("Symbol table entry full"), std::string::npos);
    reset_assembler();
    MemoryRun macros;
    macros.sources["prog.a51"] = large_program(0, 51);
    EXPECT_EQ(Assembler(macros).assemble("prog"), 4);
    EXPECT_NE(macros.outputs["prog.lst"].find("too many macro defs"), std::string::npos);
    reset_assembler();
}

}  // namespace
}  // namespace koral
