#include "core/ws_service/ws_frame_reader.h"

#include "core/utils/checked_number.h"

#include <cmath>

#include <QByteArray>
#include <QHash>
#include <QStringEncoder>

#include <simdjson.h>

#include <array>
#include <bit>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brakenvale {

namespace {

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

int tickKeyIndex(std::string_view key) {
    if (key.size() >= kTickKeysByLength.counts.size())
        return -1;
    const auto& candidates = kTickKeysByLength.indexes[key.size()];
    const int count = kTickKeysByLength.counts[key.size()];
    for (int i = 0; i < count; ++i) {
        if (kTickKeyNames[size_t(candidates[size_t(i)])] == key)
            return candidates[size_t(i)];
    }
    return -1;
}

// What one key of one object held.
struct TickSlot {
    enum class State : quint8 { absent, null, number, text, boolean, other };
    State state;
    double number;
    std::string_view text; // in the parser's string buffer, valid for the present frame
};

// The slots of one object. Only `seen` is set up front (one bit per key given): a slot is
// written when its key turns up and read only then, so a frame does not clear every slot.
// The four level lists of a book, in the order they are looked for: "buy", "bids", "sell", "asks".
enum LevelList { llBuy, llBids, llSell, llAsks, llCount };

struct TickBook {
    quint8 seen = 0; // one bit per list that was an array
    std::array<QList<WsDepthLevel>, llCount> lists;

    // The first list present of the two names of a side (bids: buy, bids; asks: sell, asks).
    const QList<WsDepthLevel>* side(LevelList first, LevelList second) const {
        if ((seen >> first) & 1U)
            return &lists[size_t(first)];
        if ((seen >> second) & 1U)
            return &lists[size_t(second)];
        return nullptr;
    }
};

struct TickSlots {
    quint64 seen = 0;
    std::array<TickSlot, tkCount> slot;
    // Made when the object carries a book: its own "buy", "bids", "sell", "asks" lists and the
    // lists of its "depth" object. Plain ticks never pay for it.
    struct Books {
        TickBook levels;
        TickBook depth;
    };
    std::unique_ptr<Books> books;
    Books& ensureBooks() {
        if (!books)
            books = std::make_unique<Books>();
        return *books;
    }

