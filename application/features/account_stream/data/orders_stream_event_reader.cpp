// The routing of the account stream's events, apart from the service that delivers them: it
// needs no connection, so it builds alone (the fuzz targets link it without one).
#include "features/account_stream/data/orders_stream_event_reader.h"

#include "features/account_stream/data/account_stream_feed_parser.h"
#include "features/account_stream/data/ws_deal_payload_mapper.h"
#include "features/account_stream/data/ws_order_payload_mapper.h"
#include "features/account_stream/data/ws_settings_payload_mapper.h"
#include "features/account_stream/data/ws_wallet_payload_mapper.h"
#include "features/account_stream/domain/orders_stream_message_decoder.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

// Names that mean a transfer by themselves. The two plain wallet names are kept out because route
// decides those by looking at the frame's body.
bool isWalletCreditName(const QString& name) {
    if (name == u"wallet.updated" || name == u"wallet")
        return false;
    return name.startsWith(u"wallet.credit") || name.startsWith(u"wallet.debit") || name == u"credit_transferred" ||
           name == u"debit_transferred" || name == u"credit" || name == u"debit" || name.contains(u"credit_transfer") ||
           name.contains(u"debit_transfer") || name.startsWith(u"wallet.transfer") ||
           name.startsWith(u"wallet.transaction");
}

// An update can also close a position: "position.updated" with a status of "closed" gives closed,
// while "open" in any case, or no status at all, stays an update. Names outside these four,
// including those starting with "positions.", give unknown.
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

// The tests run from most to least decisive, and the first hit wins, so a name holding both
// "closed" and "updated" counts as closed. The short endings are matched only at the end of the
// name: "deal.close" is closed.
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

// Matches words anywhere in the name, so "order.partially_filled" is filled. The order matters
// when a name holds two of them: a reversal or deletion outranks the rest, and "updated" comes
// last.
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

// Lets through just the names orderKindFor can classify, so the two word lists must change
// together. Other "order." names fall on to the later branches of route.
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

// "edited" and "deleted" are tested before the fallback because "support_chat.message_edited" also
// says message. Anything unrecognised is treated as a plain message.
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
    // Falling back to the frame lets the same field lookups serve both nested and flat frames.
    const QJsonObject payload = ordersStreamEventPayload(frame);
    return payload.isEmpty() ? frame : payload;
}

// The conversation a support chat frame is of: named in its payload, else on the frame.
QString supportChatConversation(const QJsonObject& source, const QJsonObject& frame) {
    const QString named =
        streamjson::textOf(streamjson::firstPresent(source, {"conversation_id", "conversationId"})).trimmed();
    return named.isEmpty() ? streamjson::textOf(frame.value(QLatin1String("conversation_id"))).trimmed() : named;
}

// The camel-case key is read only when the first one is not present; a value there that is not
// text gives no time and does not lead to a second try. Both a missing and an unreadable time come
// back as none, so the receipt itself survives.
std::optional<QDateTime> receiptTime(const QJsonObject& source, const char* key, const char* camelKey) {
    QJsonValue value = source.value(QLatin1String(key));
    if (!streamjson::isPresent(value))
        value = source.value(QLatin1String(camelKey));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Text with a zone, such as a trailing Z, is shifted to local time; text without one is
    // already taken as local by Qt and stays as it is.
    return parsed.toLocalTime();
}

// The messages of one event, gathered in delivery order.
class EventReading {
public:
    // Keeps references to its arguments, not copies, so a reading must not outlive the call that
    // made it. It serves one event.
    EventReading(const QJsonObject& frame, const std::function<qint64()>& ownProfileId, const QDateTime& now)
        : m_frame(frame), m_ownProfileId(ownProfileId), m_now(now) {}

