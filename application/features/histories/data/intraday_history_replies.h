#pragma once

#include "core/errors/result.h"
#include "features/histories/domain/intraday_candles.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// What one candle reply kept, with the reply's "more" (its page below "totalPages", or
// "meta"."truncated").
struct IntradayCandlesReply {
    QList<IntradayCandle> candles{};
    int total = 0;
    bool more = false;
    bool operator==(const IntradayCandlesReply&) const = default;
};
// A candle reply's root: a failure unless "success" is true. With a date, only the candles of
// that India day stay (all, when none is on it); newest first.
Result<IntradayCandlesReply> readIntradayCandles(const QJsonObject& root, int requestedPage,
                                                 const std::optional<QDate>& date);
Result<IntradayTicksPage> readIntradayTicks(const QJsonObject& root, int requestedPage);

// A failure as the history shows it: "Exception: " and the message.
Failure intradayError(const QString& message);

} // namespace brakenvale
