#pragma once

#include <QtConcurrent>

#include <utility>

namespace brakenvale {

// Lets go of `held` on a worker of the shared pool: a broker's trees and lists hold 100,000
// users, whose release would otherwise hold the UI thread as a screen closes or new rows come.
template <class T>
void letGoOffThread(T held) {
    [[maybe_unused]] auto released = QtConcurrent::run([held = std::move(held)] {});
}

} // namespace brakenvale
