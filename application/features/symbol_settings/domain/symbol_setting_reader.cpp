/*
 * Turns one administrator symbol record into the values the screens show, through small readers
 * that each handle one kind of field. For most fields the first key spelling that is given
 * supplies the value, which then goes to the reader for its kind: text, date, time, number or
 * label. Each reader has its own fallback, so a malformed field costs only itself. Nothing is kept
 * between calls except one constant pattern. The remaining functions work on a setting already
 * filled, or pull the error text out of a refused reply.
 */
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "core/utils/url_opener.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace brakenvale::symbol_settings {

namespace {

QString ssrText(const QJsonObject& record, std::initializer_list<const char*> keys) {
    return jsonScalarText(jsonFirstGiven(record, keys));
}

// Unlike the text fields, where the first spelling given decides, a true under any of the keys
// wins: "is_banned" false with "banned" true gives true.
bool ssrAnyTrue(const QJsonObject& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (value.isBool() && value.toBool())
            return true;
    }
    return false;
}

bool ssrIsOne(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() == 1.0;
}

// The sources are tried in turn and any one can grant the permission; a false or 0 in an earlier
// one does not stop a later one. So "allow_trade" false with "allowTradeValue" "Yes" gives true.
bool ssrAllowTrade(const QJsonObject& record) {
    const QJsonValue snake = record.value(QLatin1String("allow_trade"));
    const QJsonValue camel = record.value(QLatin1String("allowTrade"));
    if ((snake.isBool() && snake.toBool()) || (camel.isBool() && camel.toBool()))
        return true;
    if (ssrIsOne(snake) || ssrIsOne(camel))
        return true;
    return jsonScalarText(record.value(QLatin1String("allowTradeValue"))).toLower() == u"yes";
}

// An integer as it is, any other number truncated (50.0 and 50.9 both give 50), a text as a
// number when it reads as one, else 0.
double ssrLotSize(const QJsonValue& value) {
    if (!jsonGiven(value))
        return 0;
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        return std::isfinite(number) ? number : 0;
    }
    // A text is not truncated as a number is: the number 50.9 gives 50 above, while the text
    // "50.9" keeps its fraction.
    return realFromText(jsonScalarText(value)).value_or(0);
}

// The fraction is kept, unlike a numeric lot size. Null, a flag or an unreadable text gives 0.
double ssrSpread(const QJsonValue& value) {
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0;
    if (!value.isString())
        return 0;
    return realFromText(value.toString()).value_or(0);
}

