// The rows of the three books from order records, the bulk-cancel reply, the pending order's
// live price and the changes one order message makes to each book.
#include "features/order_books/domain/pending_order_live_cmp.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/orders/domain/order_record_model.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// A fixed clock handed to every mapper, so fields that fall back to the current time can be
// compared exactly. It is local time, while the records below carry UTC stamps.
const QDateTime kBooksNow(QDate(2025, 4, 16), QTime(10, 0));

// Goes through the real record parser rather than filling the struct by hand, so the tests also
// cover numbers sent as strings, blank strings and absent keys.
OrderRecord bookOrder(const char* json) {
    return OrderRecordModel::fromJson(jsonObject(json));
}

} // namespace

TEST(OrderBookRows, PendingRowFromRecord) {
    // The sign of the quantity follows the side, not the record: "-5" on a BUY gives 5. With a
    // price of 0, the lower-case "sl" type takes its trigger from stop_price, 101.5. The user name
    // is trimmed, and a device of blanks only counts as absent.
    const PendingOrder stop = OrderToPendingOrderMapper::fromOrderRecord(
        bookOrder(R"({"id": 8, "quantity": "-5", "price": "0", "stop_price": "101.5", "order_type": "sl",
                     "side": "BUY", "username": " ravi ", "device": "  "})"),
        kBooksNow);
    EXPECT_EQ(stop.id, "8");
    EXPECT_EQ(stop.qty, 5);
    EXPECT_EQ(stop.triggerPrice, 101.5);
    EXPECT_EQ(stop.buySell, "BUY - SL");
    EXPECT_TRUE(stop.isBuy());
    EXPECT_EQ(stop.userId, "ravi");
    EXPECT_FALSE(stop.device.has_value());
    EXPECT_EQ(stop.orderDt, kBooksNow) << "an unreadable creation time is now";

    // Same zero price and stop price as above, but a LIMIT order must not borrow the stop price,
    // so both prices stay 0.
    const PendingOrder limit = OrderToPendingOrderMapper::fromOrderRecord(
        bookOrder(R"({"id": 9, "price": "0", "stop_price": "101.5", "order_type": "LIMIT", "side": "SELL"})"),
        kBooksNow);
    EXPECT_EQ(limit.triggerPrice, 0);
    EXPECT_EQ(limit.rPrice, 0);
    // A placement price of 0 counts as missing, so raw_price 99 fills both price fields. An empty
    // order type leaves the side alone, without the " - " suffix.
    const PendingOrder raw = OrderToPendingOrderMapper::fromOrderRecord(
        bookOrder(R"({"placement_market_price": 0, "raw_price": 99, "side": "buy", "order_type": ""})"), kBooksNow);
    EXPECT_EQ(raw.cmp, 99);
    EXPECT_EQ(raw.rPrice, 99);
    EXPECT_EQ(raw.buySell, "BUY");
    EXPECT_FALSE(raw.isSell());

    // MODIFY ORDER D/T: the last change of a modified order, else the order time.
    const PendingOrder modified = OrderToPendingOrderMapper::fromOrderRecord(
        bookOrder(R"({"id": 10, "created_at": "2025-04-16T09:00:00Z", "updated_at": "2025-04-16T09:30:00Z"})"),
        kBooksNow);
    EXPECT_EQ(modified.modifyOrderDt.toUTC(), QDateTime(QDate(2025, 4, 16), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(modified.orderDt.toUTC(), QDateTime(QDate(2025, 4, 16), QTime(9, 0), Qt::UTC));
    // An updated_at equal to created_at means the order was never modified, so the modify time is
    // the order time.
    const PendingOrder unchanged = OrderToPendingOrderMapper::fromOrderRecord(
        bookOrder(R"({"id": 11, "created_at": "2025-04-16T09:00:00Z", "updated_at": "2025-04-16T09:00:00Z"})"),
        kBooksNow);
    EXPECT_EQ(unchanged.modifyOrderDt, unchanged.orderDt);
}

TEST(OrderBookRows, CancelledAndRejectedRows) {
    // One record feeds both mappers, so the differences below come from the mapping alone. The
    // SELL side turns quantity 3 into -3, and the blank brokerage_total gives way to the fee of
    // 12.
    const OrderRecord record = bookOrder(R"({"id": 4, "side": "SELL", "quantity": "3", "comment": "",
        "reject_reason": "Insufficient margin", "executed_at": "2025-04-15T09:30:00Z", "brokerage_total": "",
        "fee": "12", "cancelled_by": {"username": "desk"}, "cancelled_at": "2025-04-15T09:31:00Z"})");
    const CancelledOrder cancelled = OrderToAdminTradeMapper::toCancelled(record, kBooksNow);
    EXPECT_EQ(cancelled.type, "Cancelled");
    EXPECT_EQ(cancelled.qty, -3);
    EXPECT_EQ(cancelled.reason, "Insufficient margin") << "the reject reason stands in for a blank comment";
    EXPECT_EQ(cancelled.actedBy, "desk");
    EXPECT_TRUE(cancelled.actedAt.has_value());
    EXPECT_EQ(cancelled.brokerage, 12);
    const RejectedTrade rejected = OrderToAdminTradeMapper::toRejected(record, kBooksNow);
    EXPECT_EQ(rejected.type, "Rejected");
    ASSERT_TRUE(rejected.actedAt.has_value()) << "no rejection time: the execution time";
    // 09:30 is the execution time. The cancellation at 09:31 is also in the record and must not be
    // taken for a rejection time.
    EXPECT_EQ(rejected.actedAt->toUTC(), QDateTime(QDate(2025, 4, 15), QTime(9, 30), Qt::UTC));
    // With neither a rejection nor an execution time the field stays empty; the clock passed in is
    // not used as a substitute.
    EXPECT_FALSE(OrderToAdminTradeMapper::toRejected(bookOrder(R"({"id": 1})"), kBooksNow).actedAt.has_value());
}

