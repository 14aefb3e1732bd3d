#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include "core/utils/user_roles.h"
#include "features/binary_trading/data/binary_trades_stream_protocol.h"
#include "features/binary_trading/domain/binary_trade_lists.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace brakenvale::binary {

Q_LOGGING_CATEGORY(lcBinary, "brakenvale.binary")

namespace {

void logWalletFailure(const QString& message) {
    qCDebug(lcBinary, "[binary] Binary wallet balance fetch failed: %s", qPrintable(message));
}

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

BinarySessionTradeCounts countsAfterSettled(BinarySessionTradeCounts counts, const QList<BinaryTrade>& settled,
                                            const std::optional<BinaryTrade>& alsoSettled = std::nullopt) {
    for (const BinaryTrade& trade : settled)
        counts = counts.recordExecuted(trade.id);
    if (alsoSettled && alsoSettled->isSettled())
        counts = counts.recordExecuted(alsoSettled->id);
    return counts;
}

QString titleKey(const BinarySymbol& symbol) {
    const QString title = symbol.title.trimmed().isEmpty() ? symbol.symbol : symbol.title.trimmed();
    return formatBinarySymbolTitle(title).trimmed().toUpper();
}

std::optional<BinarySymbol> pickTradable(const QList<BinarySymbol>& symbols) {
    for (const BinarySymbol& symbol : symbols) {
        if (symbol.allowTrade && symbol.status == u"OPEN")
            return symbol;
    }
    if (!symbols.isEmpty())
        return symbols.first();
    return std::nullopt;
}

QList<BinaryTimeframe> enabledTimeframes(const QList<BinaryTimeframe>& timeframes) {
    QList<BinaryTimeframe> out;
    for (const BinaryTimeframe& timeframe : timeframes) {
        if (timeframe.enabled)
            out.append(timeframe);
    }
    return out;
}

double stakeFor(double stake, const BinaryTimeframe& timeframe) {
    return clampBinaryStake(stake > 0 ? stake : timeframe.minStake, timeframe);
}

// Pages 1 to 50 while each says there is a next one; a failure ends the load and drops what was
// gathered.
template <class T>
QCoro::Task<Result<QList<T>>> loadAllPages(std::function<QCoro::Task<Result<BinaryPage<T>>>(int)> fetch,
                                           Emitter<BinaryTradingState> emit) {
    QList<T> all;
    for (int page = 1; page <= BinaryTradingBloc::kMaxCatalogPages; ++page) {
        auto loading = fetch(page);
        Result<BinaryPage<T>> result = co_await loading;
        if (!emit.isActive())
            co_return Failure(UnknownFailure(QString()));
        if (result.isFailure())
            co_return Failure(result.failure());
        all.append(result.value().items);
        if (!result.value().hasNextPage)
            break;
    }
    co_return all;
}

} // namespace

double clampBinaryStake(double stake, const BinaryTimeframe& timeframe) {
    if (stake < timeframe.minStake)
        stake = timeframe.minStake;
    if (stake > timeframe.maxStake)
        stake = timeframe.maxStake;
    return stake;
}

double binaryStakeStep(const BinaryTimeframe& timeframe) {
    if (timeframe.minStake >= 100)
        return 100;
    if (timeframe.minStake >= 10)
        return 10;
    return 1;
}

