#pragma once
// Shared by the frame reader's three files (the walk over a tick, the cold reading of a book's
// levels, the scan of a tick's plain forms): the tick keys, the slots a walk fills, and the
// readers of one value. Only these files see the on-demand parser; all compile with
// SIMDJSON_THREADS_ENABLED (socket.cmake).
#include "core/ws_service/ws_frame.h"

#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <simdjson.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brakenvale::ws_tick {

namespace sj = simdjson::ondemand;

// The keys the tick reader looks at, in one table so that a field's key is matched once.
enum TickKey {
    tkSymbol,
    tkS,
    tkBid,
    tkBuy,
    tkBuyPrice,
    tkBp,
    tkAsk,
    tkSell,
    tkSellPrice,
    tkAp,
    tkLtp,
    tkLast,
    tkPrice,
    tkC,
    tkChangePercent,
    tkChangePct24h,
    tkNetChangePercent,
    tkCp,
    tkHigh24h,
    tkHigh,
    tkLow24h,
    tkLow,
    tkOpen,
    tkClose,
    tkPrevClose,
    tkBuyQty,
    tkSellQty,
    tkTbq,
    tkTsq,
    tkVolume,
    tkAveragePrice,
    tkLowerCircuit,
    tkUpperCircuit,
    tkTimestamp,
    tkDepth,
    tkBids,
    tkAsks,
    tkData,
    tkType,
    tkAction,
    tkEvent,
    tkSubscribed,
    tkHasCachedTick,
    tkCount
};

constexpr std::array<std::string_view, tkCount> kTickKeyNames{"symbol",
                                                              "s",
                                                              "bid",
                                                              "buy",
                                                              "buy_price",
                                                              "bp",
                                                              "ask",
                                                              "sell",
                                                              "sell_price",
                                                              "ap",
                                                              "ltp",
                                                              "last",
                                                              "price",
                                                              "c",
                                                              "change_percent",
                                                              "change_pct_24h",
                                                              "netChangePercent",
                                                              "cp",
                                                              "high_24h",
                                                              "high",
                                                              "low_24h",
                                                              "low",
                                                              "open",
                                                              "close",
                                                              "prev_close",
                                                              "buy_qty",
                                                              "sell_qty",
                                                              "tbq",
                                                              "tsq",
                                                              "volume",
                                                              "average_price",
                                                              "lower_circuit_limit",
                                                              "upper_circuit_limit",
                                                              "timestamp",
                                                              "depth",
                                                              "bids",
                                                              "asks",
                                                              "data",
                                                              "type",
                                                              "action",
                                                              "event",
                                                              "subscribed",
                                                              "has_cached_tick"};

// The keys of each length, so that a key is compared only with the names it could be.
struct TickKeysByLength {
    std::array<std::array<qint8, 8>, 20> indexes{};
    std::array<quint8, 20> counts{};
};

constexpr TickKeysByLength makeTickKeysByLength() {
    TickKeysByLength table;
    for (int i = 0; i < tkCount; ++i) {
        const size_t length = kTickKeyNames[size_t(i)].size();
        table.indexes[length][table.counts[length]++] = qint8(i);
    }
    return table;
}

constexpr TickKeysByLength kTickKeysByLength = makeTickKeysByLength();
inline int tickKeyIndex(std::string_view key) {
    if (key.size() >= kTickKeysByLength.counts.size())
        return -1;
    const auto& candidates = kTickKeysByLength.indexes[key.size()];
    const int count = kTickKeysByLength.counts[key.size()];
    // Compared in place, first character first: most candidates differ there, and a library
    // comparison per candidate cost more than the whole match.
    for (int i = 0; i < count; ++i) {
        const std::string_view name = kTickKeyNames[size_t(candidates[size_t(i)])];
        if (name[0] != key[0])
            continue;
        size_t at = 1;
        while (at < name.size() && name[at] == key[at])
            ++at;
        if (at == name.size())
            return candidates[size_t(i)];
    }
    return -1;
}

// What one key of one object held.
struct TickSlot {
    enum class State : quint8 { absent, null, number, text, boolean, other };
    State state{};
    double number;
    std::string_view text{}; // in the parser's string buffer, valid for the present frame
};

// The slots of one object. Only `seen` is set up front (one bit per key given): a slot is
// written when its key turns up and read only then, so a reader keeps one set for every frame
// and clears none of its slots between them.
// The four level lists of a book, in the order they are looked for: "buy", "bids", "sell", "asks".
enum LevelList { llBuy, llBids, llSell, llAsks, llCount };

