/*
 * Checks how settlement payment JSON becomes records, pages and messages, and what the bodies sent
 * for a new or changed payment contain. Everything runs on plain function calls with fixed input,
 * so there is no network and no waiting. Most rules stand in tables whose rows pair an input with
 * its result, and SCOPED_TRACE names the row that failed. On the reading side a page is built from
 * single records; on the writing side the sign and the rounding of the amount are settled before
 * the body is put together.
 */
#include "features/user_activity/data/settlement_payment_model.h"
#include "tests/support/decimal_text.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(SettlementPaymentRecords, DirectionAndAmountFollowTheFirstRuleThatFits) {
    using enum SettlementPaymentDirection;
    // The direction text is tried first, then credit_amount against debit_amount, then the texts
    // "credit" and "debit", and last the sign of "amount". In the second row the debit of 9 alone
    // would mean collected, but "DENA" comes first and gives paid. An unknown word such as
    // "sideways" is passed over. The amount is read from "amount" alone, without its sign, and is
    // 0 when missing or unreadable.
    struct Case {
        const char* json;
        SettlementPaymentDirection direction;
        const char* amount;
    } cases[] = {
        {R"({"direction": " lena ", "amount": 5})", collected, "5"},
        {R"({"direction": "DENA", "credit_amount": 0, "debit_amount": 9})", paid, "0"},
        {R"({"direction": "to_pay"})", paid, "0"},
        {R"({"direction": "TO_COLLECT", "amount": "-3"})", collected, "3"},
        {R"({"credit_amount": 500, "debit_amount": 0})", paid, "0"},
        {R"({"credit_amount": "0", "debit_amount": "12.5"})", collected, "0"},
        // Both amounts set: the texts "credit" and "debit" decide.
        {R"({"credit_amount": 5, "debit_amount": 5, "credit": "5"})", paid, "0"},
        {R"({"debit": "7"})", collected, "0"},
        {R"({"credit_amount": 0, "debit_amount": 0, "credit": "", "debit": "", "amount": "-10"})", paid, "10"},
        {R"({"amount": -0.5})", paid, "0.5"},
        {R"({"amount": "12.345"})", collected, "12.345"},
        {R"({"amount": "not a number"})", collected, "0"},
        {R"({"direction": "sideways", "amount": 1})", collected, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const SettlementPayment payment = SettlementPaymentModel::fromJson(jsonObject(c.json));
        EXPECT_EQ(payment.direction, c.direction);
        EXPECT_EQ(payment.amount, decimalAmount(c.amount));
    }
}

