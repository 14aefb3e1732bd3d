#include "features/market_watch/presentation/market_watch_bloc.h"

#include "core/socket/market_data_repository.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_spread.h"
#include "features/market_watch/domain/ws_health_monitor.h"
#include "features/market_watch/presentation/market_price_connection.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

#include <time.h>

namespace brakenvale {

namespace {

qint64 marketWatchSystemNowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// When a frame came, for the connection's health alone, whose ages are counted in seconds: the
// coarse clock where the system has one (a few nanoseconds a read, where the precise clock costs
// some twenty on every one of 20,000 frames a second), never ahead of the precise one.
qint64 marketWatchFrameStampMs() {
#if defined(Q_OS_LINUX)
    timespec at{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &at) == 0)
        return qint64(at.tv_sec) * 1000 + at.tv_nsec / 1'000'000;
#endif
    return QDateTime::currentMSecsSinceEpoch();
}

QSet<QString> marketWatchLowerKeys(const QStringList& symbols) {
    QSet<QString> keys;
    keys.reserve(symbols.size());
    for (const QString& symbol : symbols)
        keys.insert(symbol.toLower());
    return keys;
}

void marketWatchAddRowKeys(QSet<QString>& keys, const QList<MarketItem>& rows) {
    for (const MarketItem& row : rows) {
        const QString key = market_keys::norm(row.symbol);
        if (!key.isEmpty())
            keys.insert(key);
    }
}

} // namespace

MarketWatchBloc::MarketWatchBloc(MarketPriceConnection& connection, MarketDataRepository& marketData,
                                 SymbolSettingsDatasource* settings, Options options, QObject* parent)
    : MarketWatchBlocBase(MarketWatchState{}, parent), m_connection(connection), m_marketData(marketData),
      m_options(std::move(options)), m_spread(settings, [this] { return nowMs(); }) {
    // One timer for every flush, made once: the window at rest, with no tick waiting, keeps
    // nothing running and makes nothing per tick.
    m_flushTimer.setSingleShot(true);
    QObject::connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        if (!isClosed())
            add(FlushPendingWebSocketTicksEvent{});
    });
    on<StartWebSocketConnectionEvent>(
        [this](StartWebSocketConnectionEvent e, Emitter<MarketWatchState> emit) -> QCoro::Task<> {
            return startConnection(e.force, std::move(emit));
        });
    on<UpdateMarketItemFromWebSocketEvent>(
        [this](UpdateMarketItemFromWebSocketEvent e, Emitter<MarketWatchState>) { intakeTick(std::move(e.tick)); });
    on<FlushPendingWebSocketTicksEvent>(
        [this](FlushPendingWebSocketTicksEvent, Emitter<MarketWatchState> emit) { onFlush(std::move(emit)); });
    on<SubscribeSymbolsForLiveQuotesEvent>(
        [this](SubscribeSymbolsForLiveQuotesEvent e, Emitter<MarketWatchState> emit) {
            onSubscribe(e.symbols, std::move(emit));
        });
    on<ReleaseLiveQuotesSymbolsEvent>(
        [this](ReleaseLiveQuotesSymbolsEvent e, Emitter<MarketWatchState>) { onRelease(e.symbols); });
    on<PrepareLiveQuotesShellEvent>(
        [this](PrepareLiveQuotesShellEvent, Emitter<MarketWatchState> emit) { onPrepareShell(std::move(emit)); });
    on<ResetMarketWatchSessionEvent>(
        [this](ResetMarketWatchSessionEvent, Emitter<MarketWatchState> emit) { onReset(std::move(emit)); });
    on<RestoreMarketWatchStateEvent>(
        [](RestoreMarketWatchStateEvent e, Emitter<MarketWatchState> emit) { emit(std::move(e.state)); });
    // Editing, layout and filters answer in every engine; what needs the row sources checks them.
    registerEditingHandlers();
    registerLayoutHandlers();
    registerFilterHandlers();
    QObject::connect(this, &StateHolder::closed, this, [this] { teardown(); });
    // Long row lists are indexed for the spread lookup as soon as they come, on a worker.
    QObject::connect(this, &StateHolder::stateChanged, this, [this] {
        if (const MarketWatchData* loaded = loadedStateOf(state()))
            m_spread.prepareFor(*loaded);
    });
}

