#pragma once

#include <QLatin1StringView>
#include <QString>

namespace brakenvale::lost_answer {

// The request layer's account of an acting request whose answer was lost (`ApiType`): whole
// sentences, which a reply reader passes on and a screen shows as they are, with no prefix or
// fallback of its own.
inline constexpr QLatin1StringView kNothingDone{
    "No answer came from the server, and the request never reached it: nothing was done."};
inline constexpr QLatin1StringView kOutcomeUnknown{
    "No answer came from the server, and whether the request was carried out is not known. Check before "
    "trying again."};

inline bool isLostAnswerMessage(const QString& message) {
    return message == kOutcomeUnknown || message == kNothingDone;
}

// A screen's own words for a failed request, or the layer's account of a lost answer in `message`
// instead: a screen that words its failures never words an outcome not known as a failure.
inline QString ownWordsUnlessLost(const QString& own, const QString& message) {
    return isLostAnswerMessage(message) ? message : own;
}

// A failure's words as a screen shows them after `prefix` ("Exception: "), except the layer's
// account of a lost answer, which stands alone.
inline QString prefixedUnlessLost(const QString& prefix, const QString& message) {
    return isLostAnswerMessage(message) ? message : prefix + message;
}

} // namespace brakenvale::lost_answer
