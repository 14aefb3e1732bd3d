/*
 * Deal events and rejection events are turned here into the models the account stream delivers.
 * For a deal, the search goes through the envelope keys and then the event itself, and the map it
 * finds is rewritten into one set of keys before a model or a profile id is read from it. Both
 * public deal readers go through that same step, so they agree on which map is the deal.
 * Rejections take a separate and stricter path that looks only at "data" and builds two rows from
 * one record. Nothing is kept between calls.
 */
#include "features/account_stream/data/ws_deal_payload_mapper.h"

#include "core/utils/date_formatter.h"
#include "core/utils/number_readers.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace brakenvale {
namespace {

using streamjson::isPresent;
using streamjson::textOf;

// True when each key of the map belongs to the wrapping, which also holds for an empty map. One
// other key is enough to make it a deal: {"event": "x", "id": 5} is accepted, {"event": "x",
// "data": {}} is not.
bool isEnvelopeOnlyDeal(const QJsonObject& map) {
    static const QStringList kDealEnvelopeKeys = {
        QStringLiteral("event"),       QStringLiteral("type"),       QStringLiteral("channel"),
        QStringLiteral("sequence_id"), QStringLiteral("sequenceId"), QStringLiteral("data"),
        QStringLiteral("payload"),     QStringLiteral("result"),     QStringLiteral("body")};
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!kDealEnvelopeKeys.contains(it.key()))
            return false;
    }
    return true;
}

// Recursive search for the deal; an empty map means that none was found. An array gives its first
// element that yields a map, so later deals in the same array are not read.
QJsonObject extractDealMap(const QJsonValue& value) {
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) {
            QJsonObject found = extractDealMap(element);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    if (value.isString()) {
        const QJsonObject decoded = streamjson::mapOrJsonTextOf(value);
        return decoded.isEmpty() ? QJsonObject() : extractDealMap(decoded);
    }
    if (!value.isObject())
        return {};
    QJsonObject copy = value.toObject();
    for (const char* key : {"deal", "record", "deal_record", "entry"}) {
        const QJsonValue nested = copy.value(QLatin1String(key));
        if (nested.isObject() && !nested.toObject().isEmpty()) {
            const QJsonObject inner = nested.toObject();
            // The nested record is laid over the outer map, so its values win while outer fields
            // it lacks survive. {"profile_id": 7, "deal": {"id": 5}} keeps profile_id 7 and gains
            // id 5, which lets profileIdOf find an id written beside the deal.
            for (auto it = inner.begin(); it != inner.end(); ++it)
                copy.insert(it.key(), it.value());
            return copy;
        }
    }
    return copy;
}

// The first trimmed text that is neither empty nor "null".
QString firstDealText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString text = textOf(map.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty() && text.compare(u"null", Qt::CaseInsensitive) != 0)
            return text;
    }
    return {};
}

