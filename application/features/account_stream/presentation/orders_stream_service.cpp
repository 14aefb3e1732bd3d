/*
 * Turns frames of the account connection into typed messages for the rest of the application, and
 * keeps the channel subscriptions in step with sign-in. connect() attaches the frame listener and
 * an on-open hook, and each open then sends the channel list again together with the remembered
 * binary symbols. A frame is decoded into events, the injected reader turns each event into
 * deliveries, and deliver() hands these to the page registry, the support chat bus or a queued
 * signal. The active flag ties these steps together: disconnect() clears it first, so an opening
 * that finishes late subscribes nothing.
 */
#include "features/account_stream/presentation/orders_stream_service.h"

#include "core/ws_service/ws_service.h"
#include "features/account_stream/domain/account_stream_logging.h"
#include "features/account_stream/domain/orders_stream_message_decoder.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"

#include <QJsonArray>

#include <exception>

namespace brakenvale {
namespace {

const char* const kAccountChannels[] = {"orders",           "positions",  "deals",         "wallet",
                                        "rejection_logs",   "financials", "notifications", "announcements",
                                        "message_settings", "messages",   "sharing",       "market_status",
                                        "groups",           "brokerage",  "support_chat"};

// Trims, drops blanks and keeps the first of equal symbols in their given order: {" A", "B", "A",
// ""} becomes {"A", "B"}. Case matters, so "a" and "A" stay two symbols.
QStringList normaliseBinarySymbols(const QStringList& symbols) {
    QStringList out;
    for (const QString& symbol : symbols) {
        const QString trimmed = symbol.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    }
    return out;
}

QJsonObject binarySymbolMessage(const char* action, const QStringList& symbols) {
    QJsonObject message;
    message.insert(QStringLiteral("action"), QString::fromLatin1(action));
    message.insert(QStringLiteral("channels"), QJsonArray{QStringLiteral("binary_trades")});
    message.insert(QStringLiteral("symbols"), QJsonArray::fromStringList(symbols));
    return message;
}

void logDroppedEvent(const QString& name, const char* what) {
    accountStreamLog(QStringLiteral("Orders stream event dropped (") + name + QStringLiteral("): ") +
                     QString::fromUtf8(what));
}

} // namespace

OrdersStreamService::OrdersStreamService(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

// The connection is only borrowed and may outlive this object, so both the frame listener and the
// on-open hook are taken off it here.
OrdersStreamService::~OrdersStreamService() {
    QObject::disconnect(m_frames);
    m_deps.connection.setOnConnected({});
}

QJsonObject OrdersStreamService::channelSubscription() {
    QJsonArray channels;
    for (const char* channel : kAccountChannels)
        channels.append(QString::fromLatin1(channel));
    QJsonObject message;
    message.insert(QStringLiteral("action"), QStringLiteral("subscribe"));
    message.insert(QStringLiteral("channels"), channels);
    return message;
}

QJsonObject OrdersStreamService::binaryChannelSubscription() {
    QJsonObject message;
    message.insert(QStringLiteral("action"), QStringLiteral("subscribe"));
    message.insert(QStringLiteral("channels"), QJsonArray{QStringLiteral("binary_trades")});
    return message;
}

// The message is taken by value and moved into the queued call, since the frame it came from is
// gone by the time the signal is emitted. With this object as the call's context, Qt drops calls
// still waiting when the service is destroyed.
template <class Message>
void OrdersStreamService::later(void (OrdersStreamService::*signal)(const Message&), Message message) {
    QMetaObject::invokeMethod(
        this,
        [this, signal, message = std::move(message)] {
            Q_EMIT(this->*signal)
            (message);
        },
        Qt::QueuedConnection);
}

void OrdersStreamService::stopListening() {
    QObject::disconnect(m_frames);
    m_frames = {};
}

QCoro::Task<> OrdersStreamService::connect() {
    // A connection that is already open is listened to even when nobody is signed in, but
    // subscribeChannels() still sends nothing until somebody is.
    if (!m_deps.isSignedIn() && !m_deps.connection.isConnected())
        co_return;
    // Set before the connection opens, because subscribeChannels() does nothing while the service
    // is inactive and the on-open hook may run during the wait.
    m_active = true;
    // Without this a second connect() would leave two listeners, and each frame would be handled
    // twice.
    stopListening();
    m_frames = QObject::connect(&m_deps.connection, &WSService::frameReceived, this,
                                [this](const WsFrame& frame) { handleFrame(frame); });
    // Guards both the hook and the code after the wait, as the service can be destroyed while the
    // connection is opening.
    QPointer<OrdersStreamService> self(this);
    m_deps.connection.setOnConnected([self] {
        if (self)
            self->subscribeChannels();
    });
    auto opening = m_deps.connection.connect();
    co_await opening;
    if (!self)
        co_return;
    // disconnect() may have run during the wait, in which case m_active is false and no
    // subscription goes out.
    if (m_active && m_deps.connection.isConnected())
        subscribeChannels();
}

QCoro::Task<> OrdersStreamService::disconnect() {
    // All local state is dropped before the wait for closing, so frames that still arrive
    // meanwhile reach no handler and a late open finds no hook.
    m_active = false;
    m_deps.connection.setOnConnected({});
    stopListening();
    m_binarySymbols.clear();
    m_deps.pages.clear();
    auto closing = m_deps.connection.disconnect();
    co_await closing;
}

// Sign-in is asked again at each open rather than remembered from connect(). The symbols are sent
// once more after the channels, so that a reopened connection regains them.
void OrdersStreamService::subscribeChannels() {
    if (!m_active || !m_deps.isSignedIn())
        return;
    m_deps.connection.send(channelSubscription());
    m_deps.connection.send(binaryChannelSubscription());
    if (!m_binarySymbols.isEmpty())
        m_deps.connection.send(binarySymbolMessage("subscribe", m_binarySymbols));
}

void OrdersStreamService::subscribeBinaryTrades(const QStringList& symbols) {
    const QStringList added = normaliseBinarySymbols(symbols);
    if (added.isEmpty())
        return;
    for (const QString& symbol : added) {
        if (!m_binarySymbols.contains(symbol))
            m_binarySymbols.append(symbol);
    }
    // Sends the whole remembered list, not just the new part: with A held, adding B sends A and B.
    // The list is kept here as well, so the next open repeats it.
    m_deps.connection.send(binarySymbolMessage("subscribe", m_binarySymbols));
}

void OrdersStreamService::unsubscribeBinaryTrades(const QStringList& symbols) {
    QStringList removed;
    for (const QString& symbol : normaliseBinarySymbols(symbols)) {
        // Only symbols that were really held are sent, so an unknown one causes no message.
        if (m_binarySymbols.removeOne(symbol))
            removed.append(symbol);
    }
    if (!removed.isEmpty())
        m_deps.connection.send(binarySymbolMessage("unsubscribe", removed));
}

void OrdersStreamService::handleFrame(const WsFrame& frame) {
    for (const QJsonObject& event : decodeOrdersStreamFrame(frame)) {
        // The try block stands inside the loop, so an event that throws is logged by name and the
        // later events of the same frame are still handled. Deliveries already made for that event
        // are not taken back.
        try {
            for (const OrdersStreamDelivery& delivery : m_deps.readEvent(event, m_deps.ownProfileId))
                deliver(delivery);
        } catch (const std::exception& error) {
            logDroppedEvent(resolveOrdersStreamEventName(event), error.what());
        }
    }
}

// For book messages the signal is queued first and the pages are called second, yet the pages see
// the message first, because the queued call waits for the event loop. A kind matched by no branch
// is ignored.
void OrdersStreamService::deliver(const OrdersStreamDelivery& delivery) {
    if (std::holds_alternative<OrdersStreamPing>(delivery)) {
        m_deps.connection.send(QJsonObject{{QStringLiteral("event"), QStringLiteral("pong")}});
    } else if (const auto* message = std::get_if<OrderStreamMessage>(&delivery)) {
        later(&OrdersStreamService::messages, *message);
        m_deps.pages.dispatch(*message);
    } else if (const auto* position = std::get_if<PositionStreamMessage>(&delivery)) {
        later(&OrdersStreamService::positionMessages, *position);
        m_deps.pages.dispatchPosition(*position);
    } else if (const auto* deal = std::get_if<DealStreamMessage>(&delivery)) {
        later(&OrdersStreamService::dealMessages, *deal);
        m_deps.pages.dispatchDeal(*deal);
    } else if (const auto* credit = std::get_if<WalletCreditStreamMessage>(&delivery)) {
        later(&OrdersStreamService::walletCreditMessages, *credit);
        m_deps.pages.dispatchWalletCredit(*credit);
    } else if (const auto* wallet = std::get_if<WalletUpdatedStreamMessage>(&delivery)) {
        later(&OrdersStreamService::walletUpdatedMessages, *wallet);
        m_deps.pages.dispatchWalletUpdated(*wallet);
    } else if (const auto* rejection = std::get_if<RejectionLogStreamMessage>(&delivery)) {
        later(&OrdersStreamService::rejectionLogMessages, *rejection);
        m_deps.pages.dispatchRejectionLog(*rejection);
    } else if (const auto* binary = std::get_if<BinaryTradeStreamMessage>(&delivery)) {
        // From here on the page registry is not involved; these kinds reach their listeners
        // through the queued signal alone.
        later(&OrdersStreamService::binaryTradeMessages, *binary);
    } else if (const auto* status = std::get_if<MarketStatusStreamMessage>(&delivery)) {
        later(&OrdersStreamService::marketStatusMessages, *status);
    } else if (const auto* quantities = std::get_if<ScriptQuantityStreamMessage>(&delivery)) {
        later(&OrdersStreamService::scriptQuantityMessages, *quantities);
    } else if (const auto* brokerage = std::get_if<BrokerageStreamMessage>(&delivery)) {
        later(&OrdersStreamService::brokerageMessages, *brokerage);
    } else if (const auto* ended = std::get_if<OrdersStreamSessionEnded>(&delivery)) {
        later(&OrdersStreamService::sessionEnded, ended->reason);
    } else if (const auto* chat = std::get_if<SupportChatWsEvent>(&delivery)) {
        // The bus is optional; without one, chat events and receipts are dropped silently.
        if (m_deps.supportChat)
            m_deps.supportChat->publish(*chat);
    } else if (const auto* receipt = std::get_if<SupportChatReceiptEvent>(&delivery)) {
        if (m_deps.supportChat)
            m_deps.supportChat->publishReceipt(*receipt);
    } else if (const auto* item = std::get_if<AccountStreamFeedItem>(&delivery)) {
        later(&OrdersStreamService::feedItems, *item);
    }
}

} // namespace brakenvale
