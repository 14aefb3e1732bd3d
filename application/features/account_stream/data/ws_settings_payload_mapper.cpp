/*
 * Settings events of the account stream become typed messages here: market status, script
 * quantities and brokerage, while binary trades are passed on whole. The first three start from a
 * non-empty "data" object, and the two that concern one user also need a profile id above 0. If
 * that base is missing the event gives nothing; past that point a bad list item is dropped by
 * itself and the rest is still delivered. A message can therefore arrive with empty lists, and its
 * consumers must be able to take that.
 */
#include "features/account_stream/data/ws_settings_payload_mapper.h"

#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/account_stream/domain/orders_stream_message_decoder.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using streamjson::firstPresent;
using streamjson::textOf;

// Only a real, non-empty JSON object counts. Text holding JSON is not decoded here, unlike in the
// deal mapper.
std::optional<QJsonObject> settingsData(const QJsonObject& event) {
    const QJsonValue data = event.value(QLatin1String("data"));
    if (!data.isObject() || data.toObject().isEmpty())
        return std::nullopt;
    return data.toObject();
}

// A user's settings change: the profile it is for (above 0) and the exchanges it lists (none when
// the list is missing).
struct ProfileSettingsChange {
    qint64 profileId = 0;
    QJsonArray exchanges;
};

std::optional<ProfileSettingsChange> profileSettingsChange(const QJsonObject& event) {
    const std::optional<QJsonObject> data = settingsData(event);
    if (!data)
        return std::nullopt;
    ProfileSettingsChange change;
    // Both spellings of the key are accepted. An id of 0 or below is refused, so the change can't
    // be delivered without a profile to apply it to.
    change.profileId = streamjson::wholeOf(firstPresent(*data, {"profile_id", "profileId"}));
    if (change.profileId <= 0)
        return std::nullopt;
    // A missing or mistyped list becomes an empty array, because toArray gives one for anything
    // that isn't an array. The change still counts as valid, and the callers' loops simply don't
    // run.
    change.exchanges = data->value(QLatin1String("exchanges")).toArray();
    return change;
}

// The truth value of a patch field: a number is true unless 0; a text "true"/"1" is true, any
// other text false; absent or empty text gives the default.
bool patchFlag(const QJsonValue& value, bool fallback) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = textOf(value).trimmed().toLower();
    if (text.isEmpty())
        return fallback;
    // " TRUE " counts as true after trimming and lower-casing. A word such as "yes" gives false
    // even where the default is true, since the default covers only empty text.
    return text == u"true" || text == u"1";
}

// An integer as it is, else its text parsed (so 12.0 read from text "12.0" gives 0).
qint64 statusWholeOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // JSON numbers arrive as doubles, so the round trip through qint64 shows whether the value
        // is whole. 12 passes and is returned; 12.5 fails the test and goes on to the text parse.
        if (number == double(qint64(number)))
            return qint64(number);
    }
    bool ok = false;
    const qint64 parsed = textOf(value).trimmed().toLongLong(&ok);
    // Text that isn't a whole number gives 0, so 0 also stands for an unknown id.
    return ok ? parsed : 0;
}

// Anything but an array gives an empty list. An exchange is kept on its name alone; an entry with
// no readable id still gets in, with id 0.
QList<MarketStatusExchangeInfo> readStatusExchanges(const QJsonValue& value) {
    QList<MarketStatusExchangeInfo> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject e = element.toObject();
        MarketStatusExchangeInfo info;
        info.name = textOf(e.value(QLatin1String("name"))).trimmed();
        if (info.name.isEmpty())
            continue;
        info.exchangeId = statusWholeOf(firstPresent(e, {"exchangeId", "exchange_id"}));
        info.timezone = textOf(e.value(QLatin1String("timezone")));
        // The two flags lean in opposite directions, and both look for a strict JSON boolean. An
        // exchange is crypto only if one of the spellings is true, and active unless one of them
        // is false. {"name": "X"} is thus active and not crypto, and "isActive": 0 leaves it
        // active, as a number doesn't equal false.
        info.isCrypto = e.value(QLatin1String("isCrypto")) == QJsonValue(true) ||
                        e.value(QLatin1String("is_crypto")) == QJsonValue(true);
        info.isActive = !(e.value(QLatin1String("isActive")) == QJsonValue(false) ||
                          e.value(QLatin1String("is_active")) == QJsonValue(false));
        out.append(info);
    }
    return out;
}

} // namespace

