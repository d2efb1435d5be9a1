// The symbol table: hashing, probing, shadowing, removal and a full table.
#include <gtest/gtest.h>

#include <string>

#include "listing/diagnostics.h"
#include "listing/listing.h"
#include "output/out_stream.h"
#include "symbols/symbol_table.h"
#include "console_capture.h"

using namespace koral;

TEST(SymbolTable, HashExamples)
{
    EXPECT_EQ(symbol_hash("A"), 1885);
    EXPECT_EQ(symbol_hash("MOV"), 769);
    EXPECT_EQ(symbol_hash("mov"), 1470);
    EXPECT_EQ(symbol_hash("P1"), 1658);
    EXPECT_EQ(symbol_hash(std::string(30, 'z')), 1027);
    // Bytes from 0x80 count as negative numbers: -128 * 29 mod 65536 = 61824.
    EXPECT_EQ(symbol_hash("\x80"), 61824 % 2083);
}

TEST(SymbolTable, ShadowingAndRemoval)
{
    symbol_table_clear();
    Symbol* first = symbol_insert("X", SymbolType::Label, 1);
    Symbol* second = symbol_insert("X", SymbolType::Const, 2);
    EXPECT_EQ(symbol_lookup("X"), first);
    symbol_remove("X", false);
    EXPECT_EQ(symbol_lookup("X"), second);
    EXPECT_EQ(first->name, "");
    // The removed record keeps its slot: the probe run is not broken.
    EXPECT_EQ(symbol_slots()[static_cast<size_t>(symbol_hash("X"))], first);
    EXPECT_EQ(symbol_lookup(""), nullptr);
    EXPECT_EQ(symbol_value_of("nothing"), 0);
}

TEST(SymbolTable, KeywordsAndDuplicates)
{
    symbol_table_clear();
    symbol_insert_keyword("ORG", SymbolType::Psudoop, 1);
    EXPECT_NE(symbol_lookup("ORG"), nullptr);
    EXPECT_NE(symbol_lookup("org"), nullptr);
    EXPECT_EQ(symbol_lookup("Org"), nullptr);
    symbol_remove("ORG", true);
    EXPECT_EQ(symbol_lookup("ORG"), nullptr);
    EXPECT_NE(symbol_lookup("org"), nullptr);

    Symbol* label = symbol_insert("L", SymbolType::Label, 0x42);
    label->flags = FLAG_LOCATED;
    symbol_duplicate("L", "M");
    Symbol* copy = symbol_lookup("M");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->value, 0x42);
    EXPECT_EQ(copy->type, SymbolType::Label);
    EXPECT_EQ(copy->flags, 0);
}

// ASM51's $CASE: the names entered before it (the built-in ones) are found
// in any case, those entered after only as written; the second pass
// switches again at the same place and must not take pass 1's names for
// built-in ones.
TEST(SymbolTable, ExactNamesAfterTheSwitch)
{
    symbol_table_clear();
    set_symbol_case_folding(true);
    symbol_insert_keyword("MOV", SymbolType::Mnemonic, 1);
    Symbol* mov = symbol_lookup("MOV");
    set_source_names_exact(true);
    Symbol* loop = symbol_insert("Loop", SymbolType::Label, 1);
    Symbol* upper = symbol_insert("LOOP", SymbolType::Label, 2);
    for (int pass = 1; pass <= 2; ++pass) {
        // Each pass starts folded and switches at the head of the source.
        set_source_names_exact(false);
        set_source_names_exact(true);
        EXPECT_EQ(symbol_lookup("mov"), mov) << pass;
        EXPECT_EQ(symbol_lookup("MOV"), mov) << pass;
        EXPECT_EQ(symbol_lookup("Loop"), loop) << pass;
        EXPECT_EQ(symbol_lookup("LOOP"), upper) << pass;
        EXPECT_EQ(symbol_lookup("loop"), nullptr) << pass;
    }
    symbol_remove("mov", true);
    EXPECT_EQ(symbol_lookup("MOV"), nullptr);
    symbol_table_clear();
    set_symbol_case_folding(false);
}

TEST(SymbolTable, MessagesAndFullTable)
{
    symbol_table_clear();
    const std::string out = captured([] {
        symbol_remove("GHOST", true);
        symbol_duplicate("GHOST", "G2");
        for (int i = 0; i < SYMBOL_TABLE_SIZE; ++i)
            ASSERT_NE(symbol_insert("N" + std::to_string(i), SymbolType::Label, 0), nullptr);
        uint32_t errors = error_count();
        EXPECT_EQ(symbol_insert("ONE_MORE", SymbolType::Label, 0), nullptr);
        EXPECT_EQ(error_count(), errors + 1);
        EXPECT_EQ(symbol_lookup("UNKNOWN"), nullptr);
        EXPECT_NE(symbol_lookup("N2082"), nullptr);
    });
    EXPECT_NE(out.find("Unable to Undef symbol 'GHOST'"), std::string::npos);
    EXPECT_NE(out.find("Unable to Dup symbol 'GHOST'"), std::string::npos);
    EXPECT_NE(out.find("Symbol table entry full"), std::string::npos);
    symbol_table_clear();
}

TEST(SymbolTable, StringSpaceIsBounded)
{
    // Names and DEFINE texts share SYMBOL_STRING_SPACE: a name that no
    // longer fits is refused with its message and leaves no record, while
    // a short one still fits in what is left.
    symbol_table_clear();
    const std::string out = captured([] {
        const std::string text(40000, 't');
        const auto name_of = [](size_t i) { return std::to_string(i) + std::string(24000, 'n'); };
        size_t used = 0;  // each record costs its name, a terminator and its text
        size_t inserted = 0;
        while (symbol_insert(name_of(inserted), SymbolType::Define, 0, {}, text) != nullptr) {
            used += name_of(inserted).size() + 1 + text.size();
            ++inserted;
            ASSERT_LE(used, SYMBOL_STRING_SPACE);
        }
        EXPECT_GT(used + name_of(inserted).size() + 1 + text.size(), SYMBOL_STRING_SPACE);
        EXPECT_GT(inserted, 0u);
        EXPECT_EQ(symbol_lookup(name_of(inserted)), nullptr);
        EXPECT_NE(symbol_insert("SHORT", SymbolType::Label, 1), nullptr);
    });
    EXPECT_NE(out.find("No symbol space left for strings"), std::string::npos);
    symbol_table_clear();
}
