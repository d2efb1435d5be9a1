// State that each pass makes anew, held by pointer: a C preprocessor, the
// control names of a pass. A copy of the run's record (such as the state
// that the sizing rounds of pass 1 keep and restore) leaves it out, and
// assigning such a copy keeps the object in place: the next pass resets it
// as it always does.
#pragma once

#include <memory>
#include <utility>

namespace koral {

template <class T>
class PassScoped : public std::unique_ptr<T> {
public:
    constexpr PassScoped() = default;
    PassScoped(const PassScoped&) : std::unique_ptr<T>() {}
    PassScoped& operator=(const PassScoped&) { return *this; }
    PassScoped(PassScoped&&) noexcept = default;
    PassScoped& operator=(PassScoped&&) noexcept = default;
    ~PassScoped() = default;
    PassScoped& operator=(std::unique_ptr<T>&& made)
    {
        std::unique_ptr<T>::operator=(std::move(made));
        return *this;
    }
};

}  // namespace koral