// Unlike firstDealText this keeps the JSON type of the value, so a numeric price stays a number.
// With no match it gives an explicit Null.
QJsonValue firstNonNull(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (isPresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonObject normaliseDeal(QJsonObject c, const QString& eventName) {
    const QString id = firstDealText(c, {"id", "deal_id", "dealId", "deal_record_id", "dealRecordId"});
    // The id is written only when one was found, whereas the name and symbol keys below are
    // written in any case, as empty text if need be.
    if (!id.isEmpty())
        c.insert(QStringLiteral("id"), id);
    c.insert(QStringLiteral("username"),
             firstDealText(c, {"username", "userName", "u_name", "client_username", "client_name"}));
    c.insert(QStringLiteral("parent_username"),
             firstDealText(c, {"parent_username", "parent_name", "pUser", "p_user", "upline", "upline_username"}));
    c.insert(QStringLiteral("exchange_name"), firstDealText(c, {"exchange_name", "exchange", "exch"}));
    c.insert(QStringLiteral("symbol"), firstDealText(c, {"symbol", "symbol_name"}));
    // "symbol" works as the last fallback because the line before has just filled it:
    // {"symbol_name": "GOLD"} ends with GOLD in both keys.
    c.insert(QStringLiteral("symbol_title"), firstDealText(c, {"symbol_title", "symbolTitle", "symbol"}));
    // Fills a key only when it has no value yet, so a value sent under the list's own key wins
    // over its aliases. The key exists afterwards even when no alias matched, holding Null.
    auto fill = [&c](const char* key, std::initializer_list<const char*> fallbacks) {
        if (!isPresent(c.value(QLatin1String(key))))
            c.insert(QLatin1String(key), firstNonNull(c, fallbacks));
    };
    fill("quantity", {"qty"});
    fill("lots", {"lot"});
    fill("net_realized_pnl", {"net_pnl", "pnl", "pl", "realized_pnl"});
    fill("entry_price", {"triggerPrice", "t_price", "price"});
    fill("exit_price", {"rPrice", "r_price", "close_price"});
    fill("opened_at", {"openedAt"});
    fill("closed_at", {"closedAt", "close_executed_at"});
    fill("comment", {"bs_label", "buySell", "bs"});
    // A status in the payload wins; the event name is only a substitute. Closing words are tested
    // first, so a name holding both "close" and "open" gives Closed, and a name with none of the
    // four words leaves the status as it was.
    if (streamjson::isBlank(c.value(QLatin1String("status")))) {
        const QString name = eventName.toLower();
        if (name.contains(u"close") || name.contains(u"settled"))
            c.insert(QStringLiteral("status"), QStringLiteral("Closed"));
        else if (name.contains(u"open") || name.contains(u"create"))
            c.insert(QStringLiteral("status"), QStringLiteral("Open"));
    }
    return c;
}

} // namespace

std::optional<QJsonObject> WsDealPayloadMapper::dealPayload(const QJsonObject& event, const QString& eventName) {
    // The first key with a usable deal ends the search. A map made up of envelope keys alone is
    // passed over, and the next key is tried.
    for (const char* key : {"data", "payload", "result", "body"}) {
        const QJsonObject found = extractDealMap(event.value(QLatin1String(key)));
        if (!found.isEmpty() && !isEnvelopeOnlyDeal(found))
            return normaliseDeal(found, eventName);
    }
    // Last resort for events that carry the deal's fields beside "event" and "channel". The
    // envelope test matters most here, since otherwise an ordinary event with no deal in it would
    // pass as one.
    const QJsonObject whole = extractDealMap(event);
    if (!whole.isEmpty() && !isEnvelopeOnlyDeal(whole))
        return normaliseDeal(whole, eventName);
    return std::nullopt;
}

std::optional<DealModel> WsDealPayloadMapper::fromEventMap(const QJsonObject& event, const QString& eventName) {
    const std::optional<QJsonObject> payload = dealPayload(event, eventName);
    if (!payload)
        return std::nullopt;
    DealModel deal = DealModel::fromJson(*payload);
    // Replaces whatever side the model reader set. The label is worked out from four fields of the
    // normalised payload, where "comment" may itself have been filled from "bs_label", "buySell"
    // or "bs".
    deal.buySell = DealRecordLabel::buySell(
        textOf(payload->value(QLatin1String("bs_label"))), textOf(payload->value(QLatin1String("order_type"))),
        textOf(payload->value(QLatin1String("side"))), textOf(payload->value(QLatin1String("comment"))));
    return deal;
}

std::optional<qint64> WsDealPayloadMapper::profileIdOf(const QJsonObject& event, const QString& eventName) {
    const std::optional<QJsonObject> payload = dealPayload(event, eventName);
    if (!payload)
        return std::nullopt;
    const std::optional<qint64> id =
        streamjson::wholeOrNone(streamjson::firstPresent(*payload, {"profile_id", "profileId"}));
    // An id of 0 or below counts as no profile.
    return id && *id > 0 ? id : std::nullopt;
}

std::optional<RejectionLogStreamMessage> WsRejectionLogPayloadMapper::fromEventMap(const QJsonObject& event,
                                                                                   std::optional<qint64> sequenceId) {
    const QJsonValue dataValue = event.value(QLatin1String("data"));
    if (!dataValue.isObject() || dataValue.toObject().isEmpty())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    const OrderRejectionRecord record = OrderRejectionRecord::fromJson(data);
    if (record.id <= 0)
        return std::nullopt;
    const RejectionLogModel row = rejectionrows::fromRecord(record);
    // The user row gets its lots from the raw data and its price from the record's text, with 0.0
    // standing in for a price that can't be read.
    const UserRejectionLog user = rejectionrows::userRowOf(row, {}, textOf(data.value(QLatin1String("lots"))),
                                                           realFromText(record.referencePrice).value_or(0.0));

    RejectionLogStreamMessage message;
    message.sequenceId = sequenceId;
    message.rejection = row;
    message.userRejection = user;
    // The two ids share fallback keys but rank them differently: {"trader_profile_id": 9,
    // "user_id": 4} gives profile 9 and user 4, while {"client_id": 4} alone gives 4 for both.
    message.profileId = streamjson::wholeOf(
        streamjson::firstPresent(data, {"profile_id", "trader_profile_id", "client_id", "user_id"}));
    message.userId = streamjson::wholeOf(streamjson::firstPresent(data, {"user_id", "client_id"}));
    message.actorAuthId = streamjson::wholeOf(data.value(QLatin1String("actor_auth_id")));
    message.userName = row.userName;
    return message;
}

} // namespace brakenvale
