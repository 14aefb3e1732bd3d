#pragma once

#include "core/state/bloc.h"
#include "features/binary_trading/domain/binary_repository.h"
#include "features/binary_trading/domain/binary_stream_messages.h"
#include "features/binary_trading/domain/binary_trading_ports.h"
#include "features/binary_trading/presentation/binary_trading_state.h"

#include <QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::binary {

struct BinaryTradingStarted {
    QString initialSymbol{};
};
struct BinarySymbolSelected {
    qint64 symbolId = 0;
};
struct BinarySymbolsRefreshRequested {};
struct BinaryTimeframeStepped {
    int steps = 0;
};
struct BinaryTimeframeSelected {
    qint64 timeframeId = 0;
};
struct BinaryTicketDurationSet {
    qint64 seconds = 0;
};
struct BinaryStakeStepped {
    int steps = 0;
};
struct BinaryStakeSet {
    double stake = 0;
};
struct BinaryTradePlaced {
    QString direction{};
};
struct BinaryTradesLoadMore {};
struct BinaryTradingTick {};
struct BinaryMessageCleared {};
struct BinaryTradeStreamReceived {
    BinaryTradeStreamMessage message{};
};
struct BinaryTradeResultDismissed {
    qint64 tradeId = 0;
};
struct BinaryWalletBalanceUpdated {
    std::optional<double> equity{};
    std::optional<double> binaryPnl{};
};
struct BinaryChartTimeframeChanged {
    std::chrono::seconds timeframe{0};
};
struct BinaryWindowKeySelected {
    QString windowKey{};
};
// Posted by the holder's own timers: a wallet re-read is due (attempt 1 or 2).
struct BinaryWalletReadDue {
    int attempt = 1;
};

// The state holder of one binary trading workspace: loads the catalogue and the trade list,
// keeps the ticket within the timeframe's limits, places trades, follows the user's trades on the
// "binary_trades" channel, turns settlements into overlays, counts and sounds, keeps the wallet
// figures and polls page 1 once a second while a trade is open. Handlers start at once and
// overlap; `placing`, the poll flag and the symbol-refresh flag keep the long work single.
// Timers and stream listeners only post events; closing cancels them all and releases the
// channel's symbol.
class BinaryTradingBloc
    : public Bloc<BinaryTradingState, BinaryTradingStarted, BinarySymbolSelected, BinarySymbolsRefreshRequested,
                  BinaryTimeframeStepped, BinaryTimeframeSelected, BinaryTicketDurationSet, BinaryStakeStepped,
                  BinaryStakeSet, BinaryTradePlaced, BinaryTradesLoadMore, BinaryTradingTick, BinaryMessageCleared,
                  BinaryTradeStreamReceived, BinaryTradeResultDismissed, BinaryWalletBalanceUpdated,
                  BinaryChartTimeframeChanged, BinaryWindowKeySelected, BinaryWalletReadDue> {
public:
    static constexpr int kMaxCatalogPages = 50;
    static constexpr std::chrono::milliseconds kTick{1000};
    static constexpr std::chrono::milliseconds kOverlayLife{3000};
    static constexpr std::chrono::milliseconds kSettledWalletDelay{800};
    static constexpr std::chrono::milliseconds kWalletRetryDelay{400};
    static constexpr std::chrono::milliseconds kStreamPnlFreshness{3000};

    struct Dependencies {
        std::shared_ptr<GetBinarySymbols> getSymbols{};
        std::shared_ptr<GetBinaryTimeframes> getTimeframes{};
        std::shared_ptr<GetBinaryTrades> getTrades{};
        std::shared_ptr<PlaceBinaryTrade> placeTrade{};
        std::function<QCoro::Task<Result<BinaryWalletFigures>>()> readWallet;
        BinaryTradesChannel* channel = nullptr; // required; outlives the holder
        BinaryTradeSounds* sounds = nullptr;    // none: silent
        std::shared_ptr<BinaryScheduler> scheduler{};
        BinarySessionFacts session{};
    };

    explicit BinaryTradingBloc(Dependencies deps, QObject* parent = nullptr);
    ~BinaryTradingBloc() override;

    // Diagnostics and tests.
    bool tickRunning() const { return m_tickTimer != 0; }
    QString subscribedSymbol() const { return m_subscribedSymbol; }
    qsizetype pendingTimers() const { return m_timers.size(); }

private:
    using Emit = Emitter<BinaryTradingState>;

    QCoro::Task<> onStarted(BinaryTradingStarted event, Emit emit);
    QCoro::Task<> onSymbolsRefresh(Emit emit);
    QCoro::Task<> onPlaceTrade(BinaryTradePlaced event, Emit emit);
    QCoro::Task<> onLoadMore(Emit emit);
    QCoro::Task<> onTick(Emit emit);
    QCoro::Task<> onWalletReadDue(BinaryWalletReadDue event, Emit emit);
    void onStreamReceived(const BinaryTradeStreamMessage& message, const Emit& emit);
    QCoro::Task<> refreshHistory(int page, bool replace, bool silent, Emit emit);
    QCoro::Task<Result<QList<BinarySymbol>>> loadAllSymbols(Emit emit);
    QCoro::Task<Result<QList<BinaryTimeframe>>> loadAllTimeframes(Emit emit);
    QCoro::Task<> readWalletOnce(int attempt, Emit emit);
    void applyTicketDuration(qint64 seconds, const Emit& emit);
    void syncSubscription(const QString& symbol);
    bool sessionAllowsPlaceTrade() const;
    void ensureTickTimer();
    void stopTickTimerIfIdle();
    void scheduleResultOverlayExpiry(const QList<BinaryTrade>& overlays);
    void playSettlementSounds(const QList<BinaryTrade>& trades);
    void onWalletMessage(const WalletUpdatedStreamMessage& message);
    quint64 startTimer(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire);
    void cancelTimer(quint64 timer);
    void releaseAll();
    QDateTime now() const { return m_deps.scheduler->now(); }

    Dependencies m_deps;
    quint64 m_tickTimer = 0;
    QSet<quint64> m_timers;
    QHash<qint64, quint64> m_overlayTimers;
    QSet<qint64> m_soundedSettlementIds;
    QString m_subscribedSymbol;
    bool m_tickRefreshInFlight = false;
    bool m_symbolsRefreshInFlight = false;
    std::optional<QDateTime> m_lastSocketBinaryPnlAt;
    QMetaObject::Connection m_tradeMessages;
    QMetaObject::Connection m_walletMessages;
    bool m_released = false;
};

// The state's ticket rules, shared by the holder and its tests.
double clampBinaryStake(double stake, const BinaryTimeframe& timeframe);
double binaryStakeStep(const BinaryTimeframe& timeframe);

} // namespace brakenvale::binary
