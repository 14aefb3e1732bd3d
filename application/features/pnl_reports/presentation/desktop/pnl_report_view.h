#pragma once

#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/report_live_figures.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/user_directory/domain/user_dialog_openers.h"

#include <memory>

namespace brakenvale {

class BookFilterOptions;
class ProfitAndLossTotalBoxes;
class TableExportService;

// What the profit-and-loss screens read of the engine.
struct ProfitAndLossServices {
    // The report in parts: its first rows are shown while the others are read.
    std::function<QCoro::Task<Result<ProfitAndLossReportParts>>(std::optional<qint64> profileId)> load{};
    // The live quotes now (a snapshot of the market watch).
    std::function<PositionQuoteBook()> quotes{};
    ReportLiveQuotes live{};
    // Administrator sessions price open positions with their own spread.
    std::function<bool()> spreadAware{};
    std::function<QString()> role{};
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr;
    UserDialogOpeners openers{};
};

// Opens the user details dialog of `user` over `report`, its update-access and edit actions
// wired to the openers given (the reports' user name links); what they save is read again into
// the report.
void openReportUserDetails(ListScreenCore* report, const UserDialogOpeners& openers, const User& user);

// The child master a details dialog shows the report of.
struct ProfitAndLossChild {
    qint64 profileId = 0;
    QString userName{};
    QString role{};
};

// The profit-and-loss report: the children of one profile with M2M priced live, the live total
// boxes and a totals footer. On the page ("Profit & Loss") it has the user filter and the boxes
// above the table, and the top bar runs its exports; in a child master's details dialog it has
// no filter, the header row (back, the child's name with its badge, the boxes, the export
// control when there are rows) and the up-level figures always. A master row's "VIEW" opens
// the next details dialog on top.
//
// Live: the rows' symbols are held through `live` while they are shown (released when a reload
// shows no rows, when the report closes and when it goes); a change of a held quote reprices
// the live columns, the footer and the boxes once, and nothing else. Its columns (exported without
// "VIEW") are profitAndLossColumns (pnl_report_columns.h).
class ProfitAndLossReportView final : public ReportScreen<ProfitAndLossReport> {
public:
    enum class Mode { page, details };
    using Child = ProfitAndLossChild;

    // Live columns: repriced on a quote change.
    static const QStringList& liveColumnIds();

    // `close` is the details dialog's (its back arrow).
    ProfitAndLossReportView(ProfitAndLossServices services, Mode mode, Child child = {}, QWidget* parent = nullptr,
                            std::function<void()> close = {});
    ~ProfitAndLossReportView() override;

    // Opens the details dialog of a child master over `context` (on top of any open one).
    static void openDetails(QWidget* context, ProfitAndLossServices services, Child child);

    Mode mode() const;
    ReportLiveFigures* liveFigures() const;
    ProfitAndLossTotalBoxes* boxes() const;
    // The rows of the last list shown, in the server's order.
    const QList<ProfitAndLossReport>& loadedRows() const;
    // How many times the live columns were repriced (a quote of a held symbol changed).
    int liveRepaints() const;
    // The rows priced again at the last repricing: every row for a new list, only the rows that
    // hold a moved symbol for a market move.
    int lastRepricedRows() const;

    struct State;

private:
    ProfitAndLossReportView(std::shared_ptr<State> state, QWidget* parent);
    void rowsShown(bool ok);
    void quotesMoved();
    // Prices again the rows that hold one of `moved` (normalised symbols) and moves the sums.
    void repriceRows(const QStringList& moved);
    void updateBoxes();
    void showTotals();

    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
