#pragma once

#include <QPointer>

namespace brakenvale {

// A callback that runs `owner`'s `step` while the owner lives and does nothing once it is gone.
template <class T>
auto whileAlive(T* owner, void (T::*step)()) {
    return [guard = QPointer<T>(owner), step] {
        if (guard)
            (guard.data()->*step)();
    };
}

} // namespace brakenvale