// A book's lists as the reader fills them: plain vectors, whose room is kept from frame to frame
// and which a level joins without the checks of a shared list; a tick takes a copy.
using TickLevels = std::vector<WsDepthLevel>;

struct TickBook {
    quint8 seen = 0; // one bit per list that was an array
    std::array<TickLevels, llCount> lists{};

    // The first list present of the two names of a side (bids: buy, bids; asks: sell, asks).
    const TickLevels* side(LevelList first, LevelList second) const {
        if ((seen >> first) & 1U)
            return &lists[size_t(first)];
        if ((seen >> second) & 1U)
            return &lists[size_t(second)];
        return nullptr;
    }
};

struct TickSlots {
    quint64 seen = 0;
    std::array<TickSlot, tkCount> slot{};
    // Made when the object carries a book: its own "buy", "bids", "sell", "asks" lists and the
    // lists of its "depth" object. Plain ticks never pay for it.
    struct Books {
        TickBook levels{};
        TickBook depth{};
    };
    // The current object's books, or none; they live in bookRoom, kept from object to object so
    // that a book's lists are filled into the room of the ones before.
    Books* books = nullptr;
    std::unique_ptr<Books> bookRoom{};
    Books& ensureBooks() {
        if (!books) {
            if (!bookRoom)
                bookRoom = std::make_unique<Books>();
            books = bookRoom.get();
            for (TickBook* book : {&books->levels, &books->depth}) {
                book->seen = 0;
                for (TickLevels& list : book->lists)
                    list.clear();
            }
        }
        return *books;
    }

    // Ready for the next object: no key seen, no book. The slots themselves are left as they are.
    void startOver() {
        seen = 0;
        books = nullptr;
    }

    bool has(int key) const { return (seen >> key) & 1U; }
    bool present(int key) const { return has(key) && slot[size_t(key)].state != TickSlot::State::null; }
};

static_assert(tkCount <= 64, "one bit per tick key");

// A number token of more than 19 characters, or one read as zero, looked at again from its text
// (kept out of the callers' loops).
[[gnu::noinline, gnu::cold]] bool rereadFrameNumber(std::string_view token, double& out);

