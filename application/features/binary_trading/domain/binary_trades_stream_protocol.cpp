/*
 * Builds the subscribe and unsubscribe messages of the "binary_trades" channel and turns its
 * incoming events into typed messages. fromEventMap classifies an event by name, finds its payload
 * beneath one of several wrapper keys and passes it to the live, window or trade reader. An event
 * without usable content gives nullopt. Nothing is remembered from one event to the next; the
 * sequence id is passed through without an order check.
 */
#include "features/binary_trading/domain/binary_trades_stream_protocol.h"
#include "core/utils/number_readers.h"
#include "features/binary_trading/domain/binary_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace brakenvale::binary {

namespace {

using json::firstOf;
using json::present;
using json::textOf;

// Texts inside texts and lists inside lists are followed no deeper than this.
constexpr int kMaxExtractDepth = 8;

// Tells wrapper maps from maps with content: a single key outside the set, such as "id", makes it
// content. An empty map also returns true, so callers test for emptiness separately.
bool isEnvelopeOnly(const QJsonObject& map) {
    static const QSet<QString> envelope{
        QStringLiteral("event"),       QStringLiteral("type"),       QStringLiteral("channel"),
        QStringLiteral("sequence_id"), QStringLiteral("sequenceId"), QStringLiteral("data"),
        QStringLiteral("payload"),     QStringLiteral("result"),     QStringLiteral("body")};
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!envelope.contains(it.key()))
            return false;
    }
    return true;
}

// Finds the first usable object in a value that may be an object, a list or JSON text. With unwrap
// set, a trade nested in the object is lifted to the top level. Anything else gives an empty map,
// which callers read as "nothing here".
QJsonObject extract(const QJsonValue& value, bool unwrap, int depth) {
    // Bounds the recursion, so deeply nested input cannot exhaust the stack. Depths 0 to 8 are
    // read; at 9 the branch counts as empty.
    if (depth > kMaxExtractDepth)
        return {};
    if (value.isArray()) {
        // The first element that yields a non-empty map wins, and the rest of the list is not
        // read.
        for (const QJsonValue& element : value.toArray()) {
            QJsonObject map = extract(element, unwrap, depth + 1);
            if (!map.isEmpty())
                return map;
        }
        return {};
    }
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        // A cheap test that spares the parser ordinary words. Text holding a JSON list is turned
        // away here too.
        if (!text.startsWith(u'{') || !text.endsWith(u'}'))
            return {};
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return {};
        // Goes through extract again so that unwrapping also applies to objects that arrived as
        // text.
        return extract(document.object(), unwrap, depth + 1);
    }
    if (!value.isObject())
        return {};
    QJsonObject map = value.toObject();
    if (!unwrap)
        return map;
    for (const char* key : {"trade", "binary_trade", "binaryTrade", "record", "entry"}) {
        const QJsonValue inner = map.value(QLatin1String(key));
        if (inner.isObject() && !inner.toObject().isEmpty()) {
            const QJsonObject nested = inner.toObject();
            // Inner fields overwrite outer ones of the same name and the other outer fields stay.
            // {"id":5,"seq":2,"trade":{"id":9}} gives id 9 and seq 2, with the "trade" key still
            // present.
            for (auto it = nested.begin(); it != nested.end(); ++it)
                map.insert(it.key(), it.value());
            return map;
        }
    }
    return map;
}