MarketWatchBloc::~MarketWatchBloc() {
    // Closed before its members go: a wait that their release ends resumes its coroutine at once,
    // and that coroutine must find its emitter inactive, not a holder half taken apart. The
    // close's own teardown is not run here: it disposes of the price connection, which the
    // engine keeps for the next session, and would end that session's prices as it starts.
    QObject::disconnect(this, &StateHolder::closed, this, nullptr);
    close();
    // The connect callback and the frame listener point at this holder.
    m_connection.setOnConnected({});
    QObject::disconnect(m_frameListener);
}

SpreadParams MarketWatchBloc::spreadFor(const QString& symbol, std::optional<qint64> symbolId) {
    const MarketWatchData* loaded = loadedStateForReaders(state());
    static const MarketWatchData noRows;
    return m_spread.paramsForSymbol(loaded ? *loaded : noRows, symbol, symbolId);
}

qint64 MarketWatchBloc::nowMs() const {
    return m_options.nowMs ? m_options.nowMs() : marketWatchSystemNowMs();
}

void MarketWatchBloc::teardown() {
    m_flushTimer.stop();
    clearPendingTicks();
    cancelHealthMonitor();
    m_connection.setOnConnected({});
    QObject::disconnect(m_frameListener);
    m_frameListener = {};
    if (!m_options.isChartWindowEngine) {
        auto disposing = m_connection.dispose(); // runs on by itself; nothing waits for it
        Q_UNUSED(disposing);
    }
}

// ---- the price connection ----

void MarketWatchBloc::bindReconnectResubscribe() {
    m_connection.setOnConnected([this] { m_lastSubscribeMs = nowMs(); });
}

void MarketWatchBloc::listenToFrames() {
    QObject::disconnect(m_frameListener);
    m_frameListener =
        QObject::connect(&m_connection, &MarketPriceConnection::frameReceived, this, [this](const WsFrame& frame) {
            if (!isClosed())
                handleFrame(frame);
        });
}

QCoro::Task<> MarketWatchBloc::startConnection(bool force, Emitter<MarketWatchState> emit) {
    if (!signedIn())
        co_return;
    const quint64 epoch = m_sessionEpoch;
    bindReconnectResubscribe();
    ensureHealthMonitor();
    if (force && m_connection.isConnected() && (!m_lastTickMs || nowMs() - *m_lastTickMs > kWsTickStaleMs)) {
        auto closing = m_connection.disconnect(true);
        co_await closing;
        if (!emit.isActive() || epoch != m_sessionEpoch)
            co_return;
    }
    if (force || !m_frameListener || !m_connection.isConnected())
        listenToFrames();
    if (!m_connection.isConnected()) {
        if (m_options.isChartWindowEngine) {
            auto connecting = m_connection.connect(); // a chart window does not wait for it
            Q_UNUSED(connecting);
        } else {
            auto connecting = m_connection.connect();
            co_await connecting;
            if (!emit.isActive() || epoch != m_sessionEpoch)
                co_return;
        }
    }
    if (!m_activeTickers.isEmpty())
        m_marketData.subscribe(m_activeTickers);
    if (!m_connection.isConnected()) {
        QPointer<MarketWatchBloc> self(this);
        QTimer::singleShot(m_options.startRetry, this, [self] {
            if (self && !self->isClosed() && !self->m_connection.isConnected() && self->signedIn())
                self->add(StartWebSocketConnectionEvent{false});
        });
    }
}

void MarketWatchBloc::handleFrame(const WsFrame& frame) {
    const qint64 now = m_options.nowMs ? m_options.nowMs() : marketWatchFrameStampMs();
    m_lastFrameMs = now;
    if (frame.isTick()) {
        m_lastTickMs = now;
        intakeTick(frame.tick);
        return;
    }
    if (!frame.isObject())
        return;
    const QJsonObject& object = frame.object;
    if (object.value(QLatin1String("event")).toString() == QLatin1String("ping")) {
        QJsonObject pong;
        pong.insert(QStringLiteral("event"), QStringLiteral("pong"));
        m_connection.send(pong);
        return;
    }
    if (!isTickWebSocketMessage(object))
        return;
    m_lastTickMs = now;
    std::optional<WsTickModel> tick = WsTickModel::fromJson(object);
    if (tick)
        intakeTick(std::move(*tick));
}

