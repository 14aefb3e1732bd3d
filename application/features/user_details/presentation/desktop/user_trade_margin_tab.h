#pragma once

#include "core/export/table_export_service.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"
#include "features/user_details/presentation/desktop/user_trade_margin_columns.h"
#include "features/user_details/presentation/user_trade_margin_bloc.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brakenvale {

class CustomActionButton;
class CustomOutlinedActionButton;
class TableCellEditors;
class ViewDataTable;
template <class Row>
class TableRows;

// A margin value as a cell shows it: 0 empty, a whole number without decimals, else its decimal text.
QString userTradeMarginCellText(double value);

// The bulk texts of the trade margin toolbar; a hidden kind holds no text.
struct UserTradeMarginBulkTexts {
    QString marginPct{};
    QString marginAmt{};
    QString cfMarginPct{};
    QString cfMarginAmt{};
};

// The checks Apply makes before anything is sent, in order; the first failing one's message,
// none when the apply may go on. Fills `event` with the selected rows and the bulk values.
std::optional<QString> userTradeMarginApplyCheck(const UserTradeMarginState& state,
                                                 const UserTradeMarginBulkTexts& bulk, UpdateUserTradeMargins& event);
// The trade margin rows as an export: the exchange level under "Trade Margin", or the symbol
// level of `symbolExchange` under "Trade Margin - " and its name. A whole value is written without
// decimals, any other with two; a side the row's type does not use is empty.
ExportTable userTradeMarginExportTable(const QList<UserTradeMargin>& rows,
                                       const std::optional<QString>& symbolExchange);

// The question asked before a non-client apply, chosen by the view mode and the selected rows shown.
QString userTradeMarginConfirmMessage(const UserTradeMarginState& state, const QList<UserTradeMargin>& shown);

// The Trade Margin tab: the user's margins per exchange and, one level down, per symbol of one
// exchange; the view modes, the bulk fields and Apply with its checks and confirmation, Undo
// All, the local search. The rows are a data table whose tick boxes and value fields exist only
// on the rows in view (`ex_pct_<id>`, `sym_cf_amt_<id>`...); the name, type and value columns sort.
class UserTradeMarginTab final : public QWidget {
    Q_OBJECT
public:
    // `exporter` (may be none) writes the rows shown; each export is awaited and its failure toasted.
    UserTradeMarginTab(std::shared_ptr<UserTradeMarginBloc> bloc, const User& user,
                       std::shared_ptr<TableExportService> exporter = nullptr, QWidget* parent = nullptr);
    ~UserTradeMarginTab() override;

    UserTradeMarginBloc& bloc() { return *m_bloc; }
    // The rows shown: the view mode's rows narrowed by the search.
    QList<UserTradeMargin> shownRows() const;
    void apply();
    void undoAll();
    QCoro::Task<void> exportRows(TableExportService::Format format);
    ViewDataTable* table() const { return m_body.table; }
    int placedEditorCount() const;

private:
    using Look = UserTradeMarginLook;
    void render();
    void renderRows(const UserTradeMarginState& state);
    Look lookOf(const UserTradeMarginState& state, const UserTradeMargin& row) const;
    QWidget* makeTickEditor(const QString& rowKey, QWidget* parent);
    QWidget* makeValueEditor(const QString& rowKey, int k, QWidget* parent);
    void refreshTick(const QString& rowKey, QWidget* editor) const;
    void refreshValue(const QString& rowKey, int k, QWidget* editor) const;
    void toggleAll();
    void openExchange(const QString& name);
    void scheduleReset();
    void clearBulk();
    void reactToMessages(const UserTradeMarginState& state);

    std::shared_ptr<UserTradeMarginBloc> m_bloc;
    User m_user;
    std::shared_ptr<TableExportService> m_exporter;
    QString m_query;
    QVBoxLayout* m_layout = nullptr;
    user_settings_tab::BackRow m_back;
    QWidget* m_modes = nullptr;
    QWidget* m_bulkRow = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_bulkPct = nullptr;
    QLineEdit* m_bulkAmt = nullptr;
    QLineEdit* m_bulkCfPct = nullptr;
    QLineEdit* m_bulkCfAmt = nullptr;
    CustomActionButton* m_apply = nullptr;
    CustomOutlinedActionButton* m_undo = nullptr;
    QLabel* m_count = nullptr;
    user_settings_tab::RowsBody m_body; // the note and the table under the toolbar
    QWidget* m_toolbar = nullptr;
    QString m_modeShown;
    user_settings_tab::DrawnRows<Look> m_drawnRows;
    std::shared_ptr<const TableColumnDescriptions<Look>> m_columns; // the layout the rows were handed with
    QString m_drawnMode; // the view mode and user type the rows' looks were made for
    QString m_drawnType;
    SaveOutcomeToast m_outcome;
    bool m_resetPending = false;
};

} // namespace brakenvale