// Needs no profile id, as the status of the markets isn't tied to one user. Any non-empty "data"
// gives a message, even when none of the expected keys is in it.
std::optional<MarketStatusStreamMessage> WsMarketStatusPayloadMapper::fromEventMap(const QJsonObject& event) {
    const std::optional<QJsonObject> data = settingsData(event);
    if (!data)
        return std::nullopt;
    MarketStatusStreamMessage m;
    const QString at = textOf(data->value(QLatin1String("at"))).trimmed();
    if (!at.isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(at, Qt::ISODateWithMs);
        // A time that can't be parsed leaves the field at its default instead of rejecting the
        // message.
        if (parsed.isValid())
            m.at = parsed;
    }
    m.reason = textOf(data->value(QLatin1String("reason")));
    const QJsonValue changed = data->value(QLatin1String("changed"));
    if (changed.isArray()) {
        for (const QJsonValue& element : changed.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject e = element.toObject();
            MarketStatusChange change;
            change.name = textOf(e.value(QLatin1String("name"))).trimmed();
            // As in the open and closed lists, an entry without a name is dropped.
            if (change.name.isEmpty())
                continue;
            change.exchangeId = statusWholeOf(firstPresent(e, {"exchangeId", "exchange_id"}));
            // Both states are upper-cased, so they can be compared whatever case the payload used.
            change.from = textOf(e.value(QLatin1String("from"))).trimmed().toUpper();
            change.to = textOf(e.value(QLatin1String("to"))).trimmed().toUpper();
            m.changed.append(change);
        }
    }
    m.open = readStatusExchanges(data->value(QLatin1String("open")));
    m.closed = readStatusExchanges(data->value(QLatin1String("closed")));
    return m;
}

// Flattens the tree of exchanges, groups and symbols into one list, in payload order. An item of
// the wrong type is skipped together with what lies below it, while its siblings are still read.
std::optional<ScriptQuantityStreamMessage> WsScriptQuantityPayloadMapper::fromEventMap(const QJsonObject& event) {
    const std::optional<ProfileSettingsChange> change = profileSettingsChange(event);
    if (!change)
        return std::nullopt;
    ScriptQuantityStreamMessage m;
    m.profileId = change->profileId;
    for (const QJsonValue& exchangeValue : change->exchanges) {
        if (!exchangeValue.isObject())
            continue;
        const QJsonObject exchange = exchangeValue.toObject();
        const QJsonValue groups = exchange.value(QLatin1String("groups"));
        if (!groups.isArray())
            continue;
        // Read once per exchange and copied into each patch below it, as the group id is one level
        // down. The flat list has no other link back to the tree.
        const qint64 exchangeId = streamjson::wholeOf(firstPresent(exchange, {"exchange_id", "exchangeId"}));
        for (const QJsonValue& groupValue : groups.toArray()) {
            if (!groupValue.isObject())
                continue;
            const QJsonObject group = groupValue.toObject();
            const QJsonValue symbols = group.value(QLatin1String("symbols"));
            if (!symbols.isArray())
                continue;
            const qint64 groupId = streamjson::wholeOf(firstPresent(group, {"group_id", "groupId"}));
            for (const QJsonValue& symbolValue : symbols.toArray()) {
                if (!symbolValue.isObject())
                    continue;
                const QJsonObject s = symbolValue.toObject();
                ScriptQuantityStreamSymbolPatch p;
                p.symbolId = streamjson::wholeOf(firstPresent(s, {"symbol_id", "symbolId"}));
                p.symbol = textOf(s.value(QLatin1String("symbol"))).trimmed();
                // A patch needs both an id above 0 and a symbol text; with either one missing the
                // entry is left out.
                if (p.symbolId <= 0 || p.symbol.isEmpty())
                    continue;
                p.exchangeId = exchangeId;
                p.groupId = groupId;
                // Flags for lots default to on and flags for quantities to off. An entry with just
                // an id and a symbol therefore comes out as trading by lot, with both lot limits
                // enabled and both quantity limits disabled.
                p.qtyEnabled = patchFlag(firstPresent(s, {"qty_enabled", "qtyEnabled"}), false);
                p.lotEnabled = patchFlag(firstPresent(s, {"lot_enabled", "lotEnabled"}), true);
                p.lotMaxEnabled = patchFlag(s.value(QLatin1String("lot_max_enabled")), true);
                p.breakUpLotEnabled = patchFlag(s.value(QLatin1String("break_up_lot_enabled")), true);
                p.quantityMaxEnabled = patchFlag(s.value(QLatin1String("quantity_max_enabled")), false);
                p.breakQuantityEnabled = patchFlag(s.value(QLatin1String("break_quantity_enabled")), false);
                const QJsonValue type = s.value(QLatin1String("type"));
                // An absent type is LOT, whatever the flags say. One that is present but blank
                // after trimming is decided by qtyEnabled, which is why that flag has to be read
                // before this point.
                if (!streamjson::isPresent(type)) {
                    p.type = QStringLiteral("LOT");
                } else {
                    p.type = textOf(type).trimmed().toUpper();
                    if (p.type.isEmpty())
                        p.type = p.qtyEnabled ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
                }
                // The limits are read whether or not their flags are on, so a consumer has to
                // check the flag before it applies the number.
                p.lotMax = lenientRealFromJson(s.value(QLatin1String("lot_max")));
                p.breakUpLot = lenientRealFromJson(s.value(QLatin1String("break_up_lot")));
                p.quantityMax = lenientRealFromJson(s.value(QLatin1String("quantity_max")));
                p.breakQuantity = lenientRealFromJson(s.value(QLatin1String("break_quantity")));
                m.symbols.append(p);
            }
        }
    }
    return m;
}

