/*
 * Reads the session's current state and its history from JSON, with small helpers that settle what
 * an absent or odd value becomes. The status reader takes the two parts independently, so a
 * missing current state does not cost the history. Numbers and times that cannot be given stay
 * unset rather than failing the whole read.
 */
#include "features/symbol_settings/domain/indian_market_session.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale::symbol_settings {

namespace {

// Null gives none; a number is truncated; a text must read as a decimal integer.
std::optional<qint64> imsInteger(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble());
    // The flag tells a real "0" from a text that does not parse: "12" gives 12, while "12.5" and
    // "abc" give none.
    bool ok = false;
    const qint64 number = jsonScalarText(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A number 1 or the text "true" counts as false.
bool imsTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

QString imsText(const QJsonObject& json, const char* key) {
    return jsonScalarText(json.value(QLatin1String(key)));
}

// Absent and null end here as no time, and anything else reaches the parser with its JSON type
// kept, as a number or a text.
std::optional<QDateTime> imsTime(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

} // namespace

IndianMarketSessionCurrent IndianMarketSessionCurrent::fromJson(const QJsonObject& json) {
    IndianMarketSessionCurrent c;
    c.hasAccessToken = imsTrue(json.value(QLatin1String("has_access_token")));
    c.lastError = imsText(json, "last_error");
    c.updatedAt = imsTime(json.value(QLatin1String("updated_at")));
    c.updatedByUserId = imsInteger(json.value(QLatin1String("updated_by_user_id")));
    c.updatedByUsername = imsText(json, "updated_by_username");
    return c;
}

IndianMarketSessionHistoryItem IndianMarketSessionHistoryItem::fromJson(const QJsonObject& json) {
    IndianMarketSessionHistoryItem h;
    // An unreadable id becomes 0, whereas the user id below stays unset, so no user is not
    // mistaken for user 0.
    h.id = imsInteger(json.value(QLatin1String("id"))).value_or(0);
    h.action = imsText(json, "action");
    h.message = imsText(json, "message");
    h.hasAccessToken = imsTrue(json.value(QLatin1String("has_access_token")));
    h.lastError = imsText(json, "last_error");
    h.createdAt = imsTime(json.value(QLatin1String("created_at")));
    h.updatedByUserId = imsInteger(json.value(QLatin1String("updated_by_user_id")));
    h.updatedByUsername = imsText(json, "updated_by_username");
    return h;
}

IndianMarketSessionStatus IndianMarketSessionStatus::fromJson(const QJsonObject& data) {
    IndianMarketSessionStatus status;
    const QJsonValue current = data.value(QLatin1String("current"));
    // Left unset unless it is an object, which keeps "no session given" apart from a session with
    // default fields: null gives none, {} gives a session without a token.
    if (current.isObject())
        status.current = IndianMarketSessionCurrent::fromJson(current.toObject());
    // toArray gives an empty array for any other kind, so the loop then does nothing. Items that
    // are no objects are dropped: an object, a null and an object give two entries.
    for (const QJsonValue& item : data.value(QLatin1String("history")).toArray())
        if (item.isObject())
            status.history.append(IndianMarketSessionHistoryItem::fromJson(item.toObject()));
    return status;
}

} // namespace brakenvale::symbol_settings
