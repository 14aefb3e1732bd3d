#pragma once

#include "core/ws_service/ws_frame.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/orders_stream_delivery.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace brakenvale {

class OrdersStreamPageRegistry;
class WSService;

// The hub of the account connection of one engine. It owns no socket: it listens to the
// "stream" connection, subscribes the account channels on every open while a user is signed
// in, names and routes every event to one handler, and puts the typed message on the signal of
// its kind. Book messages go first, synchronously, to the page registry; every signal is
// delivered after the frame has been handled (queued), so a screen that does both sees each
// message twice and must merge it idempotently.
class OrdersStreamService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        WSService& connection;
        OrdersStreamPageRegistry& pages;
        SupportChatRealtimeBus* supportChat = nullptr;
        // Whether a user is signed in now (the stored logged-in flag).
        std::function<bool()> isSignedIn = [] { return false; };
        // The signed-in profile id for the support chat's own-message test (0 when none).
        std::function<qint64()> ownProfileId = [] { return qint64(0); };
        // What each decoded event stands for; without one every event is dropped, logged.
        OrdersStreamEventReader readEvent{};
    };

    explicit OrdersStreamService(Dependencies dependencies, QObject* parent = nullptr);
    ~OrdersStreamService() override;

    // Starts listening and connecting when signed in or already connected; again: replaces the
    // frame listener.
    QCoro::Task<> connect();
    // Stops listening, forgets the binary symbols, empties the page registry and closes the
    // connection by hand (no reconnect until the next connect).
    QCoro::Task<> disconnect();
    void subscribeBinaryTrades(const QStringList& symbols);
    void unsubscribeBinaryTrades(const QStringList& symbols);

    bool isActive() const { return m_active; }
    const QStringList& binarySymbols() const { return m_binarySymbols; }

    // The handling of one frame (the connection's listener; tests feed frames directly).
    void handleFrame(const WsFrame& frame);

    // The messages this service writes.
    static QJsonObject channelSubscription();
    static QJsonObject binaryChannelSubscription();

Q_SIGNALS:
    void messages(const brakenvale::OrderStreamMessage& message);
    void feedItems(const brakenvale::AccountStreamFeedItem& item);
    void positionMessages(const brakenvale::PositionStreamMessage& message);
    void dealMessages(const brakenvale::DealStreamMessage& message);
    void walletCreditMessages(const brakenvale::WalletCreditStreamMessage& message);
    void walletUpdatedMessages(const brakenvale::WalletUpdatedStreamMessage& message);
    void rejectionLogMessages(const brakenvale::RejectionLogStreamMessage& message);
    void marketStatusMessages(const brakenvale::MarketStatusStreamMessage& message);
    void scriptQuantityMessages(const brakenvale::ScriptQuantityStreamMessage& message);
    void brokerageMessages(const brakenvale::BrokerageStreamMessage& message);
    void binaryTradeMessages(const brakenvale::BinaryTradeStreamMessage& message);
    // The server ended this session (the user deactivated or locked, or the session logged out
    // from Active Sessions); `reason` is the server's words for the person, never blank.
    void sessionEnded(const QString& reason);

private:
    void subscribeChannels();
    // Book messages go to the page registry now, support chat events to its bus, every other
    // message to its signal after the frame.
    void deliver(const OrdersStreamDelivery& delivery);
    void stopListening();
    // Delivers `signal(value)` after the current frame.
    template <class Message>
    void later(void (OrdersStreamService::*signal)(const Message&), Message message);

    Dependencies m_deps;
    QStringList m_binarySymbols;
    QMetaObject::Connection m_frames;
    bool m_active = false;
};

} // namespace brakenvale
