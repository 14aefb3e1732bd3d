#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace brakenvale {

// Lets go of `held` on a worker of the shared pool (the last owner of it is given up there; what
// the UI thread hands over goes to the pool at the next turn of its loop, not beside the rest of
// the turn's teardown);
// with `thenGiveBack`, the last release then in hand gives the freed memory back to the system
// (`giveBackFreedMemorySoon`).
void letGoOffThreadShared(std::shared_ptr<void> held, bool thenGiveBack = false);

// Lets go of `held` on a worker of the shared pool: a broker's trees and lists hold 100,000
// users, whose release would otherwise hold the UI thread as a screen closes or new rows come.
// It must hold plain values only: nothing that belongs to the UI thread.
template <class T>
void letGoOffThread(T held) {
    letGoOffThreadShared(std::make_shared<T>(std::move(held)));
}

// From this many entries a list or index is let go on a worker; a shorter one is freed in place,
// where it costs less than handing it over.
inline constexpr std::size_t kLetGoOffThreadFrom = 2048;

// Empties `held`, of `entries` entries, letting go of what it held on a worker when it is long.
template <class T>
void letGoOffThreadIfLong(T& held, std::size_t entries) {
    T taken = std::exchange(held, T{});
    if (entries >= kLetGoOffThreadFrom)
        letGoOffThread(std::move(taken));
}

} // namespace brakenvale
