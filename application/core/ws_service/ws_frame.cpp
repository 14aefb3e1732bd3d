/*
 * Turns the text of a socket frame into a typed value and, for price frames, into a plain tick.
 * decode() yields an object, a list or text; wsTickSignsOf() gathers the signs of an object and
 * isPriceTick() judges them; readWsTick() then reads the fields, through helpers that give 0 for a
 * value they cannot read. The readers keep no state between calls; the symbol numbers are the
 * exception, shared by all threads behind a lock.
 */
#include "core/ws_service/ws_frame.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <cmath>

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <initializer_list>
#include <mutex>
#include <optional>

namespace brakenvale {

WsSymbolId wsSymbolId(const QString& symbol) {
    // Asked once per symbol by each frame reader (which keeps the number beside the symbol's
    // text): the lock is taken a few thousand times a session, not per tick.
    static std::mutex guard;
    static QHash<QString, quint32> numbers;
    if (symbol.isEmpty())
        return {};
    // The lock spans the look-up and the insertion: two threads that meet a new symbol together
    // would otherwise each give it a number.
    const std::lock_guard lock(guard);
    const auto it = numbers.constFind(symbol);
    if (it != numbers.cend())
        return {*it};
    // Numbers run from 1 to kMaxWsSymbolIds - 1, so an array of kMaxWsSymbolIds entries can be
    // indexed by them, with 0 left for no number. Once they are used up, a new symbol gets 0 while
    // known ones keep theirs.
    if (quint32(numbers.size()) + 1 >= kMaxWsSymbolIds)
        return {};
    const quint32 number = quint32(numbers.size()) + 1;
    numbers.insert(symbol, number);
    return {number};
}

namespace {

using WsTickKeys = std::initializer_list<const char*>;

// The order of the keys is their priority, and a null counts as missing: for {"ltp": null, "last":
// 5} the keys "ltp", "last" give 5. A 0 or an empty text is present and ends the search.
std::optional<QJsonValue> firstPresentTickValue(const QJsonObject& object, WsTickKeys keys) {
    for (const char* key : keys) {
        const auto it = object.constFind(QLatin1String(key));
        if (it != object.constEnd() && !it->isNull() && !it->isUndefined())
            return *it;
    }
    return std::nullopt;
}

// A number as it is; anything else by its text form read as a figure; otherwise 0 (no price is
// infinite or not a number, so "nan" and "inf" read as 0 too).
double readTickNumber(const std::optional<QJsonValue>& value) {
    if (!value)
        return 0;
    if (value->isDouble())
        return std::isfinite(value->toDouble()) ? value->toDouble() : 0;
    return realFromText(value->toVariant().toString()).value_or(0);
}

// A number truncated toward zero; a text parsed as an integer; otherwise 0.
qint64 readTickQuantity(const std::optional<QJsonValue>& value) {
    if (!value)
        return 0;
    if (value->isDouble())
        return checkedWholeNumber(value->toDouble()).value_or(0);
    bool ok = false;
    // The whole text must be an integer: " 12 " reads as 12, while "12.5" and "12 lots" give 0.
    const qint64 parsed = value->toVariant().toString().trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// A level's quantity: a whole number within 64 bits, or a text holding an integer; 0 otherwise.
// QJsonDocument keeps a number as an integer exactly when its value is whole and within 64 bits,
// however it is written (12, 12.0, 1e2, 9.2e18); 2^63 and beyond, and fractions, are doubles.
qint64 readLevelQuantity(const QJsonValue& value) {
    if (value.isDouble()) {
        const QVariant held = value.toVariant();
        return held.typeId() == QMetaType::LongLong ? held.toLongLong() : 0;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

// Reads one side of the book; `a` and `b` are that side's two key names, tried in `depth` first
// and then in `nested`.
QList<WsDepthLevel> readDepthLevels(const QJsonObject& depth, const QJsonObject& nested, const char* a, const char* b) {
    QJsonArray levels;
    bool found = false;
    for (const QJsonObject* source : {&depth, &nested}) {
        for (const char* key : {a, b}) {
            const QJsonValue value = source->value(QLatin1String(key));
            if (value.isArray()) {
                levels = value.toArray();
                // An empty list also ends the search: with "depth"."buy" as [] the side is empty,
                // even if "bids" holds levels elsewhere.
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    QList<WsDepthLevel> out;
    if (levels.isEmpty())
        return out;
    out.reserve(levels.size());
    for (const QJsonValue& element : std::as_const(levels)) {
        if (!element.isObject())
            continue;
        const QJsonObject level = element.toObject();
        WsDepthLevel entry;
        entry.price = readTickNumber(firstPresentTickValue(level, {"price", "p"}));
        if (std::optional<QJsonValue> quantity = firstPresentTickValue(level, {"quantity", "qty", "q", "size"}))
            entry.quantity = readLevelQuantity(*quantity);
        // A level whose price or quantity does not read is kept with a 0 there, so the levels
        // after it keep their place; only elements that are not objects are dropped.
        out.append(entry);
    }
    return out;
}

// Dates beyond this many milliseconds from 1970 are not representable for the client.
constexpr double kWsTickMaxEpochMs = 8.64e15;

} // namespace

std::optional<qint64> wsTickTimeMs(double number) {
    if (!std::isfinite(number))
        return std::nullopt;
    double rounded = std::round(number);
    // The unit is judged after rounding. 1700000000 is below 10^12 and becomes 1700000000000;
    // 1700000000000 is taken as milliseconds already. Negative numbers, before 1970, follow the
    // same rule by their magnitude.
    if (std::fabs(rounded) < 1e12)
        rounded *= 1000;
    // Scaled seconds stay below 10^15, so only numbers given in milliseconds can fail here. The
    // check must precede the cast, which is undefined for a double outside the range of qint64.
    if (std::fabs(rounded) > kWsTickMaxEpochMs)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<qint64> wsTickTimeMs(QStringView text) {
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // Numbers go first, so a text of digits alone, such as "2024", is a count of seconds and not a
    // year. A text like "nan" also parses as a number and is turned away by the other overload.
    if (ok)
        return wsTickTimeMs(number);
    QDateTime read = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!read.isValid())
        read = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!read.isValid())
        return std::nullopt;
    return read.toMSecsSinceEpoch();
}

WsTickSigns::Event WsTickSigns::eventOf(QStringView text) {
    if (text == u"tick")
        return Event::tick;
    if (text == u"ping" || text == u"pong" || text == u"error" || text == u"unsubscribe_ack")
        return Event::quiet;
    if (text == u"subscription_ack")
        return Event::subscriptionAck;
    return Event::other;
}

bool isPriceTick(const WsTickSigns& signs) {
    if (signs.event == WsTickSigns::Event::quiet)
        return false;
    // This stands before the symbol test, so a frame that calls itself a tick passes without a
    // symbol. readWsTick() then returns none for it, and a caller must check that result even
    // after this test.
    if (signs.event == WsTickSigns::Event::tick || signs.typeOrActionIsTick)
        return true;
    if (!signs.hasSymbol)
        return false;
    if (!signs.dataIsObject)
        return !signs.namesItsKind && signs.hasPrice;
    const bool acknowledgement = signs.event == WsTickSigns::Event::subscriptionAck || signs.acknowledges;
    // The price test alone would not hold such a frame back: holdsTickPrice() asks for a key, not
    // for a value above 0, so an acknowledgement with a "bid" of 0 would count as a tick.
    if (acknowledgement && !signs.hasCachedTick)
        return false;
    return signs.hasPrice;
}

namespace {

bool holdsTickPrice(const QJsonObject& prices) {
    for (const char* key :
         {"ltp", "last", "price", "c", "bid", "buy", "buy_price", "bp", "ask", "sell", "sell_price", "ap"}) {
        const auto it = prices.constFind(QLatin1String(key));
        // Lists and objects are passed over because "buy" and "sell" name a price in some frames
        // and a side of the book in others. {"buy": [], "sell": []} holds no price; {"buy": 101.5}
        // does.
        if (it != prices.constEnd() && !it->isNull() && !it->isUndefined() && !it->isArray() && !it->isObject())
            return true;
    }
    return false;
}

bool holdsTickSymbol(const QJsonObject& object) {
    for (const char* key : {"symbol", "s"}) {
        const auto it = object.constFind(QLatin1String(key));
        if (it != object.constEnd() && !it->isNull() && !it->isUndefined())
            return true;
    }
    return false;
}

} // namespace

WsTickSigns wsTickSignsOf(const QJsonObject& frame) {
    WsTickSigns signs;
    const QJsonValue event = frame.value(QLatin1String("event"));
    if (event.isString())
        signs.event = WsTickSigns::eventOf(event.toString());
    signs.typeOrActionIsTick = frame.value(QLatin1String("type")) == QJsonValue(QStringLiteral("tick")) ||
                               frame.value(QLatin1String("action")) == QJsonValue(QStringLiteral("tick"));
    // The keys count by their presence, whatever they hold: {"type": null, "s": "X", "ltp": 5}
    // names its kind, so it does not pass as a flat tick.
    signs.namesItsKind = frame.contains(QLatin1String("event")) || frame.contains(QLatin1String("type")) ||
                         frame.contains(QLatin1String("action"));
    const QJsonValue data = frame.value(QLatin1String("data"));
    signs.dataIsObject = data.isObject();
    const QJsonObject nested = signs.dataIsObject ? data.toObject() : QJsonObject();
    signs.hasSymbol = holdsTickSymbol(frame) || holdsTickSymbol(nested);
    if (signs.dataIsObject) {
        signs.acknowledges =
            nested.contains(QLatin1String("subscribed")) && nested.contains(QLatin1String("has_cached_tick"));
        // Only the JSON value true counts; 1 or the text "true" does not.
        signs.hasCachedTick = nested.value(QLatin1String("has_cached_tick")) == QJsonValue(true);
        signs.hasPrice = holdsTickPrice(nested);
    } else {
        signs.hasPrice = holdsTickPrice(frame);
    }
    return signs;
}

std::optional<WsTick> readWsTick(const QJsonObject& outer) {
    const QJsonValue data = outer.value(QLatin1String("data"));
    // For a flat frame `nested` is the frame itself, so the reads below serve both forms.
    const QJsonObject nested = data.isObject() ? data.toObject() : outer;

    QString symbol;
    for (const QJsonObject* source : {&outer, &nested}) {
        for (const char* key : {"symbol", "s"}) {
            const auto it = source->constFind(QLatin1String(key));
            // A blank text leaves `symbol` empty and the search goes on: with an outer "symbol" of
            // " " and a nested "s" of "X" the symbol is "X". A number is taken by its text.
            if (it != source->constEnd() && !it->isNull() && !it->isUndefined())
                symbol = it->toVariant().toString().trimmed();
            if (!symbol.isEmpty())
                break;
        }
        if (!symbol.isEmpty())
            break;
    }
    if (symbol.isEmpty())
        return std::nullopt;

    // The last price may also stand beside "data", unlike the bid and the ask, which are read from
    // `nested` alone.
    std::optional<QJsonValue> last = firstPresentTickValue(nested, {"ltp", "last", "price", "c"});
    if (!last)
        last = firstPresentTickValue(outer, {"ltp", "last", "price", "c"});

    WsTick tick;
    tick.symbol = std::move(symbol);
    tick.bid = readTickNumber(firstPresentTickValue(nested, {"bid", "buy", "buy_price", "bp"}));
    tick.ask = readTickNumber(firstPresentTickValue(nested, {"ask", "sell", "sell_price", "ap"}));
    tick.last = readTickNumber(last);
    // The field stays unset when no key is present, so a reader can tell a change of 0 from no
    // change sent.
    if (const std::optional<QJsonValue> percent =
            firstPresentTickValue(nested, {"change_percent", "change_pct_24h", "netChangePercent", "cp"}))
        tick.changePercent = readTickNumber(percent);
    tick.high = readTickNumber(firstPresentTickValue(nested, {"high_24h", "high"}));
    tick.low = readTickNumber(firstPresentTickValue(nested, {"low_24h", "low"}));
    tick.open = readTickNumber(firstPresentTickValue(nested, {"open"}));
    tick.close = readTickNumber(firstPresentTickValue(nested, {"prev_close"}));
    // An absent or unreadable "prev_close" reads as 0 too and takes the same way.
    if (tick.close == 0) // a previous close of 0 is none: the close stands in
        tick.close = readTickNumber(firstPresentTickValue(nested, {"close"}));
    tick.buyQty = readTickQuantity(firstPresentTickValue(nested, {"buy_qty"}));
    tick.sellQty = readTickQuantity(firstPresentTickValue(nested, {"sell_qty"}));
    tick.totalBuyQty = readTickQuantity(firstPresentTickValue(nested, {"tbq"}));
    tick.totalSellQty = readTickQuantity(firstPresentTickValue(nested, {"tsq"}));
    tick.volume = readTickNumber(firstPresentTickValue(nested, {"volume"}));
    tick.averagePrice = readTickNumber(firstPresentTickValue(nested, {"average_price"}));
    tick.lowerCircuit = readTickNumber(firstPresentTickValue(nested, {"lower_circuit_limit"}));
    tick.upperCircuit = readTickNumber(firstPresentTickValue(nested, {"upper_circuit_limit"}));
    if (const std::optional<QJsonValue> time = firstPresentTickValue(nested, {"timestamp"})) {
        if (time->isDouble())
            tick.timeMs = wsTickTimeMs(time->toDouble());
        else if (time->isString())
            tick.timeMs = wsTickTimeMs(time->toString());
    }
    // When "depth" is missing or no object this is an empty object, and the book is sought in
    // `nested` itself.
    const QJsonObject depth = nested.value(QLatin1String("depth")).toObject();
    tick.bidLevels = readDepthLevels(depth, nested, "buy", "bids");
    tick.askLevels = readDepthLevels(depth, nested, "sell", "asks");
    // The symbol number and the arrival time are still 0 here; a caller that needs them sets them,
    // and the equality of ticks ignores both.
    return tick;
}

namespace {

// A frame of `kind` holding `value` in `field`.
template <class T>
WsFrame wsFramed(WsFrame::Kind kind, T WsFrame::*field, T value) {
    WsFrame frame;
    frame.kind = kind;
    frame.*field = std::move(value);
    return frame;
}

} // namespace

WsFrame WsFrame::fromObject(QJsonObject value) {
    return wsFramed(Kind::object, &WsFrame::object, std::move(value));
}

WsFrame WsFrame::fromList(QJsonArray value) {
    return wsFramed(Kind::list, &WsFrame::list, std::move(value));
}

WsFrame WsFrame::fromText(QString value) {
    return wsFramed(Kind::text, &WsFrame::text, std::move(value));
}

WsFrame WsFrame::fromTick(WsTick value) {
    return wsFramed(Kind::tick, &WsFrame::tick, std::move(value));
}

namespace {

// An empty list, with its room when no one else holds it (emptying a shared one would copy it).
QList<WsDepthLevel> emptiedLevels(QList<WsDepthLevel>& levels) {
    if (!levels.isDetached())
        return {};
    // Shrinking to 0 keeps the allocated block, which an assignment of an empty list would give
    // up.
    levels.resize(0);
    return std::move(levels);
}

} // namespace

void WsFrame::resetKeepingRoom() {
    // The lists must be taken out before the assignment below, which replaces the whole tick and
    // would free their blocks.
    QList<WsDepthLevel> bids = emptiedLevels(tick.bidLevels);
    QList<WsDepthLevel> asks = emptiedLevels(tick.askLevels);
    *this = WsFrame();
    tick.bidLevels = std::move(bids);
    tick.askLevels = std::move(asks);
}

namespace {

// The object or the array a frame's UTF-8 text holds; none for any other text. The parser copies
// what it keeps: the bytes need not outlive it.
std::optional<WsFrame> decodedJson(QByteArrayView utf8) {
    QJsonParseError error;
    // The raw view spares a copy of the frame, so `utf8` must stay valid until the parse returns.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(utf8.data(), utf8.size()), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return WsFrame::fromObject(document.object());
    if (document.isArray())
        return WsFrame::fromList(document.array());
    return std::nullopt;
}

} // namespace

WsFrame WsFrame::decode(const QString& text) {
    // Plain words, an empty text and broken JSON all end up as a text frame with the text
    // unchanged, so decoding never fails.
    if (std::optional<WsFrame> json = decodedJson(text.toUtf8()))
        return std::move(*json);
    return fromText(text);
}

// `utf8` decides the kind and `text` is only the fallback; both must hold the same frame, which is
// not checked. The text is copied only when it is no object or array.
WsFrame WsFrame::decode(QStringView text, QByteArrayView utf8) {
    if (std::optional<WsFrame> json = decodedJson(utf8))
        return std::move(*json);
    return fromText(text.toString());
}

} // namespace brakenvale