TEST(OrderBookRows, BulkCancelReply) {
    // Without a summary the counts come from the results. Statuses are matched after trimming and
    // without regard to case, so " ok " and "Cancelled" make 2. The FAILED entry with an empty
    // error adds neither to the counts nor to the messages.
    const BulkCancelOrdersResult counted = BulkCancelOrdersResult::fromApiRoot(jsonObject(
        R"({"data": {"results": [{"status": " ok "}, {"status": "Cancelled"}, {"status": "FAILED", "error": ""}]}})"));
    EXPECT_EQ(counted.summary, (BulkCancelOrdersSummary{2, 2, 0, 0}));
    EXPECT_TRUE(counted.failureMessages.isEmpty());
    EXPECT_EQ(counted.message, "Bulk cancel completed.");

    // A reported failure with no usable text gets the stock error message, whereas the empty reply
    // below reports no failure and so gives no error text.
    const BulkCancelOrdersResult blank =
        BulkCancelOrdersResult::fromApiRoot(jsonObject(R"({"message": "  ", "data": {"summary": {"failed": 1}}})"));
    EXPECT_EQ(blank.displayErrorMessage(), "Failed to cancel selected order(s).");
    const BulkCancelOrdersResult none = BulkCancelOrdersResult::fromApiRoot(jsonObject(R"({"message": " "})"));
    EXPECT_EQ(none.displayErrorMessage(), "");
    // A reply without any counts is taken to have cancelled all 3 requested orders. Once a failure
    // is reported, that assumption no longer holds and the count is the reported 0.
    EXPECT_EQ(none.resolvedCancelledCount(3), 3);
    EXPECT_EQ(blank.resolvedCancelledCount(3), 0);

    // The summary key is spelled "canceled" here and must still fill the cancelled count. The
    // failed row supplies both the order id and the text shown to the user.
    const BulkCancelOrdersResult partial = BulkCancelOrdersResult::fromApiRoot(jsonObject(R"({"data": {
        "summary": {"total": 2, "canceled": 1, "failed": 1},
        "results": [{"order_id": 5, "status": "CANCELLED"}, {"order_id": 6, "status": "FAILED", "error": "Already filled"}]}})"));
    EXPECT_EQ(partial.summary.cancelled, 1);
    EXPECT_EQ(partial.failedOrderIds, (QList<qint64>{6}));
    EXPECT_EQ(partial.displayErrorMessage(), "Already filled");
}

