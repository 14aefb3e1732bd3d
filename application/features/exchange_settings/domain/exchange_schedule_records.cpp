// The exchange records of timing slots, holidays and default symbols, and their texts for the page.
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "features/exchange_settings/domain/exchange_record_readers.h"

#include <QJsonArray>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace brakenvale::exchange_settings {

using namespace record_readers;

// Missing fields do not reject the record: an absent id becomes 0 and an absent sequence 1.
// Callers that need a real id have to check for 0 themselves.
ExchangeSessionSlot ExchangeSessionSlot::fromJson(const QJsonObject& json) {
    ExchangeSessionSlot slot;
    slot.id = exchangeSlotNumber(json.value(QLatin1String("id")), 0);
    slot.exchangeId = exchangeSlotNumber(json.value(QLatin1String("exchange_id")), 0);
    slot.openDays = exchangeJsonText(json, {"open_days"});
    slot.startTime = exchangeJsonText(json, {"start_time"});
    slot.endTime = exchangeJsonText(json, {"end_time"});
    // The snake_case key is tried first and wins when both spellings are present; a null under it
    // falls through to the camelCase one.
    slot.tradeStartTime = exchangeJsonText(json, {"trade_start_time", "tradeStartTime"});
    slot.startTimeUtc = exchangeJsonText(json, {"start_time_utc", "startTimeUtc"}).trimmed();
    slot.endTimeUtc = exchangeJsonText(json, {"end_time_utc", "endTimeUtc"}).trimmed();
    slot.startTimeIst = exchangeJsonText(json, {"start_time_ist", "startTimeIst"}).trimmed();
    slot.endTimeIst = exchangeJsonText(json, {"end_time_ist", "endTimeIst"}).trimmed();
    slot.timezone = exchangeJsonText(json, {"timezone"});
    slot.remark = exchangeJsonText(json, {"remark"});
    // The default of 1 covers an absent value or a text that does not parse. A number beyond 9e15
    // in size gives 0 instead, through exchangeTruncated.
    slot.sequence = int(exchangeSlotNumber(json.value(QLatin1String("sequence")), 1));
    // Accepts a boolean, a number (non-zero is active) or the text "true" in any letter case.
    // Anything else, including an absent field or the text "1", makes the slot inactive.
    const QJsonValue active = exchangeJsonFirst(json, {"is_active", "isActive"});
    if (active.isBool())
        slot.isActive = active.toBool();
    else if (active.isDouble())
        slot.isActive = active.toDouble() != 0;
    else
        slot.isActive = active.isString() && active.toString().toLower() == u"true";
    return slot;
}

namespace holiday_time {

// Reads an ISO text into a date-time at the India offset with whole seconds, or an invalid one
// when the value is not a string or does not parse. A text ending in T03:45:00Z comes back as
// 09:15:00 at +05:30, and one ending in T09:15:00 without a zone gives the same moment.
QDateTime parseIst(const QJsonValue& value) {
    if (!value.isString())
        return QDateTime();
    const QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return QDateTime();
    const QTime wall = parsed.time();
    // Cuts off the milliseconds before the zone is looked at, so both return paths below carry
    // whole seconds.
    parsed.setTime(QTime(wall.hour(), wall.minute(), wall.second()));
    // A text without a zone is an India wall clock; never the machine's zone.
    if (parsed.timeSpec() == Qt::LocalTime)
        return fromIndiaWallClock(parsed.date(), parsed.time());
    // A text with its own zone already names a moment, so only the way it is expressed changes;
    // labelling its digits as India time would move the moment.
    return parsed.toOffsetFromUtc(kIndiaOffsetSeconds);
}

// Attaches the fixed offset to the digits as given and converts nothing. An invalid date yields an
// invalid result, while an invalid time on a valid date becomes midnight.
QDateTime fromIndiaWallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::OffsetFromUTC, kIndiaOffsetSeconds);
}

