#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Live-quote subscriptions counted per symbol across every screen of the engine that holds one
// (the market watch keeps the count): a symbol is unsubscribed only when its last holder lets
// go and no market watch row shows it. Each hold is balanced by one release.
class LiveQuoteHolds {
public:
    virtual ~LiveQuoteHolds() = default;
    virtual void hold(const QStringList& symbols) = 0;
    virtual void release(const QStringList& symbols) = 0;
};

// The price connection as one chart uses it.
class ChartPriceFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isConnected() const = 0;
    // Starts the live-data session for the price and order connections.
    virtual QCoro::Task<> startLiveSession() = 0;
    // Connects the price connection and holds the symbol's quotes; the failure's text, if any.
    virtual QCoro::Task<std::optional<QString>> connectAndHold(QString symbol) = 0;
    virtual void release(const QString& symbol) = 0;

Q_SIGNALS:
    // One price tick of any symbol (the symbol as the stream sent it).
    void tick(const QString& symbol, double ask, double bid, double last);
};

} // namespace brakenvale