TEST(PendingOrderLivePrice, SidesAndSpreads) {
    // The buy price is the ask raised by the spread percentage: 100.4 * 1.01 = 101.404, shown as
    // 101.40. With the quote's floor/ceiling flag set it becomes the whole number 101.
    PendingOrder buy;
    buy.buySell = "BUY - LIMIT";
    buy.symbolCode = "NOQUOTE";
    buy.symbol = "GOLD";
    PositionQuoteBook book;
    book.quotes.insert("GOLD",
                       PositionQuote{.bid = 99, .ask = 100.4, .last = 100, .spreadPct = 1, .spreadActive = true});
    const auto quote = PendingOrderLiveCmp::quoteFor(book, buy);
    ASSERT_TRUE(quote.has_value()) << "the symbol code has no quote, the symbol has";
    EXPECT_EQ(PendingOrderLiveCmp::formatPrice(PendingOrderLiveCmp::markPrice(buy, quote, book, false)), "101.40");
    book.quotes["GOLD"].useFloorCeiling = true;
    EXPECT_EQ(PendingOrderLiveCmp::displayCmp(buy, book, false), "101.00");
    // The order's 2 % replaces the quote's 1 %: 100.4 * 1.02 = 102.408. The result keeps its
    // decimals although the quote's rounding flag is still on, because the order's own flag is
    // off.
    buy.spreadPct = 2;
    EXPECT_EQ(PendingOrderLiveCmp::displayCmp(buy, book, true), "102.41") << "its own spread in a spread-aware session";

    PendingOrder sell = buy;
    sell.buySell = "SELL - LIMIT";
    EXPECT_EQ(PendingOrderLiveCmp::displayCmp(sell, book, false), "99.00") << "a sell at the bid";

    PendingOrder unpriced;
    unpriced.buySell = "BUY";
    unpriced.symbol = "DEAD";
    PositionQuoteBook dead;
    // A quote with neither price nor spread is as good as none: the stored price is shown
    // unchanged, and a stored 0 appears as a dash.
    dead.quotes.insert("DEAD", PositionQuote{});
    EXPECT_EQ(PendingOrderLiveCmp::displayCmp(unpriced, dead, false), "-");
    unpriced.cmp = 250;
    EXPECT_EQ(PendingOrderLiveCmp::displayCmp(unpriced, dead, false), "250.00");
}

TEST(OrderBookStreamChanges, EachMessageGivesOneChange) {
    auto message = [](OrderStreamEventKind kind, const char* status, const char* type = "LIMIT") {
        OrderStreamMessage m;
        m.kind = kind;
        OrderRecord order;
        order.id = 21;
        order.status = status;
        order.orderType = type;
        order.side = "BUY";
        m.order = order;
        return m;
    };
    const auto created = pendingOrderChange(message(OrderStreamEventKind::created, "PENDING"));
    ASSERT_TRUE(created.has_value());
    EXPECT_TRUE(std::holds_alternative<PendingOrder>(*created));
    // Either the event kind or the status is enough to close an order: a filled event removes the
    // row even while its status still says PENDING.
    for (auto [kind, status] :
         {std::pair{OrderStreamEventKind::updated, "CANCELED"}, std::pair{OrderStreamEventKind::filled, "PENDING"},
          std::pair{OrderStreamEventKind::updated, "EXPIRED"}}) {
        const auto closing = pendingOrderChange(message(kind, status));
        // These two must be ASSERTs: dereferencing an empty optional is undefined, and std::get
        // throws when the variant holds the other type. The removal key is the order id as text,
        // the form a pending row uses for its id.
        ASSERT_TRUE(closing.has_value()) << status;
        ASSERT_TRUE(std::holds_alternative<LiveRemoval>(*closing)) << status;
        EXPECT_EQ(std::get<LiveRemoval>(*closing).key, "21");
    }
    // A gap recovery message carries no order, so there is no row to add or remove.
    EXPECT_FALSE(pendingOrderChange(OrderStreamMessage{OrderStreamEventKind::gapRecovery}).has_value());

    // Both spellings of a cancellation reach the cancelled book, so no order falls between books.
    for (const char* spelling : {"CANCELLED", "CANCELED", " canceled "})
        EXPECT_TRUE(cancelledOrderChange(message(OrderStreamEventKind::updated, spelling)).has_value()) << spelling;
    EXPECT_FALSE(cancelledOrderChange(message(OrderStreamEventKind::updated, "PENDING")).has_value());
    // The rejected kind decides on its own here, as the status is empty.
    EXPECT_TRUE(rejectedTradeChange(message(OrderStreamEventKind::rejected, "")).has_value());
}

