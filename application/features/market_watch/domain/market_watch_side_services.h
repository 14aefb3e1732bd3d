#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One index symbol of the ticker strip above the market watch, as the administrator chose it.
struct SpotIndexEntry {
    qint64 id = 0;
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    qint64 exchangeId = 0;
    QString exchangeName{};

    // "id", "symbol_id", "symbol", "title", "exchange_id", "exchange_name"; missing texts read
    // as empty, numbers leniently (0 when unreadable).
    static SpotIndexEntry fromJson(const QJsonObject& json);
    bool operator==(const SpotIndexEntry&) const = default;
};

// The spot-index choice in a reply body: a list of entries, directly or under "data" (objects
// only); none when the body holds no list.
std::optional<QList<SpotIndexEntry>> spotIndexEntriesFromBody(const QJsonValue& body);
// The spot-index reply: status 200 and "success" true, then its entries (none is an empty
// choice); else the server's "message" (or the "error" object's, or an "error" text), else
// "Failed to fetch the spot index.".
Result<QList<SpotIndexEntry>> spotIndexSelectionFromReply(int status, const QJsonValue& body);

// One notification of the market watch's notifications dialog.
struct MarketWatchNotification {
    QString id{};
    QString title{};
    QString body{};
    QString category{};
    QDateTime createdAt{}; // UTC
    QString priority{};
    bool read = false;
    QString source{};

    // `now` stands in for a creation time that is missing or does not read.
    static MarketWatchNotification fromJson(const QJsonObject& json, const QDateTime& now);
    bool operator==(const MarketWatchNotification&) const = default;
};

struct MarketWatchNotificationsPage {
    QList<MarketWatchNotification> notifications{};
    int pageNumber = 1;
    int pageSize = 15;
    int totalRecordCount = 0;
    bool hasNextPage = false;

    bool operator==(const MarketWatchNotificationsPage&) const = default;
};

inline constexpr int kMarketWatchNotificationsPageSize = 15;

// A whole reply body: "success" must be true (else the server's message, or "Failed to fetch
// notifications."), "data" an object (else "Notifications response is missing data.").
Result<MarketWatchNotificationsPage> marketWatchNotificationsPageFromBody(const QJsonValue& body, const QDateTime& now);

} // namespace brakenvale
