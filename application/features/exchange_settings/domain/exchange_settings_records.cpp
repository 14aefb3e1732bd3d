/*
 * Turns the JSON of exchange replies into typed records, and those records into the texts and rows
 * the settings tabs show. The reply readers unwrap "data" and hand the exchange objects in it to
 * ExchangeSettingApiRecord::fromJson, which passes nested objects on to the settings and user
 * readers. A field that cannot be read gets a default, so it is the shape of "data" that decides
 * whether a reply is given up as none. The row builders then pick an audit date and user from a
 * chain of fallbacks and share one function for the remaining cells. Nothing is kept between
 * calls, so the functions need no order beyond parsing before building rows.
 */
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

namespace {

// The order types (or price type) text: a text trimmed, an object's "value", and for order
// types the object's nested "order_types" read again.
QString exchangeSettingText(const QJsonValue& value, bool nested) {
    if (exchangeJsonAbsent(value))
        return QString();
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const QString own = stringFromJsonLoose(object.value(QLatin1String("value"))).trimmed();
        // Without `nested` an empty "value" is the final answer. With it the search goes one level
        // down: {"order_types": {"value": "LIMIT"}} has no "value" of its own, so the inner object
        // is read and gives "LIMIT". Each round enters a deeper object, so the recursion ends with
        // the nesting of the JSON.
        if (!own.isEmpty() || !nested)
            return own;
        return exchangeSettingText(exchangeJsonFirst(object, {"order_types", "orderTypes"}), true);
    }
    return stringFromJsonLoose(value).trimmed();
}

// The audit of one switchable setting: only an object value carries one.
void exchangeSettingAudit(const QJsonValue& value, QString& at, ExchangeSettingUserSummary& by) {
    // A plain value such as true leaves both outputs untouched, so the caller's empty defaults
    // stay and the row builders fall back to the record's own audit.
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    at = exchangeJsonText(object, {"updated_at", "updatedAt"});
    by = ExchangeSettingUserSummary::fromJson(exchangeJsonFirst(object, {"updated_by", "updatedBy"}));
}

// The first text of `sources` that is not blank; the last one as it is.
QString exchangeFirstFilled(std::initializer_list<QString> sources) {
    // Keeps the latest blank source, so when none is filled the caller gets that text unchanged. A
    // filled source is also returned untrimmed; trimming is just for the test.
    QString last;
    for (const QString& source : sources) {
        if (!source.trimmed().isEmpty())
            return source;
        last = source;
    }
    return last;
}

// The first summary with a username or a positive id. One that holds nothing but a first or last
// name does not count as known and is passed over. The fallback is returned without that test, so
// the result can still be unknown.
ExchangeSettingUserSummary exchangeFirstKnown(std::initializer_list<ExchangeSettingUserSummary> summaries,
                                              const ExchangeSettingUserSummary& fallback) {
    for (const ExchangeSettingUserSummary& summary : summaries)
        if (summary.isKnown())
            return summary;
    return fallback;
}

// The part shared by the four row builders; they differ in the audit date and user they pass in.
// The tick size text is not filled here and stays empty.
ExchangeSetting exchangeSettingRow(const ExchangeSettingApiRecord& record, const QString& auditAt,
                                   const ExchangeSettingUserSummary& auditBy) {
    ExchangeSetting row;
    row.id = record.id;
    row.exchange = record.name;
    row.betweenHighLowLimitPlace = record.settings.highLowTradeLimit;
    row.autoTickSize = record.settings.autoTickSize;
    // Blank pieces are dropped and duplicates kept: "LIMIT, ,MARKET" gives the two entries "LIMIT"
    // and "MARKET". An empty text splits into one empty piece, which the check below drops,
    // leaving an empty list.
    for (const QString& part : record.settings.orderTypes.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            row.orderType.append(name);
    }
    row.oddLot = record.settings.oddLot;
    row.marketPriceType = marketPriceTypeLabelForUi(record.settings.marketPriceType);
    // Two is a minimum width, not a limit: 7 becomes "07" and 123 stays "123". The cell is text,
    // so comparing rows by it would put "123" before "20"; the record's number is the one to sort
    // by.
    row.sequence = QStringLiteral("%1").arg(record.sequence, 2, 10, QLatin1Char('0'));
    row.updatedOn = formatUpdatedOnForUi(auditAt);
    // The creator is the last resort here, used when the chosen user has no username, no name and
    // no positive id.
    row.updatedBy = formatAuditUserLabel(auditBy, record.createdBy);
    return row;
}