TEST(SettlementPaymentRecords, FieldsFallBackWhereTheServerLeavesThemOut) {
    const SettlementPayment full = SettlementPaymentModel::fromJson(jsonObject(R"({
        "id": 41, "note": "  ", "remark": " cash-17-lena-1700000000 ",
        "root_master": {"id": 0}, "root_master_profile_id": "17", "settlement_period_id": 3.0,
        "void_reason": null, "deleted_reason": " duplicate ", "voided_at": "garbage",
        "deleted_at": "2026-03-01T10:00:00Z", "updated_at": "2026-03-02T10:00:00.250Z",
        "updated_by": " admin ", "current_balance": "1000000000000.1234", "created_at": "2026-01-05T08:00:00Z"})"));
    EXPECT_EQ(full.id, QStringLiteral("41"));
    // The note holds only spaces, so the remark is used, trimmed.
    EXPECT_EQ(full.comment, QStringLiteral("cash-17-lena-1700000000"));
    // An id of 0 in root_master does not count as a profile, so the separate field is read, here a
    // number sent as text.
    EXPECT_EQ(full.rootMasterProfileId, 17);
    EXPECT_EQ(full.settlementPeriodId, 3);
    // A null void_reason gives way to deleted_reason. The times differ: there, being present is
    // enough to block the fallback.
    EXPECT_EQ(full.voidReason, QStringLiteral("duplicate"));
    // "voided_at" is present, so "deleted_at" is not read; the unreadable time is none.
    EXPECT_EQ(full.voidedAt, std::nullopt);
    EXPECT_EQ(full.updatedAt, QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00.250Z"), Qt::ISODateWithMs));
    EXPECT_EQ(full.updatedBy, QStringLiteral("admin"));
    EXPECT_EQ(full.currentBalance.toFixed(4), QStringLiteral("1000000000000.1234"));
    EXPECT_EQ(full.createdAt.toSecsSinceEpoch(),
              QDateTime::fromString(QStringLiteral("2026-01-05T08:00:00Z"), Qt::ISODate).toSecsSinceEpoch());

    const SettlementPayment bare = SettlementPaymentModel::fromJson(jsonObject(
        R"({"id": "p-7", "note": " paid in cash ", "root_master": {"id": 9}, "root_master_profile_id": 17,
            "void_reason": "   ", "created_at": "yesterday"})"));
    EXPECT_EQ(bare.id, QStringLiteral("p-7"));
    EXPECT_EQ(bare.comment, QStringLiteral("paid in cash"));
    // With a usable id, root_master wins over root_master_profile_id: 9, not 17.
    EXPECT_EQ(bare.rootMasterProfileId, 9);
    EXPECT_EQ(bare.voidReason, std::nullopt);
    // The creation time is not optional, so an unreadable one becomes the epoch, whereas a missing
    // update time is simply none.
    EXPECT_EQ(bare.createdAt.toSecsSinceEpoch(), 0);
    EXPECT_EQ(bare.updatedAt, std::nullopt);
}

TEST(SettlementPaymentRecords, PagesSayWhetherMoreFollow) {
    // Builds a reply with the given number of payment objects followed by plain strings that are
    // not payments. The flag is raw JSON text, and a null pointer leaves the key out altogether,
    // which is different from sending "null".
    const auto pageOf = [](int objects, int others, const char* flag) {
        QJsonArray payments;
        for (int i = 0; i < objects; ++i)
            payments.append(QJsonObject{{"id", i}});
        for (int i = 0; i < others; ++i)
            payments.append(QStringLiteral("noise"));
        QJsonObject data{{"payments", payments}};
        // The flag is a bare value such as true, so it is wrapped in an array to form a document
        // and then taken out again.
        if (flag)
            data.insert(QStringLiteral("hasNextPage"),
                        QJsonDocument::fromJson(QByteArray("[") + flag + "]").array().at(0));
        return QJsonValue(QJsonObject{{"success", true}, {"data", data}});
    };
    // A boolean flag decides by itself, even on an empty page. When it is absent or null, a page
    // of 100 elements means more follow. The elements are counted before unusable ones are
    // dropped: 99 payments and one string make 100, so more is true. The text "true" is not a
    // boolean and counts as no.
    struct Case {
        int objects;
        int others;
        const char* flag;
        bool more;
    } cases[] = {
        {100, 0, nullptr, true}, {99, 0, nullptr, false},  {99, 1, nullptr, true},      {99, 1, "null", true},
        {3, 0, "true", true},    {100, 0, "false", false}, {100, 0, "\"true\"", false}, {0, 0, "true", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.objects) + "+" + std::to_string(c.others) + " " + (c.flag ? c.flag : "absent"));
        const Result<SettlementPaymentsPage> page = readSettlementPaymentsPage(pageOf(c.objects, c.others, c.flag));
        ASSERT_TRUE(page.isOk());
        EXPECT_EQ(page.value().payments.size(), c.objects);
        EXPECT_EQ(page.value().hasNextPage, c.more);
        // The count includes the strings that were skipped, so it can be larger than the number of
        // payments.
        EXPECT_EQ(page.value().elementCount, c.objects + c.others);
    }
}

