/*
 * Builds the JSON that the symbol master's writes send, turning display values into the server's
 * forms, such as upper-case levels and one of two status words. There are two layers: item
 * builders make one row each, and wrapper builders put an array of rows under one key beside the
 * exchange or master it belongs to. In a bulk row an unset optional leaves its key out, so what is
 * sent depends on what was set, whereas a single symbol's edit writes most fields even when blank.
 * Results depend only on the arguments, and nothing here reports a failure.
 */
#include "features/symbol_settings/domain/symbol_write_bodies.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <QStringList>

#include <cmath>

namespace brakenvale::symbol_settings {

namespace {

QString swbPad(int number, int width) {
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// A trimmed number text as JSON: an integer text as an integer, a decimal as a number; none
// when it does not read.
std::optional<QJsonValue> swbNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The integer reading comes first so that a large whole number is not rounded by passing
    // through a double. "50" goes out as an integer, while "0.05" fails here and is read as a real
    // number below.
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok)
        return QJsonValue(whole);
    if (const std::optional<double> number = realFromText(trimmed))
        return QJsonValue(*number);
    return std::nullopt;
}

// Only "close" and "closed", trimmed and in any case, give "CLOSE"; a blank or any other word
// gives "OPEN".
QString swbStatus(const QString& status) {
    const QString upper = status.trimmed().toUpper();
    return upper == u"CLOSE" || upper == u"CLOSED" ? QStringLiteral("CLOSE") : QStringLiteral("OPEN");
}

// Puts `date` under `key` in the server's form, when there is one.
template <class Date>
void swbPutDate(QJsonObject& item, const char* key, const std::optional<Date>& date) {
    if (date)
        item.insert(QLatin1String(key), SymbolWriteBodies::apiDate(*date));
}

} // namespace

QString SymbolWriteBodies::apiDate(const QString& displayDate) {
    const QString text = displayDate.trimmed();
    if (text.isEmpty())
        return {};
    // Dashes without slashes are taken as the server's own form, and only a time part is cut off:
    // "2025-03-05T00:00:00" gives "2025-03-05".
    if (text.contains(u'-') && !text.contains(u'/')) {
        const qsizetype t = text.indexOf(u'T');
        return t < 0 ? text : text.left(t);
    }
    // What does not split into three whole numbers is returned trimmed but otherwise as typed, so
    // the server gets to judge it.
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3)
        return text;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return text;
    }
    // The display order is day, month, year, so the parts are written back to front: "5/3/2025"
    // gives "2025-03-05".
    return swbPad(numbers[2], 4) + u'-' + swbPad(numbers[1], 2) + u'-' + swbPad(numbers[0], 2);
}

// swbPutDate picks between the two overloads by the type its optional holds: bulkItem passes
// display texts and datesItem passes dates, and both end up in the same form.
QString SymbolWriteBodies::apiDate(const QDate& date) {
    return swbPad(date.year(), 4) + u'-' + swbPad(date.month(), 2) + u'-' + swbPad(date.day(), 2);
}

QJsonObject SymbolWriteBodies::symbolEdit(const SymbolSetting& s) {
    // A size left blank (or not above 0) is none the person gave: the symbol keeps its tick size
    // and its auto tick size as they stand, rather than take 1 and "auto" unasked.
    const std::optional<QJsonValue> tick = swbNumber(s.tickSize);
    const bool tickGiven = tick && tick->toDouble() > 0;
    const double lot = s.lotSize;
    QJsonObject body;
    body.insert(QStringLiteral("symbol"), s.symbol.trimmed());
    body.insert(QStringLiteral("title"), s.title);
    body.insert(QStringLiteral("symbol_title"), s.title);
    body.insert(QStringLiteral("description"), s.description);
    // A lot size for which checkedRoundedNumber has no result is sent as 0; the key is there in
    // either case.
    body.insert(QStringLiteral("lot_size"), checkedRoundedNumber(lot).value_or(0));
    if (s.exchangeId)
        body.insert(QStringLiteral("exchange_id"), *s.exchangeId);
    body.insert(QStringLiteral("trade_attribute"), s.tradeAttribute.trimmed().toUpper());
    body.insert(QStringLiteral("allow_trade"), s.allowTrade);
    body.insert(QStringLiteral("auto_tick_size"), s.autoTickSize);
    if (tickGiven)
        body.insert(QStringLiteral("tick_size"), *tick);
    body.insert(QStringLiteral("status"), swbStatus(s.status));
    body.insert(QStringLiteral("show_in_watchlist"), s.defaultInWatchlist);
    body.insert(QStringLiteral("expiry_date"), apiDate(s.expiryDate));
    body.insert(QStringLiteral("close_date"), apiDate(s.closeDate));
    // A blank cut date leaves its key out, while the other three dates are sent even when blank,
    // as empty texts.
    if (!s.cutDate.trimmed().isEmpty())
        body.insert(QStringLiteral("cut_date"), apiDate(s.cutDate));
    body.insert(QStringLiteral("launch_date"), apiDate(s.launchDate));
    body.insert(QStringLiteral("image_url"), s.imageUrl.trimmed());
    return body;
}

