#pragma once

#include "features/account_stream/domain/account_stream_feed_merge.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

namespace brakenvale {

// Reads one notification, announcement or message from an account stream event; nothing when
// the event has no feed channel, is a rule-type message setting, or has neither title nor body.
// `now` stands in for unreadable times.
std::optional<AccountStreamFeedItem> parseAccountStreamFeedItem(const QJsonObject& event, const QString& name,
                                                                const QDateTime& now = QDateTime::currentDateTime());

} // namespace brakenvale
