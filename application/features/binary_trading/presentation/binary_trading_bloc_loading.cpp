/*
 * Loads the symbols and timeframes page by page, chooses what is selected at the start and fits a
 * ticket duration to the enabled timeframes. The start runs strictly in sequence: connect the
 * channel, attach its listeners, load symbols, load timeframes, publish both in one update, read
 * the wallet, read the first page of trades. The emitter may go inactive during any wait, so the
 * handlers test it before they touch the state again. A later symbol refresh reuses the same load
 * and moves the channel subscription along with the selection.
 */
#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include "core/utils/cut_short_text.h"
#include "features/binary_trading/domain/binary_trades_stream_protocol.h"
#include "features/binary_trading/presentation/binary_trading_bloc_internal.h"

#include <algorithm>

namespace brakenvale::binary {

namespace {

// The comparison key for a title: a blank title falls back to the symbol's code, and upper case
// makes the match ignore case.
QString titleKey(const BinarySymbol& symbol) {
    const QString title = symbol.title.trimmed().isEmpty() ? symbol.symbol : symbol.title.trimmed();
    return formatBinarySymbolTitle(title).trimmed().toUpper();
}

// The first open symbol that allows trading, otherwise simply the first one, even if it cannot be
// traded now. Only an empty list gives no pick.
std::optional<BinarySymbol> pickTradable(const QList<BinarySymbol>& symbols) {
    for (const BinarySymbol& symbol : symbols) {
        if (symbol.allowTrade && symbol.status == u"OPEN")
            return symbol;
    }
    if (!symbols.isEmpty())
        return symbols.first();
    return std::nullopt;
}

// Pages 1 to 50 while each says there is a next one; a failure ends the load and drops what was
// gathered, and so does a list still going on after the 50th (it says how many of `what` it read).
template <class T>
QCoro::Task<Result<QList<T>>> loadAllPages(std::function<QCoro::Task<Result<BinaryPage<T>>>(int)> fetch,
                                           Emitter<BinaryTradingState> emit, QString what) {
    QList<T> all;
    for (int page = 1; page <= BinaryTradingBloc::kMaxCatalogPages; ++page) {
        auto loading = fetch(page);
        Result<BinaryPage<T>> result = co_await loading;
        // This empty failure only ends the load; the handlers test the emitter themselves before
        // they read the result, so its blank message is not shown.
        if (!emit.isActive())
            co_return Failure(UnknownFailure(QString()));
        if (result.isFailure())
            co_return Failure(result.failure());
        all.append(result.value().items);
        if (!result.value().hasNextPage)
            break;
        // Reached on page 50 only when that page still announces another, so a list of exactly 50
        // pages loads whole.
        if (page == BinaryTradingBloc::kMaxCatalogPages)
            co_return Failure(ServerFailure(cutShortText(u"The list holds", all.size(), what)));
    }
    co_return all;
}

} // namespace

QCoro::Task<Result<QList<BinarySymbol>>> BinaryTradingBloc::loadAllSymbols(Emit emit) {
    // The lambda holds its own shared pointer, so the use case stays alive across the waits
    // without going through the holder.
    std::shared_ptr<GetBinarySymbols> get = m_deps.getSymbols;
    auto loading = loadAllPages<BinarySymbol>(
        [get](int page) {
            return (*get)(GetBinarySymbolsParams{page, 50, true});
        },
        emit, QStringLiteral("symbols"));
    Result<QList<BinarySymbol>> all = co_await loading;
    if (all.isFailure())
        co_return Failure(all.failure());
    QList<BinarySymbol> kept;
    // A blank code is also what syncSubscription gets when nothing is selected, so rows without a
    // code are left out.
    for (const BinarySymbol& symbol : all.value()) {
        if (!symbol.symbol.trimmed().isEmpty())
            kept.append(symbol);
    }
    co_return kept;
}

QCoro::Task<Result<QList<BinaryTimeframe>>> BinaryTradingBloc::loadAllTimeframes(Emit emit) {
    std::shared_ptr<GetBinaryTimeframes> get = m_deps.getTimeframes;
    auto loading = loadAllPages<BinaryTimeframe>(
        [get](int page) {
            return (*get)(GetBinaryTimeframesParams{page, 20});
        },
        emit, QStringLiteral("timeframes"));
    Result<QList<BinaryTimeframe>> all = co_await loading;
    if (all.isFailure())
        co_return Failure(all.failure());
    QList<BinaryTimeframe> kept = enabledTimeframes(all.value());
    // The first entry becomes the default at the start. A stable sort keeps the received order on
    // ties: orders 2, 1, 1 for A, B, C give B, C, A.
    std::stable_sort(kept.begin(), kept.end(), [](const BinaryTimeframe& a, const BinaryTimeframe& b) {
        return a.displayOrder < b.displayOrder;
    });
    co_return kept;
}

QCoro::Task<> BinaryTradingBloc::onStarted(BinaryTradingStarted event, Emit emit) {
    emit.update([this](BinaryTradingState s) {
        s.catalogLoading = true;
        s.historyLoading = true;
        s.errorMessage.reset();
        s.now = now();
        return s;
    });
    BinaryTradesChannel* channel = m_deps.channel;
    auto connecting = channel->connect();
    co_await connecting;
    if (!emit.isActive())
        co_return;
    // Dropping the earlier connections first keeps a second start from attaching the listeners
    // twice, which would post each message twice.
    QObject::disconnect(m_tradeMessages);
    QObject::disconnect(m_walletMessages);
    m_tradeMessages =
        QObject::connect(channel, &BinaryTradesChannel::binaryTradeEvents, this,
                         [this](const ::brakenvale::BinaryTradeStreamMessage& raw) {
                             if (std::optional<BinaryTradeStreamMessage> message =
                                     WsBinaryTradePayloadMapper::fromEventMap(raw.payload, raw.name, raw.sequenceId))
                                 add(BinaryTradeStreamReceived{*message});
                         });
    m_walletMessages = QObject::connect(channel, &BinaryTradesChannel::walletUpdated, this,
                                        [this](const WalletUpdatedStreamMessage& m) { onWalletMessage(m); });
    const QString initial = event.initialSymbol.trimmed();
    // Follows the requested symbol before the catalogue is known; the call after the pick below
    // settles on the symbol really selected.
    if (!initial.isEmpty())
        syncSubscription(initial);

    auto symbolsLoading = loadAllSymbols(emit);
    Result<QList<BinarySymbol>> symbols = co_await symbolsLoading;
    if (!emit.isActive())
        co_return;
    auto timeframesLoading = loadAllTimeframes(emit);
    Result<QList<BinaryTimeframe>> timeframes = co_await timeframesLoading;
    if (!emit.isActive())
        co_return;

    // The two loads fail independently: the list that did load is still published, and when both
    // fail the symbols' message is the one shown.
    std::optional<QString> error;
    QList<BinarySymbol> symbolList;
    QList<BinaryTimeframe> timeframeList;
    if (symbols.isFailure())
        error = symbols.failure().message();
    else
        symbolList = symbols.value();
    if (timeframes.isFailure()) {
        if (!error)
            error = timeframes.failure().message();
    } else {
        timeframeList = timeframes.value();
    }

    std::optional<BinarySymbol> picked;
    // The code is tried over the whole list before titles and ids. For "42", a symbol whose code
    // is 42 wins over an earlier one whose id is 42.
    if (!initial.isEmpty()) {
        const QString key = initial.toUpper();
        for (const BinarySymbol& symbol : symbolList) {
            if (symbol.symbol.trimmed().toUpper() == key) {
                picked = symbol;
                break;
            }
        }
        if (!picked) {
            for (const BinarySymbol& symbol : symbolList) {
                if (titleKey(symbol) == key || QString::number(symbol.id) == initial) {
                    picked = symbol;
                    break;
                }
            }
        }
    }
    if (!picked)
        picked = pickTradable(symbolList);
    const std::optional<BinaryTimeframe> timeframe =
        timeframeList.isEmpty() ? std::nullopt : std::optional<BinaryTimeframe>(timeframeList.first());

    // Lists and selection change in one update, so no state holds a selected id without its list.
    // The ticket starts with the first timeframe's duration and least stake; with no timeframe the
    // stake is 0.
    emit.update([&](BinaryTradingState s) {
        s.catalogLoading = false;
        s.symbols = symbolList;
        s.timeframes = timeframeList;
        if (picked)
            s.selectedSymbolId = picked->id;
        if (timeframe) {
            s.selectedTimeframeId = timeframe->id;
            s.ticketDurationSeconds = timeframe->durationSeconds;
        }
        s.stake = timeframe ? timeframe->minStake : 0;
        if (error)
            s.errorMessage = error;
        s.now = now();
        return s;
    });
    syncSubscription(picked ? picked->symbol : QString());

    auto wallet = readWalletOnce(1, emit);
    co_await wallet;
    if (!emit.isActive())
        co_return;
    // A replacing read reports no settlements, so trades that ended earlier bring no overlays or
    // sounds at the start.
    auto history = refreshHistory(1, true, false, emit);
    co_await history;
    if (!emit.isActive())
        co_return;
    if (state().hasOpenTrades())
        ensureTickTimer();
}

QCoro::Task<> BinaryTradingBloc::onSymbolsRefresh(Emit emit) {
    // A request that comes while a refresh runs is dropped, not queued.
    if (m_symbolsRefreshInFlight)
        co_return;
    m_symbolsRefreshInFlight = true;
    auto loading = loadAllSymbols(emit);
    Result<QList<BinarySymbol>> symbols = co_await loading;
    if (!emit.isActive())
        co_return;
    m_symbolsRefreshInFlight = false;
    // A failed or empty answer keeps the old symbols and selection and shows no error.
    if (symbols.isFailure() || symbols.value().isEmpty())
        co_return;
    const QList<BinarySymbol> list = symbols.value();
    emit.update([&](BinaryTradingState s) {
        // The selection survives if its id is still listed; otherwise a new pick is made, which
        // cannot come up empty because the list has entries here.
        bool keep = false;
        for (const BinarySymbol& symbol : list) {
            if (s.selectedSymbolId && symbol.id == *s.selectedSymbolId)
                keep = true;
        }
        if (!keep) {
            if (std::optional<BinarySymbol> picked = pickTradable(list))
                s.selectedSymbolId = picked->id;
        }
        s.symbols = list;
        s.now = now();
        return s;
    });
    // Read back after the update, so the subscription follows a new pick, or a changed code under
    // the same id.
    const std::optional<BinarySymbol> selected = state().selectedSymbol();
    syncSubscription(selected ? selected->symbol : QString());
}

// With 60, 300 and 900 seconds enabled, 1200 becomes 900 and 30 becomes 60. A value between them,
// such as 200, stays on the ticket as it is, and matchBinaryTimeframe chooses the timeframe to go
// with it when no exact one is found.
void BinaryTradingBloc::applyTicketDuration(qint64 seconds, const Emit& emit) {
    const QList<BinaryTimeframe> enabled = enabledTimeframes(state().timeframes);
    if (enabled.isEmpty())
        return;
    // The list is in display order, not by length, so both ends are searched for. Starting both
    // from one entry keeps shortest at or below longest, which std::clamp requires.
    qint64 shortest = enabled.first().durationSeconds;
    qint64 longest = shortest;
    for (const BinaryTimeframe& timeframe : enabled) {
        shortest = std::min(shortest, timeframe.durationSeconds);
        longest = std::max(longest, timeframe.durationSeconds);
    }
    const qint64 clamped = std::clamp(seconds, shortest, longest);
    std::optional<BinaryTimeframe> timeframe = exactBinaryTimeframe(enabled, clamped);
    if (!timeframe)
        timeframe = matchBinaryTimeframe(enabled, clamped);
    emit.update([&](BinaryTradingState s) {
        s.ticketDurationSeconds = clamped;
        if (timeframe) {
            s.selectedTimeframeId = timeframe->id;
            // The new timeframe may have other limits, so the stake is fitted again in the same
            // update.
            s.stake = stakeFor(s.stake, *timeframe);
        }
        s.now = now();
        return s;
    });
}

} // namespace brakenvale::binary
