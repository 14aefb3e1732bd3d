// The account stream's payload mappers: an event decoded from a frame's JSON, then read as an
// order, a position, a deal, a rejection, a credit transfer, a wallet snapshot, a market status,
// script quantities, brokerage, a binary trade and a feed item, over structured JSON built from
// the fuzz bytes or over an event's text; and each event routed whole as the account stream
// delivers it, by its own name or by one of the stream's.
#include "features/account_stream/data/account_stream_feed_parser.h"
#include "features/account_stream/data/orders_stream_event_reader.h"
#include "features/account_stream/data/ws_deal_payload_mapper.h"
#include "features/account_stream/data/ws_order_payload_mapper.h"
#include "features/account_stream/data/ws_settings_payload_mapper.h"
#include "features/account_stream/data/ws_wallet_payload_mapper.h"
#include "features/account_stream/domain/orders_stream_delivery.h"
#include "features/account_stream/domain/orders_stream_message_decoder.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

// What the routing delivers says something: a session's end its reason, a chat event its message
// or conversation, a receipt its conversation.
void checkDeliveries(const QList<OrdersStreamDelivery>& deliveries) {
    // The list may be empty, and a delivery of a kind not tested below passes. get_if gives null
    // for the kinds a delivery does not hold, so at most one of the four checks applies to each.
    for (const OrdersStreamDelivery& delivery : deliveries) {
        if (const auto* ended = std::get_if<OrdersStreamSessionEnded>(&delivery))
            BV_FUZZ_CHECK(!ended->reason.trimmed().isEmpty());
        // Either id is enough here, and neither is trimmed, so blanks count as text.
        if (const auto* chat = std::get_if<SupportChatWsEvent>(&delivery))
            BV_FUZZ_CHECK(!chat->message.id.isEmpty() || !chat->conversationId.isEmpty());
        if (const auto* receipt = std::get_if<SupportChatReceiptEvent>(&delivery))
            BV_FUZZ_CHECK(!receipt->conversationId.isEmpty());
        // Trimmed before the test, so a deal whose id is only blanks fails.
        if (const auto* deal = std::get_if<DealStreamMessage>(&delivery))
            BV_FUZZ_CHECK(!deal->deal.id.trimmed().isEmpty());
    }
}

} // namespace

