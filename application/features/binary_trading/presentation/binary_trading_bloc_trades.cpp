/*
 * Places trades and merges what the placing reply, the page reads and the channel say about them
 * into one list. Trades found newly settled feed the result overlays, the session counts and the
 * sounds; they are found by comparing the new list with the old one inside the state update, and
 * timers and sounds follow after it. While a trade is open, a repeating timer posts ticks that
 * read page 1 silently. Timer callbacks only post events, and handlers check the emitter after
 * each wait before changing anything.
 */
#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include "features/binary_trading/domain/binary_trade_lists.h"
#include "features/binary_trading/presentation/binary_trading_bloc_internal.h"

#include <QPointer>

#include <algorithm>

namespace brakenvale::binary {

namespace {

// Each trade has at most one overlay from a merge, with the latest in front. Current 7, 5 and
// fresh 5, 9 give 5, 7 after the first step and 9, 5, 7 at the end.
QList<BinaryTrade> mergeResultOverlays(const QList<BinaryTrade>& current, const QList<BinaryTrade>& fresh) {
    if (fresh.isEmpty())
        return current;
    QList<BinaryTrade> out = current;
    for (const BinaryTrade& overlay : fresh) {
        out.removeIf([&overlay](const BinaryTrade& held) { return held.id == overlay.id; });
        out.prepend(overlay);
    }
    return out;
}

// alsoSettled covers a streamed trade that arrives settled without being among the newly settled.
// It can also be in both, so the count is right only if recordExecuted ignores an id it already
// has.
BinarySessionTradeCounts countsAfterSettled(BinarySessionTradeCounts counts, const QList<BinaryTrade>& settled,
                                            const std::optional<BinaryTrade>& alsoSettled = std::nullopt) {
    for (const BinaryTrade& trade : settled)
        counts = counts.recordExecuted(trade.id);
    if (alsoSettled && alsoSettled->isSettled())
        counts = counts.recordExecuted(alsoSettled->id);
    return counts;
}

} // namespace

QCoro::Task<> BinaryTradingBloc::onPlaceTrade(BinaryTradePlaced event, Emit emit) {
    // The dereferences below rely on canPlace() holding only while a symbol and a timeframe are
    // selected. Both are copied with the stake before the wait, because the user may change the
    // selection before the reply comes.
    if (!state().canPlace() || !sessionAllowsPlaceTrade())
        co_return;
    const BinarySymbol symbol = *state().selectedSymbol();
    const BinaryTimeframe timeframe = *state().selectedTimeframe();
    const double stake = state().stake;
    emit.update([](BinaryTradingState s) {
        s.placing = true;
        s.errorMessage.reset();
        return s;
    });
    std::shared_ptr<PlaceBinaryTrade> place = m_deps.placeTrade;
    auto placing = (*place)(PlaceBinaryTradeParams{symbol.id, timeframe.id, event.direction, stake});
    Result<BinaryTrade> result = co_await placing;
    if (!emit.isActive())
        co_return;
    // Clearing `placing` here lets the user try again; the trade list and the ticket stay as they
    // were.
    if (result.isFailure()) {
        const QString message = result.failure().message();
        emit.update([&](BinaryTradingState s) {
            s.placing = false;
            s.errorMessage = message;
            s.now = now();
            return s;
        });
        if (m_deps.sounds)
            m_deps.sounds->playFail();
        co_return;
    }
    BinaryTrade trade = result.value();
    // Symbol fields the reply leaves empty are filled from the symbol the order was sent with, not
    // from the current selection.
    if (trade.symbolId < 1)
        trade.symbolId = symbol.id;
    if (trade.assetSymbol.trimmed().isEmpty())
        trade.assetSymbol = symbol.symbol;
    if (trade.priceSymbol.trimmed().isEmpty())
        trade.priceSymbol = symbol.symbol;
    trade = enrichBinaryTradeForChart(trade, timeframe.durationSeconds, now());
    emit.update([&](BinaryTradingState s) {
        // The placed trade goes to the front and any held row with its id is removed from further
        // down: 9, 8 with reply 10 gives 10, 9, 8. A held copy is preferred because it may already
        // be settled. Ids below 1 match nothing, so such trades are not mistaken for one another.
        QList<BinaryTrade> list;
        BinaryTrade head = trade;
        for (const BinaryTrade& held : s.trades) {
            if (held.id == trade.id && trade.id > 0)
                head = held; // the stream was faster: its copy stays
        }
        list.append(head);
        for (const BinaryTrade& held : s.trades) {
            if (!(held.id == trade.id && trade.id > 0))
                list.append(held);
        }
        s.trades = list;
        s.sessionTradeCounts = s.sessionTradeCounts.recordPlaced(trade.isSettled(), symbol.id, trade.id);
        s.placing = false;
        s.now = now();
        return s;
    });
    if (m_deps.sounds)
        m_deps.sounds->playPlaced();
    // Started even if the reply is already settled; the first tick that finds no open trade stops
    // the timer again.
    ensureTickTimer();
    add(BinaryWalletReadDue{1});
}

// The start replaces the list, loading more merges a further page into it, and the tick merges
// page 1 silently. A silent read neither raises the loading flag nor reports its failure, since
// the tick timer will ask again.
QCoro::Task<> BinaryTradingBloc::refreshHistory(int page, bool replace, bool silent, Emit emit) {
    if (!silent) {
        emit.update([](BinaryTradingState s) {
            s.historyLoading = true;
            return s;
        });
    }
    std::shared_ptr<GetBinaryTrades> get = m_deps.getTrades;
    GetBinaryTradesParams params;
    params.page = page;
    params.pageSize = 20;
    auto loading = (*get)(params);
    Result<BinaryPage<BinaryTrade>> result = co_await loading;
    if (!emit.isActive())
        co_return;
    if (result.isFailure()) {
        const QString message = result.failure().message();
        emit.update([&](BinaryTradingState s) {
            s.historyLoading = false;
            if (!silent)
                s.errorMessage = message;
            s.now = now();
            return s;
        });
        co_return;
    }
    const BinaryPage<BinaryTrade> fetched = result.value();
    const QDateTime at = now();
    QList<BinaryTrade> overlays;
    QList<BinaryTrade> settled;
    emit.update([&](BinaryTradingState s) {
        const bool anyOpen = s.hasOpenTrades();
        const QList<BinaryTrade> next = replace ? fetched.items : mergeBinaryTradeLists(s.trades, fetched.items);
        // The old rows must still be in s.trades here, as the comparison with them shows which
        // trades have just settled. Hence this stands before the assignment below.
        settled = replace ? QList<BinaryTrade>() : newlySettledBinaryTrades(silent && anyOpen, next, s.trades);
        overlays = settledTradesWithChartResult(settled, at);
        s.historyLoading = false;
        // An unchanged list stays the same list, so the views see that nothing moved.
        if (next != s.trades)
            s.trades = next;
        s.resultOverlays = mergeResultOverlays(s.resultOverlays, overlays);
        // A silent poll of page 1 refreshes rows, never the paging: the pages read so far stay
        // read, so a next page continues after the last one loaded.
        if (!silent) {
            s.hasNextPage = fetched.hasNextPage;
            s.pageNumber = fetched.pageNumber;
        }
        s.sessionTradeCounts = countsAfterSettled(s.sessionTradeCounts, settled);
        s.now = at;
        return s;
    });
    // Both lists are filled by the updater above, so they can be used only once it has run.
    scheduleResultOverlayExpiry(overlays);
    playSettlementSounds(settled);
}

QCoro::Task<> BinaryTradingBloc::onLoadMore(Emit emit) {
    // Without the loading check a repeated request would ask for the same page twice. After page 3
    // the next read asks for 4; if it fails, the page number stays at 3 and the next request asks
    // for 4 again.
    if (!state().hasNextPage || state().historyLoading)
        co_return;
    auto loading = refreshHistory(int(state().pageNumber + 1), false, false, emit);
    co_await loading;
}

QCoro::Task<> BinaryTradingBloc::onTick(Emit emit) {
    // The clock moves on each tick, even when a slow poll is still running and this tick starts
    // none.
    emit.update([this](BinaryTradingState s) {
        s.now = now();
        return s;
    });
    if (!state().hasOpenTrades()) {
        stopTickTimerIfIdle();
        co_return;
    }
    // Ticks that arrive during a poll are skipped, so a reply slower than the tick interval does
    // not pile up requests.
    if (m_tickRefreshInFlight)
        co_return;
    m_tickRefreshInFlight = true;
    auto polling = refreshHistory(1, false, true, emit);
    co_await polling;
    if (!emit.isActive())
        co_return;
    m_tickRefreshInFlight = false;
    // The poll may have settled the last open trade, so the timer can stop now instead of one tick
    // later.
    if (!state().hasOpenTrades())
        stopTickTimerIfIdle();
}

void BinaryTradingBloc::ensureTickTimer() {
    // Zero means that no timer runs. Callers may therefore ask freely and still get a single
    // timer, and a closed holder gets none.
    if (m_tickTimer != 0 || isClosed())
        return;
    // QPointer turns null when the holder is destroyed, so a late callback does nothing.
    QPointer<BinaryTradingBloc> self(this);
    m_tickTimer = startTimer(kTick, true, [self] {
        if (self)
            self->add(BinaryTradingTick{});
    });
}

void BinaryTradingBloc::stopTickTimerIfIdle() {
    // The open trades are checked here again, so a call while one is still open leaves the timer
    // running.
    if (m_tickTimer == 0 || state().hasOpenTrades())
        return;
    cancelTimer(m_tickTimer);
    m_tickTimer = 0;
}

void BinaryTradingBloc::scheduleResultOverlayExpiry(const QList<BinaryTrade>& overlays) {
    QPointer<BinaryTradingBloc> self(this);
    for (const BinaryTrade& overlay : overlays) {
        const qint64 id = overlay.id;
        // A renewed overlay gets its full life. If trade 5 is shown at 0 ms and again at 2000 ms,
        // the first timer would remove it at 3000 ms; cancelling that one leaves it until 5000 ms.
        if (const quint64 pending = m_overlayTimers.take(id))
            cancelTimer(pending);
        m_overlayTimers.insert(id, startTimer(kOverlayLife, false, [self, id] {
                                   if (self)
                                       self->add(BinaryTradeResultDismissed{id});
                               }));
    }
}

void BinaryTradingBloc::playSettlementSounds(const QList<BinaryTrade>& trades) {
    QList<BinaryTrade> fresh;
    for (const BinaryTrade& trade : trades) {
        // Polls and the channel can report the same settlement, so an id sounds at most once here.
        // It is marked before the claim, which means a refused claim or a missing sounds object is
        // not retried later.
        if (trade.id < 1 || m_soundedSettlementIds.contains(trade.id))
            continue;
        m_soundedSettlementIds.insert(trade.id);
        if (m_deps.sounds && m_deps.sounds->claimSettlementSound(trade.id))
            fresh.append(trade);
    }
    for (BinarySettlementSound sound : binarySettlementSoundsFor(fresh)) {
        if (isClosed() || !m_deps.sounds)
            return;
        if (sound == BinarySettlementSound::profit)
            m_deps.sounds->playProfit();
        else
            m_deps.sounds->playExpired();
    }
}

// Live progress, window percentages and deletions are finished inside the switch. The other kinds
// go on to insert or update the trade they carry, and do nothing without one.
void BinaryTradingBloc::onStreamReceived(const BinaryTradeStreamMessage& message, const Emit& emit) {
    switch (message.kind) {
    case BinaryTradeStreamEventKind::live:
        if (message.liveProgress && message.liveProgress->tradeId > 0) {
            const BinaryTradeLiveProgress progress = *message.liveProgress;
            emit.update([&](BinaryTradingState s) {
                s.liveByTradeId.insert(progress.tradeId, progress);
                s.now = now();
                return s;
            });
        }
        return;
    case BinaryTradeStreamEventKind::windowPct:
        if (message.windowPct) {
            const BinaryTradeWindowPct pct = *message.windowPct;
            emit.update([&](BinaryTradingState s) {
                s.windowPct = pct;
                return s;
            });
        }
        return;
    case BinaryTradeStreamEventKind::deleted:
        if (message.trade) {
            const qint64 id = message.trade->id;
            emit.update([&](BinaryTradingState s) {
                // The live figures, the row and the pending count go together, so nothing of the
                // deleted trade lingers in them. It may have been the last open one, hence the
                // timer check afterwards.
                s.liveByTradeId.remove(id);
                s.trades.removeIf([id](const BinaryTrade& t) { return t.id == id; });
                s.sessionTradeCounts = s.sessionTradeCounts.dropPending(id);
                s.now = now();
                return s;
            });
            stopTickTimerIfIdle();
        }
        return;
    default:
        break;
    }
    if (!message.trade)
        return;
    const BinaryTrade incomingRaw = *message.trade;
    for (const BinaryTrade& held : state().trades) {
        if (held.id == incomingRaw.id && held.isSettled() && incomingRaw.isOpen())
            return; // a late or repeated open update never reopens a settled trade
    }
    const std::optional<BinaryTimeframe> timeframe = state().selectedTimeframe();
    const QDateTime at = now();
    const BinaryTrade incoming = enrichBinaryTradeForChart(incomingRaw, timeframe ? timeframe->durationSeconds : 0, at);
    const bool settledKind = message.kind == BinaryTradeStreamEventKind::settled;
    QList<BinaryTrade> settled;
    QList<BinaryTrade> overlays;
    emit.update([&](BinaryTradingState s) {
        QList<BinaryTrade> next = s.trades;
        bool found = false;
        // A known trade is updated in its place, so rows do not jump; an unknown one goes to the
        // front. The work is done on a copy because the settlement check below needs the old list.
        for (BinaryTrade& held : next) {
            if (held.id == incoming.id) {
                held = preferBinaryTradeChartFields(held, incoming);
                found = true;
                break;
            }
        }
        if (!found)
            next.prepend(incoming);
        settled = newlySettledBinaryTrades(settledKind, next, s.trades);
        overlays = settledTradesWithChartResult(settled, at);
        // Progress of a finished trade is dropped even if the comparison did not report it, as
        // when an already settled trade is sent again.
        if (!settled.isEmpty() || incoming.isSettled()) {
            for (const BinaryTrade& t : settled)
                s.liveByTradeId.remove(t.id);
            if (incoming.isSettled())
                s.liveByTradeId.remove(incoming.id);
        }
        s.trades = next;
        s.resultOverlays = mergeResultOverlays(s.resultOverlays, overlays);
        s.sessionTradeCounts = countsAfterSettled(s.sessionTradeCounts, settled, incoming);
        s.now = at;
        return s;
    });
    scheduleResultOverlayExpiry(overlays);
    playSettlementSounds(settled);
    if (!settled.isEmpty()) {
        // The wallet is read after a delay of 800 ms instead of at once, through a one-shot timer
        // that posts the same event as placing a trade does.
        QPointer<BinaryTradingBloc> self(this);
        startTimer(kSettledWalletDelay, false, [self] {
            if (self)
                self->add(BinaryWalletReadDue{1});
        });
    }
    // A trade first heard of through the channel also has to start the polling, not only one
    // placed here.
    if (state().hasOpenTrades())
        ensureTickTimer();
}

} // namespace brakenvale::binary
