// The books' lenient readers and the orders page over hostile numbers: values no integer holds,
// non-finite texts and page figures at the ends of an int read as their fallbacks, never cast.
#include "features/orders/domain/book_json.h"
#include "features/orders/domain/order_record_model.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace brakenvale;

namespace {

// 2^63 is one past the largest qint64 and is exactly a double, while 2^63 - 1 is not: converted to
// double it rounds up to this very value. A range check against the double of the maximum must
// therefore exclude equality. The negative, -2^63, is the smallest qint64 and still has to be
// read.
constexpr double kTwoTo63 = 9223372036854775808.0;

TEST(BookJsonReaders, HostileNumbersReadAsTheirFallbacks) {
    struct Case {
        const char* name;
        QJsonValue value;
        // The fallback -7 occurs in no row's input, so getting it shows that the fallback was
        // taken and not that a conversion happened to give zero.
        qint64 integer;                 // integerOf(value, -7)
        std::optional<qint64> optional; // optionalIntegerOf(value)
        double number;                  // numberOf(value)
    };
    // The readers differ on 12.5: integerOf wants a whole number and falls back, optionalIntegerOf
    // drops the fraction and gives 12, numberOf keeps it. 1e309 is beyond the largest double,
    // about 1.8e308, so as text it counts as non-finite, while 1e300 is a finite double that no
    // qint64 holds.
    const Case cases[] = {
        {"1e300", QJsonValue(1e300), -7, std::nullopt, 1e300},
        {"-1e300", QJsonValue(-1e300), -7, std::nullopt, -1e300},
        {"2^63", QJsonValue(kTwoTo63), -7, std::nullopt, kTwoTo63},
        {"-2^63", QJsonValue(-kTwoTo63), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(),
         -kTwoTo63},
        {"a fraction", QJsonValue(12.5), -7, 12, 12.5},
        {"a whole number", QJsonValue(12.0), 12, 12, 12},
        {"text past qint64", QJsonValue(QStringLiteral("9999999999999999999")), -7, std::nullopt,
         9999999999999999999.0},
        {"text NaN", QJsonValue(QStringLiteral("NaN")), -7, std::nullopt, 0},
        {"text nan", QJsonValue(QStringLiteral(" nan ")), -7, std::nullopt, 0},
        {"text inf", QJsonValue(QStringLiteral("inf")), -7, std::nullopt, 0},
        {"text -Infinity", QJsonValue(QStringLiteral("-Infinity")), -7, std::nullopt, 0},
        {"text 1e309", QJsonValue(QStringLiteral("1e309")), -7, std::nullopt, 0},
        {"text 1e300", QJsonValue(QStringLiteral("1e300")), -7, std::nullopt, 1e300},
        {"text 42", QJsonValue(QStringLiteral(" 42 ")), 42, 42, 42},
        {"null", QJsonValue(QJsonValue::Null), -7, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bookjson::integerOf(c.value, -7), c.integer);
        EXPECT_EQ(bookjson::optionalIntegerOf(c.value), c.optional);
        // The comparison is exact on purpose: a NaN that slipped through would fail it, since NaN
        // equals nothing.
        EXPECT_EQ(bookjson::numberOf(c.value), c.number);
    }
}

TEST(OrdersPageReader, HostilePageFiguresReadAsTheirFallbacks) {
    struct Case {
        const char* name;
        const char* data;
        int pageNumber;
        int pageSize;
        int total;
        bool hasNext;
    };
    // Without a flag in the data, a next page exists when (pageNumber - 1) * pageSize plus the
    // records read is below the total. The last row falls back to page 1, so 0 * 10 + 0 < 50
    // holds; in the first row the total falls back to 0, and 0 < 0 does not.
    const Case cases[] = {
        {"huge numbers", R"({"records": [], "pageNumber": 1e300, "pageSize": -1e300, "totalRecords": 1e300})", 1, 100,
         0, false},
        {"2^63 and texts past an int",
         R"({"records": [], "pageNumber": 9223372036854775808, "pageSize": "9999999999999999999",
             "totalRecords": "NaN"})",
         1, 100, 0, false},
        // (2^31 - 2) * (2^31 - 1) overflows an int: the figures are compared in 64 bits.
        {"the ends of an int", R"({"records": [], "pageNumber": 2147483647, "pageSize": 2147483647,
             "totalRecords": 2147483647})",
         2147483647, 2147483647, 2147483647, false},
        {"just past an int", R"({"records": [], "pageNumber": 2147483648, "pageSize": 10, "totalRecords": 50})", 1, 10,
         50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray json = QByteArray(R"({"data": )") + c.data + "}";
        const Result<OrdersPage> page = OrdersPageModel::fromApiRoot(QJsonDocument::fromJson(json).object());
        ASSERT_TRUE(page.isOk());
        EXPECT_EQ(page.value().pageNumber, c.pageNumber);
        EXPECT_EQ(page.value().pageSize, c.pageSize);
        EXPECT_EQ(page.value().totalRecordCount, c.total);
        EXPECT_EQ(page.value().hasNextPage, c.hasNext);
    }
}

TEST(OrderRecordReader, HostileIdsAndSizesReadAsZero) {
    // JSON has no NaN literal, so that figure can arrive only as text, whereas 1e300 is a valid
    // JSON number.
    const OrderRecord r = OrderRecordModel::fromJson(
        QJsonDocument::fromJson(R"({"id": 1e300, "brokerage_lot_size": -1e300, "spread_pct": "NaN"})").object());
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.brokerageLotSize, 0);
    EXPECT_EQ(r.spreadPct, 0);
}

} // namespace