QString ssrPad2(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

qint64 SymbolSettingReader::wholeNumber(const QJsonValue& value) {
    if (!jsonGiven(value))
        return 0;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    // toLongLong takes no fraction, so the text "12.5" gives 0, while the number 12.5 is truncated
    // to 12 above. A result of 0 therefore does not tell an absent value from an unreadable one.
    const qint64 number = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

QString SymbolSettingReader::displayDate(const QJsonValue& value) {
    if (!jsonGiven(value))
        return {};
    // Day and month are padded to two digits: 5 March 2025 becomes "05/03/2025", the form that
    // SymbolWriteBodies::apiDate splits again on saving.
    if (const std::optional<QDate> date = DateFormatter::parseSymbolCalendarDate(value.toVariant()))
        return ssrPad2(date->day()) + u'/' + ssrPad2(date->month()) + u'/' + QString::number(date->year());
    // A text that does not parse as a date is shown as received, so it is not lost from view; the
    // word "null" in any case counts as no date.
    const QString text = jsonScalarText(value).trimmed();
    if (text.isEmpty() || text.compare(u"null", Qt::CaseInsensitive) == 0)
        return {};
    return text;
}

// The pattern is anchored only at the start, so seconds are dropped: "9:05:30" gives "09:05".
// "9:5" does not match and "24:00" matches but is out of range; both give the default "15:30", as
// does an absent value.
QString SymbolSettingReader::displayCutTime(const QJsonValue& value) {
    static const QRegularExpression leading(QStringLiteral(R"(^(\d{1,2}):(\d{2}))"));
    const QRegularExpressionMatch match = leading.match(jsonScalarText(value).trimmed());
    if (match.hasMatch()) {
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        if (hour <= 23 && minute <= 59)
            return ssrPad2(hour) + u':' + ssrPad2(minute);
    }
    return QStringLiteral("15:30");
}

QString SymbolSettingReader::titleCaseStatus(const QString& status) {
    const QString text = status.trimmed();
    const QString upper = text.toUpper();
    for (const char* open : {"OPEN", "1", "TRUE", "YES"})
        if (upper == QLatin1String(open))
            return QStringLiteral("Open");
    for (const char* closed : {"CLOSE", "CLOSED", "0", "FALSE", "NO"})
        if (upper == QLatin1String(closed))
            return QStringLiteral("Close");
    // A blank status counts as open. A word in neither list is kept and only recased, so
    // "SUSPENDED" becomes "Suspended".
    if (text.isEmpty())
        return QStringLiteral("Open");
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// The open words are the same as in titleCaseStatus. A word added to one list has to be added to
// the other, or a status shown as "Open" would not count as open here.
bool SymbolSettingReader::isOpenStatus(const QString& status) {
    const QString upper = status.trimmed().toUpper();
    return upper.isEmpty() || upper == u"OPEN" || upper == u"1" || upper == u"TRUE" || upper == u"YES";
}

QString SymbolSettingReader::updateTimeText(const QString& text) {
    if (text.isEmpty())
        return {};
    // A text that is not an ISO date-time is shown as it came. One with an offset is converted:
    // "2025-03-05T10:00:00Z" is 15:30 on a machine at UTC+5:30. One without an offset is already
    // taken as local time.
    const QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return text;
    return DateFormatter::formatPattern(at.toLocalTime(), u"dd/MM/yy | hh:mm:ss a");
}

QString SymbolSettingReader::userLabel(const QJsonValue& value) {
    if (!value.isObject())
        return {};
    const QJsonObject user = value.toObject();
    const QString username = jsonScalarText(user.value(QLatin1String("username"))).trimmed();
    if (!username.isEmpty())
        return username;
    // With only one of the two names given, the trim below removes the joining space; with
    // neither, nothing is left and the id is tried, giving for example "User 7".
    const QString joined = jsonScalarText(user.value(QLatin1String("first_name"))).trimmed() + u' ' +
                           jsonScalarText(user.value(QLatin1String("last_name"))).trimmed();
    const QString name = joined.trimmed();
    if (!name.isEmpty())
        return name;
    const QJsonValue id = user.value(QLatin1String("id"));
    if (jsonGiven(id))
        return QStringLiteral("User ") + jsonScalarText(id);
    return {};
}

SymbolSetting SymbolSettingReader::fromAdminApiRecord(const QJsonObject& o) {
    SymbolSetting s;
    s.symbolId = wholeNumber(jsonFirstGiven(o, {"symbol_id", "symbolId", "id"}));
    s.exchangeName = ssrText(o, {"exchange_name", "exchangeName"});
    // wholeNumber gives 0 for an absent or unreadable id, so 0 leaves the field unset and
    // symbolEdit then sends no "exchange_id".
    if (const qint64 exchangeId = wholeNumber(jsonFirstGiven(o, {"exchange_id", "exchangeId"})); exchangeId != 0)
        s.exchangeId = exchangeId;
    s.symbol = ssrText(o, {"symbol", "symbolName"});
    s.title = ssrText(o, {"symbol_title", "symbolTitle", "title"});
    s.imageUrl = normalizeRemoteImageUrl(ssrText(o, {"image_url", "imageUrl"}));
    s.expiryDate = displayDate(jsonFirstGiven(o, {"expiry_date", "expiryDate"}));
    s.closeDate = displayDate(jsonFirstGiven(o, {"close_date", "closeDate"}));
    s.cutDate = displayDate(jsonFirstGiven(o, {"cut_date", "cutDate"}));
    s.cutTime = displayCutTime(jsonFirstGiven(o, {"cut_time", "cutTime"}));
    s.launchDate = displayDate(jsonFirstGiven(o, {"launch_date", "launchDate"}));
    s.description = ssrText(o, {"description"});
    s.lotSize = ssrLotSize(jsonFirstGiven(o, {"lot_size", "lotSize"}));
    s.marginPercentage = ssrText(o, {"margin_pct", "intraday_margin_pct"});
    s.marginAmount = ssrText(o, {"margin_amt", "intraday_margin_amt"});
    // Held in lower case, with "full" for a blank one; symbolEdit puts it back into upper case
    // when the symbol is saved.
    const QString attribute = ssrText(o, {"trade_attribute", "tradeAttribute"}).trimmed();
    s.tradeAttribute = attribute.isEmpty() ? QStringLiteral("full") : attribute.toLower();
    s.allowTrade = ssrAllowTrade(o);
    s.defaultInWatchlist = ssrAnyTrue(o, {"show_in_watchlist", "showInWatchlist"});
    s.banned = ssrAnyTrue(o, {"is_banned", "banned"});
    s.banBy = ssrText(o, {"ban_by", "banBy"});
    s.status = titleCaseStatus(ssrText(o, {"status"}));
    s.autoTickSize = ssrAnyTrue(o, {"auto_tick_size", "autoTickSize"});
    s.tickSize = ssrText(o, {"tick_size"});
    s.marginType = trade_settings::TradeMarginTypeLabels::fromApi(ssrText(o, {"margin_type"}));
    s.cfMarginPct = ssrText(o, {"cf_margin_pct"});
    s.cfMarginAmt = ssrText(o, {"cf_margin_amt"});
    // The update keys come before the creation keys, so a record without an update time shows when
    // it was created. The user below follows the same order.
    s.updatedOn = updateTimeText(ssrText(o, {"updated_at", "updatedAt", "created_at", "createdAt"}));
    const QString by = userLabel(jsonFirstGiven(o, {"updated_by", "updatedBy", "created_by", "createdBy"}));
    s.updatedBy = by.isEmpty() ? QStringLiteral("-") : by;
    s.spreadPct = ssrSpread(jsonFirstGiven(o, {"spread_pct", "spreadPct"}));
    s.spreadIsActive = ssrAnyTrue(o, {"spread_is_active", "spreadIsActive"});
    s.useFloorCeiling = ssrAnyTrue(o, {"use_floor_ceiling", "useFloorCeiling"});
    s.spreadInherited = ssrAnyTrue(o, {"spread_inherited", "spreadInherited"});
    return s;
}

QString SymbolSettingReader::displaySymbol(const SymbolSetting& setting) {
    const QString title = setting.title.trimmed();
    return title.isEmpty() ? setting.symbol.trimmed() : title;
}

// A negative size, or one that checkedExactWholeNumber does not accept, gives 0. The type is
// spelled out because std::max needs both arguments to be of one type and the literal 0 is an int.
qint64 SymbolSettingReader::lotSizeInt(const SymbolSetting& setting) {
    return std::max<qint64>(checkedExactWholeNumber(setting.lotSize).value_or(0), 0);
}

// An unreadable text and a negative size both give 0, so a caller can take 0 to mean that there is
// no tick size.
double SymbolSettingReader::tickSizeDouble(const SymbolSetting& setting) {
    const double tick = realFromText(setting.tickSize).value_or(0);
    return tick > 0 ? tick : 0;
}

QString SymbolSettingReader::refusalMessage(const QJsonValue& body) {
    // A blank text says nothing: the caller's own words (with the status) are told instead.
    if (body.isString())
        return body.toString().trimmed();
    if (!body.isObject())
        return {};
    const QJsonObject object = body.toObject();
    const QString message = jsonScalarText(object.value(QLatin1String("message"))).trimmed();
    if (!message.isEmpty())
        return message;
    // "error" may be an object with its own "message" or a plain text. A body with a blank
    // "message" and "error" {"message": "Unknown symbol"} gives "Unknown symbol".
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject())
        return jsonScalarText(error.toObject().value(QLatin1String("message"))).trimmed();
    return jsonScalarText(error).trimmed();
}

} // namespace brakenvale::symbol_settings
