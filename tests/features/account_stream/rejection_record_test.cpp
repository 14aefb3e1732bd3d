#include "features/account_stream/domain/order_rejection_record.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

RejectionLogModel rejectionRowOf(const char* text) {
    return rejectionrows::fromRecord(OrderRejectionRecord::fromJson(jsonObject(text)));
}

TEST(OrderRejectionRecord, FieldsAreLenientTrimmedTextsAndTheIdAnInteger) {
    const OrderRejectionRecord r = OrderRejectionRecord::fromJson(jsonObject(
        R"({"id":"42","price":12.5,"symbol":"  GOLD ","comment":null,"city":"Pune","device_location":"x"})"));
    EXPECT_EQ(r.id, 42);
    EXPECT_EQ(r.price, QStringLiteral("12.5"));
    EXPECT_EQ(r.symbol, QStringLiteral("GOLD"));
    EXPECT_EQ(r.comment, QString());
    EXPECT_EQ(r.location, QStringLiteral("Pune"));
    // A present but empty "location" wins over "city"; a null one does not.
    EXPECT_EQ(OrderRejectionRecord::fromJson(jsonObject(R"({"location":"","city":"Pune"})")).location, QString());
    EXPECT_EQ(OrderRejectionRecord::fromJson(jsonObject(R"({"location":null,"city":"Pune"})")).location,
              QStringLiteral("Pune"));
    for (const char* bad : {R"({"id":"x"})", R"({"id":true})", R"({})"})
        EXPECT_EQ(OrderRejectionRecord::fromJson(jsonObject(bad)).id, 0) << bad;
}