// ---- tick batching ----

void MarketWatchBloc::intakeTick(const WsTick& tick) {
    if (isClosed())
        return;
    const std::size_t id = tick.symbolId.value;
    if (m_tickSlots.size() > kTicksWaitPastSlots && id < m_numberOwnsText.size() && m_numberOwnsText[id]) {
        m_unresolved.push_back(PendingTick::pricesOf(tick));
        scheduleFlush();
        return;
    }
    resolveNumberedTicks(); // a tick by its text comes after the numbered ones waiting
    takeInNumbered(tick);
}

void MarketWatchBloc::resolveNumberedTicks() {
    // A number's entry is asked for a few ticks ahead of its turn and, for a number that is not
    // its slot's only way in, the slot's place in the window a few ticks after that.
    constexpr std::size_t kIdAhead = 32, kSlotAhead = 8;
    const std::size_t count = m_unresolved.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kIdAhead < count)
            __builtin_prefetch(&m_tickSlotOfId[m_unresolved[i + kIdAhead].symbolId.value]);
        if (i + kSlotAhead < count) {
            const SlotOfId& ahead = m_tickSlotOfId[m_unresolved[i + kSlotAhead].symbolId.value];
            if (!ahead.sole)
                __builtin_prefetch(&m_pendingAt[std::size_t(ahead.slot)]);
        }
        const PendingTick& prices = m_unresolved[i];
        SlotOfId& way = m_tickSlotOfId[prices.symbolId.value];
        intakeTickAt(way.slot, &way, prices, nullptr);
    }
    m_unresolved.clear();
}

int MarketWatchBloc::pendingTickCount() {
    resolveNumberedTicks();
    return int(m_pending.size());
}

void MarketWatchBloc::takeInNumbered(const WsTick& tick) {
    const std::size_t id = tick.symbolId.value;
    if (id > 0 && id < m_tickSlotOfId.size() && m_tickSlotOfId[id].slotsText) {
        SlotOfId& way = m_tickSlotOfId[id];
        intakeTickAt(way.slot, &way, PendingTick::pricesOf(tick), nullptr);
        return;
    }
    takeInByText(WsTickModel::fromWsTick(tick));
}

void MarketWatchBloc::intakeTick(WsTickModel tick) {
    if (isClosed())
        return;
    resolveNumberedTicks();
    takeInByText(std::move(tick));
}

void MarketWatchBloc::takeInByText(WsTickModel tick) {
    // A tick numbered by the price connection finds its key's slot by that number; the key by
    // its text is worked out once per symbol.
    const std::size_t id = tick.symbolId.value;
    int slotAt = id > 0 && id < m_tickSlotOfId.size() ? m_tickSlotOfId[id].slot : -1;
    if (slotAt < 0)
        slotAt = tickSlotOf(tick.symbol, id);
    if (slotAt < 0)
        return;
    SlotOfId* way =
        id > 0 && id < m_tickSlotOfId.size() && m_tickSlotOfId[id].slot == slotAt ? &m_tickSlotOfId[id] : nullptr;
    PendingTexts texts{std::move(tick.symbol), std::move(tick.data.exchange), std::move(tick.data.segment)};
    const bool carriesTexts = !texts.symbol.isNull() || !texts.exchange.isNull() || !texts.segment.isNull();
    intakeTickAt(slotAt, way, PendingTick::pricesOf(tick), carriesTexts ? &texts : nullptr);
}

