#pragma once

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

namespace brakenvale {

// One level of a tick's order book.
struct WsDepthLevel {
    double price = 0;
    qint64 quantity = 0;
    bool operator==(const WsDepthLevel&) const = default;
};

// A number for a symbol's text, the same for the same text in every thread for the program's
// life, so that a reader of ticks reaches what it keeps for a symbol by an index instead of a
// look-up by text. 0 is no number: a tick made without one, or a text beyond the numbers given
// (kMaxWsSymbolIds of them), which a reader takes by its text.
struct WsSymbolId {
    quint32 value = 0;
    // The number follows the text, which ticks compare: two ticks of one symbol are equal whether
    // or not one of them was given its number.
    bool operator==(const WsSymbolId&) const { return true; }
};
inline constexpr quint32 kMaxWsSymbolIds = 1u << 20;
// The number of `symbol` (trimmed, as a tick holds it); safe from any thread.
WsSymbolId wsSymbolId(const QString& symbol);

// When the client received a tick, in milliseconds since 1970 UTC, stamped once per batch by the
// price stream's decoding thread as it starts on the batch; 0 when none was stamped (a tick read
// elsewhere). Like the symbol's number it is no part of the tick's content: two ticks that say the
// same are equal whenever they arrived.
struct WsArrivalMs {
    qint64 value = 0;
    bool operator==(const WsArrivalMs&) const { return true; }
};

// A price tick as the price stream's worker reads it from a frame: the symbol, the prices and
// the quantities the client takes from the stream. Plain values only, so that a tick crosses from
// the worker to the UI thread without a JSON value (no allocation of the worker is freed on the UI
// thread per tick; a tick without depth carries two empty lists, which allocate nothing).
struct WsTick {
    QString symbol{}; // trimmed, never empty
    double bid = 0;
    double ask = 0;
    double last = 0;
    std::optional<double> changePercent{}; // present only when the feed sent one
    double high = 0;
    double low = 0;
    double open = 0;
    double close = 0;
    qint64 buyQty = 0;
    qint64 sellQty = 0;
    qint64 totalBuyQty = 0;
    qint64 totalSellQty = 0;
    double volume = 0;
    double averagePrice = 0;
    double lowerCircuit = 0;
    double upperCircuit = 0;
    // The feed's own time of the tick in milliseconds since 1970 UTC (wsTickTimeMs); none when it
    // sent none or one that does not read.
    std::optional<qint64> timeMs{};
    // The book as the feed sent it, best level first; empty when the tick carries none.
    QList<WsDepthLevel> bidLevels{};
    QList<WsDepthLevel> askLevels{};
    WsSymbolId symbolId{}; // the worker's number of `symbol`
    WsArrivalMs arrived{};

    bool operator==(const WsTick&) const = default;
};

// What a frame of the price stream says of itself, as the tick test reads it. Every reader of
// the stream fills it from its own form of the frame (the worker's on-demand parser, a decoded
// JSON object) and asks isPriceTick, so that every path takes the same frames for ticks.
struct WsTickSigns {
    enum class Event : quint8 {
        none,            // no "event" text
        tick,            // "tick"
        quiet,           // "ping", "pong", "error", "unsubscribe_ack": never a tick
        subscriptionAck, // "subscription_ack"
        other
    };
    Event event = Event::none;
    bool typeOrActionIsTick = false; // "type" or "action" holds the text "tick"
    bool namesItsKind = false;       // the frame has an "event", "type" or "action" key
    bool hasSymbol = false;          // "symbol" or "s", not null, in the frame or in its "data"
    bool dataIsObject = false;
    bool acknowledges = false;  // "data" holds both "subscribed" and "has_cached_tick"
    bool hasCachedTick = false; // "data"'s "has_cached_tick" is true
    bool hasPrice = false;      // the prices' object holds a price (below)

