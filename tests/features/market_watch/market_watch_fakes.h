#pragma once

#include "core/socket/market_data_repository.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/presentation/market_price_connection.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace brakenvale::market_watch_test {

// A price connection that is driven by the test: frames are pushed with `deliver`.
class FakePriceConnection final : public MarketPriceConnection {
public:
    bool connected = false;
    bool connectSucceeds = true;
    int connects = 0;
    int disconnects = 0;
    int disposes = 0;
    QList<QJsonObject> sent;
    QList<QStringList> tickerSends;
    std::function<void()> onConnected;

    bool isConnected() const override { return connected; }
    QCoro::Task<> connect() override {
        ++connects;
        connected = connectSucceeds;
        // Runs inside connect and after the flag is set, so the callback already sees isConnected
        // as true; a refused connect skips it.
        if (connected && onConnected)
            onConnected();
        co_return;
    }
    QCoro::Task<> disconnect(bool) override {
        ++disconnects;
        connected = false;
        co_return;
    }
    void send(const QJsonObject& message) override { sent.append(message); }
    void subscribeToTickers(const QStringList& symbols) override { tickerSends.append(symbols); }
    // One slot: a later callback replaces the earlier one.
    void setOnConnected(std::function<void()> callback) override { onConnected = std::move(callback); }
    QCoro::Task<> dispose() override {
        ++disposes;
        co_return;
    }
    void deliver(const WsFrame& frame) { Q_EMIT frameReceived(frame); }
};

class FakeMarketData final : public MarketDataRepository {
public:
    QList<QStringList> subscribes;
    QList<QStringList> unsubscribes;
    // Returns this same object, so subscriptions made through ticks land in the same lists.
    MarketDataRepository& ticks() override { return *this; }
    void subscribe(const QStringList& symbols) override { subscribes.append(symbols); }
    void unsubscribe(const QStringList& symbols) override { unsubscribes.append(symbols); }
    QCoro::Task<> ensureConnected() override { co_return; }
};

// Answers every lookup at once with the scripted answer.
class FakeSymbolSettings final : public SymbolSettingsDatasource {
public:
    int calls = 0;
    std::optional<Result<std::optional<SymbolSetting>>> answer;
    QCoro::Task<Result<std::optional<SymbolSetting>>> findSymbolSetting(QString, std::optional<qint64>, QString,
                                                                        qint64) override {
        ++calls;
        // The answer is copied, not consumed, so repeated lookups get the same one. With nothing
        // scripted the lookup fails.
        if (answer)
            co_return Result<std::optional<SymbolSetting>>(*answer);
        co_return Result<std::optional<SymbolSetting>>(Failure(FailureKind::server, QStringLiteral("down")));
    }
};

} // namespace brakenvale::market_watch_test