BinaryTradingBloc::BinaryTradingBloc(Dependencies deps, QObject* parent)
    : Bloc(BinaryTradingState{}, parent), m_deps(std::move(deps)) {
    BinaryTradingState initial;
    initial.now = now();
    emitState(initial);
    QObject::connect(this, &StateHolder::closed, this, [this] { releaseAll(); });

    on<BinaryTradingStarted>([this](BinaryTradingStarted e, Emit emit) { return onStarted(std::move(e), emit); });
    on<BinarySymbolSelected>([this](BinarySymbolSelected e, Emit emit) {
        emit.update([&](BinaryTradingState s) {
            s.selectedSymbolId = e.symbolId;
            s.now = now();
            return s;
        });
        const std::optional<BinarySymbol> symbol = state().selectedSymbol();
        syncSubscription(symbol ? symbol->symbol : QString());
    });
    on<BinarySymbolsRefreshRequested>(
        [this](BinarySymbolsRefreshRequested, Emit emit) { return onSymbolsRefresh(emit); });
    on<BinaryTimeframeSelected>([this](BinaryTimeframeSelected e, Emit emit) {
        std::optional<BinaryTimeframe> found;
        for (const BinaryTimeframe& timeframe : state().timeframes) {
            if (timeframe.id == e.timeframeId)
                found = timeframe;
        }
        if (!found || !found->enabled)
            return;
        emit.update([&](BinaryTradingState s) {
            s.selectedTimeframeId = found->id;
            s.ticketDurationSeconds = found->durationSeconds;
            s.stake = stakeFor(s.stake, *found);
            s.now = now();
            return s;
        });
    });
    on<BinaryTicketDurationSet>([this](BinaryTicketDurationSet e, Emit emit) { applyTicketDuration(e.seconds, emit); });
    on<BinaryTimeframeStepped>([this](BinaryTimeframeStepped e, Emit emit) {
        if (e.steps == 0)
            return;
        applyTicketDuration(state().displayDurationSeconds() + qint64(e.steps) * 10, emit);
    });
    on<BinaryStakeStepped>([this](BinaryStakeStepped e, Emit emit) {
        const std::optional<BinaryTimeframe> timeframe = state().selectedTimeframe();
        if (!timeframe)
            return;
        emit.update([&](BinaryTradingState s) {
            s.stake = clampBinaryStake(s.stake + e.steps * binaryStakeStep(*timeframe), *timeframe);
            s.now = now();
            return s;
        });
    });
    on<BinaryStakeSet>([this](BinaryStakeSet e, Emit emit) {
        const std::optional<BinaryTimeframe> timeframe = state().selectedTimeframe();
        if (!timeframe)
            return;
        emit.update([&](BinaryTradingState s) {
            s.stake = clampBinaryStake(e.stake, *timeframe);
            s.now = now();
            return s;
        });
    });
    on<BinaryTradePlaced>([this](BinaryTradePlaced e, Emit emit) { return onPlaceTrade(std::move(e), emit); });
    on<BinaryTradesLoadMore>([this](BinaryTradesLoadMore, Emit emit) { return onLoadMore(emit); });
    on<BinaryTradingTick>([this](BinaryTradingTick, Emit emit) { return onTick(emit); });
    on<BinaryMessageCleared>([](BinaryMessageCleared, Emit emit) {
        emit.update([](BinaryTradingState s) {
            s.errorMessage.reset();
            return s;
        });
    });
    on<BinaryTradeStreamReceived>(
        [this](BinaryTradeStreamReceived e, Emit emit) { onStreamReceived(e.message, emit); });
    on<BinaryTradeResultDismissed>([this](BinaryTradeResultDismissed e, Emit emit) {
        if (const quint64 timer = m_overlayTimers.take(e.tradeId))
            cancelTimer(timer);
        emit.update([&](BinaryTradingState s) {
            s.resultOverlays.removeIf([&e](const BinaryTrade& t) { return t.id == e.tradeId; });
            return s;
        });
    });
    on<BinaryWalletBalanceUpdated>([this](BinaryWalletBalanceUpdated e, Emit emit) {
        emit.update([&](BinaryTradingState s) {
            if (e.equity)
                s.equity = e.equity;
            if (e.binaryPnl)
                s.binaryPnl = e.binaryPnl;
            s.now = now();
            return s;
        });
    });
    on<BinaryChartTimeframeChanged>([this](BinaryChartTimeframeChanged e, Emit emit) {
        if (e.timeframe.count() <= 0 || e.timeframe == state().chartTimeframe)
            return;
        emit.update([&](BinaryTradingState s) {
            s.chartTimeframe = e.timeframe;
            s.now = now();
            return s;
        });
    });
    on<BinaryWindowKeySelected>([this](BinaryWindowKeySelected e, Emit emit) {
        const QString key = e.windowKey.trimmed().toLower();
        if (!binaryWindowKeys().contains(key) || key == state().selectedWindowKey)
            return;
        emit.update([&](BinaryTradingState s) {
            s.selectedWindowKey = key;
            s.now = now();
            return s;
        });
    });
    on<BinaryWalletReadDue>([this](BinaryWalletReadDue e, Emit emit) { return onWalletReadDue(e, emit); });
}

BinaryTradingBloc::~BinaryTradingBloc() {
    releaseAll();
}

