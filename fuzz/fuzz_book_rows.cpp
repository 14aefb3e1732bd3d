// The books' rows as the account stream and the order books read them: orders, positions, deals
// and rejections from the stream and their pages, the support chat's live messages, the market's
// dates, the order books' rows and a bulk cancel's outcome, margin history, a trade import's
// result and a user's rejection log, over any JSON body or a reply's text.
#include "features/account_stream/data/exchange_symbol_filter_replies.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/account_stream/domain/stream_json.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/positions/domain/margin_history.h"
#include "features/user_activity/domain/user_positions.h"
#include "features/user_activity/domain/user_rejection_log.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

// Feeds one fuzzed body to the stream's and the books' readers, first as values of any type and
// then as objects. Page replies read in the first loop are checked for counts, messages and their
// next-page flag. In the second loop an order or a bulk cancel, once read, goes on to the mappers
// and label functions that use it, so these meet odd records too. One drawn byte serves both as
// the number of ids sent and as the choice of reply status.
BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records items id order_id position_id deal_id symbol exchange side type "
                 "order_type status quantity qty lots lot_size price avg_price trigger_price pnl brokerage margin "
                 "created_at updated_at executed_at username user_id profile_id reason rejection_reason cancelled "
                 "failed ids imported_count failed_count rows row error body sender_id conversation_id "
                 "pageNumber pageSize totalRecords hasNextPage");
    const QDateTime now = fuzzNow();
    const QJsonValue body = fuzzBody(data, kKeys);
    const qint64 profileId = fuzzIntegralOr<qint64>(data, 5);
    // The parity of this number also picks the statuses below: 3 reads both page replies as 200,
    // while 4 reads the rejections as 500 and the filter page as 404.
    const int idsSent = fuzzIntegralOr<uint8_t>(data, 1);

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)streamjson::textOf(value);
        (void)streamjson::wholeOrNone(value);
        (void)streamjson::strictWholeOf(value);
        (void)streamjson::mapOrJsonTextOf(value);
        (void)MarketApiDateTime::tryParse(value);
        (void)MarketApiDateTime::parse(value);
        const Result<OrderRejectionsPage> rejections = OrderRejectionsPage::fromReply(idsSent % 2 ? 200 : 500, value);
        // value() is asked for only on success. A count or page size below zero in the reply must
        // not get through to the page.
        if (!rejections.isFailure())
            BV_FUZZ_CHECK(rejections.value().totalRecordCount >= 0 && rejections.value().pageSize >= 0);
        const Result<FilterPageRecords> filter =
            readFilterPageRecords(idsSent % 2 ? 200 : 404, value, QStringLiteral("Failed."), 100);
        // A failure must carry a message. A success may promise a next page only if this one holds
        // at least one record; an empty page with no next page is fine.
        if (filter.isFailure())
            BV_FUZZ_CHECK(!filter.failure().message().isEmpty());
        else
            BV_FUZZ_CHECK(!filter.value().hasNextPage || !filter.value().records.isEmpty());
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)readSymbolFilterOption(object);
        // The order is read once and shared by the mappers and label functions below, so they work
        // on what the reader really yields from this object, with missing or odd fields as it left
        // them.
        const OrderRecord order = OrderRecord::fromJson(object);
        (void)OrderToPendingOrderMapper::fromOrderRecord(order, now);
        (void)OrderToAdminTradeMapper::toCancelled(order, now);
        (void)OrderToAdminTradeMapper::toRejected(order, now);
        (void)orderBuySellLabel(order);
        (void)orderLots(order);
        (void)PositionRecord::fromJson(object);
        (void)DealModel::fromJson(object);
        (void)OrderRejectionRecord::fromJson(object);
        (void)OrderRejectionsPage::fromApiRoot(object);
        (void)SupportMessageModel::fromWsJson(object, profileId);
        // The outcome is worked out from the reply and the number of ids sent, which are drawn
        // apart, so the reply may report more or fewer orders than were asked for.
        const BulkCancelOrdersResult cancel = BulkCancelOrdersResult::fromApiRoot(object);
        (void)pendingCancelSuccessText(pendingCancelOutcome(cancel, idsSent));
        (void)MarginHistory::fromApiRecord(object);
        (void)MarginHistoryPage::fromApiRoot(object);
        const TradeImportResult imported = TradeImportResult::fromReply(object);
        // Reading the same object a second time must give an equal result, so the reader may not
        // depend on anything left over from an earlier call.
        BV_FUZZ_CHECK(TradeImportResult::fromReply(object) == imported);
        (void)UserRejectionLogRows::fromRecord(object, QStringLiteral("client"));
    }
}
