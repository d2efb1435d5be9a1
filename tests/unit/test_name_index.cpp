// The name index keys names by whole words (two overlapping loads for a
// short tail, eight bytes folded at a step). Checked here against what a
// byte-at-a-time reading gives, at every length around the word edges and
// for every byte value, through the index's own interface.
#include <gtest/gtest.h>

#include <string>

#include "lex/dialect.h"
#include "symbols/symbols_state.h"

using namespace koral;

namespace {

constexpr size_t LENGTHS[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 40};

std::string name_of(size_t length)
{
    std::string name;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('A' + i % 26);
    return name;
}

}  // namespace

// Each byte of a name counts, wherever it stands: a name one byte away
// from a stored one is another name.
TEST(NameIndex, EveryByteOfTheNameCounts)
{
    for (size_t length : LENGTHS) {
        NameIndex index;
        const std::string stored = name_of(length);
        index.find_or_add<false>(stored);
        ASSERT_NE(index.find(stored), nullptr) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string other = stored;
            other[at] = '_';
            EXPECT_EQ(index.find(other), nullptr) << length << " at " << at;
            EXPECT_EQ(index.find_folded(other), nullptr) << length << " at " << at;
        }
        // A prefix or an extension is another name too.
        EXPECT_EQ(index.find(stored.substr(0, length - 1)), nullptr) << length;
        EXPECT_EQ(index.find(stored + "A"), nullptr) << length;
    }
}

// A folded lookup finds a name written in any case, and only the ASCII
// letters fold: the bytes beside 'a' and 'z', and bytes from 0x80, stay
// what they are.
TEST(NameIndex, FoldingTurnsOnlyAsciiLettersToUpperCase)
{
    for (size_t length : LENGTHS) {
        for (size_t at = 0; at < length; at += (length > 9 ? 3 : 1)) {
            NameIndex index;
            std::string stored = name_of(length);
            for (int byte = 1; byte < 256; ++byte) {
                stored[at] = fold_upper(static_cast<char>(byte));
                index.find_or_add<true>(stored);
            }
            for (int byte = 1; byte < 256; ++byte) {
                std::string written = name_of(length);
                for (char& c : written) c = static_cast<char>(c | 0x20);  // lower case
                written[at] = static_cast<char>(byte);
                const SlotList* found = index.find_folded(written);
                ASSERT_NE(found, nullptr) << length << " at " << at << " byte " << byte;
                std::string upper = written;
                for (char& c : upper) c = fold_upper(c);
                EXPECT_EQ(found, index.find(upper)) << length << " at " << at << " byte " << byte;
            }
        }
    }
}

// Adding a name twice gives the same entry, folded or not.
TEST(NameIndex, AddingTwiceGivesTheSameEntry)
{
    for (size_t length : LENGTHS) {
        NameIndex index;
        std::string name = name_of(length);
        SlotList* first = &index.find_or_add<false>(name);
        EXPECT_EQ(&index.find_or_add<false>(name), first);
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(c | 0x20);
        EXPECT_EQ(&index.find_or_add<true>(lower), first) << length;
    }
}