    QList<OrdersStreamDelivery> route(const QString& rawName);

private:
    template <class Message>
    void add(std::optional<Message> message) {
        // A mapper that returns nothing adds nothing, so a frame it cannot use is dropped without
        // an error.
        if (message)
            m_out.append(std::move(*message));
    }
    void position(const QString& name);
    void deal(const QString& name);
    void order(const QString& name);
    void walletCredit(const QString& name);
    void walletSnapshot();
    void supportChatEvent(const QString& name);
    void supportChatReceipt();
    void feedItems(const QString& name);

    const QJsonObject& m_frame;
    const std::function<qint64()>& m_ownProfileId;
    const QDateTime& m_now;
    // Set by route before any handler runs; the handlers copy it into their messages, so calling
    // one without route would lose it.
    std::optional<qint64> m_sequenceId;
    QList<OrdersStreamDelivery> m_out;
};

// Chooses the handler by name. The first matching branch wins, so exact and narrow names must stay
// above the broad ones. A name no branch takes gives an empty list.
QList<OrdersStreamDelivery> EventReading::route(const QString& rawName) {
    const QJsonObject& frame = m_frame;
    // Every comparison below is against lower-case text, so the name is folded once here.
    const QString name = rawName.trimmed().toLower();
    m_sequenceId = streamjson::strictWholeOf(frame.value(QLatin1String("sequence_id")));
    const std::optional<qint64> sequenceId = m_sequenceId;

    if (name.startsWith(u"position.") || name.startsWith(u"positions."))
        position(name);
    else if (name.startsWith(u"deal.") || name.startsWith(u"deals."))
        deal(name);
    else if (isWalletCreditName(name))
        walletCredit(name);
    else if (name == u"wallet.updated") {
        // This one event can yield two messages: the snapshot first, then the transfer when the
        // body looks like one. The bare "wallet" name below yields one or the other, not both.
        walletSnapshot();
        if (WsWalletCreditPayloadMapper::looksLikeTransfer(frame))
            walletCredit(name);
    } else if (name == u"wallet") {
        if (WsWalletCreditPayloadMapper::looksLikeTransfer(frame))
            walletCredit(name);
        else
            walletSnapshot();
    } else if (name == u"rejection.created" || name.startsWith(u"rejection.") || name.startsWith(u"rejection_log"))
        add(WsRejectionLogPayloadMapper::fromEventMap(frame, sequenceId));
    else if (name.startsWith(u"binary_trade"))
        add(WsBinaryTradePayloadMapper::fromEventMap(frame, name, sequenceId));
    else if (isOrderEventName(name))
        order(name);
    else if (name == u"session.ended") {
        QString reason =
            streamjson::textOf(streamjson::mapOf(frame.value(QLatin1String("data"))).value(QLatin1String("message")))
                .trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("Your session has ended. Please sign in again.");
        m_out.append(OrdersStreamSessionEnded{reason});
    } else if (name == u"subscription.subscribed")
        m_out.append(OrderStreamMessage{OrderStreamEventKind::subscribed, std::nullopt, false, sequenceId});
    else if (name == u"gap_recovery") {
        // Only the JSON value true asks for a refresh; a missing field, 1 or "true" leaves it
        // false.
        const bool refresh =
            streamjson::mapOf(frame.value(QLatin1String("data"))).value(QLatin1String("refresh_required")) ==
            QJsonValue(true);
        m_out.append(OrderStreamMessage{OrderStreamEventKind::gapRecovery, std::nullopt, refresh, sequenceId});
    } else if (name == u"market_status.updated")
        add(WsMarketStatusPayloadMapper::fromEventMap(frame));
    else if (name == u"script_quantity.updated")
        add(WsScriptQuantityPayloadMapper::fromEventMap(frame));
    else if (name == u"brokerage.updated")
        add(WsBrokeragePayloadMapper::fromEventMap(frame));
    else if (name == u"support_chat.message" || name == u"support_chat.mention")
        supportChatEvent(name);
    else if (name == u"support_chat.receipt")
        supportChatReceipt();
    else if (name == u"support_chat.message_edited" || name == u"support_chat.message_deleted")
        supportChatEvent(name);
    else if (name.endsWith(u".receipt"))
        supportChatReceipt();
    else if (name.startsWith(u"support_chat") || hasSupportChatChannel(frame)) {
        // Reached by support chat names not listed above and by frames known only by their
        // channel. Receipts are split off first because supportChatKindFor has no kind for them
        // and would call them messages.
        if (name.contains(u"receipt"))
            supportChatReceipt();
        else
            supportChatEvent(name);
    } else if (isAccountFeedEvent(name) || hasAccountFeedChannel(frame))
        feedItems(name);
    // A member is not moved on return by itself, hence the explicit move. It leaves the list
    // emptied, which is fine for a reading used once.
    return std::move(m_out);
}