int MarketWatchBloc::tickSlotOf(const QString& symbol, std::size_t id) {
    QString key = market_keys::liveQuoteKey(symbol);
    if (key.isEmpty())
        return -1;
    bool added = false;
    const int slotAt = m_tickSlotOf.findOrAdd(
        key, int(m_tickSlots.size()), [this](int slot) -> const QString& { return m_tickSlots[std::size_t(slot)].key; },
        &added);
    if (added) {
        m_tickSlots.add().key = std::move(key); // a slot is made as TickSlot() makes it
        m_slotSymbols.push_back(symbol);
        m_pendingAt.push_back(-1);
        m_soleIdOf.push_back(quint32(id)); // a slot made by a text alone has no sole number
    } else {
        loseSoleId(slotAt); // another number, or a tick by its text: the slot has two ways in
    }
    if (id > 0) {
        if (id >= m_tickSlotOfId.size())
            m_tickSlotOfId.resize(std::max<std::size_t>(id + 1, m_tickSlotOfId.size() * 2));
        const bool slotsText = added || m_slotSymbols[std::size_t(slotAt)] == symbol;
        m_tickSlotOfId[id] = {slotAt, slotsText ? 1u : 0u, added ? 1u : 0u, -1};
        m_numberOwnsText.resize(m_tickSlotOfId.size());
        m_numberOwnsText[id] = slotsText;
    }
    return slotAt;
}

void MarketWatchBloc::loseSoleId(int slot) {
    const quint32 id = m_soleIdOf[std::size_t(slot)];
    if (id == 0)
        return;
    SlotOfId& way = m_tickSlotOfId[id];
    m_pendingAt[std::size_t(slot)] = way.pendingAt; // a tick of the key waiting now is found by slot
    way.sole = 0;
    m_soleIdOf[std::size_t(slot)] = 0;
}

void MarketWatchBloc::prepareTickSlots(const QStringList& symbols) {
    // Each symbol's slot in the quotes the next flush writes is made with its own slot: the
    // state's quotes, or the holder's empty ones while the state's have no store yet (the flush
    // then takes them), so that a first quote is written where a later one is.
    resolveNumberedTicks(); // a tick taken in before the subscription makes its slot first
    const MarketWatchData* loaded = loadedStateOf(state());
    const LiveQuoteMap* stateQuotes =
        loaded && loaded->liveQuotesBySymbol.storeId() != 0 ? &loaded->liveQuotesBySymbol : nullptr;
    for (const QString& symbol : symbols) {
        const QString text = symbol.trimmed(); // as the price connection's reader holds it
        const std::size_t id = wsSymbolId(text).value;
        int slotAt = id > 0 && id < m_tickSlotOfId.size() ? m_tickSlotOfId[id].slot : -1;
        if (slotAt < 0)
            slotAt = tickSlotOf(text, id);
        if (slotAt < 0)
            continue;
        TickSlot& slot = m_tickSlots[std::size_t(slotAt)];
        if (stateQuotes)
            stateQuotes->makeSlotFor(slot.key, slot.quote);
        else
            m_quotesAhead.reservePlace(slot.key, slot.quote);
    }
}

MarketWatchBloc::PendingTick MarketWatchBloc::PendingTick::pricesOf(const WsTick& tick) {
    PendingTick prices;
    prices.symbolId = tick.symbolId;
    prices.hasChangePercent = tick.changePercent.has_value();
    prices.changePercent = tick.changePercent.value_or(0);
    prices.bid = tick.bid;
    prices.ask = tick.ask;
    prices.last = tick.last;
    prices.high = tick.high;
    prices.low = tick.low;
    prices.open = tick.open;
    prices.close = tick.close;
    prices.buyQty = tick.buyQty;
    prices.sellQty = tick.sellQty;
    prices.totalBuyQty = tick.totalBuyQty;
    prices.totalSellQty = tick.totalSellQty;
    prices.lowerCircuit = tick.lowerCircuit;
    prices.upperCircuit = tick.upperCircuit;
    prices.hasTime = tick.timeMs.has_value();
    prices.timeMs = tick.timeMs.value_or(0);
    return prices;
}

