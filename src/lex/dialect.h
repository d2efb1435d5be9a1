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

// ASM51's names and words are written in any case: they compare folded to
// upper case (ASCII letters only).
inline char fold_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a and b are the same name in any case.
inline bool same_name_folded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold_upper(a[i]) != fold_upper(b[i])) return false;
    return true;
}

// Whether word, in any case, is the upper-case upper.
inline bool equals_folded(std::string_view word, std::string_view upper)
{
    return same_name_folded(word, upper);
}

}  // namespace koral
