#include "features/account_stream/presentation/orders_stream_service.h"

#include "core/ws_service/ws_service.h"
#include "features/account_stream/data/account_stream_feed_parser.h"
#include "features/account_stream/data/account_stream_logging.h"
#include "features/account_stream/data/orders_stream_message_decoder.h"
#include "features/account_stream/data/stream_json.h"
#include "features/account_stream/data/ws_deal_payload_mapper.h"
#include "features/account_stream/data/ws_order_payload_mapper.h"
#include "features/account_stream/data/ws_settings_payload_mapper.h"
#include "features/account_stream/data/ws_wallet_payload_mapper.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"

#include <QJsonArray>

#include <exception>

namespace brakenvale {
namespace {

const char* const kAccountChannels[] = {"orders",           "positions",  "deals",         "wallet",
                                        "rejection_logs",   "financials", "notifications", "announcements",
                                        "message_settings", "messages",   "sharing",       "market_status",
                                        "groups",           "brokerage",  "support_chat"};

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

bool isWalletCreditName(const QString& name) {
    if (name == u"wallet.updated" || name == u"wallet")
        return false;
    return name.startsWith(u"wallet.credit") || name.startsWith(u"wallet.debit") || name == u"credit_transferred" ||
           name == u"debit_transferred" || name == u"credit" || name == u"debit" || name.contains(u"credit_transfer") ||
           name.contains(u"debit_transfer") || name.startsWith(u"wallet.transfer") ||
           name.startsWith(u"wallet.transaction");
}

PositionStreamEventKind positionKindFor(const QString& name, const QJsonObject& payload) {
    if (name == u"position.created")
        return PositionStreamEventKind::created;
    if (name == u"position.closed" || name == u"position.deleted")
        return PositionStreamEventKind::closed;
    if (name == u"position.updated") {
        const QString status = streamjson::textOf(payload.value(QLatin1String("status"))).trimmed().toUpper();
        return !status.isEmpty() && status != u"OPEN" ? PositionStreamEventKind::closed
                                                      : PositionStreamEventKind::updated;
    }
    return PositionStreamEventKind::unknown;
}

DealStreamEventKind dealKindFor(const QString& name) {
    if (name.contains(u"delete") || name.contains(u"removed"))
        return DealStreamEventKind::deleted;
    if (name.contains(u"opened") || name.contains(u"created") || name.endsWith(u".open") || name.endsWith(u".create"))
        return DealStreamEventKind::created;
    if (name.contains(u"closed") || name.contains(u"settled") || name.endsWith(u".close"))
        return DealStreamEventKind::closed;
    if (name.contains(u"updated") || name.contains(u"changed") || name.endsWith(u".update"))
        return DealStreamEventKind::updated;
    return DealStreamEventKind::unknown;
}

OrderStreamEventKind orderKindFor(const QString& name) {
    if (name.contains(u"reversed") || name.contains(u"deleted"))
        return OrderStreamEventKind::deleted;
    if (name.contains(u"rejected"))
        return OrderStreamEventKind::rejected;
    if (name.contains(u"cancelled") || name.contains(u"canceled"))
        return OrderStreamEventKind::cancelled;
    if (name.contains(u"filled"))
        return OrderStreamEventKind::filled;
    if (name.contains(u"created"))
        return OrderStreamEventKind::created;
    if (name.contains(u"updated"))
        return OrderStreamEventKind::updated;
    return OrderStreamEventKind::unknown;
}

bool isOrderEventName(const QString& name) {
    if (!name.startsWith(u"order."))
        return false;
    for (const char* word :
         {"created", "updated", "filled", "cancelled", "canceled", "deleted", "rejected", "reversed"}) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

SupportChatWsKind supportChatKindFor(const QString& name) {
    const QString lower = name.toLower();
    if (lower.contains(u"edited"))
        return SupportChatWsKind::edited;
    if (lower.contains(u"deleted"))
        return SupportChatWsKind::deleted;
    if (lower.contains(u"mention"))
        return SupportChatWsKind::mention;
    return SupportChatWsKind::message;
}

// What a support chat frame says: its payload, or the frame itself when it has none.
QJsonObject supportChatSource(const QJsonObject& frame) {
    const QJsonObject payload = ordersStreamEventPayload(frame);
    return payload.isEmpty() ? frame : payload;
}

// The conversation a support chat frame is of: named in its payload, else on the frame.
QString supportChatConversation(const QJsonObject& source, const QJsonObject& frame) {
    const QString named =
        streamjson::textOf(streamjson::firstPresent(source, {"conversation_id", "conversationId"})).trimmed();
    return named.isEmpty() ? streamjson::textOf(frame.value(QLatin1String("conversation_id"))).trimmed() : named;
}

std::optional<QDateTime> receiptTime(const QJsonObject& source, const char* key, const char* camelKey) {
    QJsonValue value = source.value(QLatin1String(key));
    if (!streamjson::isPresent(value))
        value = source.value(QLatin1String(camelKey));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

void logDroppedEvent(const QString& name, const char* what) {
    accountStreamLog(QStringLiteral("Orders stream event dropped (") + name + QStringLiteral("): ") +
                     QString::fromUtf8(what));
}

} // namespace

OrdersStreamService::OrdersStreamService(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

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
    if (!m_deps.isSignedIn() && !m_deps.connection.isConnected())
        co_return;
    m_active = true;
    stopListening();
    m_frames = QObject::connect(&m_deps.connection, &WSService::frameReceived, this,
                                [this](const WsFrame& frame) { handleFrame(frame); });
    QPointer<OrdersStreamService> self(this);
    m_deps.connection.setOnConnected([self] {
        if (self)
            self->subscribeChannels();
    });
    auto opening = m_deps.connection.connect();
    co_await opening;
    if (!self)
        co_return;
    if (m_active && m_deps.connection.isConnected())
        subscribeChannels();
}

QCoro::Task<> OrdersStreamService::disconnect() {
    m_active = false;
    m_deps.connection.setOnConnected({});
    stopListening();
    m_binarySymbols.clear();
    m_deps.pages.clear();
    auto closing = m_deps.connection.disconnect();
    co_await closing;
}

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
    m_deps.connection.send(binarySymbolMessage("subscribe", m_binarySymbols));
}

void OrdersStreamService::unsubscribeBinaryTrades(const QStringList& symbols) {
    QStringList removed;
    for (const QString& symbol : normaliseBinarySymbols(symbols)) {
        if (m_binarySymbols.removeOne(symbol))
            removed.append(symbol);
    }
    if (!removed.isEmpty())
        m_deps.connection.send(binarySymbolMessage("unsubscribe", removed));
}

void OrdersStreamService::handleFrame(const WsFrame& frame) {
    for (const QJsonObject& map : decodeOrdersStreamFrame(frame))
        handleDecodedMap(map);
}

void OrdersStreamService::handleDecodedMap(const QJsonObject& map) {
    const QString name = resolveOrdersStreamEventName(map);
    if (name == u"ping") {
        m_deps.connection.send(QJsonObject{{QStringLiteral("event"), QStringLiteral("pong")}});
        return;
    }
    QString routed = name;
    if (routed.isEmpty()) {
        const QString channel = streamjson::textOf(map.value(QLatin1String("channel"))).trimmed().toLower();
        if (channel == u"wallet")
            routed = QStringLiteral("wallet");
        else if (isBinaryTradesChannel(channel))
            routed = QStringLiteral("binary_trades");
        else if (hasAccountFeedChannel(map))
            routed = channel;
        else
            return;
    }
    try {
        route(map, routed);
    } catch (const std::exception& error) {
        logDroppedEvent(routed, error.what());
    }
}

void OrdersStreamService::route(const QJsonObject& frame, const QString& rawName) {
    const QString name = rawName.trimmed().toLower();
    const std::optional<qint64> sequenceId = streamjson::strictWholeOf(frame.value(QLatin1String("sequence_id")));

    if (name.startsWith(u"position.") || name.startsWith(u"positions."))
        return handlePosition(frame, name, sequenceId);
    if (name.startsWith(u"deal.") || name.startsWith(u"deals."))
        return handleDeal(frame, name, sequenceId);
    if (isWalletCreditName(name))
        return handleWalletCredit(frame, name, sequenceId);
    if (name == u"wallet.updated") {
        handleWalletSnapshot(frame, sequenceId);
        if (WsWalletCreditPayloadMapper::looksLikeTransfer(frame))
            handleWalletCredit(frame, name, sequenceId);
        return;
    }
    if (name == u"wallet") {
        if (WsWalletCreditPayloadMapper::looksLikeTransfer(frame))
            return handleWalletCredit(frame, name, sequenceId);
        return handleWalletSnapshot(frame, sequenceId);
    }
    if (name == u"rejection.created" || name.startsWith(u"rejection.") || name.startsWith(u"rejection_log")) {
        if (std::optional<RejectionLogStreamMessage> message =
                WsRejectionLogPayloadMapper::fromEventMap(frame, sequenceId)) {
            later(&OrdersStreamService::rejectionLogMessages, *message);
            m_deps.pages.dispatchRejectionLog(*message);
        }
        return;
    }
    if (name.startsWith(u"binary_trade")) {
        if (std::optional<BinaryTradeStreamMessage> message =
                WsBinaryTradePayloadMapper::fromEventMap(frame, name, sequenceId))
            later(&OrdersStreamService::binaryTradeMessages, *message);
        return;
    }
    if (isOrderEventName(name))
        return handleOrder(frame, name, sequenceId);
    if (name == u"session.ended") {
        QString reason =
            streamjson::textOf(streamjson::mapOf(frame.value(QLatin1String("data"))).value(QLatin1String("message")))
                .trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("Your session has ended. Please sign in again.");
        later(&OrdersStreamService::sessionEnded, reason);
        return;
    }
    if (name == u"subscription.subscribed") {
        OrderStreamMessage message{OrderStreamEventKind::subscribed, std::nullopt, false, sequenceId};
        later(&OrdersStreamService::messages, message);
        m_deps.pages.dispatch(message);
        return;
    }
    if (name == u"gap_recovery") {
        const bool refresh =
            streamjson::mapOf(frame.value(QLatin1String("data"))).value(QLatin1String("refresh_required")) ==
            QJsonValue(true);
        OrderStreamMessage message{OrderStreamEventKind::gapRecovery, std::nullopt, refresh, sequenceId};
        later(&OrdersStreamService::messages, message);
        m_deps.pages.dispatch(message);
        return;
    }
    if (name == u"market_status.updated") {
        if (std::optional<MarketStatusStreamMessage> message = WsMarketStatusPayloadMapper::fromEventMap(frame))
            later(&OrdersStreamService::marketStatusMessages, *message);
        return;
    }
    if (name == u"script_quantity.updated") {
        if (std::optional<ScriptQuantityStreamMessage> message = WsScriptQuantityPayloadMapper::fromEventMap(frame))
            later(&OrdersStreamService::scriptQuantityMessages, *message);
        return;
    }
    if (name == u"brokerage.updated") {
        if (std::optional<BrokerageStreamMessage> message = WsBrokeragePayloadMapper::fromEventMap(frame))
            later(&OrdersStreamService::brokerageMessages, *message);
        return;
    }
    if (name == u"support_chat.message" || name == u"support_chat.mention")
        return handleSupportChatEvent(frame, name);
    if (name == u"support_chat.receipt")
        return handleSupportChatReceipt(frame);
    if (name == u"support_chat.message_edited" || name == u"support_chat.message_deleted")
        return handleSupportChatEvent(frame, name);
    if (name.endsWith(u".receipt"))
        return handleSupportChatReceipt(frame);
    if (name.startsWith(u"support_chat") || hasSupportChatChannel(frame)) {
        if (name.contains(u"receipt"))
            return handleSupportChatReceipt(frame);
        return handleSupportChatEvent(frame, name);
    }
    if (isAccountFeedEvent(name) || hasAccountFeedChannel(frame))
        emitFeedItems(frame, name);
}

void OrdersStreamService::handlePosition(const QJsonObject& frame, const QString& name,
                                         std::optional<qint64> sequenceId) {
    const QJsonObject payload = ordersStreamEventPayload(frame);
    if (payload.isEmpty())
        return;
    PositionStreamMessage message;
    message.kind = positionKindFor(name, payload);
    message.position = WsPositionPayloadMapper::toPositionRecord(payload, name);
    message.netPosition = WsPositionPayloadMapper::toNetPosition(payload, name);
    message.sequenceId = sequenceId;
    later(&OrdersStreamService::positionMessages, message);
    m_deps.pages.dispatchPosition(message);
}

void OrdersStreamService::handleDeal(const QJsonObject& frame, const QString& name, std::optional<qint64> sequenceId) {
    std::optional<DealModel> deal = WsDealPayloadMapper::fromEventMap(frame, name);
    if (!deal || deal->id.trimmed().isEmpty())
        return;
    DealStreamMessage message{dealKindFor(name), *deal, sequenceId, WsDealPayloadMapper::profileIdOf(frame, name)};
    later(&OrdersStreamService::dealMessages, message);
    m_deps.pages.dispatchDeal(message);
}

void OrdersStreamService::handleOrder(const QJsonObject& frame, const QString& name, std::optional<qint64> sequenceId) {
    QJsonObject payload = ordersStreamEventPayload(frame);
    if (payload.isEmpty())
        return;
    const QJsonObject nested = streamjson::mapOf(payload.value(QLatin1String("order")));
    for (auto it = nested.begin(); it != nested.end(); ++it)
        payload.insert(it.key(), it.value());
    OrderStreamMessage message{orderKindFor(name), WsOrderPayloadMapper::fromWsPayload(payload, name), false,
                               sequenceId};
    later(&OrdersStreamService::messages, message);
    m_deps.pages.dispatch(message);
}

void OrdersStreamService::handleWalletCredit(const QJsonObject& frame, const QString& name,
                                             std::optional<qint64> sequenceId) {
    if (std::optional<WalletCreditStreamMessage> message =
            WsWalletCreditPayloadMapper::fromEventMap(frame, name, sequenceId)) {
        later(&OrdersStreamService::walletCreditMessages, *message);
        m_deps.pages.dispatchWalletCredit(*message);
    }
}

void OrdersStreamService::handleWalletSnapshot(const QJsonObject& frame, std::optional<qint64> sequenceId) {
    if (std::optional<WalletUpdatedStreamMessage> message =
            WsWalletUpdatedPayloadMapper::fromEventMap(frame, sequenceId)) {
        later(&OrdersStreamService::walletUpdatedMessages, *message);
        m_deps.pages.dispatchWalletUpdated(*message);
    }
}

void OrdersStreamService::handleSupportChatEvent(const QJsonObject& frame, const QString& name) {
    if (!m_deps.supportChat)
        return;
    const QJsonObject source = supportChatSource(frame);
    const QString conversation = supportChatConversation(source, frame);
    SupportChatWsEvent event;
    event.conversationId = conversation;
    event.senderProfileId = streamjson::strictWholeOf(
                                streamjson::firstPresent(source, {"sender_profile_id", "senderProfileId", "sender_id"}))
                                .value_or(0);
    event.recipientProfileId =
        streamjson::strictWholeOf(
            streamjson::firstPresent(source, {"recipient_profile_id", "recipientProfileId", "recipient_id"}))
            .value_or(0);
    event.message = SupportMessageModel::fromWsJson(source, m_deps.ownProfileId());
    event.kind = supportChatKindFor(name);
    event.payload = source;
    if (event.message.id.isEmpty() && event.conversationId.isEmpty())
        return;
    m_deps.supportChat->publish(event);
}

void OrdersStreamService::handleSupportChatReceipt(const QJsonObject& frame) {
    if (!m_deps.supportChat)
        return;
    const QJsonObject source = supportChatSource(frame);
    const QString conversation = supportChatConversation(source, frame);
    if (conversation.isEmpty())
        return;
    QJsonValue status = source.value(QLatin1String("status"));
    if (!streamjson::isPresent(status))
        status = frame.value(QLatin1String("status"));
    SupportChatReceiptEvent receipt;
    receipt.conversationId = conversation;
    receipt.status = streamjson::isPresent(status) ? streamjson::textOf(status).trimmed() : QStringLiteral("delivered");
    receipt.lastDeliveredAt = receiptTime(source, "last_delivered_at", "lastDeliveredAt");
    receipt.lastReadAt = receiptTime(source, "last_read_at", "lastReadAt");
    m_deps.supportChat->publishReceipt(receipt);
}

void OrdersStreamService::emitFeedItems(const QJsonObject& frame, const QString& name) {
    if (std::optional<AccountStreamFeedItem> item = parseAccountStreamFeedItem(frame, name)) {
        later(&OrdersStreamService::feedItems, *item);
        return;
    }
    const QJsonValue data = frame.value(QLatin1String("data"));
    if (!data.isArray())
        return;
    for (const QJsonValue& element : data.toArray()) {
        if (!element.isObject())
            continue;
        QJsonObject wrapped;
        wrapped.insert(QStringLiteral("channel"), frame.value(QLatin1String("channel")));
        wrapped.insert(QStringLiteral("data"), element);
        if (std::optional<AccountStreamFeedItem> item = parseAccountStreamFeedItem(wrapped, name))
            later(&OrdersStreamService::feedItems, *item);
    }
}

} // namespace brakenvale
