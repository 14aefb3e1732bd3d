#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// Exchange clock times: the server keeps daily times as UTC clock texts, people read and type
// them in India Standard Time, the fixed offset UTC + 5 h 30 min (no daylight saving).
class ExchangeTimezoneTime {
public:
    static constexpr int kIndiaOffsetSeconds = 19'800;
    static QString exchangeZone() { return QStringLiteral("Asia/Kolkata"); }

    // An exchange-time clock ("09:15", "09:15:00" or an ISO date-time) as the UTC clock
    // "HH:mm:ss", wrapping across midnight. Empty gives ""; unreadable text comes back trimmed.
    static QString toUtcWallClockHmsFromTimezone(const QString& text);
    // The reverse: a UTC clock text as the exchange-time clock.
    static QString formatUtcTimeHmsForTimezone(const QString& text);

    // The offset of the exchange zone from UTC, in seconds.
    static std::optional<int> utcOffsetForTimezone() { return offsetForZoneName(exchangeZone()); }
    // The offset of a zone of the fixed table (names exact, then ignoring case, then the
    // aliases IST, GST, EST and GMT); none for any other name.
    static std::optional<int> offsetForZoneName(const QString& zone);

    // A UTC instant in India time (a fixed-offset QDateTime, independent of the machine zone).
    static QDateTime toIndiaTime(const QDateTime& instant);

    // The system zone database is always loaded; kept so callers can ask for it explicitly.
    static void ensureInitialized();
    static bool isInitialized();
};

} // namespace brakenvale
