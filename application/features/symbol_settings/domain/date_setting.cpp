/*
 * Turns one JSON record of date settings into a row of display texts, and such a row into JSON.
 * Each field of fromJson comes from one key or from a list of alternatives, with dates and user
 * names passing through their own helpers. The symbol must be settled before the id, because the
 * id can fall back to it. toJson writes the dates under camel-case keys that fromJson does not
 * read, so the two are not inverse.
 */
#include "features/symbol_settings/domain/date_setting.h"

#include "core/utils/json_readers.h"

#include <QDate>
#include <QHash>

namespace brakenvale::symbol_settings {

namespace {

const QString kDateDash = QStringLiteral("\u2014");

// The keys are in order of preference, and a blank text is passed over like a missing one:
// "exchange_name" of " " with "exchange" of "NSE" gives "NSE".
QString dsFirstText(const QJsonObject& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString text = jsonScalarText(record.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString dsDisplayDate(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return {};
    const QString text = jsonScalarText(value);
    if (text.isEmpty())
        return {};
    // Only the part before "T" is parsed, so "2024-03-05T22:30:00Z" becomes "05/03/2024" with no
    // shift to local time.
    const QDate date = QDate::fromString(text.section(u'T', 0, 0), Qt::ISODate);
    // A text that is no ISO date is shown as it came rather than dropped.
    if (!date.isValid())
        return text;
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

// The user is either a plain name or an object with "username"; other kinds give an empty text,
// which lets the caller try its next key.
QString dsUserText(const QJsonValue& value) {
    if (value.isString())
        return value.toString().trimmed();
    if (value.isObject())
        return jsonScalarText(value.toObject().value(QLatin1String("username"))).trimmed();
    return {};
}

} // namespace

DateSetting DateSetting::fromJson(const QJsonObject& o) {
    DateSetting row;
    row.exchange = dsFirstText(o, {"exchange_name", "exchange"});
    row.symbol = dsFirstText(o, {"symbol_title", "symbolTitle", "title"});
    if (row.symbol.isEmpty())
        row.symbol = jsonScalarText(o.value(QLatin1String("symbol"))).trimmed();
    row.id = dsFirstText(o, {"symbol_id", "id"});
    if (row.id.isEmpty())
        row.id = row.symbol;
    // Without an id or a symbol, the id is derived from the exchange and the raw expiry text, so
    // two such records that agree in both share one id.
    if (row.id.isEmpty())
        row.id = QStringLiteral("sym_") +
                 QString::number(qHash(row.exchange + u'|' + jsonScalarText(o.value(QLatin1String("expiry_date")))));
    row.expiryDate = dsDisplayDate(o.value(QLatin1String("expiry_date")));
    row.launchDate = dsDisplayDate(o.value(QLatin1String("launch_date")));
    row.closeDate = dsDisplayDate(o.value(QLatin1String("close_date")));
    row.cutDate = dsDisplayDate(o.value(QLatin1String("cut_date")));
    for (const char* key : {"updated_at", "updated_on", "modified_at"}) {
        const QJsonValue value = o.value(QLatin1String(key));
        // The first key with a text ends the search, so a blank "updated_at" does not hide a
        // filled "updated_on".
        if (!jsonScalarText(value).trimmed().isEmpty()) {
            row.updatedOn = dsDisplayDate(value);
            break;
        }
    }
    // Only the two update fields get the dash; the four dates above stay empty when absent.
    if (row.updatedOn.isEmpty())
        row.updatedOn = kDateDash;
    row.updatedBy = dsUserText(o.value(QLatin1String("updated_by")));
    if (row.updatedBy.isEmpty())
        row.updatedBy = dsUserText(o.value(QLatin1String("modified_by")));
    if (row.updatedBy.isEmpty())
        row.updatedBy = kDateDash;
    return row;
}

QJsonObject DateSetting::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("exchange"), exchange},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("expiryDate"), expiryDate},
                       {QStringLiteral("launchDate"), launchDate},
                       {QStringLiteral("closeDate"), closeDate},
                       {QStringLiteral("cutDate"), cutDate},
                       {QStringLiteral("updatedOn"), updatedOn},
                       {QStringLiteral("updatedBy"), updatedBy}};
}

} // namespace brakenvale::symbol_settings
