#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/presentation/desktop/user_brokerage_columns.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"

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
template <class Row>
class TableRows;
class ViewDataTable;

// The question asked before a non-client brokerage apply.
QString userBrokerageConfirmMessage(const QString& viewMode);

// The Brk tab: the user's brokerage per exchange and per symbol of one exchange, the modes,
// the status chips, the bulk amounts, Apply (asked first for a non-client) and Undo. The rows
// are a data table whose tick boxes and rate fields exist only on the rows in view (`ex_to_<id>`,
// `ex_lo_<id>`, `sym_to_<id>`, `sym_lo_<id>`), so an exchange of thousands of symbols opens and
// takes a keystroke at the cost of a screenful; the name, type and rate columns sort.
class UserBrokerageTab final : public QWidget {
    Q_OBJECT
public:
    UserBrokerageTab(std::shared_ptr<UserBrokerageBloc> bloc, const User& user, QWidget* parent = nullptr);
    ~UserBrokerageTab() override;

    UserBrokerageBloc& bloc() { return *m_bloc; }
    QList<UserBrokerageSetting> shownRows() const;
    void apply();
    void undo();
    ViewDataTable* table() const { return m_body.table; }
    int placedEditorCount() const;

private:
    using Look = UserBrokerageLook;
    void render();
    void renderRows(const UserBrokerageState& state);
    Look lookOf(const UserBrokerageState& state, UserBrokerageRowFacts& facts, const UserBrokerageSetting& row) const;
    QWidget* makeTickEditor(const QString& rowKey, QWidget* parent);
    QWidget* makeRateEditor(const QString& rowKey, bool lot, QWidget* parent);
    void refreshTick(const QString& rowKey, QWidget* editor) const;
    void refreshRate(const UserBrokerageState& state, const QString& rowKey, bool lot, QWidget* editor) const;
    void toggleAll();
    void scheduleReset();
    void clearBulk();
    void reactToMessages(const UserBrokerageState& state);

    std::shared_ptr<UserBrokerageBloc> m_bloc;
    User m_user;
    QString m_query;
    QVBoxLayout* m_layout = nullptr;
    user_settings_tab::BackRow m_back;
    QWidget* m_modes = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_bulkTurnover = nullptr;
    QLineEdit* m_bulkLot = nullptr;
    CustomActionButton* m_apply = nullptr;
    CustomOutlinedActionButton* m_undo = nullptr;
    QLabel* m_count = nullptr;
    user_settings_tab::RowsBody m_body; // the note and the table under the toolbar
    QWidget* m_toolbar = nullptr;
    QString m_modeShown;
    user_settings_tab::DrawnRows<Look> m_drawnRows;
    std::shared_ptr<const TableColumnDescriptions<Look>> m_columns; // the layout the rows were handed with
    std::optional<UserBrokerageState> m_drawn;                      // the state the rows' looks were made from
    SaveOutcomeToast m_outcome;
    bool m_resetPending = false;
};

} // namespace brakenvale