// The suffix is a fixed text, so the value must be brought to the India offset first or its digits
// would not match it: 03:45 UTC goes out as 09:15:00+05:30. An invalid value gives an empty text.
QString toApiDateTime(const QDateTime& value) {
    if (!value.isValid())
        return QString();
    const QDateTime india = value.toOffsetFromUtc(kIndiaOffsetSeconds);
    return QLocale::c().toString(india, QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+05:30");
}

// The offset is applied before the date is taken, because the day can differ: 20:00 UTC is already
// 01:30 of the next day in India.
QString dateText(const QDateTime& value) {
    if (!value.isValid())
        return QStringLiteral("-");
    return QLocale::c().toString(value.toOffsetFromUtc(kIndiaOffsetSeconds).date(), QStringLiteral("dd/MM/yyyy"));
}

// Gives the India clock in twelve-hour form, so 10:00 UTC reads "03:30 PM".
QString timeText(const QDateTime& value) {
    if (!value.isValid())
        return QStringLiteral("-");
    return QLocale::c().toString(value.toOffsetFromUtc(kIndiaOffsetSeconds).time(), QStringLiteral("hh:mm AP"));
}

} // namespace holiday_time

// The exchange name comes from the caller, not from the record. A start or end that cannot be read
// stays an invalid date-time, which dateText and timeText show as "-".
ExchangeHoliday ExchangeHoliday::fromJson(const QJsonObject& json, const QString& exchangeName) {
    ExchangeHoliday holiday;
    holiday.id = exchangeSlotNumber(json.value(QLatin1String("id")), 0);
    holiday.exchangeId = exchangeSlotNumber(json.value(QLatin1String("exchange_id")), 0);
    holiday.exchangeName = exchangeName;
    holiday.name = exchangeJsonText(json, {"name"});
    holiday.reason = exchangeJsonText(json, {"reason"});
    holiday.holidayDate = exchangeJsonText(json, {"holiday_date"});
    holiday.startAtIst = holiday_time::parseIst(exchangeJsonFirst(json, {"start_at_ist", "startAtIst"}));
    holiday.endAtIst = holiday_time::parseIst(exchangeJsonFirst(json, {"end_at_ist", "endAtIst"}));
    return holiday;
}

// Both values carry an explicit +05:30, and that offset is what fixes the moment for the receiver.
// An invalid date-time is sent as an empty text, so callers have to check both ends beforehand.
QJsonObject holidayCreateOrUpdateBody(const QString& name, const QDateTime& start, const QDateTime& end) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("start_at_utc"), holiday_time::toApiDateTime(start)},
                       {QStringLiteral("end_at_utc"), holiday_time::toApiDateTime(end)}};
}

// A time with a zone is shown in UTC, not in India time as the holidays are: one ending in
// T14:05:09+05:30 reads "08:35:09 AM" after the date. A time without a zone keeps its digits, and
// a text that does not parse is returned unchanged so the page still shows something.
QString defaultSymbolDateText(const QJsonValue& value) {
    const QString text = exchangeJsonAbsent(value) ? QString() : stringFromJsonLoose(value);
    if (text.isEmpty())
        return QString();
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return text;
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    return QLocale::c().toString(parsed.date(), QStringLiteral("dd/MM/yy")) + QStringLiteral(" | ") +
           exchangeTwelveHourClock(parsed.time());
}

// The value may be a plain scalar or a user object. For an object the first non-blank of username,
// full name and id wins, so an object with just the id 42 reads "User 42"; with none of them the
// result is "-".
QString defaultSymbolUserLabel(const QJsonValue& value) {
    if (exchangeJsonAbsent(value))
        return QStringLiteral("-");
    if (!value.isObject()) {
        const QString text = stringFromJsonLoose(value).trimmed();
        return text.isEmpty() ? QStringLiteral("-") : text;
    }
    const QJsonObject user = value.toObject();
    const QString username = exchangeJsonText(user, {"username", "user_name", "userName"}).trimmed();
    if (!username.isEmpty())
        return username;
    // Trimming after the join removes the space left over when one of the two names is missing,
    // and makes the result empty when both are.
    const QString fullName =
        QString(exchangeJsonText(user, {"first_name"}) + QLatin1Char(' ') + exchangeJsonText(user, {"last_name"}))
            .trimmed();
    if (!fullName.isEmpty())
        return fullName;
    const QJsonValue id = user.value(QLatin1String("id"));
    if (!exchangeJsonAbsent(id))
        return QStringLiteral("User ") + stringFromJsonLoose(id);
    return QStringLiteral("-");
}

