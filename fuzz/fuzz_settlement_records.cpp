// The settlement and bill readers: periods, halts, readiness, runs and their async replies, the
// root introducers, the bhav copy results, the bill comparison page, the settlement statement,
// the sharing report, the users' bill summary and the root masters' settlement summaries, the
// settlement requests' replies as their status and body judge them, the exchanges a run offers, over structured JSON
// built from the fuzz bytes or over a reply's text (the seeds are the sandbox's replies).
#include "core/errors/api_parser.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/settlement/data/bhav_copy_replies.h"
#include "features/settlement/data/settlement_progress_replies.h"
#include "features/settlement/domain/bhav_copy_records.h"
#include "features/settlement/domain/bill_comparison_records.h"
#include "features/settlement/domain/master_sharing_records.h"
#include "features/settlement/domain/settlement_records.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/settlement_reports/domain/settlement_bill_records.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"
#include "features/settlement_reports/domain/users_bill_summary_records.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records rows profit loss admin our our_pnl our_brk pnl brokerage brk net_pnl "
                 "interest total introducer_fee profile_id profileId username role pnl_sharing_pct "
                 "upper_pnl_sharing_pct totalRecordCount total_record_count pageNumber pageSize hasNextPage "
                 "settlement_period_id period_start period_end status exchange_ids halted_exchange_ids "
                 "closed_exchange_ids missing_symbols ready symbol_count id run_id exchange_id symbol masters "
                 "introducers count updated inserted name is_active is_deleted is_binary_trade sequence ask bid ltp "
                 "date error ok results trade_date unmatched");
    const auto [root, inner] = fuzzReply(data, kKeys);
    // A reply's text leaves no bytes: it is read as a 200 for page 1.
    const int status = fuzzStatus(data);
    const int page = fuzzIntegralOr<int>(data, 1);
    const QString message = root.value(QLatin1String("message")).toString();

    (void)readBillComparisonReply(root, page);
    (void)BillComparisonEntry::fromJson(inner);
    const Result<SettlementReport> statement = readSettlementStatementReply(root);
    if (statement.isOk())
        (void)statement.value().ourTotal();
    (void)SettlementReport::fromApiData(inner);
    (void)readUsersBillSummaryReply(root, page);
    (void)SettlementSharingReport::fromJson(inner);
    (void)readSettlementBillReply(status, QJsonDocument(root).toJson());

    (void)SettlementPeriod::fromJson(inner);
    (void)SettlementHaltResult::fromJson(inner);
    (void)SettlementMissingSymbol::fromJson(inner);
    (void)SettlementBhavcopyReadiness::fromJson(inner);
    (void)SettlementRunResult::fromJson(inner);
    (void)SettlementAsyncRun::fromJson(inner, message);
    (void)SettlementRestoredExchange::fromJson(inner);
    (void)SettlementPeriodOpenResult::fromJson(inner);

    (void)readRootIntroducersReply(status, root);
    (void)readCreateRootIntroducerReply(status, root);
    (void)readAssignRootMasterReply(status, root);
    (void)readUpdateRootMasterReply(status, root);
    (void)IntroducedMaster::fromJson(inner);

    (void)BhavCopyImportResult::fromJson(inner, message);
    (void)BhavCopyUpdateResult::fromJson(inner, message);
    (void)BhavCopyPricesResult::fromJson(inner);
    (void)parseBhavCopySampleCsv(message);

    (void)readSettlementRootSummaryPage(root, GetSettlementRootSummariesParams{{}, std::nullopt, page, 20});
    (void)readSettlementRootSummaryPage(root.value(QLatin1String("data")));
    (void)readRecognizeSettlementBooksReply(root);
    (void)SettlementRootSummaryModel::fromJson(inner);

    for (const QJsonValue& body :
         {QJsonValue(root), root.value(QLatin1String("data")), root.value(QLatin1String("message"))}) {
        ApiResponse reply;
        reply.statusCode = status;
        reply.data = body;
        (void)settlementApiErrorMessage(body);
        (void)readSettlementPeriodsReply(reply);
        (void)readCurrentSettlementPeriodReply(reply);
        (void)readSettlementHaltReply(reply);
        (void)readSettlementReadinessReply(reply);
        (void)readSettlementRunAsyncReply(reply);
        (void)readSettlementRunStatusReply(reply);
        (void)readSettlementPeriodOpenReply(reply);

        // The bhav copy's replies refuse with words; a sample that reads holds rows.
        const auto checkRefusal = [](const auto& read) {
            if (read.isFailure())
                BV_FUZZ_CHECK(!read.failure().message().trimmed().isEmpty());
        };
        checkRefusal(readBhavCopyImportReply(reply));
        checkRefusal(readBhavCopyUpdateReply(reply));
        checkRefusal(readBhavCopyPricesReply(reply));
        const Result<QList<BhavCopySampleRow>> sample = readBhavCopySampleReply(reply);
        checkRefusal(sample);
        if (sample.isOk())
            BV_FUZZ_CHECK(!sample.value().isEmpty());
    }
    (void)settlementDataObject(root);

    // The exchanges a run offers, out of the exchange list as the exchange settings read it.
    ApiParser<exchange_settings::ExchangeSettingsListResponse> listed;
    listed.data = exchange_settings::ExchangeSettingsListResponse::fromJson(root);
    listed.statusType = status == 200 ? ApiResponseType::success : ApiResponseType::failure;
    listed.message = message;
    const Result<QList<SettlementExchangeOption>> options = settlementExchangeOptionsFrom(listed);
    if (options.isOk())
        for (const SettlementExchangeOption& option : options.value())
            BV_FUZZ_CHECK(!option.name.isEmpty());
}
