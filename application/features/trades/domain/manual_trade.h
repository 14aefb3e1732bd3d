#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QTime>

#include <optional>

namespace brakenvale {

// For whom a manual trade is displayed: the value sent and the label shown.
struct ManualTradeTradeDisplayFor {
    static const QStringList& values(); // "superAdmin", "Client", "master", "market"
    // "Super Admin", "Client", "Master", "Market"; any other text unchanged.
    static QString label(const QString& value);
};

// One manual trade as the server takes it. The device values travel as headers.
struct PlaceManualTradeParams {
    qint64 profileId = 0;
    qint64 exchangeId = 0;
    QString symbol{};
    QString side{}; // "BUY" or "SELL"
    QString quantity{};
    QString price{};
    bool isBrokerageCalculated = false;
    QString tradeDate{};     // yyyy-MM-dd
    QString tradeTime{};     // HH:mm:ss
    QString executionDate{}; // yyyy-MM-dd
    QString executionTime{}; // HH:mm:ss
    QString remark{};        // sent only when not blank
    QString deviceId{};
    QString deviceType{};
    QString ipAddress{};

    // The body's keys in order; "remark" only when its trimmed text is not empty.
    QJsonObject toJson() const;
    bool operator==(const PlaceManualTradeParams&) const = default;
};

// Places manual trades: POST "/admin/manual-trades" with "X-Device-Id", "X-Device-Type" and
// "X-Forwarded-For" over the standard headers (each only when not blank; a typed value with a
// control character or over 128 characters is not sent, and "X-Forwarded-For" only for an IPv4 or
// IPv6 address). The server's message,
// or a failure whose message is ready for display.
class ManualTradeRemoteDataSource {
public:
    virtual ~ManualTradeRemoteDataSource() = default;
    virtual QCoro::Task<Result<QString>> placeManualTrade(PlaceManualTradeParams params) = 0;
};

} // namespace brakenvale

namespace brakenvale {

// Time-of-day texts of the forms that pick times with the seconds on the 12-hour clock.
class ManualTradeTimeText {
public:
    // The time read from "h:mm:ss a", "hh:mm:ss a", "H:mm:ss" or "HH:mm:ss" (in that order, text
    // after the last field ignored), or "H:mm"/"HH:mm" as whole minutes; none for a blank text or
    // any other form.
    static std::optional<QTime> parse(const QString& text);
    // "9:05:07 PM": the hour without a leading zero.
    static QString format(const QTime& time);
    // "21:05:07"; a blank text gives `fallback` (no time chosen: now); a typed text that does not
    // parse gives none — it is refused, never replaced by another time.
    static std::optional<QString> toApi(const QString& text, const QTime& fallback);
};

} // namespace brakenvale
