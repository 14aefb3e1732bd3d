/*
 * Turns an exchange's session slots, its holidays and the market status messages into what the
 * timing panel shows and decides. A date becomes a weekday code, the code picks the slots, and
 * their times are formatted for display. Holidays are found by a "yyyy-MM-dd" key, so storing and
 * looking up must both go through marketHolidayIsoDate. The functions keep no state, and the texts
 * use the C locale, so the user's language does not change them.
 */
#include "features/tools/domain/market_timing_records.h"

#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QJsonArray>
#include <QLocale>
#include <QTime>

#include <algorithm>

namespace brakenvale::tools {

QJsonObject MarketTimingEntity::toJson() const {
    QJsonArray slots;
    for (const TimingSlot& slot : timings)
        slots.append(QJsonObject{{QStringLiteral("start"), slot.start}, {QStringLiteral("end"), slot.end}});
    return QJsonObject{
        {QStringLiteral("status"), status}, {QStringLiteral("isOpen"), isOpen}, {QStringLiteral("timings"), slots}};
}

QString weekdayCodeForDate(const QDate& date) {
    static const char* const kCodes[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const int day = date.dayOfWeek();
    // Qt counts Monday as 1, so a Thursday (4) reads kCodes[3], "THU". An invalid date has day 0
    // and gives an empty code instead of reading outside the table.
    return day >= 1 && day <= 7 ? QString::fromLatin1(kCodes[day - 1]) : QString();
}

MarketTimingEntity marketTimingFromSessionSlots(const QDate& date,
                                                const QList<exchange_settings::ExchangeSessionSlot>& slots) {
    const QString code = weekdayCodeForDate(date);
    QList<exchange_settings::ExchangeSessionSlot> active;
    for (const exchange_settings::ExchangeSessionSlot& slot : slots)
        if (slot.isActive)
            active.append(slot);
    // A stable sort keeps slots of equal sequence in the order they were given.
    std::stable_sort(active.begin(), active.end(),
                     [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    MarketTimingEntity out;
    for (const exchange_settings::ExchangeSessionSlot& slot : active)
        if (slot.openDayCodes().contains(code))
            out.timings.append({formatMarketTimingClock(slot.startTime), formatMarketTimingClock(slot.endTime)});
    // Openness follows from the sessions found, so isOpen and an empty timings list can't
    // contradict each other. A Saturday with an active slot for "SAT" is therefore open, not
    // "WEEKEND".
    out.isOpen = !out.timings.isEmpty();
    if (out.isOpen)
        out.status = QString::fromLatin1(kMarketOpen);
    else
        out.status = QString::fromLatin1(code == u"SAT" || code == u"SUN" ? kMarketWeekend : kMarketClosed);
    return out;
}

QString formatMarketTimingClock(const QString& text) {
    const QString normal = exchange_settings::normalizeApiTime(text);
    if (normal.isEmpty())
        return text;
    const QTime time = QTime::fromString(normal, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return text;
    // With "AP" the hour runs from 01 to 12, so "00:05" becomes "12:05 AM".
    return QLocale::c().toString(time, QStringLiteral("hh:mm AP"));
}

std::optional<QString> marketHolidayIsoDateFromStartAtIst(const QJsonValue& value) {
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    const QDateTime india = exchange_settings::holiday_time::parseIst(value);
    if (!india.isValid())
        return std::nullopt;
    return marketHolidayIsoDate(india.date());
}

// The zero padding matters because the text is a hash key: 5 March 2026 must give "2026-03-05",
// not "2026-3-5".
QString marketHolidayIsoDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<MarketHoliday> marketHolidayForDate(const MarketHolidaysByDate& holidays, const QDate& date) {
    if (holidays.isEmpty())
        return std::nullopt;
    const auto found = holidays.constFind(marketHolidayIsoDate(date));
    if (found == holidays.cend())
        return std::nullopt;
    return *found;
}

QString formatMarketHolidayDate(const QString& isoDate) {
    const QDate date = QDate::fromString(isoDate.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return isoDate;
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy")).toUpper();
}

QString marketTimingClosedLabel(const QString& status) {
    // Upper case and blanks for underscores let variants of a status match: "market_holiday"
    // becomes "MARKET HOLIDAY" and takes the holiday line. A status matched by no case is returned
    // in this form, so "half_day" shows as "HALF DAY".
    const QString normal = status.trimmed().toUpper().replace(u'_', u' ');
    if (normal == QLatin1String(kMarketWeekend))
        return QStringLiteral("MARKET CLOSED \u2014 WEEKEND");
    if (normal.contains(QLatin1String("HOLIDAY")))
        return QStringLiteral("MARKET CLOSED \u2014 HOLIDAY");
    if (normal.isEmpty() || normal == QLatin1String(kMarketClosed))
        return QString::fromLatin1(kMarketClosed);
    return normal;
}

QString marketTimingBadgeText(const QDate& date) {
    const QLocale c = QLocale::c();
    return c.toString(date, QStringLiteral("dd MMM")).toUpper() + u' ' +
           c.toString(date, QStringLiteral("ddd")).toUpper();
}

QStringList marketStatusOpenExchangeNames(const MarketStatusStreamMessage& message) {
    QStringList names;
    for (const MarketStatusExchangeInfo& info : message.open)
        if (const QString name = info.name.trimmed(); !name.isEmpty())
            names.append(name);
    return names;
}

bool marketStatusChangedExchange(const MarketStatusStreamMessage& message, const QString& name) {
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty())
        return false;
    return std::any_of(message.changed.cbegin(), message.changed.cend(),
                       [&wanted](const MarketStatusChange& c) { return c.name.trimmed().toUpper() == wanted; });
}

bool marketTimingNeedsRefresh(const std::optional<MarketStatusStreamMessage>& previous,
                              const std::optional<MarketStatusStreamMessage>& latest, const QString& exchangeName,
                              const QDate& selectedDate, const QDate& today) {
    // A message without a time can't be told from a repeat, so it never causes a read.
    if (!latest || !latest->at)
        return false;
    // With no earlier message, or one without a time, the latest counts as new. The same time
    // twice is a repeat, which keeps other state changes from asking for the timing again.
    const std::optional<QDateTime> before = previous ? previous->at : std::nullopt;
    if (before && *before == *latest->at)
        return false;
    return marketStatusChangedExchange(*latest, exchangeName) && selectedDate == today;
}

} // namespace brakenvale::tools
