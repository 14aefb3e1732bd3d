/*
 * Keeps the market depth of one symbol as bloc state, fed by live price frames. A frame from the
 * connection is matched against the current symbol, brought into one common event and queued; its
 * handler applies the spread and merges the result into the data held. Slower facts such as the
 * lot size come in through a separate metadata event. The last frame is kept without spread, so a
 * changed spread can be applied again without waiting for new prices.
 */
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"

#include "features/market_watch/domain/depth_frame_reader.h"
#include "features/market_watch/domain/market_spread.h"
#include "features/market_watch/domain/ws_tick_model.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <cmath>

namespace brakenvale {

namespace {

// The levels keep the order in which the source lists them; nothing is sorted here.
QList<MarketDepthRow> rowsOf(const QList<DepthEntry>& entries) {
    QList<MarketDepthRow> rows;
    rows.reserve(entries.size());
    for (const DepthEntry& e : entries)
        rows.append(MarketDepthRow{e.price, e.quantity});
    return rows;
}

QList<MarketDepthRow> rowsOf(const QList<WsDepthLevel>& levels) {
    QList<MarketDepthRow> rows;
    rows.reserve(levels.size());
    for (const WsDepthLevel& l : levels)
        rows.append(MarketDepthRow{l.price, l.quantity});
    return rows;
}

} // namespace

WsDepthUpdateEvent WsDepthUpdateEvent::fromTickModel(const WsTickModel& model) {
    const WsTickData& d = model.data;
    WsDepthUpdateEvent e;
    e.bidRows = rowsOf(d.buyDepth);
    e.askRows = rowsOf(d.sellDepth);
    e.ltp = d.last;
    e.volume = d.volume;
    e.avgPrice = d.averagePrice;
    e.tbq = d.tbq;
    e.tsq = d.tsq;
    e.open = d.open;
    // A previous close of 0 means there is none, and the tick's own close steps in: 0 and 101.5
    // give 101.5.
    e.close = d.prevClose == 0 ? d.close : d.prevClose;
    e.high = d.high24h;
    e.low = d.low24h;
    e.lowerCkt = d.lowerCircuitLimit;
    e.upperCkt = d.upperCircuitLimit;
    return e;
}

WsDepthUpdateEvent WsDepthUpdateEvent::fromWsTick(const WsTick& tick) {
    WsDepthUpdateEvent e;
    e.bidRows = rowsOf(tick.bidLevels);
    e.askRows = rowsOf(tick.askLevels);
    e.ltp = tick.last;
    e.volume = tick.volume;
    e.avgPrice = tick.averagePrice;
    e.tbq = tick.totalBuyQty;
    e.tsq = tick.totalSellQty;
    e.open = tick.open;
    e.close = tick.close; // the worker already prefers the previous close
    e.high = tick.high;
    e.low = tick.low;
    e.lowerCkt = tick.lowerCircuit;
    e.upperCkt = tick.upperCircuit;
    return e;
}

// Builds the next data from the held data and one frame. Last price, volume and rows are always
// taken over, even when zero or empty, whereas the other figures keep their held value if the
// frame brings nothing usable. The lot size is not part of a frame and stays.
MarketDepthData mergeDepthFrame(const MarketDepthData& current, const WsDepthUpdateEvent& frame) {
    MarketDepthData next = current;
    next.ltp = frame.ltp;
    // Converting a double outside the range of qint64 is undefined in C++, so NaN, infinity and
    // anything from 9.2e18 up, just below 2^63, become 0.
    next.volume = std::isfinite(frame.volume) && std::fabs(frame.volume) < 9.2e18 ? qint64(frame.volume) : 0;
    // Zero, negative and NaN all fail the comparison: a frame with high 0 leaves a held high of
    // 250 in place.
    auto positive = [](double incoming, double held) { return incoming > 0 ? incoming : held; };
    next.avgPrice = positive(frame.avgPrice, current.avgPrice);
    next.open = positive(frame.open, current.open);
    next.close = positive(frame.close, current.close);
    next.high = positive(frame.high, current.high);
    next.low = positive(frame.low, current.low);
    next.lowerCkt = positive(frame.lowerCkt, current.lowerCkt);
    next.upperCkt = positive(frame.upperCkt, current.upperCkt);
    if (frame.tbq >= 1)
        next.tbq = frame.tbq;
    if (frame.tsq >= 1)
        next.tsq = frame.tsq;
    next.bidRows = frame.bidRows;
    next.askRows = frame.askRows;
    return next;
}

// Fills in only what the metadata really carries: an absent or non-positive value leaves the held
// one alone. Prices, volume and rows from the live frames are not touched.
MarketDepthData mergeDepthMetadata(const MarketDepthData& current, const SyncSymbolMetadataEvent& metadata) {
    MarketDepthData next = current;
    if (metadata.lotSize && *metadata.lotSize >= 1)
        next.lotSize = *metadata.lotSize;
    auto take = [](const std::optional<double>& incoming, double held) {
        return incoming && *incoming > 0 ? *incoming : held;
    };
    next.open = take(metadata.open, current.open);
    next.close = take(metadata.close, current.close);
    next.lowerCkt = take(metadata.lowerCkt, current.lowerCkt);
    next.upperCkt = take(metadata.upperCkt, current.upperCkt);
    return next;
}

// Works on its own copy of the frame, so the caller's stays raw. Only the ask rows get the spread
// percentage; bids, last price, open, close, high and low go through rounding alone, and the
// remaining figures pass unchanged.
WsDepthUpdateEvent displayedDepthFrame(WsDepthUpdateEvent frame, const SpreadParams& spread) {
    const auto rounded = [&spread](double price) {
        return maybeRoundMarketPrice(spread.active, spread.rounding, price);
    };
    for (MarketDepthRow& row : frame.bidRows)
        row.price = rounded(row.price);
    for (MarketDepthRow& row : frame.askRows)
        row.price = applyMarketWatchSellSpread(spread.active, spread.rounding, row.price, spread.percent);
    frame.ltp = rounded(frame.ltp);
    frame.open = rounded(frame.open);
    frame.close = rounded(frame.close);
    frame.high = rounded(frame.high);
    frame.low = rounded(frame.low);
    return frame;
}

// Makes spellings of one symbol comparable: " nifty 24 fut" becomes "NIFTY24FUT". It serves for
// matching only; the subscription sends the symbol merely trimmed.
QString normalizeDepthSymbol(const QString& symbol) {
    return symbol.trimmed().toUpper().remove(QLatin1Char(' '));
}

MarketDepthBloc::MarketDepthBloc(MarketPriceConnection& connection, SpreadLookup spread, QObject* parent)
    : Bloc(MarketDepthState{}, parent), m_connection(connection), m_spread(std::move(spread)) {
    on<OpenMarketDepthEvent>(
        [this](OpenMarketDepthEvent e, Emitter<MarketDepthState> emit) {
            m_lastFrame.reset();
            // The state has to go out first because startListener() reads the symbol from it.
            // Listening then starts before the subscription, so an early frame is not missed.
            emit(MarketDepthState{true, e.exchange, e.symbol, MarketDepthData{}});
            startListener();
            ensureSubscribed(e.symbol);
        },
        EventRule::sequential);
    on<CloseMarketDepthEvent>(
        [this](CloseMarketDepthEvent, Emitter<MarketDepthState> emit) {
            stopListener();
            m_lastFrame.reset();
            emit(MarketDepthState{});
        },
        EventRule::sequential);
    on<DepthUpdateExchangeEvent>(
        [](DepthUpdateExchangeEvent e, Emitter<MarketDepthState> emit) {
            // Changes the exchange alone; frames are matched by symbol, so the listener can stay
            // as it is.
            emit.update([&e](MarketDepthState s) {
                s.exchange = e.exchange;
                return s;
            });
        },
        EventRule::sequential);
    on<DepthUpdateSymbolEvent>(
        [this](DepthUpdateSymbolEvent e, Emitter<MarketDepthState> emit) {
            m_lastFrame.reset();
            emit.update([&e](MarketDepthState s) {
                s.symbol = e.symbol;
                // Starts from empty data, since the merge keeps held values for missing figures
                // and would otherwise carry the old symbol's prices over to the new one.
                s.marketDepthData = MarketDepthData{};
                return s;
            });
            startListener();
            ensureSubscribed(e.symbol);
        },
        EventRule::sequential);
    on<SyncSymbolMetadataEvent>(
        [](SyncSymbolMetadataEvent e, Emitter<MarketDepthState> emit) {
            emit.update([&e](MarketDepthState s) {
                s.marketDepthData = mergeDepthMetadata(s.marketDepthData.value_or(MarketDepthData{}), e);
                return s;
            });
        },
        EventRule::sequential);
    on<WsDepthUpdateEvent>(
        [this](WsDepthUpdateEvent e, Emitter<MarketDepthState> emit) {
            // Stored before the spread is applied. setSpreadOverride() queues this frame again,
            // and a stored result would get the spread twice.
            m_lastFrame = e;
            emit.update([this, &e](MarketDepthState s) {
                // An override wins over the lookup by symbol; with neither of them the frame is
                // shown as it came.
                const WsDepthUpdateEvent shown = m_spreadOverride ? displayedDepthFrame(e, *m_spreadOverride)
                                                 : m_spread       ? displayedDepthFrame(e, m_spread(s.symbol))
                                                                  : e;
                s.marketDepthData = mergeDepthFrame(s.marketDepthData.value_or(MarketDepthData{}), shown);
                return s;
            });
        },
        EventRule::sequential);
}

MarketDepthBloc::~MarketDepthBloc() {
    stopListener();
}

void MarketDepthBloc::setSpreadOverride(std::optional<SpreadParams> spread) {
    if (spread == m_spreadOverride)
        return;
    m_spreadOverride = spread;
    // Sends the last frame through the handler once more, so the new spread shows at once even if
    // no further tick arrives.
    if (m_lastFrame && !isClosed())
        add(*m_lastFrame);
}

void MarketDepthBloc::startListener() {
    // Drops the previous connection first; with two of them each frame would be handled twice.
    stopListener();
    m_watchedKey = normalizeDepthSymbol(state().symbol);
    if (m_watchedKey.isEmpty())
        return;
    m_listener = QObject::connect(&m_connection, &MarketPriceConnection::frameReceived, this,
                                  [this](const WsFrame& frame) { onFrame(frame); });
}

void MarketDepthBloc::stopListener() {
    if (m_listener)
        QObject::disconnect(m_listener);
    m_listener = {};
    m_watchedKey.clear();
}

void MarketDepthBloc::ensureSubscribed(const QString& symbol) {
    const QString trimmed = symbol.trimmed();
    if (!trimmed.isEmpty())
        m_connection.subscribeToTickers({trimmed});
}

// Accepts two kinds of frame: ticks that are already decoded, and others from which the depth
// object must first be read. The symbol is compared before the full model is parsed, so frames of
// other symbols cost little. Whatever does not match or parse is dropped silently.
void MarketDepthBloc::onFrame(const WsFrame& frame) {
    if (isClosed())
        return;
    // The watched symbol as the state holds it when the frame arrives.
    const QString key = normalizeDepthSymbol(state().symbol);
    if (key.isEmpty())
        return;
    if (frame.isTick()) {
        if (normalizeDepthSymbol(frame.tick.symbol) != key)
            return;
        add(WsDepthUpdateEvent::fromWsTick(frame.tick));
        return;
    }
    const std::optional<DepthTickObject> object = readDepthTickObject(frame);
    if (!object || normalizeDepthSymbol(object->symbol) != key)
        return;
    const std::optional<WsTickModel> model = WsTickModel::fromJson(object->tick);
    if (!model)
        return;
    add(WsDepthUpdateEvent::fromTickModel(*model));
}

MarketDepthBloc::SpreadLookup marketWatchDepthSpread(std::weak_ptr<MarketWatchBloc> marketWatch) {
    // Holds the bloc weakly, so the lookup does not prolong its life. Once it is gone, a default
    // SpreadParams is returned.
    return [marketWatch = std::move(marketWatch)](const QString& symbol) {
        const std::shared_ptr<MarketWatchBloc> bloc = marketWatch.lock();
        return bloc ? bloc->spreadFor(symbol) : SpreadParams{};
    };
}

} // namespace brakenvale
