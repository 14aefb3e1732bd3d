#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/pnl_reports/domain/weekly_profit_loss.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace brakenvale {

class TableExportService;

struct WeeklyProfitLossServices {
    // One page (from 1) of the report grouped by "root_master" or "client".
    std::function<QCoro::Task<Result<WeeklyProfitLossPage>>(QString groupBy, int page)> load{};
    TableExportService* exporter = nullptr;
};

// "Weekly Profit Loss Report": per root master or per client (the "User Type" chosen), the
// weeks with the house over the last fifteen, those in loss and in profit with their amounts and
// the total, twenty users a page. Nothing is fetched before a type is chosen and "View" pressed
// ("View" is disabled until then); "Reset" clears the type and empties the report. The parent
// and root master columns show only for clients. The record badge shows the server's total. Its
// columns are weeklyProfitLossColumns (weekly_profit_loss_columns.h).
class WeeklyProfitLossView final : public ReportScreen<WeeklyProfitLossReport> {
public:
    static QString title() { return QStringLiteral("Weekly Profit Loss Report"); }

    explicit WeeklyProfitLossView(WeeklyProfitLossServices services, QWidget* parent = nullptr);

    // The grouping of the rows shown ("" before any).
    QString groupBy() const;

    struct State;

private:
    WeeklyProfitLossView(std::shared_ptr<State> state, QWidget* parent);
    void rowsShown(bool ok);
    void updateViewButton();

    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
