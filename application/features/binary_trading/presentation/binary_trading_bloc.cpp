/*
 * Turns binary trading events into state changes, through handlers set up in the constructor, and
 * looks after what must be given back at the end: timers, stream connections and the symbol
 * subscription. Timers started through startTimer are recorded, so that releaseAll can cancel
 * those still waiting. One symbol is subscribed at a time. Wallet figures come from a read and
 * from stream messages; both are turned into the same update event, and a recent profit and loss
 * from the stream takes precedence over the one read.
 */
#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include "core/utils/user_roles.h"
#include "features/binary_trading/presentation/binary_trading_bloc_internal.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace brakenvale::binary {

Q_LOGGING_CATEGORY(lcBinary, "brakenvale.binary")

namespace {

void logWalletFailure(const QString& message) {
    qCDebug(lcBinary, "[binary] Binary wallet balance fetch failed: %s", qPrintable(message));
}

} // namespace

// With limits of 10 and 500, a stake of 3 becomes 10 and 900 becomes 500. The maximum is applied
// last, so it wins if the two limits ever cross.
double clampBinaryStake(double stake, const BinaryTimeframe& timeframe) {
    if (stake < timeframe.minStake)
        stake = timeframe.minStake;
    if (stake > timeframe.maxStake)
        stake = timeframe.maxStake;
    return stake;
}

// The step follows the size of the minimum stake: a minimum of 5 steps by 1, 25 by 10 and 250 by
// 100.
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
    // Closing releases everything at once, without waiting for destruction; the destructor makes
    // the same call for a holder that was not closed, and the second call does nothing.
    QObject::connect(this, &StateHolder::closed, this, [this] { releaseAll(); });

    on<BinaryTradingStarted>([this](BinaryTradingStarted e, Emit emit) { return onStarted(std::move(e), emit); });
    on<BinarySymbolSelected>([this](BinarySymbolSelected e, Emit emit) {
        emit.update([&](BinaryTradingState s) {
            s.selectedSymbolId = e.symbolId;
            s.now = now();
            return s;
        });
        // Read after the update, so it resolves the newly selected id. When no symbol is found,
        // the empty text ends the current subscription.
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
        // An unknown or disabled timeframe leaves the selection as it was.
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
        // One step is 10 seconds, counted from the duration on display: 60 with -2 steps asks for
        // 40. Widening before the multiplication keeps a large step count from overflowing an int.
        applyTicketDuration(state().displayDurationSeconds() + qint64(e.steps) * 10, emit);
    });
    on<BinaryStakeStepped>([this](BinaryStakeStepped e, Emit emit) {
        const std::optional<BinaryTimeframe> timeframe = state().selectedTimeframe();
        if (!timeframe)
            return;
        emit.update([&](BinaryTradingState s) {
            // The stepped stake is clamped too: with limits of 10 and 500, three steps up from 490
            // give 520, which is cut to 500.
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
        // Taking the entry out yields 0 when this trade has no timer. A waiting one is cancelled,
        // as its overlay is removed just below.
        if (const quint64 timer = m_overlayTimers.take(e.tradeId))
            cancelTimer(timer);
        emit.update([&](BinaryTradingState s) {
            s.resultOverlays.removeIf([&e](const BinaryTrade& t) { return t.id == e.tradeId; });
            return s;
        });
    });
    on<BinaryWalletBalanceUpdated>([this](BinaryWalletBalanceUpdated e, Emit emit) {
        emit.update([&](BinaryTradingState s) {
            // An update may carry just one of the two figures; the absent one keeps its last
            // value.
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
        // Brought to trimmed lower case before both the lookup and the comparison, so another
        // spelling of the current key causes no update.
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
    // The callback needs the timer's number, which is known once start has returned, so both share
    // a holder that is filled in by the assignment below.
    auto id = std::make_shared<quint64>(0);
    *id = m_deps.scheduler->start(delay, repeating, [self, id, repeating, fire = std::move(fire)] {
        // The scheduler may fire after this object is closed or destroyed; the guarded pointer
        // makes that harmless.
        if (!self || self->isClosed())
            return;
        // A one-shot timer is struck off before its callback, leaving the record correct if that
        // callback starts another timer.
        if (!repeating)
            self->m_timers.remove(*id);
        fire();
    });
    m_timers.insert(*id);
    return *id;
}

// Accepts 0 as no timer, so callers can pass an unset number.
void BinaryTradingBloc::cancelTimer(quint64 timer) {
    if (timer == 0)
        return;
    m_timers.remove(timer);
    m_deps.scheduler->cancel(timer);
}

void BinaryTradingBloc::releaseAll() {
    if (m_released)
        return;
    // Set first, so a repeated call cannot cancel or unsubscribe twice.
    m_released = true;
    for (quint64 timer : std::as_const(m_timers))
        m_deps.scheduler->cancel(timer);
    m_timers.clear();
    m_tickTimer = 0;
    m_overlayTimers.clear();
    m_soundedSettlementIds.clear();
    QObject::disconnect(m_tradeMessages);
    QObject::disconnect(m_walletMessages);
    // Uses the symbol before it is cleared below; with none subscribed, nothing is sent.
    if (!m_subscribedSymbol.isEmpty() && m_deps.channel)
        m_deps.channel->unsubscribeBinaryTrades({m_subscribedSymbol});
    m_subscribedSymbol.clear();
}

// The old symbol is dropped before the new one is requested, and an unchanged symbol sends
// nothing. The comparison respects case, so the same name in other letters counts as a change.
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
    // A session without a role function is treated like one with no stored role.
    const std::optional<QString> role = m_deps.session.storedRole ? m_deps.session.storedRole() : std::nullopt;
    // Without a stored role the server decides.
    if (!role)
        return true;
    return UserRoles::allowsBinaryPlaceTradeSession(*role);
}

QCoro::Task<> BinaryTradingBloc::onWalletReadDue(BinaryWalletReadDue event, Emit emit) {
    auto reading = readWalletOnce(event.attempt, emit);
    co_await reading;
}

// Does nothing without a wallet reader. A failed read is logged and leaves the shown figures
// alone; attempt 1 schedules one more try as attempt 2, and a failure of that one ends the
// sequence.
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
            // The retry goes in as a new event because this emitter belongs to the event being
            // handled now. The pointer is checked as the holder may be gone by then.
            startTimer(kWalletRetryDelay, false, [self] {
                if (self)
                    self->add(BinaryWalletReadDue{2});
            });
        }
        co_return;
    }
    // Age is measured once the reply is in, so a stream message that arrived during the read
    // counts as well. While it is fresh, the read supplies equity alone and cannot overwrite a
    // newer profit and loss.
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
    // Messages for another profile are dropped before the time below is recorded, so they cannot
    // hold back this profile's reads. Without a positive stored id, messages for any profile are
    // accepted.
    if (profile && *profile > 0 && message.profileId != *profile)
        return;
    // Recorded just for messages with a profit and loss; one with equity alone must not make a
    // later read skip that figure.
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