// Puts each event first through the mappers one by one, whose results are dropped since only a
// crash or a fatal soft assert matters there, then through readOrdersStreamEvent, whose deliveries
// are checked.
BV_FUZZ_TARGET(data) {
    // Some keys are listed in two spellings, as sequence_id and sequenceId are, so one object can
    // hold both with different values.
    static const QStringList kKeys =
        fuzzKeys("event event_type type channel data payload sequence_id sequenceId profile_id profileId order_id id "
                 "status symbol symbol_id exchange exchange_id qty quantity lot lots price side order_type deal "
                 "deal_id entry_price exit_price pnl brokerage reason amount credit debit balance credit_balance "
                 "txn_type transaction_id from_profile_id to_profile_id wallet used_margin free_margin exchanges open "
                 "closed symbols quantity_max lot_max break_quantity brokerage_lot brokerage_turnover binary_trade "
                 "title body message notification announcement created_at timestamp conversation_id conversationId "
                 "message_id sender_profile_id recipient_profile_id last_delivered_at last_read_at refresh_required "
                 "order positions");
    // The first entry is also the name taken when no bytes are left, so moving it changes what
    // every input of JSON text runs as.
    static const char* const kEvents[] = {"order.created",
                                          "order.updated",
                                          "position.updated",
                                          "deal.created",
                                          "trade.rejected",
                                          "wallet.updated",
                                          "credit.transferred",
                                          "market_status.updated",
                                          "script_quantity.updated",
                                          "brokerage.updated",
                                          "binary_trade.updated",
                                          "notification.created",
                                          "message_setting.updated",
                                          "ping",
                                          "session.ended",
                                          "subscription.subscribed",
                                          "gap_recovery",
                                          "support_chat.message",
                                          "support_chat.receipt",
                                          "support_chat.message_deleted",
                                          "order.filled",
                                          "deal.closed",
                                          "wallet"};
    const QDateTime now = fuzzNow();
    // An odd last byte makes all the rest a JSON text, which leaves nothing for the name and the
    // sequence. Text that does not parse gives an empty object, which is still run.
    const QJsonObject root = fuzzObjectOrText(data, kKeys);
    // Bytes are left here only when the built object has reached sixteen keys. Without them the
    // draw returns its lower bound, 0, and the name is "order.created". With them, an even byte
    // leads to the table, where a next byte of 25 gives 25 % 23 = 2, "position.updated".
    const QString name =
        data.remaining_bytes() > 0 && data.ConsumeBool()
            ? fuzzText(data, 16)
            : QString::fromLatin1(kEvents[data.ConsumeIntegralInRange<size_t>(0, std::size(kEvents) - 1)]);
    // Guarded because ConsumeIntegral returns the type's lowest value once the bytes are spent,
    // which would pass for a real sequence instead of none.
    const std::optional<qint64> sequence =
        data.remaining_bytes() > 0 ? std::optional<qint64>(data.ConsumeIntegral<qint64>()) : std::nullopt;

    QList<QJsonObject> events = decodeOrdersStreamMessages(QJsonValue(root));
    // Appended so that the loop runs at least once, even when the decoder finds no message in the
    // root.
    events.append(root);
    for (const QJsonObject& event : events) {
        // The event's own name wins and the drawn one only fills an empty place: an event that
        // resolves to "ping" stays "ping" whatever was drawn.
        const QString eventName =
            resolveOrdersStreamEventName(event).isEmpty() ? name : resolveOrdersStreamEventName(event);
        (void)hasOrdersStreamIdentity(event);
        (void)hasAccountFeedChannel(event);
        // The order and position mappers take this payload, while the deal, rejection, credit and
        // wallet mappers take the whole event.
        const QJsonObject payload = ordersStreamEventPayload(event);

        const OrderRecord order = WsOrderPayloadMapper::fromWsPayload(payload, eventName, now);
        (void)resolveOrderLot(order);
        (void)WsPositionPayloadMapper::toPositionRecord(payload, eventName);
        (void)WsPositionPayloadMapper::toNetPosition(payload, eventName);
        (void)netPositionUsernameFromJson(payload);
        (void)WsDealPayloadMapper::fromEventMap(event, eventName);
        (void)WsDealPayloadMapper::profileIdOf(event, eventName);
        (void)WsRejectionLogPayloadMapper::fromEventMap(event, sequence);

        // The conversions need a credit, so they are skipped when the mapper gives none. The 5
        // they are passed is the same number ownProfileId returns below.
        if (const auto credit = WsWalletCreditPayloadMapper::fromEventMap(event, eventName, sequence, now)) {
            (void)WsWalletCreditPayloadMapper::toCreditHistory(*credit, 5, QStringLiteral("client1"), now);
            (void)WsWalletCreditPayloadMapper::toUnfilteredCreditHistory(*credit, now);
            (void)WsWalletCreditPayloadMapper::toUserCreditTransaction(*credit, 5, now);
        }
        if (const auto wallet = WsWalletUpdatedPayloadMapper::fromEventMap(event, sequence)) {
            (void)WsWalletUpdatedPayloadMapper::applyToSummary(PositionSummary{}, *wallet);
            (void)WsWalletCreditPayloadMapper::fromWalletUpdated(*wallet, 100.0, now);
        }
        (void)WsMarketStatusPayloadMapper::fromEventMap(event);
        (void)WsScriptQuantityPayloadMapper::fromEventMap(event);
        (void)WsBrokeragePayloadMapper::fromEventMap(event);
        (void)WsBinaryTradePayloadMapper::fromEventMap(event, eventName, sequence);
        (void)parseAccountStreamFeedItem(event, eventName, now);

        const std::function<qint64()> ownProfileId = [] { return qint64(5); };
        checkDeliveries(readOrdersStreamEvent(event, ownProfileId, now));
        // A copy, so `event` stays as it was decoded; insert replaces an "event" key already
        // there. An event without a name is thus routed once as it came and once as, say,
        // "order.created".
        QJsonObject named = event;
        named.insert(QStringLiteral("event"), eventName);
        checkDeliveries(readOrdersStreamEvent(named, ownProfileId, now));
    }
}
