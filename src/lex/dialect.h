// Which source language a run reads: koral's own, or the Intel ASM51 dialect
// (--asm51). Chosen once before the built-in names are registered; the
// subsystems pick their tables and readers from it, so the hot paths of the
// default language never test it per character.
#pragma once

#include <cstdint>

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

}  // namespace koral