MarketWatchBloc::PendingTick MarketWatchBloc::PendingTick::pricesOf(const WsTickModel& tick) {
    const WsTickData& data = tick.data;
    PendingTick prices;
    prices.symbolId = tick.symbolId;
    prices.hasChangePercent = data.changePct24h.has_value();
    prices.changePercent = data.changePct24h.value_or(0);
    prices.change = data.change24h;
    prices.bid = data.bid;
    prices.ask = data.ask;
    prices.last = data.last;
    prices.high = data.high24h;
    prices.low = data.low24h;
    prices.open = data.open;
    prices.close = data.close;
    prices.prevClose = data.prevClose;
    prices.buyQty = data.buyQty;
    prices.sellQty = data.sellQty;
    prices.totalBuyQty = data.tbq;
    prices.totalSellQty = data.tsq;
    prices.lowerCircuit = data.lowerCircuitLimit;
    prices.upperCircuit = data.upperCircuitLimit;
    // A tick's time is read in whole milliseconds, in UTC: the number gives it back as it was.
    prices.hasTime = data.timestamp && data.timestamp->isValid();
    prices.timeMs = prices.hasTime ? data.timestamp->toMSecsSinceEpoch() : 0;
    return prices;
}

void MarketWatchBloc::PendingTick::writeTo(WsTickData& data) const {
    data.bid = bid;
    data.ask = ask;
    data.last = last;
    data.high24h = high;
    data.low24h = low;
    data.change24h = change;
    data.changePct24h = hasChangePercent ? std::optional<double>(changePercent) : std::nullopt;
    data.close = close;
    data.prevClose = prevClose;
    data.open = open;
    data.buyQty = buyQty;
    data.sellQty = sellQty;
    data.tbq = totalBuyQty;
    data.tsq = totalSellQty;
    data.lowerCircuitLimit = lowerCircuit;
    data.upperCircuitLimit = upperCircuit;
    data.timestamp = hasTime ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC)) : std::nullopt;
}

void MarketWatchBloc::intakeTickAt(int slotAt, SlotOfId* way, const PendingTick& prices, PendingTexts* texts) {
    // A key waiting already keeps its place in the window; its prices (and texts) are written
    // over in place.
    int& place = way && way->sole ? way->pendingAt : m_pendingAt[std::size_t(slotAt)];
    PendingTick* at = nullptr;
    if (!waitsAt(slotAt, place)) {
        place = int(m_pending.size());
        at = &m_pending.emplace_back(prices);
    } else {
        at = &m_pending[std::size_t(place)];
        const int textsAt = at->texts;
        *at = prices;
        at->texts = textsAt;
    }
    at->slot = slotAt;
    if (!texts) {
        at->texts = -1; // a texts entry left behind goes with the window
    } else if (at->texts >= 0) {
        m_pendingTexts[std::size_t(at->texts)] = std::move(*texts);
    } else {
        at->texts = int(m_pendingTexts.size());
        m_pendingTexts.push_back(std::move(*texts));
    }
    scheduleFlush();
}

void MarketWatchBloc::clearPendingTicks() {
    m_tickSlotOf.clear();
    m_tickSlotOfId.clear();
    m_numberOwnsText.clear();
    m_slotSymbols.clear();
    m_tickSlots.clear();
    m_quotesAhead.clear();
    m_soleIdOf.clear();
    m_pendingAt.clear();
    m_unresolved.clear();
    m_pending.clear();
    m_pendingTexts.clear();
}

void MarketWatchBloc::scheduleFlush() {
    if (m_flushTimer.isActive())
        return;
    // At most one flush a window: ticks that come after a quiet window are flushed on this pass of
    // the event loop, with every tick the same pass takes in (the feed's ticks of one moment come
    // in one read), so that a quote at rest wakes the program once, not again a window later;
    // ticks that come within a window of the last flush wait for the rest of that window.
    const qint64 window = qint64(m_options.flushInterval.count());
    const qint64 since = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : window;
    m_flushTimer.start(int(std::clamp<qint64>(window - since, 0, window)));
}

