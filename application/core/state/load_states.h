#pragma once

#include <QString>

namespace brakenvale {

// The states a state holder passes through on its way to its loaded state, each named after
// that state: `using FooLoading = StateLoading<FooLoaded>;`. Each loaded state makes types of its
// own, so the alternatives of a holder's `std::variant` stay apart.
template <class Loaded>
struct StateInitial {
    bool operator==(const StateInitial&) const = default;
};

template <class Loaded>
struct StateLoading {
    bool operator==(const StateLoading&) const = default;
};

// A load that failed, with the message the holder shows for it.
template <class Loaded>
struct StateError {
    QString message;
    bool operator==(const StateError&) const = default;
};

// Where a holder keeps what it shows through a reload or a failure (a failed refresh keeps what
// is shown), its state is one struct holding the data and where its load stands.
enum class LoadStatus { initial, loading, loaded, failure };

} // namespace brakenvale