// Builds the position record and the net position from the same payload, so one message carries
// both views. An event with an empty payload is dropped.
void EventReading::position(const QString& name) {
    const QJsonObject payload = ordersStreamEventPayload(m_frame);
    if (payload.isEmpty())
        return;
    PositionStreamMessage message;
    message.kind = positionKindFor(name, payload);
    message.position = WsPositionPayloadMapper::toPositionRecord(payload, name);
    message.netPosition = WsPositionPayloadMapper::toNetPosition(payload, name);
    message.sequenceId = m_sequenceId;
    m_out.append(std::move(message));
}

// A deal with a blank id is dropped, since a receiver could not tell which deal the event is
// about.
void EventReading::deal(const QString& name) {
    std::optional<DealModel> deal = WsDealPayloadMapper::fromEventMap(m_frame, name);
    if (!deal || deal->id.trimmed().isEmpty())
        return;
    m_out.append(
        DealStreamMessage{dealKindFor(name), *deal, m_sequenceId, WsDealPayloadMapper::profileIdOf(m_frame, name)});
}

void EventReading::order(const QString& name) {
    QJsonObject payload = ordersStreamEventPayload(m_frame);
    if (payload.isEmpty())
        return;
    // Lifts the fields of a nested "order" object to the top level, where the mapper is given
    // them. On a shared key the nested value wins: {"id": 1, "order": {"id": 7, "qty": 2}} ends
    // with id 7 and qty 2. Outer fields the nested object lacks are kept.
    const QJsonObject nested = streamjson::mapOf(payload.value(QLatin1String("order")));
    for (auto it = nested.begin(); it != nested.end(); ++it)
        payload.insert(it.key(), it.value());
    m_out.append(OrderStreamMessage{orderKindFor(name), WsOrderPayloadMapper::fromWsPayload(payload, name, m_now),
                                    false, m_sequenceId});
}

void EventReading::walletCredit(const QString& name) {
    add(WsWalletCreditPayloadMapper::fromEventMap(m_frame, name, m_sequenceId, m_now));
}

void EventReading::walletSnapshot() {
    add(WsWalletUpdatedPayloadMapper::fromEventMap(m_frame, m_sequenceId));
}

// Reads the ids from the payload or the flat frame. A sender or recipient that is missing or no
// whole number becomes 0 and does not stop the event.
void EventReading::supportChatEvent(const QString& name) {
    const QJsonObject source = supportChatSource(m_frame);
    SupportChatWsEvent event;
    event.conversationId = supportChatConversation(source, m_frame);
    event.senderProfileId = streamjson::strictWholeOf(
                                streamjson::firstPresent(source, {"sender_profile_id", "senderProfileId", "sender_id"}))
                                .value_or(0);
    event.recipientProfileId =
        streamjson::strictWholeOf(
            streamjson::firstPresent(source, {"recipient_profile_id", "recipientProfileId", "recipient_id"}))
            .value_or(0);
    // The own profile id is asked for at reading time, so a change of account is picked up by the
    // next event. An empty function must not be called, as that would throw; 0 stands in for it.
    event.message = SupportMessageModel::fromWsJson(source, m_ownProfileId ? m_ownProfileId() : 0);
    event.kind = supportChatKindFor(name);
    event.payload = source;
    // One of the two ids is enough to place the event: a message id or a conversation id. With
    // neither it is dropped.
    if (event.message.id.isEmpty() && event.conversationId.isEmpty())
        return;
    m_out.append(std::move(event));
}

