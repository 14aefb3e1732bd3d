/*
 * Reads an alert pushed over the stream into a value and picks its display texts. An alert that
 * comes without a usable id gets one derived from its de-duplication key, so a repeated push of
 * the same key carries the same id. Field reading relies on the shared surveillance_json
 * functions, which give defaults instead of errors.
 */
#include "features/surveillance/domain/live_surveillance_alert.h"

#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"

#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace brakenvale::surveillance {

namespace {

// Differs from SurveillanceClient::fromJson in the ids: 7.9 is cut to 7 here, where that reader
// would give 0.
SurveillanceClient liveSurveillanceClient(const QJsonObject& json) {
    SurveillanceClient c;
    c.parentProfileId = surveillance_json::truncatedWhole(json.value(QLatin1String("parentProfileId")));
    c.parentUsername = jsonScalarText(json.value(QLatin1String("parentUsername")));
    c.profileId = surveillance_json::truncatedWhole(json.value(QLatin1String("profileId")));
    c.username = jsonScalarText(json.value(QLatin1String("username")));
    return c;
}

} // namespace

qint64 surveillanceDedupId(const QString& dedupKey) {
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : dedupKey.toUtf8()) {
        // The cast to quint8 matters where char is signed: a byte above 127 would otherwise be
        // sign-extended and change the upper bits too. XOR comes before the multiplication;
        // swapping them gives other ids.
        hash ^= quint8(byte);
        // Unsigned arithmetic wraps at 64 bits by definition, and the hash depends on that.
        hash *= 1099511628211ULL;
    }
    // The absolute value of the signed hash, kept in range for the one value without one.
    const qint64 signedHash = qint64(hash);
    const qint64 positive = signedHash == std::numeric_limits<qint64>::min()
                                ? std::numeric_limits<qint64>::max()
                                : (signedHash < 0 ? -signedHash : signedHash);
    // 0 would read as "no id", because ids below 1 are treated as missing.
    return positive == 0 ? 1 : positive;
}

LiveSurveillanceAlert LiveSurveillanceAlert::fromWsData(const QJsonObject& data, const QDateTime& now) {
    const auto at = [&data](const char* key) { return data.value(QLatin1String(key)); };
    LiveSurveillanceAlert a;
    a.clients = jsonObjectList(at("clients"), &liveSurveillanceClient);
    a.dedupKey = jsonScalarText(at("dedupKey"));
    a.id = surveillance_json::truncatedWhole(at("id"));
    // The key must be read before this test. An alert with neither a usable id nor a key keeps the
    // id as read, 0 when it was absent.
    if (a.id < 1 && !a.dedupKey.isEmpty())
        a.id = surveillanceDedupId(a.dedupKey);
    a.alertType = jsonScalarText(at("alertType"));
    a.message = jsonScalarText(at("message"));
    a.exchange = jsonScalarText(at("exchange"));
    a.symbolTitle = jsonScalarText(at("symbolTitle"));
    a.script = jsonScalarText(at("script"));
    const std::optional<QDateTime> created = surveillance_json::date(at("createdAt"));
    // An unreadable time falls back to the caller's `now`, so createdAt is filled either way and
    // the result does not depend on a hidden clock.
    a.createdAt = created ? *created : now;
    a.isRead = surveillance_json::flag(at("isRead"));
    return a;
}

QString LiveSurveillanceAlert::displayTitle() const {
    return surveillanceLiveAlertTitle(alertType);
}

QString LiveSurveillanceAlert::displaySymbol() const {
    if (!symbolTitle.trimmed().isEmpty())
        return symbolTitle.trimmed();
    return script.trimmed();
}

} // namespace brakenvale::surveillance
