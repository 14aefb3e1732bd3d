#pragma once

#include "core/export/table_export_service.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/presentation/user_brokerage_bloc.h"
#include "features/users/presentation/user_trade_margin_bloc.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brakenvale {

class CustomActionButton;
class CustomOutlinedActionButton;

// One persistent line editor per cell key (a prefix and the row id), so a redraw never takes
// the text or the cursor from the person typing: `show` sets the text only when it differs
// from the row's value, and a reset drops every editor so each starts again from its row.
class UserSettingsCellEditors {
public:
    // The editor of `key`, created under `parent` on first use.
    QLineEdit* editor(const QString& key, QWidget* parent);
    // Puts `text` into the editor unless it already reads so.
    static void show(QLineEdit* editor, const QString& text);
    void clear();
    qsizetype size() const { return m_editors.size(); }

private:
    QHash<QString, QPointer<QLineEdit>> m_editors;
};

// A margin value as a cell shows it: 0 empty, a whole number without decimals, else its decimal text.
QString userTradeMarginCellText(double value);

// The bulk texts of the trade margin toolbar; a hidden kind holds no text.
struct UserTradeMarginBulkTexts {
    QString marginPct;
    QString marginAmt;
    QString cfMarginPct;
    QString cfMarginAmt;
};

// The checks Apply makes before anything is sent, in order; the first failing one's message,
// none when the apply may go on. Fills `event` with the selected rows and the bulk values.
std::optional<QString> userTradeMarginApplyCheck(const UserTradeMarginLoaded& state,
                                                 const UserTradeMarginBulkTexts& bulk, UpdateUserTradeMargins& event);
// The trade margin rows as an export: the exchange level under "Trade Margin", or the symbol
// level of `symbolExchange` under "Trade Margin - " and its name. A whole value is written without
// decimals, any other with two; a side the row's type does not use is empty.
ExportTable userTradeMarginExportTable(const QList<UserTradeMargin>& rows,
                                       const std::optional<QString>& symbolExchange);

// The question asked before a non-client apply, chosen by the view mode and the selected rows shown.
QString userTradeMarginConfirmMessage(const UserTradeMarginLoaded& state, const QList<UserTradeMargin>& shown);
// The question asked before a non-client brokerage apply.
QString userBrokerageConfirmMessage(const QString& viewMode);

// The Trade Margin tab: the user's margins per exchange and, one level down, per symbol of one
// exchange; the view modes, the bulk fields and Apply with its checks and confirmation, Undo
// All, the local search. Value cells are persistent editors (`ex_pct_<id>`, `sym_cf_amt_<id>`...).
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

private:
    struct RowWidgets;
    void render();
    void renderRows(const UserTradeMarginLoaded& state);
    RowWidgets* rowWidgets(const UserTradeMargin& row, const UserTradeMarginLoaded& state);
    void openExchange(const QString& name);
    void scheduleReset();
    void clearBulk();
    void reactToMessages(const UserTradeMarginLoaded& state);

    std::shared_ptr<UserTradeMarginBloc> m_bloc;
    User m_user;
    std::shared_ptr<TableExportService> m_exporter;
    QString m_query;
    UserSettingsCellEditors m_editors;
    QHash<QString, RowWidgets*> m_rows;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_back = nullptr;
    QLabel* m_backLabel = nullptr;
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
    QLabel* m_note = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QCheckBox* m_all = nullptr;
    QLabel* m_heads[6] = {}; // the header row's labels, in column order
    QWidget* m_toolbar = nullptr;
    QString m_modeShown;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastSuccess;
    bool m_wasLoaded = false;
    bool m_resetPending = false;
};

// The Brk tab: the user's brokerage per exchange and per symbol of one exchange, the modes,
// the status chips, the bulk amounts, Apply (asked first for a non-client) and Undo. Rate
// cells are persistent editors (`ex_to_<id>`, `ex_lo_<id>`, `sym_to_<id>`, `sym_lo_<id>`).
class UserBrokerageTab final : public QWidget {
    Q_OBJECT
public:
    UserBrokerageTab(std::shared_ptr<UserBrokerageBloc> bloc, const User& user, QWidget* parent = nullptr);
    ~UserBrokerageTab() override;

    UserBrokerageBloc& bloc() { return *m_bloc; }
    QList<UserBrokerageSetting> shownRows() const;
    void apply();
    void undo();

private:
    struct RowWidgets;
    void render();
    void renderRows(const UserBrokerageLoaded& state);
    RowWidgets* rowWidgets(const UserBrokerageSetting& row, const UserBrokerageLoaded& state);
    void scheduleReset();
    void clearBulk();
    void reactToMessages(const UserBrokerageLoaded& state);

    std::shared_ptr<UserBrokerageBloc> m_bloc;
    User m_user;
    QString m_query;
    UserSettingsCellEditors m_editors;
    QHash<QString, RowWidgets*> m_rows;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_back = nullptr;
    QLabel* m_backLabel = nullptr;
    QWidget* m_modes = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_bulkTurnover = nullptr;
    QLineEdit* m_bulkLot = nullptr;
    CustomActionButton* m_apply = nullptr;
    CustomOutlinedActionButton* m_undo = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QCheckBox* m_all = nullptr;
    QLabel* m_heads[5] = {}; // the header row's labels, in column order
    QWidget* m_toolbar = nullptr;
    QString m_modeShown;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastSuccess;
    bool m_wasLoaded = false;
    bool m_wasUpdating = false;
    bool m_resetPending = false;
};

} // namespace brakenvale
