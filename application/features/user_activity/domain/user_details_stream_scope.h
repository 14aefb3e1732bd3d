#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QString>

#include <optional>

namespace brakenvale {

// Whether a live message belongs to the user a details dialog shows. Texts are trimmed and an
// empty one takes part in no comparison; ids compare as exact texts. A blank expected profile
// matches nothing; a profile id match wins, then an auth id match, and only then the user names
// (ignoring case).
class UserDetailsStreamScope {
public:
    static bool matchesProfile(const QString& expectedAuthId, const QString& firstPayloadId,
                               const QString& secondPayloadId, const QString& payloadUserName,
                               const QString& expectedProfileId, const QString& expectedUserName = {},
                               const QString& payloadAuthId = {});
    static bool orderMatches(const OrderRecord& order, const QString& expectedAuthId, const QString& expectedProfileId,
                             const QString& expectedUserName);
    // By the net position's profile id only: a position without one matches nobody.
    static bool positionMatches(const PositionStreamMessage& message, const QString& expectedAuthId,
                                const QString& expectedProfileId);
    static bool rejectionMatches(const RejectionLogStreamMessage& message, const QString& expectedAuthId,
                                 const QString& expectedProfileId, const QString& expectedUserName);
};

} // namespace brakenvale