// A record that was never changed has a blank update time and so shows its creation time.
QString exchangeRecordAuditDate(const ExchangeSettingApiRecord& record) {
    return exchangeFirstFilled({record.updatedAt, record.createdAt});
}

} // namespace

// Numbers and texts follow different rules: the number 2 is true, but the text "2" is false. Texts
// are not trimmed either, so " true" is false. Arrays and objects are false.
bool looseBool(const QJsonValue& value) {
    if (exchangeJsonAbsent(value))
        return false;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return false;
    const QString text = value.toString().toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

QString stringFromJsonLoose(const QJsonValue& value) {
    return jsonScalarText(value);
}

qint64 intFromJsonLoose(const QJsonValue& value) {
    if (value.isDouble())
        return exchangeTruncated(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        // The whole text must be an integer within 64 bits. "12.5" fails and gives 0, although the
        // number 12.5 gives 12, and an overflowing text gives 0 too. Callers therefore cannot tell
        // an unreadable value from a real 0.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

// Unwraps one level: {"value": "3"} gives 3. An object without "value", or with another object
// inside it, gives 0.
qint64 intFromDynamic(const QJsonValue& value) {
    return intFromJsonLoose(value.isObject() ? value.toObject().value(QLatin1String("value")) : value);
}

// Lets a switch arrive either bare or wrapped with its audit: true and {"value": true,
// "updated_at": ...} both read as on. An object without "value" reads as off.
bool boolFromDynamic(const QJsonValue& value) {
    return looseBool(value.isObject() ? value.toObject().value(QLatin1String("value")) : value);
}

// Returning an empty object for any other kind lets the readers built on this look up their keys
// without a check and end with defaults.
QJsonObject mapFromJsonLoose(const QJsonValue& value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

QList<qint64> intListFromJsonLoose(const QJsonValue& value) {
    QList<qint64> out;
    if (!value.isArray())
        return out;
    // An unreadable element becomes 0 instead of being dropped, so the list keeps its length and
    // positions: ["7", null, 9] gives 7, 0, 9.
    for (const QJsonValue& element : value.toArray())
        out.append(intFromJsonLoose(element));
    return out;
}

QString normalizeApiTime(const QString& text) {
    const QString trimmed = text.trimmed();
    // The positions must lie inside the text, so both uses below test the exact length first and
    // rely on && to stop before this runs.
    const auto digitsAt = [&trimmed](std::initializer_list<int> positions) {
        for (int i : positions)
            if (!trimmed.at(i).isDigit())
                return false;
        return true;
    };
    // The form is checked, not the range: "29:75" passes as it is. "9:15" has four characters,
    // matches neither form and comes back unchanged.
    if (trimmed.size() == 5 && trimmed.at(2) == u':' && digitsAt({0, 1, 3, 4}))
        return trimmed;
    // The seconds are cut off, not rounded: "15:29:59" becomes "15:29".
    if (trimmed.size() == 8 && trimmed.at(2) == u':' && trimmed.at(5) == u':' && digitsAt({0, 1, 3, 4, 6, 7}))
        return trimmed.left(5);
    return trimmed;
}

QStringList parseOpenDayCodes(const QString& text) {
    QStringList codes;
    if (text.trimmed().isEmpty())
        return codes;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString code = part.trimmed().toUpper();
        // The comparison comes after trimming and upper-casing, so "mon, TUE,,Mon" gives MON, TUE.
        // Codes are not checked against known days.
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

QString marketPriceTypeLabelForUi(const QString& text) {
    // Trimming has to come first: with a leading space, the space would be the character
    // upper-cased and the word would end up all in lower case.
    return mapTradeAttribute(text.trimmed());
}

QString mapTradeAttribute(const QString& text) {
    if (text.isEmpty())
        return text;
    // Only the first letter of the whole text is raised, not that of each word: "STOP LIMIT"
    // becomes "Stop limit".
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// Null or a non-object gives an empty summary with id 0, for which isKnown() is false; that is how
// the row builders notice a missing user. Unlike the record fields, these keys are read in the
// snake_case spelling alone.
ExchangeSettingUserSummary ExchangeSettingUserSummary::fromJson(const QJsonValue& value) {
    const QJsonObject json = mapFromJsonLoose(value);
    ExchangeSettingUserSummary summary;
    summary.firstName = stringFromJsonLoose(json.value(QLatin1String("first_name")));
    summary.id = intFromJsonLoose(json.value(QLatin1String("id")));
    summary.lastName = stringFromJsonLoose(json.value(QLatin1String("last_name")));
    summary.username = stringFromJsonLoose(json.value(QLatin1String("username")));
    return summary;
}

QJsonObject ExchangeSettingUserSummary::toJson() const {
    return QJsonObject{{QStringLiteral("first_name"), firstName},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("last_name"), lastName},
                       {QStringLiteral("username"), username}};
}

QString formatAuditUserLabel(const ExchangeSettingUserSummary& summary,
                             const std::optional<ExchangeSettingUserSummary>& fallback) {
    const QString username = summary.username.trimmed();
    if (!username.isEmpty())
        return username;
    // Trimming the joined text removes the space left by a missing part: an empty first name with
    // "Rao" gives "Rao", and two empty names give an empty text that falls through to the id.
    const QString fullName = QString(summary.firstName + QLatin1Char(' ') + summary.lastName).trimmed();
    if (!fullName.isEmpty())
        return fullName;
    if (summary.id > 0)
        return QStringLiteral("User ") + QString::number(summary.id);
    // The fallback is labelled without a fallback of its own, so this recursion goes one level
    // deep and ends in "-" at the latest.
    if (fallback)
        return formatAuditUserLabel(*fallback);
    return QStringLiteral("-");
}

QString formatUpdatedOnForUi(const QString& text) {
    if (text.trimmed().isEmpty())
        return text;
    const std::optional<QDateTime> parsed = DateFormatter::parseApiDateTime(QVariant(text));
    if (!parsed)
        return text;
    const QDateTime local = parsed->toLocalTime();
    // The C locale keeps the digits and separators the same whatever the machine's language. The
    // time zone still is the machine's, so one instant can show different dates on two machines.
    return QLocale::c().toString(local.date(), QStringLiteral("dd/MM/yy")) + QStringLiteral(" | ") +
           exchangeTwelveHourClock(local.time());
}

ExchangeSettingNestedSettings ExchangeSettingNestedSettings::fromJson(const QJsonValue& value) {
    const QJsonObject json = mapFromJsonLoose(value);
    ExchangeSettingNestedSettings settings;
    if (json.isEmpty())
        return settings;
    // These three values are kept in raw form because each is read twice: once for the setting
    // itself and once more for the audit that may sit beside it in the same object.
    const QJsonValue highLow = exchangeJsonFirst(json, {"high_low_trade_limit", "highLowTradeLimit"});
    const QJsonValue oddLot = exchangeJsonFirst(json, {"odd_lot", "oddLot"});
    const QJsonValue orderTypes = exchangeJsonFirst(json, {"order_types", "orderTypes"});
    settings.autoTickSize = boolFromDynamic(exchangeJsonFirst(json, {"auto_tick_size", "autoTickSize"}));
    settings.highLowTradeLimit = boolFromDynamic(highLow);
    settings.id = intFromDynamic(json.value(QLatin1String("id")));
    settings.marketPriceType =
        exchangeSettingText(exchangeJsonFirst(json, {"market_price_type", "marketPriceType"}), false);
    // When the named key gives no text, the settings object's own "value" is tried. The order
    // types below do the same, but with nesting allowed, so {"value": {"order_types": "LIMIT"}} is
    // found for them and not for the price type.
    if (settings.marketPriceType.isEmpty())
        settings.marketPriceType = exchangeSettingText(json.value(QLatin1String("value")), false);
    settings.oddLot = boolFromDynamic(oddLot);
    settings.orderTypes = exchangeSettingText(orderTypes, true);
    if (settings.orderTypes.isEmpty())
        settings.orderTypes = exchangeSettingText(json.value(QLatin1String("value")), true);
    // Runs on the named keys alone, so order types found through the "value" fallback carry no
    // audit of their own.
    exchangeSettingAudit(orderTypes, settings.orderTypesUpdatedAt, settings.orderTypesUpdatedBy);
    exchangeSettingAudit(highLow, settings.highLowTradeLimitUpdatedAt, settings.highLowTradeLimitUpdatedBy);
    exchangeSettingAudit(oddLot, settings.oddLotUpdatedAt, settings.oddLotUpdatedBy);
    return settings;
}

// Each setting is written as a plain value, even if it arrived wrapped in an object. Reading the
// result back gives the same settings with empty audits, and the row builders then use the
// record's audit.
QJsonObject ExchangeSettingNestedSettings::toJson() const {
    return QJsonObject{{QStringLiteral("auto_tick_size"), autoTickSize},
                       {QStringLiteral("high_low_trade_limit"), highLowTradeLimit},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("market_price_type"), marketPriceType},
                       {QStringLiteral("odd_lot"), oddLot},
                       {QStringLiteral("order_types"), orderTypes}};
}

QList<ExchangeSettingApiRecord> holidayExchanges(const QList<ExchangeSettingApiRecord>& records) {
    QList<ExchangeSettingApiRecord> out;
    // An id that was missing or unreadable has been read as 0, so the test for a positive id drops
    // those records as well. The result holds copies, and later changes to `records` do not reach
    // it.
    for (const ExchangeSettingApiRecord& record : records)
        if (record.id > 0 && !record.isDeleted)
            out.append(record);
    return out;
}

ExchangeSettingApiRecord ExchangeSettingApiRecord::fromJson(const QJsonObject& json) {
    ExchangeSettingApiRecord r;
    r.createdAt = exchangeJsonText(json, {"created_at", "createdAt"});
    r.createdBy = ExchangeSettingUserSummary::fromJson(exchangeJsonFirst(json, {"created_by", "createdBy"}));
    r.id = intFromJsonLoose(json.value(QLatin1String("id")));
    r.isActive = looseBool(exchangeJsonFirst(json, {"is_active", "isActive"}));
    r.isDeleted = looseBool(exchangeJsonFirst(json, {"is_deleted", "isDeleted"}));
    r.name = exchangeJsonText(json, {"name"});
    // The sequence may come bare or wrapped as {"value": 4}, while the id above must be bare. It
    // is narrowed to int after reading.
    r.sequence = int(intFromDynamic(json.value(QLatin1String("sequence"))));
    r.type = exchangeJsonText(json, {"type"});
    r.settings = ExchangeSettingNestedSettings::fromJson(json.value(QLatin1String("settings")));
    r.updatedAt = exchangeJsonText(json, {"updated_at", "updatedAt"});
    r.updatedBy = ExchangeSettingUserSummary::fromJson(exchangeJsonFirst(json, {"updated_by", "updatedBy"}));
    r.timingUpdatedAt = exchangeJsonText(json, {"timing_updated_at", "timingUpdatedAt"});
    r.timingUpdatedBy =
        ExchangeSettingUserSummary::fromJson(exchangeJsonFirst(json, {"timing_updated_by", "timingUpdatedBy"}));
    r.timezone = exchangeJsonText(json, {"timezone"});
    r.openDays = exchangeJsonText(json, {"open_days", "openDays"});
    r.openTime = exchangeJsonText(json, {"open_time", "openTime"});
    r.closeTime = exchangeJsonText(json, {"close_time", "closeTime"});
    r.tradeStartTime = exchangeJsonText(json, {"trade_start_time", "tradeStartTime"});
    // Four spellings are accepted for each UTC and IST time, as the same time may be named
    // open/close or start/end.
    r.openTimeUtc = exchangeJsonText(json, {"open_time_utc", "openTimeUtc", "start_time_utc", "startTimeUtc"});
    r.closeTimeUtc = exchangeJsonText(json, {"close_time_utc", "closeTimeUtc", "end_time_utc", "endTimeUtc"});
    r.openTimeIst = exchangeJsonText(json, {"open_time_ist", "openTimeIst", "start_time_ist", "startTimeIst"});
    r.closeTimeIst = exchangeJsonText(json, {"close_time_ist", "closeTimeIst", "end_time_ist", "endTimeIst"});
    r.marketStatus = exchangeJsonText(json, {"status"});
    r.isCrypto = looseBool(exchangeJsonFirst(json, {"is_crypto", "isCrypto"}));
    r.isBinaryTrade = looseBool(exchangeJsonFirst(json, {"is_binary_trade", "isBinaryTrade"}));
    r.isOption = looseBool(exchangeJsonFirst(json, {"is_option", "isOption"}));
    const QString kind = exchangeJsonText(json, {"market_kind", "marketKind"}).trimmed().toUpper();
    // Any kind other than EQUITY, a missing one included, becomes FUTURES, so the field holds one
    // of two values. " equity" still counts as EQUITY because it was trimmed and upper-cased
    // first.
    r.marketKind = kind == u"EQUITY" ? QStringLiteral("EQUITY") : QStringLiteral("FUTURES");
    return r;
}

// The nested objects are written by their own toJson, so the audits of single settings are left
// out here too.
QJsonObject ExchangeSettingApiRecord::toJson() const {
    return QJsonObject{{QStringLiteral("created_at"), createdAt},
                       {QStringLiteral("created_by"), createdBy.toJson()},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("is_active"), isActive},
                       {QStringLiteral("is_deleted"), isDeleted},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("sequence"), sequence},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("settings"), settings.toJson()},
                       {QStringLiteral("updated_at"), updatedAt},
                       {QStringLiteral("updated_by"), updatedBy.toJson()},
                       {QStringLiteral("timezone"), timezone},
                       {QStringLiteral("open_days"), openDays},
                       {QStringLiteral("open_time"), openTime},
                       {QStringLiteral("close_time"), closeTime},
                       {QStringLiteral("trade_start_time"), tradeStartTime},
                       {QStringLiteral("open_time_utc"), openTimeUtc},
                       {QStringLiteral("close_time_utc"), closeTimeUtc},
                       {QStringLiteral("open_time_ist"), openTimeIst},
                       {QStringLiteral("close_time_ist"), closeTimeIst},
                       {QStringLiteral("marketStatus"), marketStatus},
                       {QStringLiteral("is_crypto"), isCrypto},
                       {QStringLiteral("is_binary_trade"), isBinaryTrade},
                       {QStringLiteral("is_option"), isOption},
                       {QStringLiteral("market_kind"), marketKind}};
}

// The plain field is returned untrimmed, unlike the IST one; ExchangeMarketTiming evens this out
// by passing the result through normalizeApiTime.
QString ExchangeSettingApiRecord::scheduleOpenTimeIst() const {
    return openTimeIst.trimmed().isEmpty() ? openTime : openTimeIst.trimmed();
}

QString ExchangeSettingApiRecord::scheduleCloseTimeIst() const {
    return closeTimeIst.trimmed().isEmpty() ? closeTime : closeTimeIst.trimmed();
}

std::optional<ExchangeSettingsListResponse> ExchangeSettingsListResponse::fromJson(const QJsonObject& json) {
    ExchangeSettingsListResponse reply;
    reply.success = looseBool(json.value(QLatin1String("success")));
    reply.message = stringFromJsonLoose(json.value(QLatin1String("message")));
    const QJsonValue data = json.value(QLatin1String("data"));
    // A reply without data is still a valid one: its success flag and message are kept with an
    // empty page, so the server's text can be shown.
    if (exchangeJsonAbsent(data))
        return reply;
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject page = data.toObject();
    reply.data.pageNumber = int(intFromJsonLoose(exchangeJsonFirst(page, {"page_number", "pageNumber"})));
    reply.data.pageSize = int(intFromJsonLoose(exchangeJsonFirst(page, {"page_size", "pageSize"})));
    reply.data.totalRecordCount =
        int(intFromJsonLoose(exchangeJsonFirst(page, {"total_record_count", "totalRecordCount"})));
    // Anything but an array gives no records, and elements that are not objects are skipped
    // without failing the reply. The list can therefore be shorter than the counts above, which
    // are taken as the server sent them.
    const QJsonValue records = page.value(QLatin1String("records"));
    if (records.isArray())
        for (const QJsonValue& element : records.toArray())
            if (element.isObject())
                reply.data.records.append(ExchangeSettingApiRecord::fromJson(element.toObject()));
    return reply;
}

std::optional<ExchangeSettingUpdateResponse> ExchangeSettingUpdateResponse::fromJson(const QJsonObject& json) {
    const QJsonValue data = json.value(QLatin1String("data"));
    // Stricter than the two other replies: a missing or null "data" also gives none, because the
    // updated record is the point of this reply. The success flag is not read.
    if (!data.isObject())
        return std::nullopt;
    return ExchangeSettingUpdateResponse{stringFromJsonLoose(json.value(QLatin1String("message"))),
                                         ExchangeSettingApiRecord::fromJson(data.toObject())};
}

std::optional<ExchangeSettingsBatchUpdateResponse>
ExchangeSettingsBatchUpdateResponse::fromJson(const QJsonObject& json) {
    ExchangeSettingsBatchUpdateResponse reply;
    reply.success = looseBool(json.value(QLatin1String("success")));
    reply.message = stringFromJsonLoose(json.value(QLatin1String("message")));
    const QJsonValue data = json.value(QLatin1String("data"));
    // Without data the count stays 0 and the list of failed ids stays empty, so these alone do not
    // show that the batch went through; `success` has to be looked at as well.
    if (exchangeJsonAbsent(data))
        return reply;
    if (!data.isObject())
        return std::nullopt;
    reply.updatedCount = int(intFromJsonLoose(data.toObject().value(QLatin1String("updated_count"))));
    reply.failedExchangeIds = intListFromJsonLoose(data.toObject().value(QLatin1String("failed_exchange_ids")));
    return reply;
}

// The sequence goes out as a plain number, not as the zero-padded text a row shows.
QJsonObject buildExchangeSequenceBulkItem(qint64 exchangeId, int sequence) {
    return QJsonObject{{QStringLiteral("exchange_id"), exchangeId}, {QStringLiteral("sequence"), sequence}};
}

// Passes the last editor on without the isKnown() test. An editor with just the first name "Asha"
// is shown here as "Asha", whereas the three builders below would pass over that user.
ExchangeSetting ExchangeSettingModel::fromApiRecord(const ExchangeSettingApiRecord& record) {
    return exchangeSettingRow(record, exchangeRecordAuditDate(record), record.updatedBy);
}

// Date and user are chosen separately. If the odd lot audit has a time but no known user, the row
// shows that time with the record's last editor.
ExchangeSetting ExchangeSettingModel::fromApiRecordForOddLot(const ExchangeSettingApiRecord& record) {
    const QString at = exchangeFirstFilled({record.settings.oddLotUpdatedAt, exchangeRecordAuditDate(record)});
    return exchangeSettingRow(
        record, at, exchangeFirstKnown({record.settings.oddLotUpdatedBy, record.updatedBy}, record.createdBy));
}

// Has one more step than the other tabs: between the order types' own audit and the record's comes
// the timing audit. With no order types time and a timing time of its own, a record shows the
// latter even if its general update time is newer.
ExchangeSetting ExchangeSettingModel::fromApiRecordForOrderType(const ExchangeSettingApiRecord& record) {
    const QString at = exchangeFirstFilled(
        {record.settings.orderTypesUpdatedAt, record.timingUpdatedAt, exchangeRecordAuditDate(record)});
    return exchangeSettingRow(
        record, at,
        exchangeFirstKnown({record.settings.orderTypesUpdatedBy, record.timingUpdatedBy, record.updatedBy},
                           record.createdBy));
}

// The same chain as for the odd lot, started from the high/low limit's audit.
ExchangeSetting ExchangeSettingModel::fromApiRecordForHighLowTradeLimit(const ExchangeSettingApiRecord& record) {
    const QString at =
        exchangeFirstFilled({record.settings.highLowTradeLimitUpdatedAt, exchangeRecordAuditDate(record)});
    return exchangeSettingRow(
        record, at,
        exchangeFirstKnown({record.settings.highLowTradeLimitUpdatedBy, record.updatedBy}, record.createdBy));
}

ExchangeMarketTiming ExchangeMarketTiming::fromExchangeRecord(const ExchangeSettingApiRecord& record) {
    ExchangeMarketTiming row;
    row.exchangeId = record.id;
    row.name = record.name;
    row.timezone = record.timezone;
    row.openDays = record.openDays;
    // The India-time field is preferred before the text is shortened, so "09:15:00" there wins
    // over any plain open time and is shown as "09:15".
    row.openTime = normalizeApiTime(record.scheduleOpenTimeIst());
    row.closeTime = normalizeApiTime(record.scheduleCloseTimeIst());
    row.tradeStartTime = normalizeApiTime(record.tradeStartTime);
    // The UTC times are trimmed but not shortened, so they keep their seconds or a full date-time
    // if the server sent one.
    row.openTimeUtc = record.openTimeUtc.trimmed();
    row.closeTimeUtc = record.closeTimeUtc.trimmed();
    // A missing status counts as OPEN. The test is for an empty text, so a status made of spaces
    // is kept as received.
    row.status = record.marketStatus.isEmpty() ? QStringLiteral("OPEN") : record.marketStatus;
    row.isActive = record.isActive;
    row.isCrypto = record.isCrypto;
    row.isBinaryTrade = record.isBinaryTrade;
    row.isOption = record.isOption;
    row.marketKind = record.marketKind;
    return row;
}

} // namespace brakenvale::exchange_settings