    static Event eventOf(QStringView text);
};

// The tick test of the price stream, in this order: a quiet event is none; an "event", "type" or
// "action" of "tick" is one; a frame without a symbol is none. The prices are in "data" when it
// is an object: an acknowledgement (event "subscription_ack", or "data" holding "subscribed" and
// "has_cached_tick") counts only with "has_cached_tick" true, and the frame is a tick when "data"
// holds a price. A frame without a "data" object is the flat form: it is a tick when it names no
// kind and holds a price itself. A price is a key of the last, bid or ask (any of their names
// below) whose value is neither null nor a list or an object (a "buy" or "sell" list is a book).
// A frame that is no tick (a heartbeat, an acknowledgement, a book without prices) never
// reaches a quote.
bool isPriceTick(const WsTickSigns& signs);
WsTickSigns wsTickSignsOf(const QJsonObject& frame);
inline bool isPriceTickFrame(const QJsonObject& frame) {
    return isPriceTick(wsTickSignsOf(frame));
}

// The time rule of ticks: a number of seconds when below 10^12 in magnitude, else of
// milliseconds, since 1970 UTC, in milliseconds; none for a number that is not finite or lies
// beyond 8.64e15 ms. A text holding a number reads as that number; any other text as an ISO 8601
// date and time (one without a zone in local time); none when it does not read.
std::optional<qint64> wsTickTimeMs(double number);
std::optional<qint64> wsTickTimeMs(QStringView text);

// Reads a price tick from a frame's object (one that passed the tick test): flat, or with its prices in a nested object
// under "data". Keys, the first present (not null) one winning: symbol "symbol", "s" (outer, then nested); bid "bid",
// "buy", "buy_price", "bp"; ask "ask", "sell", "sell_price", "ap"; last "ltp", "last", "price", "c" (nested, then
// outer); change percent "change_percent", "change_pct_24h", "netChangePercent", "cp"; high "high_24h", "high"; low
// "low_24h", "low"; open "open"; close "prev_close", else "close" (for a 0); quantities "buy_qty", "sell_qty",
// "tbq" (total buy) and "tsq" (total sell); volume "volume", average price "average_price", circuit limits
// "lower_circuit_limit" and "upper_circuit_limit", the time "timestamp" (wsTickTimeMs). The book (nested): bids from
// the first list among "depth"."buy", "depth"."bids", "buy", "bids", asks likewise from "sell" and "asks"; each object
// element is a level with its price from "price", else "p", and its quantity from "quantity", "qty", "q" or "size": a
// whole number (12.0 is 12), or a text holding an integer; else 0 (a fraction, or a number beyond 64 bits). A price
// that is a number is taken as it is, anything else by its text form parsed as a decimal (0 when that fails); a
// quantity that is a number is truncated, a text parsed as an integer, anything else 0; the change percent is present
// only when one of its keys is. The symbol is the first of outer "symbol", "s", nested "symbol", "s" whose text is not
// blank; none when there is none.
std::optional<WsTick> readWsTick(const QJsonObject& outer);

// One frame received on a live connection, already decoded: a JSON object, a JSON array, any
// other text (including text that is not valid JSON), or, on the price stream, a price tick
// read by the worker in place of the object it came from. A plain value, so it crosses from the
// socket's worker thread to the UI thread by copy.
struct WsFrame {
    enum class Kind { object, list, text, tick };

    Kind kind = Kind::text;
    QJsonObject object{};
    QJsonArray list{};
    QString text{};
    WsTick tick{};

    static WsFrame fromObject(QJsonObject value);
    static WsFrame fromList(QJsonArray value);
    static WsFrame fromText(QString value);
    static WsFrame fromTick(WsTick value);
    // Decodes frame text: an object or an array as such, anything else as text.
    static WsFrame decode(const QString& text);
    // The same, for a reader that holds the text's UTF-8 form already (`utf8`).
    static WsFrame decode(QStringView text, QByteArrayView utf8);

    // Makes this a default frame again, but for the room of its book's lists where no one else
    // holds them: a frame read into again fills them without allocating.
    void resetKeepingRoom();

    bool isObject() const { return kind == Kind::object; }
    bool isList() const { return kind == Kind::list; }
    bool isText() const { return kind == Kind::text; }
    bool isTick() const { return kind == Kind::tick; }

    bool operator==(const WsFrame&) const = default;
};

// The frames a worker read since its previous report, in the order they arrived: one queued
// signal carries them all, so that the UI thread wakes once per batch, not once per frame.
using WsFrameBatch = QList<WsFrame>;

} // namespace brakenvale

// Every member is a Qt value that moves as its bytes, or a plain value: a batch of frames grows
// by moving its block, not by moving each frame over.
Q_DECLARE_TYPEINFO(brakenvale::WsTick, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(brakenvale::WsFrame, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(brakenvale::WsFrame)
Q_DECLARE_METATYPE(brakenvale::WsFrameBatch)
