#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"
#include "features/user_details/presentation/user_equity_bloc.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brakenvale {

class CustomActionButton;
class CustomOutlinedActionButton;

// The Equity tab: the user's equity brokerage and interest per equity exchange and per symbol
// of an opened exchange, the bulk inputs while rows are selected, Apply (asked first for a
// non-client), Undo All and the local search. Cell inputs are persistent editors keyed by the
// row id, "_" and the field key, discarded when the opened exchange changes.
class UserEquityTab final : public QWidget {
    Q_OBJECT
public:
    UserEquityTab(std::shared_ptr<UserEquityBloc> bloc, const User& user, QWidget* parent = nullptr);
    ~UserEquityTab() override;

    UserEquityBloc& bloc() { return *m_bloc; }
    QList<UserEquityRow> shownRows() const;
    void apply();

private:
    struct RowWidgets;
    void render();
    void renderRows(const UserEquityState& state);
    RowWidgets* rowWidgets(const UserEquityRow& row);
    void dropRows();
    void reactToMessages(const UserEquityState& state);

    std::shared_ptr<UserEquityBloc> m_bloc;
    User m_user;
    bool m_clientFlow = false;
    QString m_query;
    UserSettingsCellEditors m_editors;
    QHash<QString, RowWidgets*> m_rows;
    std::optional<QString> m_rowsExchange; // the opened exchange the cell inputs belong to
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_back = nullptr;
    QLabel* m_backLabel = nullptr;
    QWidget* m_toolbar = nullptr;
    QWidget* m_bulk = nullptr;
    QLineEdit* m_bulkFields[4] = {};
    QLineEdit* m_search = nullptr;
    CustomActionButton* m_apply = nullptr;
    CustomOutlinedActionButton* m_undo = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QCheckBox* m_all = nullptr;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastSuccess;
};

} // namespace brakenvale
