#include "features/settlement/domain/settlement_root_summary.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QJsonValue accountingJson(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

DecimalAmount accountingDecimal(const char* text) {
    return *DecimalAmount::fromText(QString::fromLatin1(text));
}

SettlementRootSummaryModel accountingRow(const char* text) {
    return SettlementRootSummaryModel::fromJson(accountingJson(text).toObject());
}

TEST(SettlementAccountingReaders, RowsFallBackKeyByKey) {
    const SettlementRootSummaryModel both = accountingRow(R"({"total_received": 100, "collected": 80})");
    EXPECT_EQ(both.collected, accountingDecimal("100"));
    EXPECT_EQ(both.received, accountingDecimal("100")) << "received follows collected when absent";
    const SettlementRootSummaryModel onlyReceived = accountingRow(R"({"received": "50"})");
    EXPECT_EQ(onlyReceived.collected, accountingDecimal("50"));
    EXPECT_EQ(onlyReceived.received, accountingDecimal("50"));
    EXPECT_EQ(accountingRow(R"({"collected": 30, "received": null})").received, accountingDecimal("30"));
    EXPECT_EQ(accountingRow(R"({"signed_book_amount": -12.5})").bookAmount, accountingDecimal("-12.5"));
    EXPECT_EQ(accountingRow(R"({"total_send": 4, "paid": 9})").paid, accountingDecimal("4"));
    EXPECT_EQ(accountingRow(R"({"current_balance": "1,234.50"})").currentBalance, DecimalAmount());
    EXPECT_EQ(accountingRow(R"({"opening_balance": " 0.00009 "})").openingBalance, accountingDecimal("0.00009"));

    const SettlementRootSummaryModel nested = accountingRow(
        R"({"root_master": {"id": 7, "username": "  ", "name": " Root Seven "}, "root_master_profile_id": 9,
            "username": "top", "recognized": "true"})");
    EXPECT_EQ(nested.rootMasterProfileId, 7);
    EXPECT_EQ(nested.username, QStringLiteral("Root Seven"));
    EXPECT_FALSE(nested.recognized) << "only the boolean true";
    const SettlementRootSummaryModel flat =
        accountingRow(R"({"root_master": "x", "root_master_profile_id": "9", "username": "top", "recognized": true})");
    EXPECT_EQ(flat.rootMasterProfileId, 9);
    EXPECT_EQ(flat.username, QStringLiteral("top"));
    EXPECT_TRUE(flat.recognized);
}

TEST(SettlementAccountingReaders, PagesTotalsAndFailures) {
    const GetSettlementRootSummariesParams asked{QString(), std::nullopt, 3, 50};
    const Result<SettlementRootSummaryPage> page = readSettlementRootSummaryPage(
        accountingJson(R"({"success": true, "data": {"rows": [{"root_master_profile_id": 1}, 4],
            "totals": {"collected": "10.5", "to_pay": 2}, "total_count": "25", "hasNextPage": "true"}})"),
        asked);
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().rows.size(), 1);
    EXPECT_EQ(page.value().totals.collected, accountingDecimal("10.5"));
    EXPECT_EQ(page.value().totals.toPay, accountingDecimal("2"));
    EXPECT_EQ(page.value().totalRecordCount, 25);
    EXPECT_EQ(page.value().pageNumber, 3);
    EXPECT_EQ(page.value().pageSize, 50);
    EXPECT_FALSE(page.value().hasNextPage) << "only the boolean true";

    const auto failure = [&](const char* body) {
        const Result<SettlementRootSummaryPage> read = readSettlementRootSummaryPage(accountingJson(body), asked);
        return read.isOk() ? std::string("ok") : read.failure().message().toStdString();
    };
    EXPECT_EQ(failure(R"({"success": "true", "data": {}})"), "Failed to fetch settlement root summaries.");
    EXPECT_EQ(failure(R"({"success": false, "message": "Not allowed"})"), "Not allowed");
    EXPECT_EQ(failure(R"({"success": true, "data": "x"})"), "Settlement root summary response is missing payload.");
    EXPECT_EQ(failure(R"({"success": true, "data": {}})"), "ok");
}

TEST(SettlementAccountingReaders, RecognizeBodyAndReply) {
    EXPECT_EQ((RecognizeSettlementBooksParams{41, QStringLiteral(" recognize-41 "), std::nullopt}).toJson(),
              (QJsonObject{{"settlement_period_id", 41}, {"remark", "recognize-41"}}));
    EXPECT_FALSE(
        (RecognizeSettlementBooksParams{41, QStringLiteral("r"), 0}).toJson().contains("root_master_profile_id"));
    EXPECT_EQ((RecognizeSettlementBooksParams{41, QStringLiteral("r"), 7}).toJson().value("root_master_profile_id"), 7);
    EXPECT_EQ(readRecognizeSettlementBooksReply(accountingJson(R"({"success": true})")).value(),
              QStringLiteral("Settlement cash books recognized."));
    EXPECT_EQ(readRecognizeSettlementBooksReply(accountingJson(R"({"success": "true"})")).failure().message(),
              QStringLiteral("Failed to recognize settlement cash books."));
    EXPECT_EQ(readRecognizeSettlementBooksReply(accountingJson(R"({"success": false, "message": "Already done"})"))
                  .failure()
                  .message(),
              QStringLiteral("Already done"));
    EXPECT_EQ(readRecognizeSettlementBooksReply(QJsonValue(QStringLiteral("<html>"))).failure().message(),
              QStringLiteral("Failed to recognize settlement cash books."));
}

} // namespace
} // namespace brakenvale
