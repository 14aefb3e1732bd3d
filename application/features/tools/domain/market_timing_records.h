#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace brakenvale::exchange_settings {
struct ExchangeSessionSlot;
}

namespace brakenvale::tools {

// One exchange the market timing tool offers.
struct MarketExchangeOption {
    qint64 id = 0;
    QString name{};
    bool operator==(const MarketExchangeOption&) const = default;
};

// One session of a day, as shown ("09:15 AM").
struct TimingSlot {
    QString start{};
    QString end{};
    bool operator==(const TimingSlot&) const = default;
};

// Whether an exchange trades on a day, and in which sessions.
struct MarketTimingEntity {
    QString status{}; // "MARKET OPEN", "MARKET CLOSED" or "WEEKEND"
    bool isOpen = false;
    QList<TimingSlot> timings{}; // empty when not open
    QJsonObject toJson() const;
    bool operator==(const MarketTimingEntity&) const = default;
};

// One holiday of an exchange: its day in India time ("2026-01-26").
struct MarketHoliday {
    QString isoDate{};
    QString name{};
    QString reason{};
    bool operator==(const MarketHoliday&) const = default;
};

using MarketHolidaysByDate = QHash<QString, MarketHoliday>;

inline constexpr auto kMarketOpen = "MARKET OPEN";
inline constexpr auto kMarketClosed = "MARKET CLOSED";
inline constexpr auto kMarketWeekend = "WEEKEND";

// "MON".."SUN" of the date as given (the caller's calendar day).
QString weekdayCodeForDate(const QDate& date);
// The day's timing from an exchange's slots: the active slots open on the day's code, by
// sequence; else closed, "WEEKEND" on a Saturday or Sunday.
MarketTimingEntity marketTimingFromSessionSlots(const QDate& date,
                                                const QList<exchange_settings::ExchangeSessionSlot>& slots);
// "09:15:00" and "09:15" as "09:15 AM", "15:30" as "03:30 PM"; an empty or unreadable time as given.
QString formatMarketTimingClock(const QString& text);

// The India day of a holiday's start ("2026-01-25T18:30:00Z" falls on "2026-01-26"; a time
// without a zone is taken as written); none without a readable time.
std::optional<QString> marketHolidayIsoDateFromStartAtIst(const QJsonValue& value);
// A calendar day's own numbers, "2026-01-26", no zone conversion.
QString marketHolidayIsoDate(const QDate& date);
std::optional<MarketHoliday> marketHolidayForDate(const MarketHolidaysByDate& holidays, const QDate& date);
// "26 JAN 2026"; text that does not read as a date comes back as given.
QString formatMarketHolidayDate(const QString& isoDate);
// The line of a closed day: "MARKET CLOSED — WEEKEND", "MARKET CLOSED — HOLIDAY", another
// status as it is, and "MARKET CLOSED" for an empty one.
QString marketTimingClosedLabel(const QString& status);
// The status card's badge: "05 MAR THU".
QString marketTimingBadgeText(const QDate& date);

// The names of a market status message's open exchanges, in message order, blanks dropped.
QStringList marketStatusOpenExchangeNames(const MarketStatusStreamMessage& message);
// Whether the message changed the named exchange (trimmed, any case); never for a blank name.
bool marketStatusChangedExchange(const MarketStatusStreamMessage& message, const QString& name);
// Whether an open panel reads its day's timing again on a new status message: only when the
// message time differs from the previous one, the message changed the panel's exchange and the
// panel shows today.
bool marketTimingNeedsRefresh(const std::optional<MarketStatusStreamMessage>& previous,
                              const std::optional<MarketStatusStreamMessage>& latest, const QString& exchangeName,
                              const QDate& selectedDate, const QDate& today);

// The four reads of the tool; every failure is a `ServerFailure` with the server's message or
// the read's fixed text.
class MarketTimingRepository {
public:
    virtual ~MarketTimingRepository() = default;
    virtual QCoro::Task<Result<QList<MarketExchangeOption>>> getExchanges() = 0;
    virtual QCoro::Task<Result<MarketTimingEntity>> getMarketTiming(QDate date, qint64 exchangeId) = 0;
    virtual QCoro::Task<Result<QStringList>> getCurrentlyOpenExchanges() = 0;
    virtual QCoro::Task<Result<QList<MarketHoliday>>> getHolidays(qint64 exchangeId, int month, int year) = 0;
};

} // namespace brakenvale::tools
