#include "core/ws_service/ws_frame_reader.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"
#include "core/ws_service/ws_frame_reader_internal.h"

#include <QByteArray>
#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <bit>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brakenvale {

namespace ws_tick {

bool rereadFrameNumber(std::string_view token, double& out) {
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

double tickSlotNumber(const TickSlot* slot) {
    if (!slot)
        return 0;
    if (slot->state == TickSlot::State::number)
        return std::isfinite(slot->number) ? slot->number : 0;
    if (slot->state != TickSlot::State::text)
        return 0;
    return realFromText(QString::fromUtf8(slot->text.data(), qsizetype(slot->text.size()))).value_or(0);
}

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

} // namespace ws_tick

namespace {

using namespace ws_tick;

// The keys that may hold a book: "depth", and "buy", "sell", "bids", "asks" when they are lists.
constexpr quint64 kBookFieldKeys = (quint64(1) << tkDepth) | (quint64(1) << tkBuy) | (quint64(1) << tkSell) |
                                   (quint64(1) << tkBids) | (quint64(1) << tkAsks);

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

} // namespace

// The symbols a reader keeps before it starts over: a broker's 5,000 symbols and the row lists
// of a large watch (100,000) with room to spare, so that a stream of them never starts over in
// its run (a few megabytes of texts), and a stream of ever new texts stays bounded.
constexpr qsizetype kWsReaderSymbolsKept = qsizetype(1) << 17;

struct WsFrameReader::Impl {
    sj::parser parser;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string utf8;
    qsizetype utf8Length = 0;
    bool utf8Made = false;    // utf8 holds the form of the text readTick was given last
    std::string plainTexts{}; // the texts of the slots scanPlainTick filled
    bool scanned = false;     // scanPlainTick settled the text readTick was given last
    // Symbols as received -> trimmed text and its number; the price stream repeats its symbols,
    // so a tick shares its symbol's text instead of allocating one (and asks for its number once).
    struct Symbol {
        QString text;
        WsSymbolId id;
        // The batch the symbol was last read in, and the copy of `text` its ticks after the first
        // in that batch share (startBatch); none while it had one tick there.
        quint64 batch = 0;
        QString batchText{};
    };
    quint64 batch = 0; // the batch being read; 0 before the first
    QHash<QByteArray, Symbol> symbols;
    // The numbers of symbols read by the general decoder, by their text: the shared numbering
    // takes a lock, so each reader asks it once per symbol, not once per tick.
    QHash<QString, WsSymbolId> idsByText;
    // The slots of a frame's object and of its "data" object, started over for each frame.
    TickSlots outerSlots;
    TickSlots nestedSlots;

    // tick: read here; notTick: no tick by the tick test (the general decoder makes the object);
    // undecided: the general decoder and readWsTick decide.
    enum class Fast { tick, notTick, undecided };