    bool has(int key) const { return (seen >> key) & 1U; }
    bool present(int key) const { return has(key) && slot[size_t(key)].state != TickSlot::State::null; }
};

static_assert(tkCount <= 64, "one bit per tick key");

// A number token of more than 19 characters, or one read as zero, looked at again from its text
// (kept out of the callers' loops).
[[gnu::noinline, gnu::cold]] bool rereadFrameNumber(std::string_view token, double& out) {
    size_t digits = 0; // before the exponent
    bool nonZeroDigit = false;
    for (const char c : token) {
        if (c >= '0' && c <= '9') {
            ++digits;
            nonZeroDigit = nonZeroDigit || c != '0';
        } else if (c != '-' && c != '.') {
            break;
        }
    }
    if (out == 0) {
        out = 0;              // -0 is 0
        return !nonZeroDigit; // not zero, yet rounding to zero (1e-400)
    }
    if (digits <= 19)
        return true; // the parser's mantissa held every digit: its reading is exact
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    return error == std::errc() && out != 0;
}

// Whether the double is a whole number that a qint64 holds exactly: [-2^63, 2^63).
bool isWholeInt64(double number) {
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
bool consumeTickValue(sj::value value) {
    sj::json_type type;
    if (value.type().get(type))
        return false;
    switch (type) {
    case sj::json_type::object: {
        sj::object object;
        if (value.get_object().get(object))
            return false;
        for (auto entry : object) {
            sj::field field;
            std::string_view key;
            if (std::move(entry).get(field) || field.unescaped_key().get(key) || !consumeTickValue(field.value()))
                return false;
        }
        return true;
    }
    case sj::json_type::array: {
        sj::array array;
        if (value.get_array().get(array))
            return false;
        for (auto entry : array) {
            sj::value element;
            if (std::move(entry).get(element) || !consumeTickValue(element))
                return false;
        }
        return true;
    }
    case sj::json_type::number: {
        double number;
        return readFrameNumber(value, number);
    }
    case sj::json_type::string: {
        std::string_view text;
        return !value.get_string().get(text);
    }
    case sj::json_type::boolean: {
        bool flag;
        return !value.get_bool().get(flag);
    }
    case sj::json_type::null: {
        bool isNull = false;
        return !value.is_null().get(isNull) && isNull;
    }
    }
    return false;
}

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

double tickSlotNumber(const TickSlot* slot);
qint64 tickSlotQuantity(const TickSlot* slot);

int levelListOf(int key) {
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

// One level object: its price from "price", else "p"; its quantity from the first present of
// "quantity", "qty", "q", "size", counted only when a whole number within 64 bits (or a text
// holding an integer).
[[gnu::noinline, gnu::cold]] bool readLevel(sj::object object, WsDepthLevel& level) {
    enum { price, p, quantity, qty, q, size, count };
    static constexpr std::array<std::string_view, count> names{"price", "p", "quantity", "qty", "q", "size"};
    std::array<TickSlot, count> slots;
    std::array<bool, count> integer{};
    std::array<qint64, count> wholeValues{}; // the quantities that are whole numbers
    quint8 seen = 0;
    for (auto entry : object) {
        sj::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        int index = -1;
        for (int i = 0; i < count; ++i) {
            if (names[size_t(i)] == key) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            if (!consumeTickValue(field.value()))
                return false;
            continue;
        }
        if ((seen >> index) & 1U)
            return false;
        seen |= quint8(1U << index);
        sj::value value = field.value();
        if (index >= quantity) {
            sj::json_type type;
            if (value.type().get(type))
                return false;
            if (type == sj::json_type::number) {
                // As the general decoder keeps numbers: an integer exactly, a real whose value is
                // whole and within 64 bits as that integer (12.0 and 1e2 are 12 and 100, 9.2e18
                // too), anything else (a fraction, 2^63 and beyond) as no integer.
                sj::number_type kind;
                if (value.get_number_type().get(kind))
                    return false;
                TickSlot& slot = slots[size_t(index)];
                slot.state = TickSlot::State::number;
                slot.text = {};
                if (kind == sj::number_type::signed_integer) {
                    int64_t whole = 0;
                    if (value.get_int64().get(whole))
                        return false;
                    slot.number = double(whole);
                    wholeValues[size_t(index)] = whole;
                    integer[size_t(index)] = true;
                } else {
                    if (!readFrameNumber(value, slot.number))
                        return false;
                    const bool whole = kind == sj::number_type::floating_point_number && isWholeInt64(slot.number);
                    integer[size_t(index)] = whole;
                    wholeValues[size_t(index)] = whole ? qint64(slot.number) : 0;
                }
                continue;
            }
        }
        if (!captureTickValue(value, slots[size_t(index)]))
            return false;
    }
    auto present = [&](int i) { return ((seen >> i) & 1U) && slots[size_t(i)].state != TickSlot::State::null; };
    const int priceKey = present(price) ? price : (present(p) ? p : -1);
    level.price = priceKey < 0 ? 0 : tickSlotNumber(&slots[size_t(priceKey)]);
    level.quantity = 0;
    for (int i = quantity; i < count; ++i) {
        if (!present(i))
            continue;
        const TickSlot& slot = slots[size_t(i)];
        if (slot.state == TickSlot::State::number)
            level.quantity = integer[size_t(i)] ? wholeValues[size_t(i)] : 0;
        else if (slot.state == TickSlot::State::text)
            level.quantity = tickSlotQuantity(&slot);
        break;
    }
    return true;
}

[[gnu::noinline, gnu::cold]] bool readLevels(sj::value value, QList<WsDepthLevel>& out) {
    sj::array array;
    if (value.get_array().get(array))
        return false;
    for (auto entry : array) {
        sj::value element;
        if (std::move(entry).get(element))
            return false;
        sj::json_type type;
        if (element.type().get(type))
            return false;
        if (type != sj::json_type::object) {
            if (!consumeTickValue(element))
                return false;
            continue;
        }
        sj::object object;
        WsDepthLevel level;
        if (element.get_object().get(object) || !readLevel(object, level))
            return false;
        out.append(level);
    }
    return true;
}

// A field that may hold a level list: read as one when it is an array.
[[gnu::noinline, gnu::cold]] bool captureLevels(sj::value value, TickBook& book, int list, bool* wasArray) {
    sj::json_type type;
    if (value.type().get(type))
        return false;
    *wasArray = type == sj::json_type::array;
    if (!*wasArray)
        return true;
    book.seen |= quint8(1U << list);
    return readLevels(value, book.lists[size_t(list)]);
}

// The "depth" object: its four lists; anything else in it is skipped.
[[gnu::noinline, gnu::cold]] bool walkDepthObject(sj::object object, TickBook& book) {
    quint8 keys = 0;
    for (auto entry : object) {
        sj::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        const int list = levelListOf(tickKeyIndex(key));
        if (list < 0) {
            if (!consumeTickValue(field.value()))
                return false;
            continue;
        }
        if ((keys >> list) & 1U)
            return false;
        keys |= quint8(1U << list);
        bool wasArray = false;
        if (!captureLevels(field.value(), book, list, &wasArray))
            return false;
        if (!wasArray && !consumeTickValue(field.value()))
            return false;
    }
    return true;
}

enum class NestedData { none, object, notObject };

// The keys that may hold a book: "depth", and "buy", "sell", "bids", "asks" when they are lists.
constexpr quint64 kBookFieldKeys = (quint64(1) << tkDepth) | (quint64(1) << tkBuy) | (quint64(1) << tkSell) |
                                   (quint64(1) << tkBids) | (quint64(1) << tkAsks);

enum class BookField { taken, notBook, failed };

// Kept out of the walk's own loop, so that plain ticks run the loop as tight as before.
[[gnu::noinline, gnu::cold]] BookField captureBookField(sj::value value, TickSlots& slots, int index) {
    sj::json_type type;
    if (value.type().get(type))
        return BookField::failed;
    if (index == tkDepth) {
        slots.slot[size_t(index)].state = TickSlot::State::other;
        if (type == sj::json_type::object) {
            sj::object inner;
            if (value.get_object().get(inner) || !walkDepthObject(inner, slots.ensureBooks().depth))
                return BookField::failed;
        } else if (!consumeTickValue(value)) {
            return BookField::failed;
        }
        return BookField::taken;
    }
    if (type != sj::json_type::array)
        return BookField::notBook; // "buy" or "sell" as a price
    bool wasArray = false;
    if (!captureLevels(value, slots.ensureBooks().levels, levelListOf(index), &wasArray))
        return BookField::failed;
    slots.slot[size_t(index)].state = TickSlot::State::other;
    return BookField::taken;
}

// Walks every field of one object, keeping the tick keys. False when anything is off: invalid
// JSON, a tick key given twice (the general decoder decides which one wins).
bool walkTickObject(sj::object object, TickSlots& slots, TickSlots* nested, NestedData* data) {
    for (auto entry : object) {
        sj::field field;
        std::string_view key;
        if (std::move(entry).get(field) || field.unescaped_key().get(key))
            return false;
        const int index = tickKeyIndex(key);
        if (index < 0) {
            if (!consumeTickValue(field.value()))
                return false;
            continue;
        }
        if (index == tkData) {
            if (!nested) { // "data" of the nested object means nothing
                if (!consumeTickValue(field.value()))
                    return false;
                continue;
            }
            if (*data != NestedData::none)
                return false;
            sj::json_type type;
            if (field.value().type().get(type))
                return false;
            if (type == sj::json_type::object) {
                *data = NestedData::object;
                sj::object inner;
                if (field.value().get_object().get(inner) || !walkTickObject(inner, *nested, nullptr, nullptr))
                    return false;
            } else {
                *data = NestedData::notObject;
                if (!consumeTickValue(field.value()))
                    return false;
            }
            continue;
        }
        if (slots.has(index))
            return false;
        slots.seen |= quint64(1) << index;
        if ((kBookFieldKeys >> index) & 1U) {
            const BookField read = captureBookField(field.value(), slots, index);
            if (read == BookField::failed)
                return false;
            if (read == BookField::taken)
                continue;
        }
        if (!captureTickValue(field.value(), slots.slot[size_t(index)]))
            return false;
    }
    return true;
}

const TickSlot* firstPresentSlot(const TickSlots& slots, std::initializer_list<int> keys) {
    for (int key : keys) {
        if (slots.present(key))
            return &slots.slot[size_t(key)];
    }
    return nullptr;
}

// The price keys of the tick test: a price is one of them that is neither null nor a list or
// an object ("buy" and "sell" lists are a book, kept as "other").
constexpr quint64 kTickPriceKeys = (quint64(1) << tkLtp) | (quint64(1) << tkLast) | (quint64(1) << tkPrice) |
                                   (quint64(1) << tkC) | (quint64(1) << tkBid) | (quint64(1) << tkBuy) |
                                   (quint64(1) << tkBuyPrice) | (quint64(1) << tkBp) | (quint64(1) << tkAsk) |
                                   (quint64(1) << tkSell) | (quint64(1) << tkSellPrice) | (quint64(1) << tkAp);

bool slotsHoldTickPrice(const TickSlots& slots) {
    quint64 keys = slots.seen & kTickPriceKeys;
    while (keys) {
        const int key = std::countr_zero(keys);
        keys &= keys - 1;
        const TickSlot::State state = slots.slot[size_t(key)].state;
        if (state != TickSlot::State::null && state != TickSlot::State::other)
            return true;
    }
    return false;
}

bool slotIsText(const TickSlots& slots, int key, std::string_view text) {
    return slots.has(key) && slots.slot[size_t(key)].state == TickSlot::State::text &&
           slots.slot[size_t(key)].text == text;
}

// The tick test's signs of a frame as the on-demand reader saw it (the same as wsTickSignsOf of
// the decoded object).
WsTickSigns tickSignsOfSlots(const TickSlots& outer, const TickSlots& nested, NestedData data) {
    WsTickSigns signs;
    if (outer.has(tkEvent) && outer.slot[size_t(tkEvent)].state == TickSlot::State::text) {
        const std::string_view event = outer.slot[size_t(tkEvent)].text;
        signs.event = event == "tick" ? WsTickSigns::Event::tick
                      : event == "ping" || event == "pong" || event == "error" || event == "unsubscribe_ack"
                          ? WsTickSigns::Event::quiet
                      : event == "subscription_ack" ? WsTickSigns::Event::subscriptionAck
                                                    : WsTickSigns::Event::other;
    }
    signs.typeOrActionIsTick = slotIsText(outer, tkType, "tick") || slotIsText(outer, tkAction, "tick");
    signs.namesItsKind = outer.has(tkType) || outer.has(tkAction) || outer.has(tkEvent);
    signs.dataIsObject = data == NestedData::object;
    signs.hasSymbol = outer.present(tkSymbol) || outer.present(tkS) ||
                      (signs.dataIsObject && (nested.present(tkSymbol) || nested.present(tkS)));
    if (signs.dataIsObject) {
        signs.acknowledges = nested.has(tkSubscribed) && nested.has(tkHasCachedTick);
        signs.hasCachedTick = nested.has(tkHasCachedTick) &&
                              nested.slot[size_t(tkHasCachedTick)].state == TickSlot::State::boolean &&
                              nested.slot[size_t(tkHasCachedTick)].number == 1;
        signs.hasPrice = slotsHoldTickPrice(nested);
    } else {
        signs.hasPrice = slotsHoldTickPrice(outer);
    }
    return signs;
}

// The same rule as readWsTick: a number as it is, a text parsed as a decimal, otherwise 0.
double tickSlotNumber(const TickSlot* slot) {
    if (!slot)
        return 0;
    if (slot->state == TickSlot::State::number)
        return std::isfinite(slot->number) ? slot->number : 0;
    if (slot->state != TickSlot::State::text)
        return 0;
    bool ok = false;
    const double parsed =
        QString::fromUtf8(slot->text.data(), qsizetype(slot->text.size())).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

// The same rule as readWsTick: a number truncated, a text parsed as an integer, otherwise 0.
qint64 tickSlotQuantity(const TickSlot* slot) {
    if (!slot)
        return 0;
    if (slot->state == TickSlot::State::number)
        return checkedWholeNumber(slot->number).value_or(0);
    if (slot->state != TickSlot::State::text)
        return 0;
    bool ok = false;
    const qint64 parsed = QString::fromUtf8(slot->text.data(), qsizetype(slot->text.size())).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

} // namespace

struct WsFrameReader::Impl {
    sj::parser parser;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string utf8;
    // Symbols as received -> trimmed text; the price stream repeats a few hundred symbols, so a
    // tick shares its symbol's text instead of allocating one.
    QHash<QByteArray, QString> symbols;

    // tick: read here; notTick: no tick by the tick test (the general decoder makes the object);
    // undecided: the general decoder and readWsTick decide.
    enum class Fast { tick, notTick, undecided };

    Fast readTick(const QString& text, WsTick& tick);
    QString symbolText(std::string_view raw);
};

QString WsFrameReader::Impl::symbolText(std::string_view raw) {
    const QByteArray key = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
    const auto it = symbols.constFind(key);
    if (it != symbols.constEnd())
        return *it;
    if (symbols.size() >= 4096)
        symbols.clear();
    QString symbol = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
    symbols.insert(QByteArray(raw.data(), qsizetype(raw.size())), symbol);
    return symbol;
}

WsFrameReader::Impl::Fast WsFrameReader::Impl::readTick(const QString& text, WsTick& tick) {
    const qsizetype room = encoder.requiredSpace(text.size()) + qsizetype(simdjson::SIMDJSON_PADDING);
    if (qsizetype(utf8.size()) < room)
        utf8.resize(size_t(room));
    char* const begin = utf8.data();
    const char* const end = encoder.appendToBuffer(begin, text);
    const size_t length = size_t(end - begin);

    sj::document document;
    sj::object outer;
    if (parser.iterate(simdjson::padded_string_view(begin, length, utf8.size())).get(document) ||
        document.get_object().get(outer))
        return Fast::undecided;
    TickSlots outerSlots;
    TickSlots nestedSlots;
    NestedData data = NestedData::none;
    if (!walkTickObject(outer, outerSlots, &nestedSlots, &data) || document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return Fast::undecided;
    if (!isPriceTick(tickSignsOfSlots(outerSlots, nestedSlots, data)))
        return Fast::notTick; // an acknowledgement, a heartbeat, a control frame: an object
    const TickSlots& nested = data == NestedData::object ? nestedSlots : outerSlots;

    const TickSlot* symbol = firstPresentSlot(outerSlots, {tkSymbol, tkS});
    if (!symbol)
        symbol = firstPresentSlot(nested, {tkSymbol, tkS});
    if (!symbol || symbol->state != TickSlot::State::text)
        return Fast::undecided; // no tick, or a symbol whose text form the general rule gives
    tick.symbol = symbolText(symbol->text);
    if (tick.symbol.isEmpty())
        return Fast::undecided;

    const TickSlot* last = firstPresentSlot(nested, {tkLtp, tkLast, tkPrice, tkC});
    if (!last)
        last = firstPresentSlot(outerSlots, {tkLtp, tkLast, tkPrice, tkC});
    tick.bid = tickSlotNumber(firstPresentSlot(nested, {tkBid, tkBuy, tkBuyPrice, tkBp}));
    tick.ask = tickSlotNumber(firstPresentSlot(nested, {tkAsk, tkSell, tkSellPrice, tkAp}));
    tick.last = tickSlotNumber(last);
    if (const TickSlot* percent = firstPresentSlot(nested, {tkChangePercent, tkChangePct24h, tkNetChangePercent, tkCp}))
        tick.changePercent = tickSlotNumber(percent);
    // Most ticks carry none of the rest: one test of the seen bits skips them all.
    constexpr quint64 kExtraKeys = (quint64(1) << tkHigh24h) | (quint64(1) << tkHigh) | (quint64(1) << tkLow24h) |
                                   (quint64(1) << tkLow) | (quint64(1) << tkOpen) | (quint64(1) << tkClose) |
                                   (quint64(1) << tkPrevClose) | (quint64(1) << tkBuyQty) | (quint64(1) << tkSellQty) |
                                   (quint64(1) << tkTbq) | (quint64(1) << tkTsq);
    if (nested.seen & kExtraKeys) {
        tick.high = tickSlotNumber(firstPresentSlot(nested, {tkHigh24h, tkHigh}));
        tick.low = tickSlotNumber(firstPresentSlot(nested, {tkLow24h, tkLow}));
        tick.open = tickSlotNumber(firstPresentSlot(nested, {tkOpen}));
        tick.close = tickSlotNumber(firstPresentSlot(nested, {tkPrevClose}));
        if (tick.close == 0) // a previous close of 0 is none: the close stands in
            tick.close = tickSlotNumber(firstPresentSlot(nested, {tkClose}));
        tick.buyQty = tickSlotQuantity(firstPresentSlot(nested, {tkBuyQty}));
        tick.sellQty = tickSlotQuantity(firstPresentSlot(nested, {tkSellQty}));
        tick.totalBuyQty = tickSlotQuantity(firstPresentSlot(nested, {tkTbq}));
        tick.totalSellQty = tickSlotQuantity(firstPresentSlot(nested, {tkTsq}));
    }
    constexpr quint64 kBookKeys = (quint64(1) << tkVolume) | (quint64(1) << tkAveragePrice) |
                                  (quint64(1) << tkLowerCircuit) | (quint64(1) << tkUpperCircuit) |
                                  (quint64(1) << tkDepth) | (quint64(1) << tkBids) | (quint64(1) << tkAsks) |
                                  (quint64(1) << tkBuy) | (quint64(1) << tkSell);
    if (nested.seen & kBookKeys) {
        tick.volume = tickSlotNumber(firstPresentSlot(nested, {tkVolume}));
        tick.averagePrice = tickSlotNumber(firstPresentSlot(nested, {tkAveragePrice}));
        tick.lowerCircuit = tickSlotNumber(firstPresentSlot(nested, {tkLowerCircuit}));
        tick.upperCircuit = tickSlotNumber(firstPresentSlot(nested, {tkUpperCircuit}));
        // The first list of a side: the "depth" object's, then the object's own.
        auto sideOf = [&nested](LevelList first, LevelList second) -> QList<WsDepthLevel> {
            if (!nested.books)
                return {};
            if (const QList<WsDepthLevel>* list = nested.books->depth.side(first, second))
                return *list;
            if (const QList<WsDepthLevel>* list = nested.books->levels.side(first, second))
                return *list;
            return {};
        };
        tick.bidLevels = sideOf(llBuy, llBids);
        tick.askLevels = sideOf(llSell, llAsks);
    }
    if (nested.has(tkTimestamp)) {
        const TickSlot& time = nested.slot[size_t(tkTimestamp)];
        if (time.state == TickSlot::State::number)
            tick.timeMs = wsTickTimeMs(time.number);
        else if (time.state == TickSlot::State::text)
            tick.timeMs = wsTickTimeMs(QString::fromUtf8(time.text.data(), qsizetype(time.text.size())));
    }
    return Fast::tick;
}

WsFrameReader::WsFrameReader(Mode mode) : m_mode(mode), d(std::make_unique<Impl>()) {}

WsFrameReader::~WsFrameReader() = default;

WsFrame WsFrameReader::read(const QString& text) {
    if (m_mode == Mode::frames)
        return WsFrame::decode(text);
    WsTick tick;
    const Impl::Fast fast = d->readTick(text, tick);
    if (fast == Impl::Fast::tick) {
        ++m_fastReads;
        return WsFrame::fromTick(std::move(tick));
    }
    if (fast == Impl::Fast::notTick)
        return WsFrame::decode(text);
    WsFrame frame = WsFrame::decode(text);
    if (frame.isObject() && isPriceTickFrame(frame.object)) {
        if (std::optional<WsTick> read = readWsTick(frame.object))
            return WsFrame::fromTick(std::move(*read));
    }
    return frame;
}

} // namespace brakenvale
