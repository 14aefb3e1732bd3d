#pragma once

#include "features/pnl_reports/domain/script_position_tracking.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"
#include "features/pnl_reports/presentation/desktop/realised_pl_dialog.h"

namespace brakenvale {

struct ScriptPositionServices {
    ProfitAndLossServices common{};
    // One page (from 1) of the report for the query.
    std::function<QCoro::Task<Result<UserScriptPositionTrackingPage>>(ScriptPositionQuery, int page)> load{};
    // The "Trade" dialog of a row's user and symbol (none: the symbol opens nothing).
    std::function<void(QWidget* context, std::optional<QString> exchange, QString symbol, QString userName)>
        openTrades{};
};

// "User Script Position Tracking": the positions users hold per script, 90 a page (the next
// page read when the table is scrolled near its end), narrowed by user (not for a client),
// exchange and symbol. A user name opens the user's details; a symbol opens "Trade" with that
// user's trades in it. Its columns are scriptPositionTrackingColumns
// (script_position_tracking_columns.h).
class ScriptPositionTrackingView final : public ReportScreen<UserScriptPositionTracking> {
public:
    static QString title() { return QStringLiteral("User Script Position Tracking"); }

    explicit ScriptPositionTrackingView(ScriptPositionServices services, QWidget* parent = nullptr);

    struct State;

private:
    ScriptPositionTrackingView(std::shared_ptr<State> state, QWidget* parent);

    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