void MarketWatchBloc::prefetchFlushAhead(const std::vector<PendingTick>& window, std::size_t i,
                                         const LiveQuoteMap& quotes,
                                         const MarketWatchSpreadLookup::FlushContext& context) const {
    // Each tick's slot is asked for a few ticks ahead of its turn, its key's slot in the quotes a
    // few after that, so that their fetches overlap. A key without a place in the quotes yet (its
    // first quote) has its text asked for instead, and a few ticks later, with the text at hand,
    // the entry of the quotes' key index its look-up starts at.
    constexpr std::size_t kSlotAhead = 16, kQuoteAhead = 8, kPlaceAhead = 4;
    if (i + kSlotAhead < window.size()) {
        // The key's line is asked for below, with the key's text, only for a key without a place.
        static_assert(alignof(TickSlot) == 64 &&
                      sizeof(LiveQuoteMap::Place) + sizeof(MarketWatchSpreadLookup::TickMemo) <= kTickSlotReadBytes);
        const char* ahead = reinterpret_cast<const char*>(&m_tickSlots[std::size_t(window[i + kSlotAhead].slot)]);
        for (std::size_t offset = 0; offset < kTickSlotReadBytes; offset += 64)
            __builtin_prefetch(ahead + offset);
    }
    if (i + kQuoteAhead < window.size()) {
        const PendingTick& pending = window[i + kQuoteAhead];
        const TickSlot& ahead = m_tickSlots[std::size_t(pending.slot)];
        if (ahead.quote.store == quotes.storeId())
            quotes.prefetchForWrite(ahead.quote);
        else
            __builtin_prefetch(ahead.key.constData());
        m_spread.prefetchForTick(context, pending.symbolId, ahead.memo, 0);
    }
    if (i + kPlaceAhead < window.size()) {
        const PendingTick& pending = window[i + kPlaceAhead];
        const TickSlot& ahead = m_tickSlots[std::size_t(pending.slot)];
        if (ahead.quote.store != quotes.storeId())
            quotes.prefetchPlaceOf(ahead.key);
        else
            quotes.prefetchWriteRest(ahead.quote);
        // A tick whose symbol's row is not in its memo yet has the row asked for in two steps.
        m_spread.prefetchForTick(context, pending.symbolId, ahead.memo, 1);
    }
}

void MarketWatchBloc::onFlush(Emitter<MarketWatchState> emit) {
    resolveNumberedTicks();
    if (m_pending.empty())
        return;
    m_sinceFlush.start();
    const MarketWatchData* loaded = loadedStateOf(state());
    if (!loaded) {
        if (!m_options.isChartWindowEngine) {
            m_pending.clear();
            m_pendingTexts.clear();
            return;
        }
        emit(loadedMarketWatch({}));
        loaded = loadedStateOf(state());
        if (!loaded)
            return;
    }
    // The window's ticks leave the slots at once: a tick taken in while the state goes out
    // starts the next window.
    std::vector<PendingTick> window = std::exchange(m_pending, std::move(m_flushing));
    std::vector<PendingTexts> windowTexts = std::exchange(m_pendingTexts, std::move(m_flushingTexts));
    m_pending.clear();
    m_pendingTexts.clear();

    // Shares every list (a success's message included); only the quotes change.
    MarketWatchState next = state();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
    // The copy shares every stored quote with the current state; writing the window's quotes
    // copies only their paths, so a flush costs its ticks, not the quotes held. Each tick's
    // stored quote is reached once, for its spread and for its write.
    LiveQuoteMap quotes = std::move(next.data.liveQuotesBySymbol);
    if (quotes.storeId() == 0)
        quotes = std::move(m_quotesAhead); // both empty: the slots made at subscription come along
    else
        m_quotesAhead.clear();
    const MarketWatchSpreadLookup::FlushContext context(*loaded, m_spread);
    const MarketQuoteTick none; // a new key's stored quote: no spread
    const QString noText;
    WsTickData prices; // each tick's prices in turn (no texts, no book: the quote has none)
    // The window's slots lie all over memory: what a tick's turn reads is asked for ahead of it
    // (prefetchFlushAhead). A couple of thousand slots stay in the cache, where asking for every
    // line ahead costs its instructions alone: there the first line of each slot is asked for.
    constexpr std::size_t kSlotAhead = 16;
    const bool farApart = m_tickSlots.size() > kSlotsInCache;
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (!farApart) {
            if (i + kSlotAhead < window.size())
                __builtin_prefetch(&m_tickSlots[std::size_t(window[i + kSlotAhead].slot)]);
        } else {
            prefetchFlushAhead(window, i, quotes, context);
        }
        const PendingTick& pending = window[i];
        TickSlot& slot = m_tickSlots[std::size_t(pending.slot)];
        if (slot.quote.store != quotes.storeId())
            quotes.reservePlace(slot.key, slot.quote); // one look-up by key for the read and the write
        const MarketQuoteTick* stored = quotes.find(slot.key, slot.quote);
        // A tick taken in by its number alone is of the slot's text (a reference: the text is read
        // only where the lookup needs it).
        const PendingTexts* texts = pending.texts >= 0 ? &windowTexts[std::size_t(pending.texts)] : nullptr;
        const QString& symbol =
            texts && !texts->symbol.isNull() ? texts->symbol : m_slotSymbols[std::size_t(pending.slot)];
        const MarketWatchSpreadLookup::TickOrigin origin{pending.symbolId, texts ? texts->exchange : noText,
                                                         texts ? texts->segment : noText};
        const SpreadParams spread = m_spread.paramsForTick(context, origin, symbol, slot.memo, stored ? *stored : none);
        pending.writeTo(prices);
        quotes.insert(slot.key, slot.quote, marketQuoteTickFromWs(prices, spread, now));
    }
    next.data.liveQuotesBySymbol = std::move(quotes);
    window.clear();
    windowTexts.clear();
    m_flushing = std::move(window);
    m_flushingTexts = std::move(windowTexts);
    emit(std::move(next));
}