// Whether the double is a whole number that a qint64 holds exactly: [-2^63, 2^63).
inline bool isWholeInt64(double number) {
    return std::floor(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0;
}

// Reads a number of the frame as the general decoder (QJsonDocument) reads it, or returns false
// so that the frame goes to that decoder. The contract both paths keep:
// - a number is its correctly rounded double, however many digits it is written with. The
//   on-demand parser's own reading is kept only for numbers of at most 19 digits: this simdjson
//   misreads "0." followed by 20 digits or more (0.8567123456789012345678 as 0.00078); longer
//   ones are read again by std::from_chars.
// - a number beyond the doubles' range (1e400), or one that is not zero but rounds to zero
//   (1e-400), makes the text invalid JSON for the general decoder, so the frame is no tick there:
//   false here, whether the number is a price or in a field the tick does not read.
// - every zero is +0: the general decoder keeps -0 and -0.0 as the integer 0.
[[gnu::always_inline]] inline bool readFrameNumber(sj::value& value, double& out) {
    const std::string_view token = value.raw_json_token(); // up to the next structural character
    if (value.get_double().get(out))
        return false;
    if (token.size() > 19 || out == 0) [[unlikely]]
        return rereadFrameNumber(token, out);
    return true;
}

// Reads (and so validates) a value whose content does not matter.
bool consumeTickValue(sj::value value);

[[gnu::always_inline]] inline bool captureTickValue(sj::value value, TickSlot& slot) {
    sj::json_type type;
    if (value.type().get(type))
        return false;
    switch (type) {
    case sj::json_type::number:
        slot.state = TickSlot::State::number;
        return readFrameNumber(value, slot.number);
    case sj::json_type::string:
        slot.state = TickSlot::State::text;
        return !value.get_string().get(slot.text);
    case sj::json_type::null: {
        bool isNull = false;
        slot.state = TickSlot::State::null;
        return !value.is_null().get(isNull) && isNull;
    }
    case sj::json_type::boolean: {
        bool flag = false;
        slot.state = TickSlot::State::boolean;
        if (value.get_bool().get(flag))
            return false;
        slot.number = flag ? 1 : 0;
        return true;
    }
    default:
        slot.state = TickSlot::State::other;
        return consumeTickValue(value);
    }
}

// The same rule as readWsTick: a number as it is, a text parsed as a decimal, otherwise 0.
double tickSlotNumber(const TickSlot* slot);
// The same rule as readWsTick: a number truncated, a text parsed as an integer, otherwise 0.
qint64 tickSlotQuantity(const TickSlot* slot);

inline int levelListOf(int key) {
    switch (key) {
    case tkBuy:
        return llBuy;
    case tkBids:
        return llBids;
    case tkSell:
        return llSell;
    case tkAsks:
        return llAsks;
    default:
        return -1;
    }
}

// What one level object of a book held, by the keys a level reads: its price from "price", else
// "p"; its quantity from the first present of "quantity", "qty", "q", "size". Filled by the
// parser's walk and by the scan of the plain forms alike, and read the one way (level).
struct LevelSlots {
    enum Key { price, p, quantity, qty, q, size, count };
    std::array<TickSlot, count> slots{};
    std::array<bool, count> integer{};       // the quantities that are whole numbers
    std::array<qint64, count> wholeValues{}; // and their values
    quint8 seen = 0;

    // The level key `key` is, or -1.
    static int keyIndex(std::string_view key) {
        // By length, compared in place: a library comparison per name cost more than the level.
        auto is = [key](std::string_view name) {
            for (size_t i = 0; i < name.size(); ++i) {
                if (key[i] != name[i])
                    return false;
            }
            return true;
        };
        switch (key.size()) {
        case 1:
            return key[0] == 'p' ? p : key[0] == 'q' ? q : -1;
        case 3:
            return is("qty") ? qty : -1;
        case 4:
            return is("size") ? size : -1;
        case 5:
            return is("price") ? price : -1;
        case 8:
            return is("quantity") ? quantity : -1;
        default:
            return -1;
        }
    }
    // Marks `key` given; false when it was given before (the general decoder decides which wins).
    bool take(int key) {
        if ((seen >> key) & 1U)
            return false;
        seen |= quint8(1U << key);
        return true;
    }
    // A quantity given as a number: `whole` when the general decoder keeps it as an integer (an
    // integer token, or a real whose value is whole and within 64 bits), which it then counts as.
    void setQuantityNumber(int key, double number, bool whole, qint64 value) {
        TickSlot& slot = slots[size_t(key)];
        slot.state = TickSlot::State::number;
        slot.number = number;
        slot.text = {};
        integer[size_t(key)] = whole;
        wholeValues[size_t(key)] = whole ? value : 0;
    }
    // The level: a quantity that is a number counts only when whole, a text only when it holds an
    // integer; any other value counts as 0.
    WsDepthLevel level() const;
};

enum class BookField { taken, notBook, failed };

// Whether a frame's "data" key held an object (its prices), something else, or was not there.
enum class NestedData { none, object, notObject };

// Reads the plain forms of a tick straight from the frame's characters, with no parser and no
// UTF-8 copy of the whole text: one object of keys whose values are texts of printable ASCII
// without escapes, numbers, true, false or null, at most one "data" key holding either such an
// object (the prices, nested) or one such value, and the book as the feed sends it: a "depth"
// object of level lists ("buy", "bids", "sell", "asks"), or such a list under a side's own key,
// each level an object of such values. It fills the slots and their books as walking the frame
// with the on-demand parser would. False as soon as the frame is anything else (a list or an
// object anywhere else, an escape or any other character in a text, a tick, list or level key
// given twice, a number the on-demand reader would not settle either, a level's quantity written
// as an integer of more than 15 digits, JSON that is not valid): the slots are then left half
// filled and the caller starts over with the parser. `scratch` holds the texts the slots point
// into; it is made as long as the frame's text.
bool scanPlainTick(QStringView text, std::string& scratch, TickSlots& outer, TickSlots& nested, NestedData& data);
// The same over the frame's UTF-8 bytes: a byte of 0x80 and above (in a text or anywhere else)
// makes it no plain form. The slots' texts point into `utf8` itself, which must outlive them;
// `scratch` holds only the numbers read again from their tokens.
bool scanPlainTick(QByteArrayView utf8, std::string& scratch, TickSlots& outer, TickSlots& nested, NestedData& data);

// A field of a book key ("depth", or "buy", "sell", "bids", "asks" when it is a list) read into
// the slots' books. Kept out of the walk's own loop, so that plain ticks run the loop as tight
// as before.
[[gnu::noinline, gnu::cold]] BookField captureBookField(sj::value value, TickSlots& slots, int index);

} // namespace brakenvale::ws_tick
