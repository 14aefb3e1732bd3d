#pragma once

#include "core/widgets/desktop/table/view_table_column.h"
#include "features/settings_views/presentation/script_master_bloc.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace brakenvale {
class AppDropdown;
class AppSwitch;
class CustomActionButton;
class ViewDataTable;
class ViewRecordCount;
class ViewResetButtons;
} // namespace brakenvale

namespace brakenvale {
template <class Row>
class TableRows;
} // namespace brakenvale

namespace brakenvale::settings_views {

// What the cells read besides their row: the ticked ids and the in-flight flags.
struct ScriptMasterCellFlags {
    QSet<QString> ticked{};
    bool ticksOn = true;
    bool bulkBusy = false;
    std::optional<QString> updating{};
    bool operator==(const ScriptMasterCellFlags&) const = default;
};

// The script master's filter bar over its table, for the "/script-master" page and the tools
// menu's dialog. In a master session the rows get tick boxes (a click or the arrow keys tick
// the row they reach), a ban switch per row and the bulk ban controls; any other session only
// looks symbols up. The page shows every error and export outcome as a toast; the dialog only
// the ban feedback.
class ScriptMasterView : public QWidget {
    Q_OBJECT
public:
    enum class Place { page, dialog };

    ScriptMasterView(std::shared_ptr<ScriptMasterBloc> bloc, bool masterSession, Place place,
                     QWidget* parent = nullptr);

    ViewDataTable* table() const { return m_table; }
    // The tools menu's dialog, 960 by 750, with a state holder of its own.
    static void showDialog(QWidget* context, std::shared_ptr<ScriptMasterBloc> bloc, bool masterSession);

private:
    void render();
    void react(const ScriptMasterState& previous);
    void renderRows(const ScriptMasterState& s);
    QList<ViewTableColumn> columns() const;
    bool ticksEnabled(const ScriptMasterState& s) const;
    void toggleTick(const QString& id);
    void bulkUpdate();

    std::shared_ptr<ScriptMasterBloc> m_bloc;
    bool m_master;
    Place m_place;
    ScriptMasterState m_previous;
    bool m_searchTaken = false;
    bool m_bulkBan = false;
    quint64 m_generation = 0;
    // The rows last shown and their revision then.
    std::shared_ptr<const ScriptMasterRows> m_shownStore;
    quint64 m_shownRevision = 0;
    std::shared_ptr<TableRows<ScriptMaster>> m_rows;
    std::shared_ptr<ScriptMasterCellFlags> m_flags = std::make_shared<ScriptMasterCellFlags>();

    QWidget* m_bar = nullptr;
    AppDropdown* m_exchange = nullptr;
    QLineEdit* m_search = nullptr;
    AppSwitch* m_bulkSwitch = nullptr;
    CustomActionButton* m_update = nullptr;
    ViewResetButtons* m_viewReset = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_placeholder = nullptr;
    ViewDataTable* m_table = nullptr;
};

} // namespace brakenvale::settings_views
