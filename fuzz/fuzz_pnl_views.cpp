// The P&L views' readers: binary children's P&L and our share, the position summaries by symbol
// and exchange with "our" fields, script position tracking, symbol-wise net positions and the
// user-wise P&L, and the sources' readers of the whole replies (the children report, also read in
// parts), over any JSON body or a reply's text.
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/pnl_reports/domain/binary_children_pnl.h"
#include "features/pnl_reports/domain/position_summary_reports.h"
#include "features/pnl_reports/domain/script_position_tracking.h"
#include "features/pnl_reports/domain/symbol_wise_position_report.h"
#include "features/pnl_reports/domain/user_wise_pnl.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

// Feeds one body to the P&L readers twice over: first each value from fuzzBodies goes to the
// readers that take a whole reply, then each object from fuzzBodyObjects goes to the row and field
// readers. Most results are dropped, so those calls show only that reading ends without a crash.
// The report reply is the exception: it is read whole and in parts, and the two readings must
// agree.
BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records items summary totals bill_period from to user_id username profile_id "
                 "symbol exchange pnl realized_pnl unrealized_pnl brokerage our_pnl our_brk pnl_sharing brk_sharing "
                 "pnl_sharing_pct brk_sharing_pct share net_qty buy_qty sell_qty avg_buy avg_sell ltp quantity "
                 "created_at pageNumber pageSize totalRecords hasNextPage");
    const QJsonValue body = fuzzBody(data, kKeys);
    // Falls back to 19'800 when the body has used up the input; otherwise it can be any int,
    // negative or huge, and goes to the script tracking reader as it is.
    const int utcOffset = fuzzIntegralOr<int>(data, 19'800);
    // The remainder keeps this within 0 to 3, so a byte of 7 gives 3 and an exhausted input gives
    // 1. Zero stays possible, which asks for no rows up front.
    const qsizetype firstRows = fuzzIntegralOr<uint8_t>(data, 1) % 4;

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)BinaryChildrenPnlRemoteDataSource::readChildrenReply(value);
        (void)BinaryChildrenPnlRemoteDataSource::readOurShareReply(value);
        const Result<ProfitAndLossReportResult> whole = ProfitAndLossReportRemoteDataSource::readReply(value);
        const Result<ProfitAndLossReportParts> parts =
            ProfitAndLossReportRemoteDataSource::readReplyInParts(value, firstRows);
        // Beyond comparing the two readers, this lets the branch below call whole.value() after
        // testing only parts.
        BV_FUZZ_CHECK(whole.isFailure() == parts.isFailure());
        if (!parts.isFailure()) {
            QFuture<QList<ProfitAndLossReport>> records = parts.value().records;
            // result() waits for the future and returns its first result, so the full list, first
            // rows included, must arrive as a single result.
            BV_FUZZ_CHECK(records.result().size() == whole.value().records.size());
        }
        (void)PositionSummaryRemoteDataSource::readReply(PositionSummaryGroup::symbol, value);
        (void)PositionSummaryRemoteDataSource::readReply(PositionSummaryGroup::exchange, value);
        (void)SymbolWisePositionRemoteDataSource::readReply(value);
        (void)SymbolWisePLSummary::fromApi(value);
        (void)ScriptPositionTrackingRules::readReply(value);
        (void)UserWiseProfitAndLossRules::readReply(value);
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)BinaryChildrenPnlReport::fromApi(object);
        (void)BinaryChildrenPnlResult::fromApi(object);
        (void)BinaryOurPlShare::fromApiRoot(object);
        (void)ReportOurFieldsParser::ourPnl(object);
        (void)ReportOurFieldsParser::ourBrk(object);
        (void)ReportOurFieldsParser::pnlSharingPct(object);
        (void)ReportOurFieldsParser::brkSharingPct(object);
        (void)PositionSummaryPLRow::symbolWiseFromApi(object);
        (void)PositionSummaryPLRow::exchangeWiseFromApi(object);
        (void)UserScriptPositionTracking::fromApiJson(object, utcOffset);
        (void)SymbolWisePositionReport::fromNetSummaryJson(object);
        (void)UserWiseProfitAndLossReport::fromApiJson(object);
    }
}
