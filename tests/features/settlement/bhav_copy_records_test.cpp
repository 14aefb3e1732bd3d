/*
 * Checks how bhavcopy replies and sample files become records, and how exchange names are tidied.
 * Each test feeds small JSON or CSV text to a parser and compares the fields and the sentence
 * shown to the user. Damaged list entries are skipped one by one, while a count of the wrong type
 * fails the whole record.
 */
#include "features/settlement/domain/bhav_copy_records.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(BhavCopyRecords, ImportResultReadsCountsStrictly) {
    const auto read = BhavCopyImportResult::fromJson(
        jsonObject(R"({"prices_applied": 12.9, "unmatched": ["GOLDM", "", 5, null]})"), QString());
    ASSERT_TRUE(read.isOk());
    // A fractional count is cut to 12, but the same count sent as text fails the read, as checked
    // below.
    EXPECT_EQ(read.value().pricesApplied, 12);
    // The blank entry and the null are dropped, while the number 5 is kept as text.
    EXPECT_EQ(read.value().unmatched, (QStringList{"GOLDM", "5"}));
    EXPECT_EQ(read.value().displayMessage(), QStringLiteral("Bhavcopy imported."));
    EXPECT_TRUE(BhavCopyImportResult::fromJson(jsonObject(R"({"prices_applied": "12"})"), {}).isFailure());

    BhavCopyImportResult blank = read.value();
    // A message that is present but blank gives the sentence with the count, unlike the reply
    // above that had no message at all.
    blank.message = QStringLiteral("  ");
    EXPECT_EQ(blank.displayMessage(), QStringLiteral("Bhavcopy imported: 12 prices updated."));
}

TEST(BhavCopyRecords, UpdateSegmentsSkipNonObjects) {
    const auto read = BhavCopyUpdateResult::fromJson(
        jsonObject(R"({"trade_date": "2025-01-10", "results": [{"exchange": "NSE", "ok": "true", "prices_applied": 4},
                     3, [1], {"exchange": "MCX", "ok": true, "prices_applied": 2}]})"),
        QString());
    ASSERT_TRUE(read.isOk());
    ASSERT_EQ(read.value().results.size(), 2);
    // Only the JSON boolean counts as ok, so the text "true" reads as false.
    EXPECT_FALSE(read.value().results[0].ok);
    EXPECT_TRUE(read.value().results[1].ok);
    BhavCopyUpdateResult blank = read.value();
    blank.message.clear();
    // The total is 4 + 2 = 6, so the segment that is not ok still adds its prices.
    EXPECT_EQ(blank.displayMessage(), QStringLiteral("Bhavcopy update finished: 6 prices applied."));
}

TEST(BhavCopyRecords, PricePageDefaults) {
    const auto page = BhavCopyPricesResult::fromJson(
        jsonObject(R"({"records": [{"symbolName": "A", "ltp": 101.5}, {"symbolName": "B"}, 7, {"symbolName": "C"}]})"));
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().records.size(), 3);
    EXPECT_EQ(page.value().records[0].ltp, QStringLiteral("101.5"));
    // Without paging fields the page describes itself: the total and the page size are the 3
    // records kept, after the stray 7 is skipped, and the page number is 1.
    EXPECT_EQ(page.value().totalRecordCount, 3);
    EXPECT_EQ(page.value().pageNumber, 1);
    EXPECT_EQ(page.value().pageSize, 3);
    EXPECT_FALSE(page.value().hasNextPage);
    EXPECT_TRUE(BhavCopyPricesResult::fromJson(jsonObject(R"({"totalRecordCount": "40"})")).isFailure());
}

// Prices read as the file wrote them, never as a double's 17-digit expansion.
TEST(BhavCopyRecords, PricesAsReceived) {
    const auto page = BhavCopyPricesResult::fromJson(jsonObject(
        R"({"records": [{"symbolName": "GOLD", "ltp": 22000.35, "bid": 100.35, "ask": 0.1},
                        {"symbolName": "SILVER", "ltp": 72000, "bid": "71999.50", "ask": -0.3}]})"));
    ASSERT_TRUE(page.isOk());
    ASSERT_EQ(page.value().records.size(), 2);
    const BhavCopyPrice& gold = page.value().records[0];
    EXPECT_EQ(gold.ltp, QStringLiteral("22000.35"));
    // At 17 digits the double nearest to 100.35 prints as 100.34999999999999, so this value would
    // expose such a conversion.
    EXPECT_EQ(gold.bid, QStringLiteral("100.35"));
    EXPECT_EQ(gold.ask, QStringLiteral("0.1"));
    const BhavCopyPrice& silver = page.value().records[1];
    EXPECT_EQ(silver.ltp, QStringLiteral("72000"));
    // A price sent as text keeps its trailing zero.
    EXPECT_EQ(silver.bid, QStringLiteral("71999.50"));
    EXPECT_EQ(silver.ask, QStringLiteral("-0.3"));
}

TEST(BhavCopyRules, ExchangeNormalised) {
    EXPECT_EQ(normalizeBhavCopyExchange(QStringLiteral("  'NSE' ")), QStringLiteral("NSE"));
    // A name made only of quotes ends up empty.
    EXPECT_EQ(normalizeBhavCopyExchange(QStringLiteral("\"'\"")), QString());
}

TEST(BhavCopyRules, SampleCsv) {
    // The header is recognised despite its spaces and mixed case, and blank lines are skipped.
    // SHORT has six cells and is dropped, while the eighth cell of SILVER is ignored.
    const auto rows = parseBhavCopySampleCsv(QStringLiteral(
        " Symbol , EXCHANGE ,close,open,high,low,volume\r\n\r\nGOLD,MCX,1,2,3,4,5\n\nSHORT,MCX,1,2,3,4\r\n"
        "SILVER,MCX,6,7,8,9,10,extra\n\"A,B\",NSE,1,2,3,4,5\n"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (BhavCopySampleRow{"GOLD", "MCX", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(rows[1].volume, QStringLiteral("10"));
    // Quotes have no meaning to this reader: the comma inside "A,B" splits the cell, so each later
    // value moves one column along and NSE lands in close.
    EXPECT_EQ(rows[2].symbol, QStringLiteral("\"A"));
    EXPECT_EQ(rows[2].exchange, QStringLiteral("B\""));
    EXPECT_EQ(rows[2].close, QStringLiteral("NSE"));

    // Without a header the first line is data and is not lost.
    const auto noHeader = parseBhavCopySampleCsv(QStringLiteral("GOLD,MCX,1,2,3,4,5"));
    EXPECT_EQ(noHeader.size(), 1);
    EXPECT_TRUE(parseBhavCopySampleCsv(QStringLiteral(" \n\r\n")).isEmpty());
}

} // namespace
} // namespace brakenvale
