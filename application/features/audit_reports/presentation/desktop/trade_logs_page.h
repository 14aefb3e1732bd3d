#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/audit_reports/domain/trade_log_repository.h"
#include "features/audit_reports/presentation/desktop/audit_page_services.h"

#include <memory>

namespace brakenvale {

class PageRegistry;
class ServiceRegistry;

// "Trade Logs": the order modifications of a range of days, by exchange and symbol (sent to the
// server) and by user (applied to the rows held only), newest first, with the exports and a
// details dialog per row (the order before and after, and the changed fields). Only the user,
// exchange, symbol, quantity, price and time columns reorder; the others keep the order. Its
// columns are tradeLogsColumns (trade_logs_columns.h).
class TradeLogsReportView final : public ReportScreen<TradeLog> {
public:
    struct State;

    // Opens "Trade Log Details" for `record` over `context`, holding the record as it is now.
    static void openDetails(QWidget* context, const TradeLog& record);

    TradeLogsReportView(AuditPageServices services, QWidget* parent = nullptr);

private:
    TradeLogsReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

// "/trade-logs" in the Report section.
void registerTradeLogsPages(PageRegistry& pages, ServiceRegistry& sl);

} // namespace brakenvale