QJsonObject SymbolWriteBodies::bulkUpdate(const QJsonArray& items, const std::optional<QString>& exchange,
                                          std::optional<qint64> exchangeId) {
    QJsonObject body{{QStringLiteral("items"), items}};
    const QString name = exchange.value_or(QString()).trimmed();
    // The id takes precedence and the name is only a fallback: id 3 with "NSE" sends just
    // "exchange_id" 3, and id 0 with "NSE" sends just the name. With neither, the body holds the
    // items alone.
    if (exchangeId && *exchangeId > 0)
        body.insert(QStringLiteral("exchange_id"), *exchangeId);
    else if (!name.isEmpty())
        body.insert(QStringLiteral("exchange"), name);
    return body;
}

QJsonObject SymbolWriteBodies::bulkItem(qint64 symbolId, const SymbolBulkFields& f) {
    QJsonObject item{{QStringLiteral("symbol_id"), symbolId}};
    // Being set is what counts, not the content: a date that is set but blank is sent as an empty
    // text, while an unset one leaves its key out.
    swbPutDate(item, "expiry_date", f.expiryDate);
    swbPutDate(item, "close_date", f.closeDate);
    swbPutDate(item, "launch_date", f.launchDate);
    if (f.tradeAttribute)
        item.insert(QStringLiteral("trade_attribute"), f.tradeAttribute->trimmed().toUpper());
    if (f.allowTrade)
        item.insert(QStringLiteral("allow_trade"), *f.allowTrade);
    if (f.status)
        item.insert(QStringLiteral("status"), swbStatus(*f.status));
    return item;
}

QJsonObject SymbolWriteBodies::datesItem(qint64 symbolId, const SymbolBulkDates& d) {
    QJsonObject item{{QStringLiteral("symbol_id"), symbolId}};
    swbPutDate(item, "expiry_date", d.expiryDate);
    swbPutDate(item, "launch_date", d.launchDate);
    swbPutDate(item, "close_date", d.closeDate);
    swbPutDate(item, "cut_date", d.cutDate);
    return item;
}

// The date goes in exactly as given, without passing through apiDate, so the caller has to hand it
// over in the form the server takes.
QJsonObject SymbolWriteBodies::splitScriptItem(const QString& cutDate, qint64 symbolId) {
    return QJsonObject{{QStringLiteral("symbol_id"), symbolId}, {QStringLiteral("cut_date"), cutDate}};
}

QJsonObject SymbolWriteBodies::banRow(qint64 symbolId, const std::optional<QString>& banBy, bool isBan) {
    QJsonObject row{{QStringLiteral("symbol_id"), symbolId}};
    // " master " becomes "MASTER", the exact spelling that
    // ScriptSettingsUseCases::bulkUpdateScriptBans looks for when it decides whether a profile id
    // is needed. A blank level leaves the key out.
    const QString level = banBy.value_or(QString()).trimmed().toUpper();
    if (!level.isEmpty())
        row.insert(QStringLiteral("ban_by"), level);
    row.insert(QStringLiteral("isBan"), isBan);
    return row;
}

QJsonObject SymbolWriteBodies::scriptBans(std::optional<qint64> masterProfileId, const QJsonArray& rows) {
    QJsonObject body{{QStringLiteral("rows"), rows}};
    // A missing or non-positive id only leaves the key out here; refusing master rows without one
    // is done earlier, in ScriptSettingsUseCases::bulkUpdateScriptBans.
    if (masterProfileId && *masterProfileId > 0)
        body.insert(QStringLiteral("master_profile_id"), *masterProfileId);
    return body;
}

// "is_active" is fixed to true, so a row built here can set up a mapping but not switch one off.
QJsonObject SymbolWriteBodies::rolloverItem(qint64 exchangeId, const QString& fromSymbol, const QString& toSymbol,
                                            const QString& notes) {
    return QJsonObject{{QStringLiteral("exchange_id"), exchangeId},
                       {QStringLiteral("from_symbol"), fromSymbol.trimmed()},
                       {QStringLiteral("to_symbol"), toSymbol.trimmed()},
                       {QStringLiteral("is_active"), true},
                       {QStringLiteral("notes"), notes.trimmed()}};
}

// The name's ending alone decides, in any case, so "Symbols.XLSX" counts as a workbook; the bytes
// are not looked at. Any other name, an empty one included, gets the general binary type.
QString SymbolWriteBodies::spreadsheetContentType(const QString& fileName) {
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".xlsx")))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (name.endsWith(QLatin1String(".xls")))
        return QStringLiteral("application/vnd.ms-excel");
    return QStringLiteral("application/octet-stream");
}

} // namespace brakenvale::symbol_settings
