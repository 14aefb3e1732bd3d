// The reader of the candle cache's stored entries, apart from the cache and its box: it builds
// alone (the fuzz targets link it without them).
#include "features/trading_chart/data/chart_candle_cache_reader.h"

#include "core/utils/checked_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brakenvale {

namespace {

// A stored number member of a candle: absent reads 0; any other kind fails the whole read.
bool cacheCandleNumber(const QJsonObject& o, const char* key, double& into, QString& error) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        into = 0;
        return true;
    }
    if (!v.isDouble()) {
        error = QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key));
        return false;
    }
    into = v.toDouble();
    return true;
}

} // namespace

StoredCandlesRead readStoredCandles(const QString& text) {
    StoredCandlesRead read;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        read.error = parseError.errorString();
        return read;
    }
    if (!doc.isObject())
        return read;
    const QJsonObject root = doc.object();
    const QJsonValue fetchedAt = root.value(QLatin1String("fetchedAt"));
    if (!fetchedAt.isDouble())
        return read;
    read.fetchedAtMs = checkedWholeNumber(fetchedAt.toDouble()).value_or(0);
    for (const QJsonValue& item : root.value(QLatin1String("candles")).toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        const QJsonValue t = o.value(QLatin1String("t"));
        const std::optional<qint64> timeMs = t.isDouble() ? checkedWholeNumber(t.toDouble()) : std::nullopt;
        if (!timeMs)
            continue;
        OhlcCandle c;
        c.timeMs = *timeMs;
        if (!cacheCandleNumber(o, "o", c.open, read.error) || !cacheCandleNumber(o, "h", c.high, read.error) ||
            !cacheCandleNumber(o, "l", c.low, read.error) || !cacheCandleNumber(o, "c", c.close, read.error) ||
            !cacheCandleNumber(o, "v", c.volume, read.error)) {
            read.candles.clear();
            return read;
        }
        read.candles.append(c);
    }
    return read;
}

} // namespace brakenvale
