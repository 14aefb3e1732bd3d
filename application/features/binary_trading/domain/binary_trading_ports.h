#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the binary trading state holder uses of the rest of the engine, each behind a small
// interface so that tests drive it with fakes and a clock of their own.
namespace brakenvale::binary {

// The "binary_trades" channel of the engine's account stream, and its wallet messages.
class BinaryTradesChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> connect() = 0;
    virtual void subscribeBinaryTrades(const QStringList& symbols) = 0;
    virtual void unsubscribeBinaryTrades(const QStringList& symbols) = 0;

Q_SIGNALS:
    // The whole event as the account stream routed it to binary trading.
    void binaryTradeEvents(const brakenvale::BinaryTradeStreamMessage& event);
    void walletUpdated(const brakenvale::WalletUpdatedStreamMessage& message);
};

// The trade sounds of binary trading; none is awaited by the caller.
class BinaryTradeSounds {
public:
    virtual ~BinaryTradeSounds() = default;
    virtual void playPlaced() = 0;
    virtual void playFail() = 0;
    virtual void playExpired() = 0;
    virtual void playProfit() = 0;
    // True at most once per trade id within the engine's settlement window.
    virtual bool claimSettlementSound(qint64 tradeId) = 0;
};

// Timers and the clock. A timer's callback runs on the UI thread; a cancelled or finished timer
// never fires again.
class BinaryScheduler {
public:
    virtual ~BinaryScheduler() = default;
    virtual quint64 start(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire) = 0;
    virtual void cancel(quint64 timer) = 0;
    virtual QDateTime now() const = 0;
};

// QTimer-backed, with the system clock.
std::unique_ptr<BinaryScheduler> makeQtBinaryScheduler();

// The engine's live prices as the binary price card shows them (the market watch's quotes, then
// its rows), and a signal whenever they may have moved.
class BinaryLivePrices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The price of a symbol (trimmed, upper case) when one above 0 is known.
    virtual std::optional<double> priceOf(const QString& symbol) const = 0;

Q_SIGNALS:
    void changed();
};

// The wallet's equity and binary profit and loss.
struct BinaryWalletFigures {
    double equity = 0;
    double binaryPnl = 0;
};

// What the session knows: the stored role and profile id.
struct BinarySessionFacts {
    // The stored role: none when no usable one is stored.
    std::function<std::optional<QString>()> storedRole = [] { return std::optional<QString>(); };
    // The stored profile id, a positive number or none.
    std::function<std::optional<qint64>()> profileId = [] { return std::optional<qint64>(); };
};

} // namespace brakenvale::binary
