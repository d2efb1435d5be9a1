// Which source language a run reads: koral's own, or the Intel ASM51 dialect
// (--asm51). Chosen once before the built-in names are registered; the
// subsystems pick their tables and readers from it, so the hot paths of the
// default language never test it per character.
#pragma once

#include <cstdint>
#include <string_view>

namespace koral {

enum class Dialect : uint8_t { Koral, Asm51 };

namespace dialect_state {
inline Dialect current = Dialect::Koral;
}

inline Dialect dialect()
{
    return dialect_state::current;
}

inline bool asm51_mode()
{
    return dialect_state::current == Dialect::Asm51;
}

inline void set_dialect(Dialect d)
{
    dialect_state::current = d;
}

// Whether word, in any case, is the upper-case upper: ASM51's words are
// written in any case.
inline bool equals_folded(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace koral