// Follows the same pattern as the quantity reader, but one level deep: each exchange entry gives
// at most one patch.
std::optional<BrokerageStreamMessage> WsBrokeragePayloadMapper::fromEventMap(const QJsonObject& event) {
    const std::optional<ProfileSettingsChange> change = profileSettingsChange(event);
    if (!change)
        return std::nullopt;
    BrokerageStreamMessage m;
    m.profileId = change->profileId;
    for (const QJsonValue& value : change->exchanges) {
        if (!value.isObject())
            continue;
        const QJsonObject e = value.toObject();
        BrokerageStreamExchangePatch p;
        p.exchangeId = streamjson::wholeOf(firstPresent(e, {"exchange_id", "exchangeId"}));
        // An exchange id below 1 can't be matched to an exchange, so the entry is skipped and the
        // loop goes on.
        if (p.exchangeId < 1)
            continue;
        p.brokerageTurnover = realFromJson(firstPresent(e, {"brokerage_turnover", "brokerageTurnover"}));
        p.brokerageLot = realFromJson(firstPresent(e, {"brokerage_lot", "brokerageLot"}));
        // The percentage and amount flags are read independently and are off by default; a payload
        // can switch on both or neither.
        p.brokeragePctEnabled = patchFlag(firstPresent(e, {"brokerage_pct_enabled", "brokeragePctEnabled"}), false);
        p.brokerageAmtEnabled = patchFlag(firstPresent(e, {"brokerage_amt_enabled", "brokerageAmtEnabled"}), false);
        m.exchanges.append(p);
    }
    return m;
}

// Gives a message for any event, even an empty one, and tests nothing. The name and the sequence
// id go through as received, and an absent sequence id stays absent.
std::optional<BinaryTradeStreamMessage> WsBinaryTradePayloadMapper::fromEventMap(const QJsonObject& event,
                                                                                 const QString& name,
                                                                                 std::optional<qint64> sequenceId) {
    // The whole event: the binary-trading screens find the payload themselves, since its
    // envelope keys ("data", "payload", "result", "body", nested trade objects) are theirs to read.
    return BinaryTradeStreamMessage{name, event, sequenceId};
}

} // namespace brakenvale