    // `Text` is QStringView (UTF-16) or QByteArrayView (UTF-8).
    template <class Text>
    Fast readTick(Text text, WsTick& tick);
    // The UTF-8 form of `text`, the text readTick was given last, with the parser's padding
    // behind it: made by then when the parser read it, else made here.
    QByteArrayView utf8Of(QStringView text);
    QByteArrayView utf8Of(QByteArrayView text);
    // Fills the slots with the parser; false when it does not settle the frame.
    template <class Text>
    bool walkWithParser(Text text, NestedData& data);
    Symbol& symbolOf(std::string_view raw);
    // The text a tick of `symbol` carries: the kept one, or for its ticks after the first in a
    // batch the batch's own copy.
    const QString& textOf(Symbol& symbol);
    WsSymbolId idOf(const QString& text);
    // Reads a frame of the price stream, counting what the on-demand reader settled.
    template <class Text>
    void readFrame(Text text, WsFrame& frame, quint64& fastReads, quint64& plainReads);
    // The general decoder's frame, from the UTF-8 form the on-demand reader made, not a second
    // one; bytes are read as their UTF-16 form, malformed ones as replacement characters.
    WsFrame decodeGeneral(QStringView text) { return WsFrame::decode(text, utf8Of(text)); }
    WsFrame decodeGeneral(QByteArrayView utf8) {
        const QString text = QString::fromUtf8(utf8);
        // Well-formed bytes already are the text's UTF-8 form; only malformed ones are made anew
        // from the text, as the replacement characters read.
        if (simdjson::validate_utf8(utf8.data(), size_t(utf8.size())))
            return WsFrame::decode(text, utf8Of(utf8));
        utf8Made = false;
        return decodeGeneral(QStringView(text));
    }
};

WsSymbolId WsFrameReader::Impl::idOf(const QString& text) {
    const auto it = idsByText.constFind(text);
    if (it != idsByText.constEnd())
        return *it;
    if (idsByText.size() >= kWsReaderSymbolsKept)
        idsByText.clear();
    const WsSymbolId id = wsSymbolId(text);
    idsByText.insert(text, id);
    return id;
}

WsFrameReader::Impl::Symbol& WsFrameReader::Impl::symbolOf(std::string_view raw) {
    const QByteArray key = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
    const auto it = symbols.find(key);
    if (it != symbols.end())
        return *it;
    if (symbols.size() >= kWsReaderSymbolsKept)
        symbols.clear();
    QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
    const WsSymbolId id = wsSymbolId(text);
    return *symbols.insert(QByteArray(raw.data(), qsizetype(raw.size())), Symbol{std::move(text), id});
}

const QString& WsFrameReader::Impl::textOf(Symbol& symbol) {
    if (batch == 0)
        return symbol.text;
    if (symbol.batch != batch) {
        // One tick of a symbol in a batch costs the kept text one count more and less; a copy
        // would cost more than that. Of a broker's many symbols most have one tick in a batch.
        symbol.batch = batch;
        symbol.batchText = QString();
        return symbol.text;
    }
    if (symbol.batchText.isNull())
        symbol.batchText = QString(symbol.text.constData(), symbol.text.size());
    return symbol.batchText;
}

QByteArrayView WsFrameReader::Impl::utf8Of(QStringView text) {
    if (!utf8Made) {
        const qsizetype room = encoder.requiredSpace(text.size()) + qsizetype(simdjson::SIMDJSON_PADDING);
        if (qsizetype(utf8.size()) < room)
            utf8.resize(size_t(room));
        utf8Length = qsizetype(encoder.appendToBuffer(utf8.data(), text) - utf8.data());
        utf8Made = true;
    }
    return QByteArrayView(utf8.data(), utf8Length);
}

QByteArrayView WsFrameReader::Impl::utf8Of(QByteArrayView text) {
    if (!utf8Made) {
        const qsizetype room = text.size() + qsizetype(simdjson::SIMDJSON_PADDING);
        if (qsizetype(utf8.size()) < room)
            utf8.resize(size_t(room));
        std::copy(text.begin(), text.end(), utf8.begin());
        utf8Length = text.size();
        utf8Made = true;
    }
    return QByteArrayView(utf8.data(), utf8Length);
}

template <class Text>
bool WsFrameReader::Impl::walkWithParser(Text text, NestedData& data) {
    const QByteArrayView bytes = utf8Of(text);
    sj::document document;
    sj::object outer;
    if (parser.iterate(simdjson::padded_string_view(bytes.data(), size_t(bytes.size()), utf8.size())).get(document) ||
        document.get_object().get(outer))
        return false;
    outerSlots.startOver();
    nestedSlots.startOver();
    data = NestedData::none;
    return walkTickObject(outer, outerSlots, &nestedSlots, &data) &&
           document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

template <class Text>
WsFrameReader::Impl::Fast WsFrameReader::Impl::readTick(Text text, WsTick& tick) {
    utf8Made = false;
    outerSlots.startOver();
    nestedSlots.startOver();
    NestedData data = NestedData::none;
    // The feed's own two forms are scanned from the text as it came; anything else goes to the
    // parser, which starts over on the slots.
    scanned = scanPlainTick(text, plainTexts, outerSlots, nestedSlots, data);
    if (!scanned && !walkWithParser(text, data))
        return Fast::undecided;
    if (!isPriceTick(tickSignsOfSlots(outerSlots, nestedSlots, data)))
        return Fast::notTick; // an acknowledgement, a heartbeat, a control frame: an object
    const TickSlots& nested = data == NestedData::object ? nestedSlots : outerSlots;

    const TickSlot* symbol = firstPresentSlot(outerSlots, {tkSymbol, tkS});
    if (!symbol)
        symbol = firstPresentSlot(nested, {tkSymbol, tkS});
    if (!symbol || symbol->state != TickSlot::State::text)
        return Fast::undecided; // no tick, or a symbol whose text form the general rule gives
    Symbol& named = symbolOf(symbol->text);
    tick.symbol = textOf(named);
    tick.symbolId = named.id;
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
        // The first list of a side: the "depth" object's, then the object's own. Copied into the
        // tick's own (empty) list, whose room a reused frame keeps; the reader's lists stay its own.
        auto copySide = [&nested](LevelList first, LevelList second, QList<WsDepthLevel>& out) {
            if (!nested.books)
                return;
            const TickLevels* list = nested.books->depth.side(first, second);
            if (!list)
                list = nested.books->levels.side(first, second);
            if (list && !list->empty()) {
                out.resize(qsizetype(list->size()));
                std::copy(list->begin(), list->end(), out.data());
            }
        };
        copySide(llBuy, llBids, tick.bidLevels);
        copySide(llSell, llAsks, tick.askLevels);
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

void WsFrameReader::startBatch() {
    ++d->batch;
}

WsFrame WsFrameReader::read(const QString& text) {
    WsFrame frame;
    readInto(text, frame);
    return frame;
}

void WsFrameReader::readInto(QStringView text, WsFrame& frame) {
    if (m_mode == Mode::frames) {
        frame = WsFrame::decode(text.toString());
        return;
    }
    d->readFrame(text, frame, m_fastReads, m_plainReads);
}

void WsFrameReader::readInto(QByteArrayView utf8, WsFrame& frame) {
    if (m_mode == Mode::frames) {
        frame = WsFrame::decode(QString::fromUtf8(utf8));
        return;
    }
    d->readFrame(utf8, frame, m_fastReads, m_plainReads);
}

template <class Text>
void WsFrameReader::Impl::readFrame(Text text, WsFrame& frame, quint64& fastReads, quint64& plainReads) {
    frame.kind = WsFrame::Kind::tick;
    const Fast fast = readTick(text, frame.tick);
    if (fast == Fast::tick) {
        ++fastReads;
        if (scanned)
            ++plainReads;
        return;
    }
    frame = decodeGeneral(text);
    if (fast == Fast::undecided && frame.isObject() && isPriceTickFrame(frame.object)) {
        if (std::optional<WsTick> tick = readWsTick(frame.object)) {
            tick->symbolId = idOf(tick->symbol);
            frame = WsFrame::fromTick(std::move(*tick));
        }
    }
}

} // namespace brakenvale
