// A user's activity readers: the activity replies' data and write messages, settlement payments
// and their pages, wallet transactions with their credit summary and the credit writes' replies,
// over any JSON body or a reply's text.
#include "features/user_activity/data/activity_reply_reader.h"
#include "features/user_activity/data/settlement_payment_model.h"
#include "features/user_activity/data/wallet_transaction_record.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    // Each literal but the last ends in a blank, because the compiler joins them directly: without
    // it, username and balance lose the gap that amount and balance have now.
    static const QStringList kKeys =
        fuzzKeys("success data message detail error records items summary id user_id profile_id username amount "
                 "balance credit debit type transaction_type remark note narration created_at updated_at date "
                 "payment_date mode reference total_credit total_debit opening_balance closing_balance "
                 "pageNumber pageSize totalRecords hasNextPage row_number order_id execution_id symbol status imported "
                 "failed skipped rows");
    const QJsonValue body = fuzzBody(data, kKeys);
    // An odd number means answered: 7 gives true, 8 gives false, and the default of 1 gives true.
    const bool answered = fuzzIntegralOr<uint8_t>(data, 1) % 2 == 1;
    const QString done = QStringLiteral("Saved.");
    const QString failed = QStringLiteral("Could not save.");

    // The same failed text serves several readers, and none of these results is checked except the
    // import's below.
    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)activityReplyMessage(value);
        (void)activityReplyData(value, FailureKind::server, failed, QStringLiteral("No data."));
        (void)activityWriteReply(value, FailureKind::validation, done, failed);
        (void)readSettlementPaymentsPage(value);
        (void)readSettlementPaymentMutation(value, done, failed);
        (void)readWalletTransactionsPage(value);
        (void)readUserCreditWriteReply(value, answered, done);
        // Each body is read as a 200 and once more under a second status, 201 when answered is set
        // and 422 otherwise.
        for (const int status : {200, answered ? 201 : 422}) {
            const Result<TradeImportResult> imported = tradeImportFromReply(status, value);
            // A failure must say something: a message of blanks only is trimmed to nothing and
            // fails the check. The left side keeps failure() from being called on a success.
            BV_FUZZ_CHECK(!imported.isFailure() || !imported.failure().message().trimmed().isEmpty());
        }
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)SettlementPaymentModel::fromJson(object);
        (void)WalletTransactionRecordApiModel::fromJson(object);
        (void)WalletCreditSummaryApiModel::fromJson(object);
    }
}