// Unlike a message, a receipt has no id to fall back on, so it needs a conversation.
void EventReading::supportChatReceipt() {
    const QJsonObject source = supportChatSource(m_frame);
    const QString conversation = supportChatConversation(source, m_frame);
    if (conversation.isEmpty())
        return;
    // The status may sit in the payload or beside it on the frame; with neither present the
    // receipt counts as "delivered". The two times are looked up in the payload only, when there
    // is one.
    QJsonValue status = source.value(QLatin1String("status"));
    if (!streamjson::isPresent(status))
        status = m_frame.value(QLatin1String("status"));
    SupportChatReceiptEvent receipt;
    receipt.conversationId = conversation;
    receipt.status = streamjson::isPresent(status) ? streamjson::textOf(status).trimmed() : QStringLiteral("delivered");
    receipt.lastDeliveredAt = receiptTime(source, "last_delivered_at", "lastDeliveredAt");
    receipt.lastReadAt = receiptTime(source, "last_read_at", "lastReadAt");
    m_out.append(std::move(receipt));
}

// Tries the frame as a single item first; only if that gives nothing is "data" read as a batch.
void EventReading::feedItems(const QString& name) {
    const QDateTime localNow = m_now.toLocalTime();
    if (std::optional<AccountStreamFeedItem> item = parseAccountStreamFeedItem(m_frame, name, localNow)) {
        m_out.append(std::move(*item));
        return;
    }
    const QJsonValue data = m_frame.value(QLatin1String("data"));
    if (!data.isArray())
        return;
    for (const QJsonValue& element : data.toArray()) {
        if (!element.isObject())
            continue;
        // Each array element is wrapped as a small frame of its own, so the single-item parser can
        // read it. Only the channel is carried over from the outer frame. For data of two objects
        // and a number, the number is skipped and at most two items are added, in array order.
        QJsonObject wrapped;
        wrapped.insert(QStringLiteral("channel"), m_frame.value(QLatin1String("channel")));
        wrapped.insert(QStringLiteral("data"), element);
        add(parseAccountStreamFeedItem(wrapped, name, localNow));
    }
}

} // namespace

// Entry point for one decoded frame. A ping is answered before any routing. An event without a
// name is routed by its channel instead, and one with neither a name nor a known channel gives an
// empty list.
QList<OrdersStreamDelivery> readOrdersStreamEvent(const QJsonObject& event, const std::function<qint64()>& ownProfileId,
                                                  const QDateTime& now) {
    const QString name = resolveOrdersStreamEventName(event);
    if (name == u"ping")
        return {OrdersStreamPing{}};
    QString routed = name;
    if (routed.isEmpty()) {
        const QString channel = streamjson::textOf(event.value(QLatin1String("channel"))).trimmed().toLower();
        if (channel == u"wallet")
            routed = QStringLiteral("wallet");
        else if (isBinaryTradesChannel(channel))
            routed = QStringLiteral("binary_trades");
        else if (hasAccountFeedChannel(event))
            routed = channel;
        else
            return {};
    }
    return EventReading(event, ownProfileId, now).route(routed);
}

OrdersStreamEventReader ordersStreamEventReader() {
    // The lambda captures nothing, so it can be kept for any length of time. It leaves out the
    // time argument, whose default is evaluated anew on each call, not once when the reader is
    // made.
    return [](const QJsonObject& event, const std::function<qint64()>& ownProfileId) {
        return readOrdersStreamEvent(event, ownProfileId);
    };
}

} // namespace brakenvale