quint64 BinaryTradingBloc::startTimer(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire) {
    QPointer<BinaryTradingBloc> self(this);
    auto id = std::make_shared<quint64>(0);
    *id = m_deps.scheduler->start(delay, repeating, [self, id, repeating, fire = std::move(fire)] {
        if (!self || self->isClosed())
            return;
        if (!repeating)
            self->m_timers.remove(*id);
        fire();
    });
    m_timers.insert(*id);
    return *id;
}

void BinaryTradingBloc::cancelTimer(quint64 timer) {
    if (timer == 0)
        return;
    m_timers.remove(timer);
    m_deps.scheduler->cancel(timer);
}

void BinaryTradingBloc::releaseAll() {
    if (m_released)
        return;
    m_released = true;
    for (quint64 timer : std::as_const(m_timers))
        m_deps.scheduler->cancel(timer);
    m_timers.clear();
    m_tickTimer = 0;
    m_overlayTimers.clear();
    m_soundedSettlementIds.clear();
    QObject::disconnect(m_tradeMessages);
    QObject::disconnect(m_walletMessages);
    if (!m_subscribedSymbol.isEmpty() && m_deps.channel)
        m_deps.channel->unsubscribeBinaryTrades({m_subscribedSymbol});
    m_subscribedSymbol.clear();
}

void BinaryTradingBloc::syncSubscription(const QString& symbol) {
    const QString wanted = symbol.trimmed();
    if (wanted == m_subscribedSymbol)
        return;
    if (!m_subscribedSymbol.isEmpty())
        m_deps.channel->unsubscribeBinaryTrades({m_subscribedSymbol});
    m_subscribedSymbol = wanted;
    if (!wanted.isEmpty())
        m_deps.channel->subscribeBinaryTrades({wanted});
}

bool BinaryTradingBloc::sessionAllowsPlaceTrade() const {
    const std::optional<QString> role = m_deps.session.storedRole ? m_deps.session.storedRole() : std::nullopt;
    // Without a stored role the server decides.
    if (!role)
        return true;
    return UserRoles::allowsBinaryPlaceTradeSession(*role);
}

QCoro::Task<Result<QList<BinarySymbol>>> BinaryTradingBloc::loadAllSymbols(Emit emit) {
    std::shared_ptr<GetBinarySymbols> get = m_deps.getSymbols;
    auto loading = loadAllPages<BinarySymbol>(
        [get](int page) {
            return (*get)(GetBinarySymbolsParams{page, 50, true});
        },
        emit);
    Result<QList<BinarySymbol>> all = co_await loading;
    if (all.isFailure())
        co_return Failure(all.failure());
    QList<BinarySymbol> kept;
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
        emit);
    Result<QList<BinaryTimeframe>> all = co_await loading;
    if (all.isFailure())
        co_return Failure(all.failure());
    QList<BinaryTimeframe> kept = enabledTimeframes(all.value());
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
    auto history = refreshHistory(1, true, false, emit);
    co_await history;
    if (!emit.isActive())
        co_return;
    if (state().hasOpenTrades())
        ensureTickTimer();
}

QCoro::Task<> BinaryTradingBloc::onSymbolsRefresh(Emit emit) {
    if (m_symbolsRefreshInFlight)
        co_return;
    m_symbolsRefreshInFlight = true;
    auto loading = loadAllSymbols(emit);
    Result<QList<BinarySymbol>> symbols = co_await loading;
    if (!emit.isActive())
        co_return;
    m_symbolsRefreshInFlight = false;
    if (symbols.isFailure() || symbols.value().isEmpty())
        co_return;
    const QList<BinarySymbol> list = symbols.value();
    emit.update([&](BinaryTradingState s) {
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
    const std::optional<BinarySymbol> selected = state().selectedSymbol();
    syncSubscription(selected ? selected->symbol : QString());
}

void BinaryTradingBloc::applyTicketDuration(qint64 seconds, const Emit& emit) {
    const QList<BinaryTimeframe> enabled = enabledTimeframes(state().timeframes);
    if (enabled.isEmpty())
        return;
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
            s.stake = stakeFor(s.stake, *timeframe);
        }
        s.now = now();
        return s;
    });
}

