/*
 * Checks, without a server, how wallet JSON becomes credit rows and how credit entries become
 * request bodies. Records go through the API model and the mapper to rows, which a separate step
 * strips of duplicates; entries turn into a write request, and replies are read back as a Result.
 * Tables of literal inputs drive the cases, and SCOPED_TRACE names the one that failed. The tests
 * share no state.
 */
#include "features/user_activity/data/wallet_transaction_record.h"
#include "tests/support/decimal_text.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

WalletTransactionRecordApiModel walletRecord(const char* json) {
    return WalletTransactionRecordApiModel::fromJson(jsonObject(json));
}

// The viewer's side of a transfer outranks the sign: a viewer named in to_profile_id gets Credit
// even with a signed_amount of -5. display_type outranks both type and entry_side, so "Transfer"
// with entry_side DEBIT stays Credit. With nothing to go by, a row is a FUTURES Credit of 0.
TEST(UserCreditRecords, RowsTakeTheirTypeBookAndAmountByTheFirstRuleThatFits) {
    struct Case {
        const char* json;
        // Matched against from_profile_id and to_profile_id. The cases with viewer 1 name neither
        // id, so the other fields decide there.
        qint64 viewer;
        const char* type;
        // Case and outer spaces do not matter, so "equity " gives EQUITY. An explicit creditBook
        // beats the book found in txn_type, and an unknown name such as "crypto" ends up as
        // FUTURES.
        const char* book;
        // Expected without a sign: a signed_amount of 0 gives way to amount, and its -40 becomes
        // 40. "1,000" with its separator is not read as a number and gives 0.
        const char* amount;
    } cases[] = {
        {R"({"signed_amount": "-250", "amount": "250"})", 1, "Debit", "FUTURES", "250"},
        {R"({"signed_amount": "0", "amount": "-40"})", 1, "Credit", "FUTURES", "40"},
        {R"({"from_profile_id": 7, "signed_amount": "-5"})", 7, "Debit", "FUTURES", "5"},
        {R"({"to_profile_id": 7, "signed_amount": "-5"})", 7, "Credit", "FUTURES", "5"},
        {R"({"signed_amount": "-5"})", 7, "Debit", "FUTURES", "5"},
        {R"({"display_type": "Client Withdrawal", "type": "CREDIT"})", 1, "Debit", "FUTURES", "0"},
        {R"({"display_type": "Transfer", "entry_side": "DEBIT"})", 1, "Credit", "FUTURES", "0"},
        {R"({"type": "debit_adjustment"})", 1, "Debit", "FUTURES", "0"},
        {R"({"entry_side": "debit"})", 1, "Debit", "FUTURES", "0"},
        {R"({"credit_book": "equity ", "amount": 12.5})", 1, "Credit", "EQUITY", "12.5"},
        {R"({"creditBook": "Futures", "txn_type": "EQUITY_CREDIT_TRANSFER"})", 1, "Credit", "FUTURES", "0"},
        {R"({"txn_type": "EQUITY_CREDIT_WITHDRAW"})", 1, "Credit", "EQUITY", "0"},
        {R"({"credit_book": "crypto"})", 1, "Credit", "FUTURES", "0"},
        {R"({"amount": "1,000"})", 1, "Credit", "FUTURES", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const UserCreditTransaction row =
            WalletTransactionToUserCreditMapper::fromApiRecord(walletRecord(c.json), c.viewer);
        EXPECT_EQ(row.type, QString::fromLatin1(c.type));
        EXPECT_EQ(row.creditBook, QString::fromLatin1(c.book));
        EXPECT_EQ(row.amount, decimalAmount(c.amount));
    }
}

// An id and the same id with -c or -d added are one entry, whichever comes first, even when the
// amounts differ. Rows with unrelated ids are still duplicates when the rest agrees: amounts
// compare by value (500 and 500.00), comments without outer spaces, and Withdrawal equals Debit.
TEST(UserCreditRecords, DuplicatesShareAnIdOrAFingerprintAndTheEarlierRowStays) {
    // Balance and book are the same in every row, so only id, type, amount and comment can set two
    // rows apart.
    const auto row = [](const char* id, const char* type, const char* amount, const char* comment = "top-up") {
        UserCreditTransaction out;
        out.id = QString::fromLatin1(id);
        out.type = QString::fromLatin1(type);
        out.amount = decimalAmount(amount);
        out.balance = decimalAmount("1000");
        out.comment = QString::fromLatin1(comment);
        out.creditBook = QStringLiteral("FUTURES");
        return out;
    };
    struct Case {
        const char* name;
        QList<UserCreditTransaction> rows;
        QStringList kept;
    } cases[] = {
        {"live row with -c", {row("41", "Credit", "5"), row("41-c", "Credit", "6")}, {"41"}},
        {"live row first", {row("41-d", "Debit", "5"), row("41", "Debit", "6")}, {"41-d"}},
        {"same fingerprint, other ids", {row("1", "Credit", "500"), row("2", "Credit", "500.00", " top-up ")}, {"1"}},
        {"withdraw is a debit", {row("1", "Withdrawal", "5"), row("2", "Debit", "5")}, {"1"}},
        {"another amount", {row("1", "Credit", "500"), row("2", "Credit", "500.01")}, {"1", "2"}},
        {"another comment", {row("1", "Credit", "5", "a"), row("2", "Credit", "5", "b")}, {"1", "2"}},
        {"-c alone is not -cd", {row("4-cd", "Credit", "1"), row("4-c", "Credit", "2")}, {"4-cd", "4-c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList kept;
        for (const UserCreditTransaction& r : uniqueUserCreditTransactions(c.rows))
            kept.append(r.id);
        EXPECT_EQ(kept, c.kept);
    }
}

// Halves round away from zero: 1499.5 is sent as 1500 and -2.5 as -3, while 2.4 becomes 2. The
// key's prefix follows both book and direction, so the same id gives four different keys.
TEST(UserCreditRecords, WritesRoundTheAmountAndKeyTheEntryOnce) {
    const auto request = [](UserCreditActionType action, const char* book, const char* amount) {
        return userCreditWriteRequest(7, {QStringLiteral("7"), action, decimalAmount(amount), QStringLiteral(" gift "),
                                          QString::fromLatin1(book), QStringLiteral("5b1f0c1e")});
    };
    using enum UserCreditActionType;
    struct Case {
        UserCreditActionType action;
        const char* book;
        const char* amount;
        bool transfer;
        // An EQUITY credit carries its text as comment, the other three forms as note, and
        // credit_book is sent for EQUITY alone. Whole bodies are compared, so an extra or missing
        // key fails too.
        QJsonObject body;
    } cases[] = {
        {credit,
         "FUTURES",
         "1499.5",
         true,
         {{"to_profile_id", 7}, {"amount", "1500"}, {"idempotency_key", "xfer-5b1f0c1e"}, {"note", "gift"}}},
        {credit,
         "EQUITY",
         "2.4",
         true,
         {{"to_profile_id", 7},
          {"amount", "2"},
          {"idempotency_key", "eq-xfer-5b1f0c1e"},
          {"comment", "gift"},
          {"credit_book", "EQUITY"}}},
        {debit,
         "FUTURES",
         "-2.5",
         false,
         {{"from_profile_id", 7}, {"amount", "-3"}, {"idempotency_key", "wcw-5b1f0c1e"}, {"note", "gift"}}},
        {debit,
         "EQUITY",
         "10",
         false,
         {{"from_profile_id", 7},
          {"amount", "10"},
          {"idempotency_key", "eq-wd-5b1f0c1e"},
          {"note", "gift"},
          {"credit_book", "EQUITY"}}},
        // Only the exact "EQUITY" names the equity book.
        {debit,
         "equity",
         "10",
         false,
         {{"from_profile_id", 7}, {"amount", "10"}, {"idempotency_key", "wcw-5b1f0c1e"}, {"note", "gift"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.book) + " " + c.amount);
        const UserCreditWriteRequest sent = request(c.action, c.book, c.amount);
        EXPECT_EQ(sent.isTransfer, c.transfer);
        EXPECT_EQ(sent.body, c.body);
    }
}

TEST(UserCreditRecords, PagesAndRepliesSayWhatFailed) {
    // The text "2" is accepted as a page number and totals may be text or numbers. The record that
    // is not an object is dropped, which leaves two of three, and a null total reads as zero.
    const QJsonObject page = QJsonDocument::fromJson(R"({"success": true, "data": {
        "records": [{"id": 1}, "noise", {"id": 2}], "pageNumber": "2", "hasNextPage": "true",
        "credit_summary": {"total_received": "1500.50", "total_sent": 20, "total_withdrawn": null}}})")
                                 .object();
    const Result<WalletTransactionsPageApiModel> read = readWalletTransactionsPage(page);
    ASSERT_TRUE(read.isOk());
    EXPECT_EQ(read.value().records.size(), 2);
    EXPECT_EQ(read.value().pageNumber, 2);
    EXPECT_EQ(read.value().pageSize, 2);
    EXPECT_FALSE(read.value().hasNextPage); // only the value true
    EXPECT_EQ(read.value().creditSummary.totalReceived, decimalAmount("1500.5"));
    EXPECT_EQ(read.value().creditSummary.totalSent, decimalAmount("20"));
    EXPECT_TRUE(read.value().creditSummary.totalWithdrawn.isZero());

    // Without a message from the server a general one is used. Data that is an array counts as
    // missing, even though success is true.
    struct Case {
        QJsonValue reply;
        const char* message;
    } failures[] = {
        {QJsonObject{{"success", false}}, "Failed to fetch wallet transactions."},
        {QJsonObject{{"success", false}, {"message", "Forbidden"}}, "Forbidden"},
        {QJsonObject{{"success", true}, {"data", QJsonArray()}}, "Wallet transactions response is missing data."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(readWalletTransactionsPage(c.reply).failure().message(), QString::fromLatin1(c.message));
    }

    // With true as the second argument, success returns the text passed in and a refusal carries
    // the server's message. With false the failure is of kind unknown, and its message comes from
    // the nested error object.
    const QString done = QStringLiteral("Credit deposited successfully.");
    EXPECT_EQ(readUserCreditWriteReply(QJsonObject{{"success", true}}, true, done).value(), done);
    EXPECT_EQ(readUserCreditWriteReply(QJsonObject{{"success", false}, {"message", "Insufficient credit"}}, true, done)
                  .failure()
                  .message(),
              QStringLiteral("Insufficient credit"));
    // No answer at all: it may have been booked, which the caller must be able to tell.
    const Result<QString> unanswered =
        readUserCreditWriteReply(QJsonObject{{"error", QJsonObject{{"message", "Operation timed out"}}}}, false, done);
    EXPECT_EQ(unanswered.failure().kind(), FailureKind::unknown);
    EXPECT_EQ(unanswered.failure().message(), QStringLiteral("Operation timed out"));
}

} // namespace
} // namespace brakenvale
