#include "features/settlement/domain/next_period_start.h"

#include <QRegularExpression>
#include <QTime>

namespace brakenvale::next_period_start {

namespace {

QString nextPeriodTwo(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QDateTime nextPeriodWall(QDate date, int hour, int minute, int second = 0) {
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

// "2025-01-31" and nothing more.
bool isPlainDate(const QString& text) {
    static const QRegularExpression plainDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return plainDate.match(text).hasMatch();
}

} // namespace

QDateTime istWallFromUtc(const QDateTime& instant) {
    const QDateTime shifted = instant.toUTC().addSecs(kIndiaOffsetSeconds);
    const QTime time = shifted.time();
    return nextPeriodWall(shifted.date(), time.hour(), time.minute(), time.second());
}

QDateTime utcFromIstWallClock(const QDateTime& wall) {
    const QTime time = wall.time();
    return nextPeriodWall(wall.date(), time.hour(), time.minute(), time.second()).addSecs(-kIndiaOffsetSeconds);
}

QString toRfc3339Utc(const QDateTime& instant) {
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::number(date.year()) + QLatin1Char('-') + nextPeriodTwo(date.month()) + QLatin1Char('-') +
           nextPeriodTwo(date.day()) + QLatin1Char('T') + nextPeriodTwo(time.hour()) + QLatin1Char(':') +
           nextPeriodTwo(time.minute()) + QLatin1Char(':') + nextPeriodTwo(time.second()) + QLatin1Char('Z');
}

QString payloadFromIstWallClock(const QDateTime& wall) {
    return toRfc3339Utc(utcFromIstWallClock(wall));
}

QDateTime upcomingMondayUtc(const QDateTime& now) {
    const QDate today = now.toUTC().date();
    int days = ((1 - today.dayOfWeek()) % 7 + 7) % 7;
    if (days == 0)
        days = 7;
    return QDateTime(today.addDays(days), QTime(0, 0), Qt::UTC);
}

QDateTime upcomingMondayIstWallClock(const QDateTime& now) {
    return istWallFromUtc(upcomingMondayUtc(now));
}

QDateTime defaultAfterPeriodEnd(const QString& periodEnd, const QDateTime& now) {
    const QString text = periodEnd.trimmed();
    QDate day;
    // Only a bare date reads as a date: Qt's ISO date reader also takes a whole date-time and
    // answers with the written date, which is a day off once the offset crosses midnight.
    if (isPlainDate(text)) {
        day = QDate::fromString(text, Qt::ISODate);
    } else if (!text.isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            day = parsed.timeSpec() == Qt::LocalTime ? parsed.date() : parsed.toUTC().date();
    }
    if (!day.isValid())
        return upcomingMondayIstWallClock(now);
    return nextPeriodWall(day.addDays(1), 0, 1);
}

QString timeOfDayLabel(const QDateTime& value) {
    const QTime time = value.time();
    int hour = time.hour() % 12;
    if (hour == 0)
        hour = 12;
    return nextPeriodTwo(hour) + QLatin1Char(':') + nextPeriodTwo(time.minute()) +
           (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

std::optional<QDateTime> combineIstTime(const QString& text, const QDateTime& date) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour12 = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour12 < 1 || hour12 > 12 || minute > 59)
        return std::nullopt;
    const bool afternoon = match.captured(3).toUpper() == QLatin1String("PM");
    const int hour = hour12 % 12 + (afternoon ? 12 : 0);
    return nextPeriodWall(date.date(), hour, minute);
}

QDateTime combineIstDate(const QDateTime& date, const QDateTime& time) {
    return nextPeriodWall(date.date(), time.time().hour(), time.time().minute());
}

QString formatIstDateTime(const QDateTime& wall) {
    const QDate date = wall.date();
    return QString::number(date.year()) + QLatin1Char('-') + nextPeriodTwo(date.month()) + QLatin1Char('-') +
           nextPeriodTwo(date.day()) + QLatin1Char(' ') + timeOfDayLabel(wall) + QStringLiteral(" IST");
}

QString formatUtcAsIst(const QDateTime& instant) {
    return formatIstDateTime(istWallFromUtc(instant));
}

QString formatApiInstantAsIst(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("-");
    if (isPlainDate(trimmed))
        return trimmed;
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return trimmed;
    return formatUtcAsIst(parsed);
}

} // namespace brakenvale::next_period_start
