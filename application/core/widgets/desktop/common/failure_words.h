#pragma once

#include <QString>

namespace brakenvale {

// What a person reads for a request that got no reply: a message that ends in the status
// "(0)" (a transport failure has no status) ends in these plain words instead.
inline constexpr const char* kUnreachableServerWords =
    ": the server could not be reached. Check the connection and try again.";

// `message` with a trailing "(0)" or "(0)." replaced by the plain words; other text unchanged.
QString withPlainFailureWords(const QString& message);

} // namespace brakenvale
