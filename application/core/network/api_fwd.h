#pragma once

#include <QtGlobal>

#include <optional>

namespace brakenvale {

// What a feature's endpoint catalogue needs of the shared one in its header: the root it is made
// over and the optional numbers the builders take. The catalogue's .cpp includes api.h itself, so
// a change of the shared builders rebuilds only the files that call them.
class Api;

// Optional numbers of the catalogue: none when the caller has nothing to pass.
using OptionalId = std::optional<qint64>;

} // namespace brakenvale
