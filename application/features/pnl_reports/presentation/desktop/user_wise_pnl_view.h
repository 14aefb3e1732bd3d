#pragma once

#include "core/errors/result.h"
#include "features/pnl_reports/domain/user_wise_pnl.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"

namespace brakenvale {

class AdminTradingExportLauncher;

struct UserWisePnlServices {
    ProfitAndLossServices common{};
    std::function<QCoro::Task<Result<UserWiseProfitAndLossPage>>(UserWisePnlQuery, int page)> load{};
    // The server's export ("User_Wise_PnL") for administrators and super administrators.
    AdminTradingExportLauncher* server = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

// "User Wise Profit & Loss": a row per user between two days (Monday of this week to today at
// first; no day after today), narrowed to one user by the shared user filter (not for a client),
// 100 a page. MTM is priced live from the users' open positions; net P&L, equity and free margin
// follow from it; the footer totals the rows loaded. A user name, MTM, REL.PL or CRD opens the
// user's details. Administrators export the server's file, every other role the rows ("User
// Wise P&L"). Its columns are userWisePnlColumns (user_wise_pnl_columns.h).
class UserWisePnlView final : public ReportScreen<UserWiseProfitAndLossReport> {
public:
    static QString title() { return QStringLiteral("User Wise Profit & Loss"); }
    static const QStringList& liveColumnIds();

    explicit UserWisePnlView(UserWisePnlServices services, QWidget* parent = nullptr);
    ~UserWisePnlView() override;

    ReportLiveFigures* liveFigures() const;
    const std::vector<UserWisePnlQuery>& queries() const;
    int liveRepaints() const;

    struct State;

private:
    UserWisePnlView(std::shared_ptr<State> state, QWidget* parent);
    void rowsChangedLive();
    void quotesMoved();

    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
