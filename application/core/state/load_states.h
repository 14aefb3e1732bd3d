#pragma once

namespace brakenvale {

// Where a state holder's load stands. A state is one struct holding what the screen shows and its
// `LoadStatus status`, with `std::optional<QString> errorMessage` for a failure: where loading or
// a failure replaces what is shown, the holder emits that status with the data cleared; where it
// keeps what it shows (a failed refresh keeps the rows), the data stays.
enum class LoadStatus { initial, loading, loaded, failure };

} // namespace brakenvale