// ---- live-quote subscriptions ----

QString MarketWatchBloc::canonicalSubscribeSymbol(const MarketWatchData* state, const QString& symbol) const {
    const QString trimmed = symbol.trimmed();
    if (trimmed.isEmpty() || !state)
        return trimmed;
    for (const SymbolSetting& setting : state->exchangeSymbols) {
        const QString catalogue = setting.symbol.trimmed();
        if (catalogue.compare(trimmed, Qt::CaseInsensitive) == 0)
            return catalogue;
    }
    return trimmed;
}

void MarketWatchBloc::pushTickerSubscription(const QStringList& symbols) {
    const MarketWatchData* loaded = loadedStateOf(state());
    QStringList result = m_activeTickers;
    QSet<QString> keys = marketWatchLowerKeys(result);
    for (const QString& symbol : symbols) {
        const QString form = canonicalSubscribeSymbol(loaded, symbol);
        if (form.isEmpty())
            continue;
        const QString key = form.toLower();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        result.append(form);
    }
    if (result.isEmpty())
        return;
    const qsizetype previous = m_activeTickers.size();
    m_activeTickers = result;
    m_lastSubscribeMs = nowMs();
    bindReconnectResubscribe();
    if (result.size() > previous)
        m_marketData.subscribe(result);
}

void MarketWatchBloc::onSubscribe(const QStringList& symbols, Emitter<MarketWatchState> emit) {
    if (symbols.isEmpty())
        return;
    prepareTickSlots(symbols);
    // Every holder's subscribe is counted once per symbol, so that one holder's release leaves
    // the symbol to the others.
    QSet<QString> counted;
    for (const QString& symbol : symbols) {
        const QString key = market_keys::norm(symbol);
        if (!key.isEmpty() && !counted.contains(key)) {
            counted.insert(key);
            ++m_liveQuoteHolds[key];
        }
    }
    if (!loadedStateOf(state()) && m_options.isChartWindowEngine)
        emit(loadedMarketWatch({}));
    const MarketWatchData* loaded = loadedStateOf(state());
    QStringList wanted = m_activeTickers;
    QSet<QString> keys = marketWatchLowerKeys(wanted);
    for (const QString& symbol : symbols) {
        const QString form = canonicalSubscribeSymbol(loaded, symbol);
        if (form.isEmpty() || keys.contains(form.toLower()))
            continue;
        keys.insert(form.toLower());
        wanted.append(form);
    }
    if (wanted.size() > m_activeTickers.size())
        pushTickerSubscription(wanted);
}