// Separates an entry that is itself a bucket from one keyed by window names. The presence of a key
// is enough, whatever its value.
bool looksLikeBucket(const QJsonObject& map) {
    for (const char* key :
         {"winningpct", "winning_pct", "winningPct", "winning", "losingpct", "losing_pct", "losingPct", "losing",
          "winning_amount", "losing_amount", "symbols", "target_price", "targetPrice"}) {
        if (map.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

// Both actions share this shape. The symbols are cleaned first, and an empty list is still sent as
// an empty array.
QJsonObject symbolMessage(const char* action, const QStringList& symbols) {
    QJsonArray list;
    for (const QString& symbol : BinaryTradesStreamProtocol::normalizeSymbols(symbols))
        list.append(symbol);
    return QJsonObject{{QStringLiteral("action"), QString::fromLatin1(action)},
                       {QStringLiteral("channels"), QJsonArray{QStringLiteral("binary_trades")}},
                       {QStringLiteral("symbols"), list}};
}

} // namespace

QJsonObject BinaryTradesStreamProtocol::subscribe(const QStringList& symbols) {
    return symbolMessage("subscribe", symbols);
}

QJsonObject BinaryTradesStreamProtocol::unsubscribe(const QStringList& symbols) {
    return symbolMessage("unsubscribe", symbols);
}

// Trims, drops blanks and keeps the first of equal symbols in order. The comparison is
// case-sensitive, so "GOLD" and "gold" both stay.
QStringList BinaryTradesStreamProtocol::normalizeSymbols(const QStringList& symbols) {
    QStringList out;
    for (const QString& symbol : symbols) {
        const QString trimmed = symbol.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    }
    return out;
}

// The event name is tested first and the payload's status is consulted if the name says nothing.
// The tests look for parts of the name, so their order decides which one wins.
BinaryTradeStreamEventKind WsBinaryTradePayloadMapper::kindForEvent(const QString& eventName,
                                                                    const QJsonObject& payload) {
    const QString name = eventName.toLower();
    auto any = [&name](std::initializer_list<const char*> parts) {
        for (const char* part : parts) {
            if (name.contains(QLatin1String(part)))
                return true;
        }
        return false;
    };
    // Must come before the settled test: "window_pct" contains "win" and would otherwise be taken
    // for a settled trade.
    if (any({"window_pct", "windowpct"}))
        return BinaryTradeStreamEventKind::windowPct;
    if (name.endsWith(u".live") || name.endsWith(u"_live") || name.contains(u"trade.live"))
        return BinaryTradeStreamEventKind::live;
    // Tested before the settled words, so a name holding both "removed" and "closed" counts as
    // deleted.
    if (any({"delete", "removed", "cancel"}))
        return BinaryTradeStreamEventKind::deleted;
    if (any({"settled", "closed", "expired", "win", "loss", "draw"}))
        return BinaryTradeStreamEventKind::settled;
    if (any({"created", "opened", "placed"}))
        return BinaryTradeStreamEventKind::created;
    if (any({"updated", "changed"}))
        return BinaryTradeStreamEventKind::updated;
    const QString status = payload.value(QLatin1String("status")).toString().trimmed().toUpper();
    // Reached when the name matched nothing above. An empty payload has no status, so the result
    // is then unknown.
    if (status == u"WIN" || status == u"LOSS" || status == u"DRAW" || status == u"SETTLED" || status == u"CLOSED")
        return BinaryTradeStreamEventKind::settled;
    // An open trade under an uninformative name is reported as created, since its status cannot
    // tell a new trade from a changed one.
    if (status == u"OPEN")
        return BinaryTradeStreamEventKind::created;
    return BinaryTradeStreamEventKind::unknown;
}

// Tries the wrapper keys in order and takes the first with real content, so "data" wins over
// "payload". A wrapper that holds nothing but further envelope keys is passed over.
QJsonObject WsBinaryTradePayloadMapper::eventPayload(const QJsonObject& event, bool unwrap) {
    for (const char* key : {"data", "payload", "result", "body"}) {
        QJsonObject map = extract(event.value(QLatin1String(key)), unwrap, 0);
        if (!map.isEmpty() && !isEnvelopeOnly(map))
            return map;
    }
    // Covers events whose fields sit beside the event name: {"event":"x","id":7} is returned whole
    // because "id" is not an envelope key.
    QJsonObject map = extract(event, unwrap, 0);
    if (!map.isEmpty() && !isEnvelopeOnly(map))
        return map;
    return {};
}

std::optional<BinaryTradeLiveProgress> WsBinaryTradePayloadMapper::parseLiveProgress(const QJsonObject& payload) {
    BinaryTradeLiveProgress progress;
    progress.tradeId = parseBinaryInt(firstOf(payload, {"trade_id", "tradeId", "id"}));
    // Without an id the progress cannot be matched to a trade, so the message is dropped.
    if (progress.tradeId < 1)
        return std::nullopt;
    const qint64 profile = parseBinaryInt(firstOf(payload, {"profile_id", "profileId"}));
    // A missing profile reads as 0 and is left empty rather than stored as a real id.
    if (profile >= 1)
        progress.profileId = profile;
    progress.direction = textOf(firstOf(payload, {"direction", "side"}));
    progress.entryPrice = parseBinaryDoubleOrNull(firstOf(payload, {"entry_price", "entryPrice"}));
    progress.markPrice = parseBinaryDoubleOrNull(firstOf(payload, {"mark_price", "markPrice"}));
    const QJsonValue pct = firstOf(payload, {"pct", "percent", "percentage"});
    const QJsonObject pctMap = pct.toObject();
    // The nested "pct" object is looked at first, then the flat key, separately for each side.
    // {"pct":{"winning":62.5},"losingpct":37.5} therefore gives 62.5 and 37.5.
    QJsonValue winning = pct.isObject() ? firstOf(pctMap, {"winning", "winningpct", "winning_pct"}) : QJsonValue();
    if (!present(winning))
        winning = payload.value(QLatin1String("winningpct"));
    QJsonValue losing = pct.isObject() ? firstOf(pctMap, {"losing", "losingpct", "losing_pct"}) : QJsonValue();
    if (!present(losing))
        losing = payload.value(QLatin1String("losingpct"));
    progress.winningPct = parseBinaryDoubleOrNull(winning);
    progress.losingPct = parseBinaryDoubleOrNull(losing);
    return progress;
}

std::optional<BinaryTradeStreamMessage> WsBinaryTradePayloadMapper::fromEventMap(const QJsonObject& event,
                                                                                 const QString& eventName,
                                                                                 std::optional<qint64> sequenceId) {
    // Classified by name alone at first, because the kind decides how the payload has to be
    // extracted.
    const BinaryTradeStreamEventKind byName = kindForEvent(eventName);
    BinaryTradeStreamMessage message;
    message.sequenceId = sequenceId;
    if (byName == BinaryTradeStreamEventKind::live) {
        const QJsonObject payload = eventPayload(event, true);
        if (payload.isEmpty())
            return std::nullopt;
        message.liveProgress = parseLiveProgress(payload);
        if (!message.liveProgress)
            return std::nullopt;
        message.kind = byName;
        return message;
    }
    if (byName == BinaryTradeStreamEventKind::windowPct) {
        // Unwrapping is off: this payload is a map of windows and not a trade, so its keys must
        // reach the parser unmerged.
        const QJsonObject payload = eventPayload(event, false);
        if (payload.isEmpty())
            return std::nullopt;
        message.kind = byName;
        message.windowPct = BinaryTradeWindowPctParser::parse(payload);
        return message;
    }
    const QJsonObject payload = eventPayload(event, true);
    if (payload.isEmpty())
        return std::nullopt;
    const BinaryTrade trade = BinaryTradeModel::fromJson(normalizeBinaryTradeJson(payload)).toEntity();
    // Either an id or one of the symbols is enough to keep the trade; with id 0 and "GOLD" as
    // assetSymbol it passes.
    if (trade.id < 1 && trade.assetSymbol.isEmpty() && trade.priceSymbol.isEmpty())
        return std::nullopt;
    // Classified again with the payload, so the status can decide where the name could not. The
    // kind may still be unknown, and the message then carries the trade all the same.
    message.kind = kindForEvent(eventName, payload);
    message.trade = trade;
    return message;
}

BinaryTradeWindowPct BinaryTradeWindowPctParser::parse(const QJsonObject& payload) {
    BinaryTradeWindowPct out;
    // Gives one bucket per window key in fixed order, empty where the value is missing or not an
    // object, so positions line up between messages.
    for (const QString& key : binaryWindowKeys()) {
        const QJsonValue value = payload.value(key);
        out.buckets.append(value.isObject() ? parseBucket(key, value.toObject()) : BinaryTradeWindowBucket::empty(key));
    }
    // The first spelling present is used and the search ends there, even if its value turns out to
    // be unreadable and gives an empty list.
    for (const char* key : {"by_symbol", "bysymbol", "bySymbol"}) {
        if (payload.contains(QLatin1String(key))) {
            out.bySymbol = parseBySymbol(payload.value(QLatin1String(key)));
            break;
        }
    }
    return out;
}

QList<std::pair<QString, BinaryTradeSymbolWindowPct>>
BinaryTradeWindowPctParser::parseBySymbol(const QJsonValue& value) {
    QList<std::pair<QString, BinaryTradeSymbolWindowPct>> out;
    if (!value.isObject())
        return out;
    const QJsonObject map = value.toObject();
    // QJsonObject iterates its keys in sorted order, so that is the order of the result, not the
    // order in the text sent.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString symbol = it.key().trimmed();
        if (symbol.isEmpty() || !it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        BinaryTradeSymbolWindowPct pct{symbol, {}};
        if (looksLikeBucket(entry)) {
            // The entry has no window level, so its one bucket gets an empty window name.
            pct.buckets.append(parseBucket(QString(), entry));
        } else {
            for (const QString& key : binaryWindowKeys()) {
                const QJsonValue bucket = entry.value(key);
                if (bucket.isObject())
                    pct.buckets.append(parseBucket(key, bucket.toObject()));
            }
        }
        // A symbol without a readable bucket is dropped, so symbols in the result have at least
        // one.
        if (pct.buckets.isEmpty())
            continue;
        bool replaced = false;
        // Keys that differ only in outer blanks trim to the same symbol. The later one replaces
        // the data but keeps the earlier position.
        for (auto& existing : out) {
            if (existing.first == symbol) {
                existing.second = pct;
                replaced = true;
            }
        }
        if (!replaced)
            out.append({symbol, pct});
    }
    return out;
}

BinaryTradeWindowBucket BinaryTradeWindowPctParser::parseBucket(const QString& window, const QJsonObject& map) {
    BinaryTradeWindowBucket bucket;
    // Window names are stored trimmed and in lower case, whatever the caller passed.
    bucket.window = window.trimmed().toLower();
    bucket.winningPct = parseBinaryDouble(firstOf(map, {"winningpct", "winning_pct", "winningPct", "winning"}));
    bucket.losingPct = parseBinaryDouble(firstOf(map, {"losingpct", "losing_pct", "losingPct", "losing"}));
    bucket.winningAmount = parseBinaryDouble(firstOf(map, {"winning_amount", "winningAmount"}));
    bucket.losingAmount = parseBinaryDouble(firstOf(map, {"losing_amount", "losingAmount"}));
    bucket.targets = parseTargets(firstOf(map, {"symbols", "symbol"}));
    bucket.targetPrice = parseBinaryDoubleOrNull(firstOf(map, {"target_price", "targetPrice"}));
    // A bucket sent with its amounts only (a symbol's share of the window) has the shares those
    // amounts make, not 0 % on each side.
    const bool pctGiven = present(firstOf(map, {"winningpct", "winning_pct", "winningPct", "winning"})) ||
                          present(firstOf(map, {"losingpct", "losing_pct", "losingPct", "losing"}));
    const double staked = bucket.winningAmount + bucket.losingAmount;
    // Amounts of 30 and 10 make 40 staked, hence 75 % and 25 %. One percentage that was sent, even
    // 0, stops this calculation, and the test on staked prevents a division by zero.
    if (!pctGiven && bucket.winningAmount >= 0 && bucket.losingAmount >= 0 && staked > 0) {
        bucket.winningPct = bucket.winningAmount * 100 / staked;
        bucket.losingPct = bucket.losingAmount * 100 / staked;
    }
    return bucket;
}

// Accepts a single symbol as text or a list mixing texts and objects; anything else gives no
// targets. A target read from plain text has no price.
QList<BinaryTradeTarget> BinaryTradeWindowPctParser::parseTargets(const QJsonValue& value) {
    QList<BinaryTradeTarget> out;
    if (value.isString()) {
        const QString symbol = value.toString().trimmed();
        if (!symbol.isEmpty())
            out.append(BinaryTradeTarget{symbol, std::nullopt});
        return out;
    }
    if (!value.isArray())
        return out;
    // Holds upper-case symbols, so "GOLD" and "gold" count as one target. The first one keeps its
    // spelling and price.
    QSet<QString> seen;
    for (const QJsonValue& element : value.toArray()) {
        BinaryTradeTarget target;
        if (element.isObject()) {
            const QJsonObject map = element.toObject();
            target.symbol = textOf(firstOf(map, {"symbol", "Symbol"}));
            target.targetPrice = realFromJson(firstOf(map, {"target_price", "targetPrice"}));
        } else {
            target.symbol = textOf(element);
        }
        if (target.symbol.isEmpty() || seen.contains(target.symbol.toUpper()))
            continue;
        seen.insert(target.symbol.toUpper());
        out.append(target);
    }
    return out;
}

} // namespace brakenvale::binary