// Builds a table row from an admin symbol record; a non-empty title is preferred over the symbol
// code as the shown name.
DefaultSymbol DefaultSymbol::fromAdminRecord(const QJsonObject& record, const QString& exchange) {
    DefaultSymbol row;
    row.symbolId = exchangeSlotNumber(exchangeJsonFirst(record, {"symbol_id", "id"}), 0);
    const QString title = exchangeJsonText(record, {"symbol_title", "symbolTitle", "title"});
    row.symbol = title.isEmpty() ? exchangeJsonText(record, {"symbol"}) : title;
    row.exchange = exchange;
    // A request for "ALL" can mix exchanges, so each row takes the name in its own record. When
    // the record has none, the row keeps the "ALL" it was asked with.
    if (exchange.toUpper() == u"ALL") {
        const QString own = exchangeJsonText(record, {"exchange_name", "exchange", "segment"});
        if (!own.isEmpty())
            row.exchange = own;
    }
    row.showInWatchlist = looseBool(record.value(QLatin1String("show_in_watchlist")));
    row.sequence = int(exchangeSlotNumber(record.value(QLatin1String("sequence")), 0));
    // Falls back to the creation time and, below, to the creator for a row without update fields.
    // The two fall back independently of each other.
    row.updatedOn =
        defaultSymbolDateText(exchangeJsonFirst(record, {"updated_at", "updatedAt", "created_at", "createdAt"}));
    row.updatedBy =
        defaultSymbolUserLabel(exchangeJsonFirst(record, {"updated_by", "updatedBy", "created_by", "createdBy"}));
    return row;
}

QJsonObject DefaultSymbolBulkUpdateItem::toApiJson() const {
    return QJsonObject{{QStringLiteral("symbol_id"), symbolId},
                       {QStringLiteral("show_in_watchlist"), showInWatchlist},
                       {QStringLiteral("sequence"), sequence}};
}

// With one end missing the other is shown alone, without a dash; "-" means that neither is known.
// Times of 09:15 and 15:30 read "09:15 - 15:30".
QString ExchangeSessionSlot::timingDisplay() const {
    const QString start = normalizeApiTime(startTime);
    const QString end = normalizeApiTime(endTime);
    if (start.isEmpty() && end.isEmpty())
        return QStringLiteral("-");
    if (start.isEmpty() || end.isEmpty())
        return start.isEmpty() ? end : start;
    return start + QStringLiteral(" - ") + end;
}

// Walks the fixed table rather than the parsed codes, so labels come out in week order: FRI and
// MON read "Mon, Fri". Codes outside the table are dropped if at least one is known; if none is,
// the trimmed input is shown instead.
QString formatOpenDaysForDisplay(const QString& text) {
    static const std::pair<const char*, const char*> kDays[] = {
        {"MON", "Mon"}, {"TUE", "Tue"}, {"WED", "Wed"}, {"THU", "Thu"}, {"FRI", "Fri"}, {"SAT", "Sat"}, {"SUN", "Sun"}};
    const QStringList codes = parseOpenDayCodes(text);
    if (codes.isEmpty())
        return QStringLiteral("-");
    QStringList labels;
    for (const auto& [code, label] : kDays)
        if (codes.contains(QLatin1String(code)))
            labels.append(QLatin1String(label));
    return labels.isEmpty() ? text.trimmed() : labels.join(QStringLiteral(", "));
}

// Collects the union of the days of all slots, so slots for MON, TUE and TUE, WED read "Mon, Tue,
// Wed". The formatter restores week order, so the order of collection does not matter.
QString formatSessionSlotsOpenDaysColumn(const QList<ExchangeSessionSlot>& slots) {
    QStringList codes;
    for (const ExchangeSessionSlot& slot : slots)
        for (const QString& code : slot.openDayCodes())
            if (!codes.contains(code))
                codes.append(code);
    return codes.isEmpty() ? QStringLiteral("-") : formatOpenDaysForDisplay(codes.join(QLatin1Char(',')));
}

// Sorts a copy, as the caller's list is const. The stable sort keeps slots with equal sequence
// numbers in their incoming order, so the text does not change between calls.
QString formatSessionSlotsTimingColumn(const QList<ExchangeSessionSlot>& slots) {
    QList<ExchangeSessionSlot> sorted = slots;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ExchangeSessionSlot& a, const ExchangeSessionSlot& b) {
        return a.sequence < b.sequence;
    });
    QStringList times;
    for (const ExchangeSessionSlot& slot : sorted) {
        const QString shown = slot.timingDisplay();
        // Leaves out the "-" of slots without times, so that it appears just once, for the whole
        // column, when no slot has any.
        if (!shown.isEmpty() && shown != u"-")
            times.append(shown);
    }
    return times.isEmpty() ? QStringLiteral("-") : times.join(QStringLiteral(", "));
}

} // namespace brakenvale::exchange_settings
