#pragma once

#include "core/errors/result.h"
#include "features/pnl_reports/domain/position_summary_reports.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"

namespace brakenvale {

class NetPositionDialogOpener;

// What the symbol-wise and exchange-wise reports read of the engine, beside the quotes,
// holds, session, exporter and filter lists of the profit-and-loss screens.
struct PositionSummaryServices {
    ProfitAndLossServices common{};
    std::function<QCoro::Task<Result<PositionSummaryPLResult>>(SymbolWisePLQuery)> loadSymbolWise{};
    std::function<QCoro::Task<Result<PositionSummaryPLResult>>()> loadExchangeWise{};
    // The net positions' "M2M" pop-up (none: the M2M cells open nothing).
    NetPositionDialogOpener* m2m = nullptr;
    // The "Released PL" dialog of an exchange, and of one symbol when given.
    std::function<void(QWidget* context, QString exchange, std::optional<QString> symbol)> openRealised{};
};

// "Symbol Wise P&L" (an exchange and symbol filter, a row per symbol) and "Exchange Wise P&L"
// (no filter, a row per exchange): the server's realised P&L and brokerage beside the live M2M
// of the rows' open positions, the net and, for every role but client, the house's shares. A
// row's realised P&L opens "Released PL" (today's trades of its exchange, and of its symbol on
// the symbol-wise report); its M2M opens the net positions' "M2M" pop-up with its exchange and
// symbol, ids below 1 left out. The record badge shows the server's count.
//
// Live: the rows' symbols are held while shown (released by a reload to no rows, a close and
// the destructor); a held quote's change reprices the live columns and the footer once. The
// columns of the table and of the exports are positionSummaryColumns (position_summary_columns.h).
class PositionSummaryReportView final : public ReportScreen<PositionSummaryPLRow> {
public:
    using Group = PositionSummaryGroup;

    static QString titleOf(Group group);
    static const QStringList& liveColumnIds();

    PositionSummaryReportView(PositionSummaryServices services, Group group, QWidget* parent = nullptr);
    ~PositionSummaryReportView() override;

    Group group() const;
    bool isClientLayout() const;
    ReportLiveFigures* liveFigures() const;
    const QList<PositionSummaryPLRow>& loadedRows() const;
    const SymbolWisePLSummary& summary() const;
    int liveRepaints() const;

    struct State;

private:
    PositionSummaryReportView(std::shared_ptr<State> state, QWidget* parent);
    void rowsShown(bool ok);
    void quotesMoved();

    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
