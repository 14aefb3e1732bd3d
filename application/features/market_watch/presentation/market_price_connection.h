#pragma once

#include "core/ws_service/ws_frame.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>

namespace brakenvale {

class WSService;

// What the market watch uses of the price connection; the market instance of WSService in the
// application, a fake in tests.
class MarketPriceConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isConnected() const = 0;
    virtual QCoro::Task<> connect() = 0;
    virtual QCoro::Task<> disconnect(bool allowReconnect) = 0;
    virtual void send(const QJsonObject& message) = 0;
    virtual void subscribeToTickers(const QStringList& symbols) = 0;
    // The single connect callback, called after every successful connect (empty to remove).
    virtual void setOnConnected(std::function<void()> callback) = 0;
    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    void frameReceived(const brakenvale::WsFrame& frame);
};

// The price connection over the engine's market WSService.
class WsMarketPriceConnection final : public MarketPriceConnection {
    Q_OBJECT
public:
    explicit WsMarketPriceConnection(WSService& service, QObject* parent = nullptr);

    bool isConnected() const override;
    QCoro::Task<> connect() override;
    QCoro::Task<> disconnect(bool allowReconnect) override;
    void send(const QJsonObject& message) override;
    void subscribeToTickers(const QStringList& symbols) override;
    void setOnConnected(std::function<void()> callback) override;
    QCoro::Task<> dispose() override;

private:
    WSService& m_service;
};

} // namespace brakenvale