void MarketWatchBloc::onRelease(const QStringList& symbols) {
    QSet<QString> releaseKeys;
    for (const QString& symbol : symbols) {
        const QString key = market_keys::norm(symbol);
        if (key.isEmpty() || releaseKeys.contains(key))
            continue;
        auto held = m_liveQuoteHolds.find(key);
        if (held != m_liveQuoteHolds.end() && --held.value() > 0)
            continue; // another holder still wants it
        if (held != m_liveQuoteHolds.end())
            m_liveQuoteHolds.erase(held);
        releaseKeys.insert(key);
    }
    if (releaseKeys.isEmpty())
        return;
    QSet<QString> rowKeys;
    if (const MarketWatchData* loaded = loadedStateOf(state())) {
        marketWatchAddRowKeys(rowKeys, loaded->items);
        marketWatchAddRowKeys(rowKeys, loaded->filteredItems);
        for (const QList<MarketItem>& tab : loaded->watchlistData)
            marketWatchAddRowKeys(rowKeys, tab);
    }
    QStringList staying;
    QStringList released;
    for (const QString& entry : std::as_const(m_activeTickers)) {
        const QString key = entry.toLower();
        if (!rowKeys.contains(key) && releaseKeys.contains(key))
            released.append(entry);
        else
            staying.append(entry);
    }
    if (released.isEmpty())
        return;
    m_activeTickers = staying;
    m_marketData.unsubscribe(released);
}

void MarketWatchBloc::onPrepareShell(Emitter<MarketWatchState> emit) {
    if (!loadedStateOf(state()) && state().status != LoadStatus::loading)
        emit(loadedMarketWatch({}));
}

// ---- health monitor ----

void MarketWatchBloc::ensureHealthMonitor() {
    if (m_healthTimer)
        return;
    auto* timer = new QTimer(this);
    timer->setInterval(m_options.healthInterval);
    QObject::connect(timer, &QTimer::timeout, this, [this] { runHealthCheck(); });
    m_healthTimer = timer;
    timer->start();
}

void MarketWatchBloc::cancelHealthMonitor() {
    delete m_healthTimer.data();
    m_healthTimer = nullptr;
}

void MarketWatchBloc::runHealthCheck() {
    if (isClosed() || !signedIn() || !loadedStateOf(state()))
        return;
    ++m_healthChecks;
    WsHealthInputs inputs;
    inputs.nowMs = nowMs();
    inputs.lastFrameMs = m_lastFrameMs;
    inputs.lastTickMs = m_lastTickMs;
    inputs.lastSubscribeMs = m_lastSubscribeMs;
    inputs.checkCount = m_healthChecks;
    inputs.connected = m_connection.isConnected();
    inputs.hasTickers = !m_activeTickers.isEmpty();
    const WsHealthDecision decision = decideWsHealth(inputs);
    if (decision.resubscribe)
        resubscribeActiveTickers();
    if (decision.start)
        add(StartWebSocketConnectionEvent{decision.forceStart});
}

void MarketWatchBloc::resubscribeActiveTickers() {
    if (m_activeTickers.isEmpty())
        return;
    bindReconnectResubscribe();
    m_lastSubscribeMs = nowMs();
    m_connection.subscribeToTickers(m_activeTickers);
}

// ---- session reset (the price side) ----

void MarketWatchBloc::onReset(Emitter<MarketWatchState> emit) {
    ++m_sessionEpoch;
    resetLoadInternals();
    m_flushTimer.stop();
    clearPendingTicks();
    cancelHealthMonitor();
    m_healthChecks = 0;
    m_lastFrameMs.reset();
    m_lastTickMs.reset();
    m_lastSubscribeMs.reset();
    m_activeTickers.clear();
    m_liveQuoteHolds.clear();
    m_spread.clear();
    QObject::disconnect(m_frameListener);
    m_frameListener = {};
    m_connection.setOnConnected({});
    auto closing = m_connection.disconnect(false); // nothing waits for it
    Q_UNUSED(closing);
    emit(MarketWatchState{});
}

} // namespace brakenvale