// Without a live price from the quote it is given, the stored price is priced over the market
// watch's quote of the order's symbol: a buy at that quote's ask, a sell at its bid.
TEST(PendingOrderLivePrice, StoredPriceResolvesOverTheMarketWatch) {
    PositionQuoteBook book;
    book.quotes.insert("GOLD",
                       PositionQuote{.bid = 99, .ask = 100.4, .last = 100, .spreadPct = 1, .spreadActive = true});
    book.quotes.insert("FLAT", PositionQuote{.spreadPct = 2, .spreadActive = true}); // spread, no price
    // A cmp of 0 stands for no stored price. For FLAT the buy becomes 200 * 1.02 = 204, while the
    // sell stays at 200 because the spread is added to buys only.
    struct Case {
        const char* name;
        const char* symbol;
        const char* side;
        double cmp;
        const char* expected;
    };
    const Case cases[] = {
        {"a buy at the book's ask with its spread", "GOLD", "BUY - LIMIT", 95, "101.40"},
        {"a sell at the book's bid", "GOLD", "SELL - LIMIT", 95, "99.00"},
        {"a buy without a price: the stored price with the symbol's spread", "FLAT", "BUY - LIMIT", 200, "204.00"},
        {"a sell without a price: the stored price", "FLAT", "SELL - LIMIT", 200, "200.00"},
        {"no quote at all: the stored price", "NONE", "BUY - LIMIT", 250, "250.00"},
        {"nothing stored and no quote", "NONE", "BUY - LIMIT", 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingOrder order;
        order.symbol = c.symbol;
        order.buySell = c.side;
        order.cmp = c.cmp;
        // Passing nullopt as the quote leaves the book and the stored price as the only sources.
        // GOLD shows the book winning: the stored 95 is ignored.
        EXPECT_EQ(PendingOrderLiveCmp::formatPrice(PendingOrderLiveCmp::markPrice(order, std::nullopt, book, false)),
                  c.expected);
    }
}

TEST(PendingOrderLivePrice, BidAskAndFallbackTexts) {
    PendingOrder order;
    order.symbol = "GOLD";
    order.buySell = "BUY - LIMIT";
    // Negative on purpose: the fallback text below shows the size of the trigger price without its
    // sign.
    order.triggerPrice = -250;
    const PositionQuote quote{
        .bid = 99.6, .ask = 101, .last = 100, .spreadPct = 1, .spreadActive = true, .spreadIncluded = true};
    EXPECT_EQ(PendingOrderLiveCmp::askPrice(quote, order, false), 101.0) << "an ask that carries its spread";
    EXPECT_EQ(PendingOrderLiveCmp::bidPrice(quote, order, false), 99.6);
    order.spreadPct = 2;
    order.spreadUseFloorCeiling = true;
    // The quote's own spread is taken out before the order's is applied: 101 / 1.01 = 100, then
    // 100 * 1.02 = 102. Applying 2 % straight to 101 would give 103.02.
    EXPECT_EQ(PendingOrderLiveCmp::askPrice(quote, order, true), 102.0) << "the raw ask 100 with the order's 2 %";
    EXPECT_EQ(PendingOrderLiveCmp::bidPrice(quote, order, true), 100.0) << "rounded by the order's flag";
    // No quote yields an empty result rather than 0, so a missing price cannot be mistaken for a
    // real one.
    EXPECT_EQ(PendingOrderLiveCmp::askPrice(std::nullopt, order, false), std::nullopt);
    EXPECT_EQ(PendingOrderLiveCmp::fallbackPriceText(order, PositionQuoteBook(), false), "250.00");
    // A non-zero rPrice takes precedence over the trigger price, which served above only because
    // rPrice was still unset.
    order.rPrice = 240;
    EXPECT_EQ(PendingOrderLiveCmp::fallbackPriceText(order, PositionQuoteBook(), false), "240.00");
}