QCoro::Task<> BinaryTradingBloc::onPlaceTrade(BinaryTradePlaced event, Emit emit) {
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
    if (trade.symbolId < 1)
        trade.symbolId = symbol.id;
    if (trade.assetSymbol.trimmed().isEmpty())
        trade.assetSymbol = symbol.symbol;
    if (trade.priceSymbol.trimmed().isEmpty())
        trade.priceSymbol = symbol.symbol;
    trade = enrichBinaryTradeForChart(trade, timeframe.durationSeconds, now());
    emit.update([&](BinaryTradingState s) {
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
    ensureTickTimer();
    add(BinaryWalletReadDue{1});
}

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
    scheduleResultOverlayExpiry(overlays);
    playSettlementSounds(settled);
}

QCoro::Task<> BinaryTradingBloc::onLoadMore(Emit emit) {
    if (!state().hasNextPage || state().historyLoading)
        co_return;
    auto loading = refreshHistory(int(state().pageNumber + 1), false, false, emit);
    co_await loading;
}

QCoro::Task<> BinaryTradingBloc::onTick(Emit emit) {
    emit.update([this](BinaryTradingState s) {
        s.now = now();
        return s;
    });
    if (!state().hasOpenTrades()) {
        stopTickTimerIfIdle();
        co_return;
    }
    if (m_tickRefreshInFlight)
        co_return;
    m_tickRefreshInFlight = true;
    auto polling = refreshHistory(1, false, true, emit);
    co_await polling;
    if (!emit.isActive())
        co_return;
    m_tickRefreshInFlight = false;
    if (!state().hasOpenTrades())
        stopTickTimerIfIdle();
}

void BinaryTradingBloc::ensureTickTimer() {
    if (m_tickTimer != 0 || isClosed())
        return;
    QPointer<BinaryTradingBloc> self(this);
    m_tickTimer = startTimer(kTick, true, [self] {
        if (self)
            self->add(BinaryTradingTick{});
    });
}

void BinaryTradingBloc::stopTickTimerIfIdle() {
    if (m_tickTimer == 0 || state().hasOpenTrades())
        return;
    cancelTimer(m_tickTimer);
    m_tickTimer = 0;
}

void BinaryTradingBloc::scheduleResultOverlayExpiry(const QList<BinaryTrade>& overlays) {
    QPointer<BinaryTradingBloc> self(this);
    for (const BinaryTrade& overlay : overlays) {
        const qint64 id = overlay.id;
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
        QPointer<BinaryTradingBloc> self(this);
        startTimer(kSettledWalletDelay, false, [self] {
            if (self)
                self->add(BinaryWalletReadDue{1});
        });
    }
    if (state().hasOpenTrades())
        ensureTickTimer();
}

QCoro::Task<> BinaryTradingBloc::onWalletReadDue(BinaryWalletReadDue event, Emit emit) {
    auto reading = readWalletOnce(event.attempt, emit);
    co_await reading;
}

QCoro::Task<> BinaryTradingBloc::readWalletOnce(int attempt, Emit emit) {
    if (!m_deps.readWallet)
        co_return;
    std::function<QCoro::Task<Result<BinaryWalletFigures>>()> read = m_deps.readWallet;
    auto reading = read();
    Result<BinaryWalletFigures> result = co_await reading;
    if (!emit.isActive())
        co_return;
    if (result.isFailure()) {
        logWalletFailure(result.failure().message());
        if (attempt < 2) {
            QPointer<BinaryTradingBloc> self(this);
            startTimer(kWalletRetryDelay, false, [self] {
                if (self)
                    self->add(BinaryWalletReadDue{2});
            });
        }
        co_return;
    }
    const bool streamFresh =
        m_lastSocketBinaryPnlAt && m_lastSocketBinaryPnlAt->msecsTo(now()) < kStreamPnlFreshness.count();
    BinaryWalletBalanceUpdated update;
    update.equity = result.value().equity;
    if (!streamFresh)
        update.binaryPnl = result.value().binaryPnl;
    add(update);
}

void BinaryTradingBloc::onWalletMessage(const WalletUpdatedStreamMessage& message) {
    if (isClosed())
        return;
    if (!message.hasBinaryPnl() && !message.hasEquity())
        return;
    const std::optional<qint64> profile = m_deps.session.profileId ? m_deps.session.profileId() : std::nullopt;
    if (profile && *profile > 0 && message.profileId != *profile)
        return;
    if (message.hasBinaryPnl())
        m_lastSocketBinaryPnlAt = now();
    BinaryWalletBalanceUpdated update;
    if (message.hasEquity())
        update.equity = message.equityAmount();
    if (message.hasBinaryPnl())
        update.binaryPnl = message.binaryPnlAmount();
    add(update);
}

} // namespace brakenvale::binary