TEST(SettlementPaymentRecords, UnreadableRepliesAreFailuresWithTheirMessage) {
    // Success must be the JSON value true; the text "true" is a failure. The server's own message
    // is used when there is one, trimmed, either at the top level or inside "error". A reply that
    // is not an object gets the fixed message, so its HTML never reaches the user. A successful
    // reply whose data is not an object has a message of its own.
    struct Case {
        QJsonValue reply;
        const char* message;
    } cases[] = {
        {QJsonValue(QStringLiteral("<html>bad gateway</html>")), "Failed to fetch settlement payments."},
        {QJsonObject{{"success", false}}, "Failed to fetch settlement payments."},
        {QJsonObject{{"success", false}, {"message", " Profile is outside your hierarchy. "}},
         "Profile is outside your hierarchy."},
        {QJsonObject{{"error", QJsonObject{{"message", "Connection refused"}}}}, "Connection refused"},
        {QJsonObject{{"success", true}, {"data", QJsonArray()}}, "Settlement payments response is missing payload."},
        {QJsonObject{{"success", "true"}, {"data", QJsonObject()}}, "Failed to fetch settlement payments."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<SettlementPaymentsPage> page = readSettlementPaymentsPage(c.reply);
        ASSERT_TRUE(page.isFailure());
        EXPECT_EQ(page.failure().message(), QString::fromLatin1(c.message));
    }
}

TEST(SettlementPaymentRecords, WriteBodiesCarryTwoPlacesAndTheEntrysSign) {
    // Halves round away from zero on the decimal value, so 1.005 gives 1.01. A binary double holds
    // slightly less than 1.005 and would give 1.00. The last row carries through all digits to
    // 100000000.00. The typed amount has no sign; the debit flag adds the minus.
    struct Case {
        const char* typed;
        bool debit;
        const char* sent;
    } cases[] = {
        {"1500", true, "-1500.00"}, {"20.5", true, "-20.50"}, {"1.005", false, "1.01"},
        {"1.004", false, "1.00"},   {"0.1", false, "0.10"},   {"99999999.995", false, "100000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(settlementPaymentAmountText(decimalAmount(c.typed), c.debit), QString::fromLatin1(c.sent));
    }

    // The number passed last becomes the end of the remark, which also carries the profile id and
    // the direction: "dena" for a debit, "lena" for a credit.
    const QJsonObject submit = settlementPaymentSubmitBody(
        {42, decimalAmount("1500"), SettlementPaymentEntryType::debit, QStringLiteral("  cash handed over ")},
        1700000000);
    EXPECT_EQ(submit, (QJsonObject{{"root_master_profile_id", 42},
                                   {"amount", "-1500.00"},
                                   {"note", "cash handed over"},
                                   {"remark", "cash-42-dena-1700000000"}}));
    // The id goes out as a JSON number, while the amount is text to keep its two places.
    EXPECT_TRUE(submit.value(QLatin1String("root_master_profile_id")).isDouble());
    EXPECT_EQ(settlementPaymentRemark(42, SettlementPaymentEntryType::credit, 5), QStringLiteral("cash-42-lena-5"));

    // The leading 9 does not appear in the body. Note and reason are both trimmed.
    const QJsonObject modify = settlementPaymentModifyBody(
        {9, decimalAmount("20.5"), true, QStringLiteral(" fixed "), QStringLiteral(" typo ")});
    EXPECT_EQ(modify, (QJsonObject{{"action", "modify"}, {"amount", "-20.50"}, {"note", "fixed"}, {"reason", "typo"}}));
}

TEST(SettlementPaymentRecords, WriteRepliesGiveTheServersWordsOrTheFixedOnes) {
    const QString saved = QStringLiteral("Settlement payment saved.");
    const QString failed = QStringLiteral("Failed to save settlement payment.");
    // Without a message from the server, the caller's text for the outcome is used: saved on
    // success, failed otherwise.
    EXPECT_EQ(readSettlementPaymentMutation(QJsonObject{{"success", true}}, saved, failed).value(), saved);
    EXPECT_EQ(
        readSettlementPaymentMutation(QJsonObject{{"success", true}, {"message", "Recorded"}}, saved, failed).value(),
        QStringLiteral("Recorded"));
    EXPECT_EQ(readSettlementPaymentMutation(QJsonObject{{"success", false}}, saved, failed).failure().message(),
              failed);
    // A reply without a "success" key is a failure, but its message is still passed on.
    EXPECT_EQ(readSettlementPaymentMutation(QJsonObject{{"message", "Enter a valid amount."}}, saved, failed)
                  .failure()
                  .message(),
              QStringLiteral("Enter a valid amount."));
    EXPECT_EQ(readSettlementPaymentMutation(QJsonValue(QStringLiteral("oops")), saved, failed).failure().message(),
              failed);
}

} // namespace
} // namespace brakenvale