TEST(OrderRejectionRecord, ResolvedValuesFollowTheRecordRules) {
    struct Case {
        const char* json;
        const char* status;
        const char* type;
        double price;
        const char* userName;
    };
    const Case cases[] = {
        {R"({})", "Rejected", "", 0, ""},
        {R"({"status":"rejected","side":"BUY","order_type":"LIMIT","price":"101.5"})", "Rejected", "Buy - Limit", 101.5,
         ""},
        {R"({"status":" cancelLED ","side":"SELL"})", "Cancelled", "SELL", 0, ""},
        {R"({"order_type":"sl","bs_label":" Sell SL ","stop_price":"0","price":"7"})", "Rejected", "Sell SL", 7, ""},
        {R"({"order_type":"STOP","display_type":"Stop","stop_price":"9","price":"7"})", "Rejected", "Stop", 9, ""},
        {R"({"order_type":" market ","price":"7","reference_price":"8.25"})", "Rejected", "market", 8.25, ""},
        {R"({"order_type":"MARKET","price":"7"})", "Rejected", "MARKET", 0, ""},
        {R"({"order_type":"LIMIT","price":"abc"})", "Rejected", "LIMIT", 0, ""},
        {R"({"u_name":" ","user_name":"ann","client_code":"C1"})", "Rejected", "", 0, "ann"},
        {R"({"client_name":"Name","client_code":"C1"})", "Rejected", "", 0, "C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const OrderRejectionRecord r = OrderRejectionRecord::fromJson(jsonObject(c.json));
        EXPECT_EQ(r.resolvedStatus(), QString::fromUtf8(c.status));
        EXPECT_EQ(r.resolvedType(), QString::fromUtf8(c.type));
        EXPECT_DOUBLE_EQ(r.resolvedPrice(), c.price);
        EXPECT_EQ(r.resolvedUserName(), QString::fromUtf8(c.userName));
    }
}

TEST(RejectionLogRows, ARowTakesQuantityElseLotsCommentElseReasonAndTheDeviceFallback) {
    const RejectionLogModel row = rejectionRowOf(
        R"({"id":7,"order_datetime":"","created_at":"2026-03-02T10:00:00Z","quantity":"0","lots":"2.5",)"
        R"("reject_reason":"No margin","comment":"  ","device_type":"Android","ip_address":"10.0.0.1"})");
    EXPECT_EQ(row.id, QStringLiteral("7"));
    EXPECT_EQ(row.time.toUTC(), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(row.quantity, 2.5);
    EXPECT_EQ(row.comment, QStringLiteral("No margin"));
    EXPECT_EQ(row.device, QStringLiteral("Android"));
    EXPECT_EQ(row.ipAddress, QStringLiteral("10.0.0.1"));
    EXPECT_DOUBLE_EQ(rejectionRowOf(R"({"quantity":"3","lots":"1"})").quantity, 3);
    EXPECT_DOUBLE_EQ(rejectionRowOf(R"({"quantity":"-3","lots":"x"})").quantity, 0);
}

TEST(RejectionLogRows, PriceTextAndDisplayLabel) {
    const std::pair<double, const char*> prices[] = {
        {1234.5, "1234.5"}, {0.00012, "0.00012"}, {25, "25"}, {0, "-"}, {-4, "-"}, {1.123456789, "1.12345679"}};
    for (const auto& [price, text] : prices)
        EXPECT_EQ(rejectionrows::formatPriceValue(price), QString::fromLatin1(text)) << price;
    RejectionLogModel row;
    row.symbol = QStringLiteral("GOLD");
    row.symbolTitle = QStringLiteral("  ");
    EXPECT_EQ(rejectionrows::displayLabel(row), QStringLiteral("GOLD"));
    row.symbolTitle = QStringLiteral(" Gold Mini ");
    EXPECT_EQ(rejectionrows::displayLabel(row), QStringLiteral("Gold Mini"));
}

TEST(OrderRejectionsPage, ReadsObjectsOnlyWithDefaultsAndAStrictNextFlag) {
    const Result<OrderRejectionsPage> page = OrderRejectionsPage::fromApiRoot(
        jsonObject(R"({"data":{"records":[{"id":1},"x",5,{"id":2}],"hasNextPage":"true"}})"));
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().records.size(), 2);
    EXPECT_EQ(page.value().pageNumber, 1);
    EXPECT_EQ(page.value().pageSize, 20);
    EXPECT_EQ(page.value().totalRecordCount, 2);
    EXPECT_FALSE(page.value().hasNextPage);
    const Result<OrderRejectionsPage> counted = OrderRejectionsPage::fromApiRoot(jsonObject(
        R"({"data":{"records":{},"pageNumber":"3","pageSize":100,"totalRecordCount":900,"hasNextPage":true}})"));
    ASSERT_TRUE(counted.isOk());
    EXPECT_TRUE(counted.value().records.isEmpty());
    EXPECT_EQ(counted.value().pageNumber, 3);
    EXPECT_EQ(counted.value().totalRecordCount, 900);
    EXPECT_TRUE(counted.value().hasNextPage);
    for (const char* bad : {R"({})", R"({"data":[1]})", R"({"data":"x"})"}) {
        const Result<OrderRejectionsPage> failed = OrderRejectionsPage::fromApiRoot(jsonObject(bad));
        ASSERT_TRUE(failed.isFailure()) << bad;
        EXPECT_EQ(failed.failure().message(), QStringLiteral("Order rejections response is missing data."));
    }
}

// A page figure beyond an int was shown wrapped; one below 0 is no figure either.
TEST(OrderRejectionsPage, TheWholeReplyAndFiguresOutOfRange) {
    struct Case {
        const char* name;
        int status;
        QJsonValue body;
        QString expected;
    };
    const Case cases[] = {
        {"a page", 200, jsonObject(R"({"data":{"records":[],"totalRecordCount":7}})"), "7"},
        {"a count beyond an int", 200, jsonObject(R"({"data":{"records":[],"totalRecordCount":4294967303}})"),
         "refused: Order rejections page figures are out of range."},
        {"a page size below 0", 200, jsonObject(R"({"data":{"records":[],"pageSize":-20}})"),
         "refused: Order rejections page figures are out of range."},
        {"a body that is a list", 200, QJsonArray{1}, "refused: API must return a JSON object."},
        {"a refusal", 200, jsonObject(R"({"success":false,"message":"Not yours."})"), "refused: Not yours."},
        {"a failed status", 503, jsonObject(R"({"success":true})"), "refused: Failed to fetch order rejections (503)."},
    };
    for (const Case& c : cases) {
        const Result<OrderRejectionsPage> read = OrderRejectionsPage::fromReply(c.status, c.body);
        EXPECT_EQ(read.isFailure() ? QStringLiteral("refused: ") + read.failure().message()
                                   : QString::number(read.value().totalRecordCount),
                  c.expected)
            << c.name;
    }
}

TEST(RejectionLogRows, FilterKeepsLocalDaysBothEndsAndMatchesIgnoringCase) {
    const auto at = [](const char* id, QDate day, QTime time, const char* user, const char* exchange,
                       const char* symbol, const char* title) {
        RejectionLogModel row;
        row.id = QString::fromLatin1(id);
        row.time = QDateTime(day, time);
        row.userName = QString::fromLatin1(user);
        row.exchange = QString::fromLatin1(exchange);
        row.symbol = QString::fromLatin1(symbol);
        row.symbolTitle = QString::fromLatin1(title);
        return row;
    };
    const QDate d(2026, 3, 2);
    const QList<RejectionLogModel> rows = {
        at("before", d.addDays(-1), QTime(23, 59, 59), "ann", "MCX", "GOLD", ""),
        at("first", d, QTime(0, 0), "ann", "MCX", "GOLD", "Gold Mini"),
        at("last", d.addDays(1), QTime(23, 59, 59), " Bob ", "nse", "NIFTY", ""),
        at("after", d.addDays(2), QTime(0, 0), "ann", "MCX", "GOLD", ""),
    };
    const auto ids = [](const QList<RejectionLogModel>& shown) {
        QStringList out;
        for (const RejectionLogModel& row : shown)
            out << row.id;
        return out.join(u',');
    };
    const auto none = std::optional<QString>();
    const QDate e = d.addDays(1);
    EXPECT_EQ(ids(rejectionrows::filter(rows, none, d, e, none, none)), QStringLiteral("first,last"));
    EXPECT_EQ(ids(rejectionrows::filter(rows, QStringLiteral("  bob"), d, e, none, none)), QStringLiteral("last"));
    EXPECT_EQ(ids(rejectionrows::filter(rows, QStringLiteral(" "), d, e, QStringLiteral("NSE "), none)),
              QStringLiteral("last"));
    EXPECT_EQ(ids(rejectionrows::filter(rows, none, d, e, none, QStringLiteral("gold mini"))), QStringLiteral("first"));
    EXPECT_EQ(ids(rejectionrows::filter(rows, none, d, e, none, QStringLiteral("gold"))), QStringLiteral("first"));
}

TEST(RejectionLogRows, UpsertReplacesInPlaceOrPutsOnTop) {
    QList<RejectionLogModel> rows(2);
    rows[0].id = QStringLiteral("1");
    rows[1].id = QStringLiteral("2");
    RejectionLogModel again;
    again.id = QStringLiteral("2");
    again.comment = QStringLiteral("new");
    EXPECT_FALSE(rejectionrows::upsert(rows, again));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].comment, QStringLiteral("new"));
    RejectionLogModel fresh;
    fresh.id = QStringLiteral("3");
    EXPECT_TRUE(rejectionrows::upsert(rows, fresh));
    EXPECT_EQ(rows.first().id, QStringLiteral("3"));
}

} // namespace
} // namespace brakenvale
