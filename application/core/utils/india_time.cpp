/*
 * Shifts clock texts between UTC and the exchange zone by a fixed offset, keeping the time of day
 * and dropping any date. Both public conversions go through `convert`, which reads the text as
 * seconds of the day, shifts them and formats the result. Offsets come from a small table, so the
 * system zone database plays no part in the arithmetic.
 */
#include "core/utils/india_time.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <utility>

namespace brakenvale {

namespace {

// Records only that `ensureInitialized` has run; no conversion looks at it.
bool g_initialized = false;

// One fixed offset for each name, in seconds east of UTC: 5 h 30 min is 5 * 3600 + 30 * 60 =
// 19'800. Zones to the west are negative.
constexpr std::array<std::pair<const char*, int>, 7> kOffsets{{
    {"UTC", 0},
    {"Asia/Kolkata", 19'800},
    {"Asia/Calcutta", 19'800},
    {"Asia/Dubai", 14'400},
    {"Asia/Singapore", 28'800},
    {"Europe/London", 0},
    {"America/New_York", -18'000},
}};

// Seconds of the day of a clock text, read as the wall clock of the source zone. An ISO
// date-time with a zone is first moved to the source zone (`sourceOffset`); one without a zone
// is taken as written.
std::optional<int> secondsOfDay(const QString& text, int sourceOffset) {
    static const QRegularExpression isoStart(QStringLiteral(R"(^\d{4}-\d{2}-\d{2})"));
    // A text that looks like a date-time but does not parse as one still falls through to the
    // plain clock reading below.
    if (text.contains(QLatin1Char('T')) || isoStart.match(text).hasMatch()) {
        QString iso = text;
        const qsizetype blank = iso.indexOf(QLatin1Char(' '));
        if (!iso.contains(QLatin1Char('T')) && blank >= 0)
            iso[blank] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (dt.isValid()) {
            // A text without a zone parses as local time and is left alone, so the machine's zone
            // cannot shift it. With the offset 19'800, "2024-01-05T03:45:00Z" becomes 09:15, which
            // is 33'300 seconds.
            if (dt.timeSpec() != Qt::LocalTime)
                dt = dt.toOffsetFromUtc(sourceOffset);
            const QTime t = dt.time();
            return t.hour() * 3600 + t.minute() * 60 + t.second();
        }
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    bool okHour = false, okMinute = false;
    const int hour = parts[0].trimmed().toInt(&okHour);
    const int minute = parts[1].trimmed().toInt(&okMinute);
    if (!okHour || !okMinute)
        return std::nullopt;
    int second = 0;
    // Seconds are optional, and unreadable ones count as 0, so "09:15:xx" reads as 09:15:00.
    if (parts.size() >= 3) {
        bool okSecond = false;
        second = parts[2].trimmed().toInt(&okSecond);
        if (!okSecond)
            second = 0;
    }
    return hour * 3600 + minute * 60 + second;
}

QString formatHms(long long seconds) {
    seconds %= 86'400;
    // The remainder keeps the sign of the dividend, so a time before midnight needs a day added:
    // -12'600 becomes 73'800, which is "20:30:00".
    if (seconds < 0)
        seconds += 86'400;
    const QChar zero = QLatin1Char('0');
    return QString::number(seconds / 3600).rightJustified(2, zero) + QLatin1Char(':') +
           QString::number(seconds / 60 % 60).rightJustified(2, zero) + QLatin1Char(':') +
           QString::number(seconds % 60).rightJustified(2, zero);
}

QString convert(const QString& raw, bool toUtc) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const int offset = ExchangeTimezoneTime::utcOffsetForTimezone().value_or(0);
    const std::optional<int> seconds = secondsOfDay(text, toUtc ? offset : 0);
    if (!seconds)
        return text;
    // For "09:15" to UTC, 33'300 - 19'800 = 13'500 gives "03:45:00". "02:00" gives -12'600 and
    // wraps to the evening before.
    return formatHms(toUtc ? qint64(*seconds) - offset : qint64(*seconds) + offset);
}

} // namespace

QString ExchangeTimezoneTime::toUtcWallClockHmsFromTimezone(const QString& text) {
    return convert(text, true);
}

QString ExchangeTimezoneTime::formatUtcTimeHmsForTimezone(const QString& text) {
    return convert(text, false);
}

std::optional<int> ExchangeTimezoneTime::offsetForZoneName(const QString& zone) {
    const QString name = zone.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    for (const auto& [key, offset] : kOffsets)
        if (name == QLatin1String(key))
            return offset;
    for (const auto& [key, offset] : kOffsets)
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return offset;
    // The first three aliases look up their full name again, so their offsets stand only in the
    // table; the exact match there ends the recursion.
    const QString lower = name.toLower();
    if (lower == QLatin1String("ist"))
        return offsetForZoneName(QStringLiteral("Asia/Kolkata"));
    if (lower == QLatin1String("gst"))
        return offsetForZoneName(QStringLiteral("Asia/Dubai"));
    if (lower == QLatin1String("est"))
        return offsetForZoneName(QStringLiteral("America/New_York"));
    if (lower == QLatin1String("gmt"))
        return 0;
    return std::nullopt;
}

QDateTime ExchangeTimezoneTime::toIndiaTime(const QDateTime& instant) {
    // The instant stays the same; only the clock and date it shows change.
    return instant.toOffsetFromUtc(kIndiaOffsetSeconds);
}

void ExchangeTimezoneTime::ensureInitialized() {
    if (g_initialized)
        return;
    // Qt reads the system zone database on demand; touching it once is all the loading needed.
    (void)QTimeZone::availableTimeZoneIds().size();
    g_initialized = true;
}

bool ExchangeTimezoneTime::isInitialized() { return g_initialized; }

} // namespace brakenvale
