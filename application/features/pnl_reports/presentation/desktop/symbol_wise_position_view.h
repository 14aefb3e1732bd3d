#pragma once

#include "features/pnl_reports/domain/symbol_wise_position_report.h"
#include "features/pnl_reports/presentation/desktop/position_summary_report_view.h"

namespace brakenvale {

class OpenPositionDialogOpener;

// What the symbol-wise position report reads beside the profit-and-loss screens' services.
struct SymbolWisePositionServices {
    ProfitAndLossServices common{};
    std::function<QCoro::Task<Result<QList<SymbolWisePositionReport>>>(SymbolWisePositionQuery)> load{};
    // Opens the open positions of a row's exchange and symbol (none: N.QTY opens nothing).
    OpenPositionDialogOpener* positions = nullptr;
};

// "Symbol Wise Position Report": the open net positions of the session's scope per exchange and
// symbol, fetched only when "View" is pressed (the exchange and symbol of the filter; a symbol
// known by id narrows the request, a name is matched on the rows). CMP, M2M and OUR % are live
// (the rows' open positions, else the row as a net position, priced from their numbers); a
// row's N.QTY with a symbol id opens its open positions. The record badge counts the rows. Its
// columns are symbolWisePositionColumns (symbol_wise_position_columns.h).
class SymbolWisePositionView final : public ReportScreen<SymbolWisePositionReport> {
public:
    static QString title() { return QStringLiteral("Symbol Wise Position Report"); }
    static const QStringList& liveColumnIds();

    SymbolWisePositionView(SymbolWisePositionServices services, QWidget* parent = nullptr);
    ~SymbolWisePositionView() override;

    ReportLiveFigures* liveFigures() const;
    const QList<SymbolWisePositionReport>& loadedRows() const;
    const std::vector<SymbolWisePositionQuery>& queries() const;
    int liveRepaints() const;

    struct State;

private:
    SymbolWisePositionView(std::shared_ptr<State> state, QWidget* parent);
    void rowsShown(bool ok);
    void quotesMoved();

    std::shared_ptr<State> m_state;
};

} // namespace brakenvale
