// The report rows: the P&L report and its summary, the weekly profit and loss page, the activity
// report and the trade logs, over structured JSON built from the fuzz bytes or over a reply's text.
#include "features/audit_reports/domain/activity_log_records.h"
#include "features/audit_reports/domain/trade_logs_records.h"
#include "features/pnl_reports/domain/pnl_report_records.h"
#include "features/pnl_reports/domain/weekly_profit_loss.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records summary totals pageNumber pageSize page totalRecordCount totalRecords "
                 "totalPages profile_id username symbol pnl realized_pnl unrealized_pnl brokerage net_pnl quantity "
                 "lots price week_start week_end position_id created_at executed_at action activity ip_address device "
                 "remarks");
    const QDateTime now = fuzzNow();
    const auto [root, inner] = fuzzReply(data, kKeys);
    const int status = fuzzStatus(data);
    const int page = fuzzIntegralOr<int>(data, 1);

    (void)ProfitAndLossReportResult::fromApi(inner);
    (void)ProfitAndLossReport::fromApi(root);
    (void)ProfitAndLossReportSummary::fromApi(inner.value(QLatin1String("summary")));
    (void)WeeklyProfitLossRules::readReply(status, root);
    (void)WeeklyProfitLossReport::fromApiRecord(root);
    (void)ActivityReportPage::fromApiRoot(root, page);
    (void)ActivityReport::fromApiJson(root, now);
    (void)TradeLogPage::fromApiRoot(root);
    (void)TradeLog::fromApiRecord(root, now);
}
