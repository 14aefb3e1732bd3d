#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/domain/user_group_settings.h"
#include "features/user_details/presentation/desktop/user_quantity_settings_columns.h"
#include "features/user_details/presentation/user_quantity_settings_bloc.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brakenvale {

class AppDropdown;
class CustomActionButton;
class ViewDataTable;

// Which limits the rows show (`UserQuantitySettingDisplayMode`, beside the tab's columns).
struct UserQuantitySettingTypeUtils {
    static UserQuantitySettingDisplayMode displayMode(const QList<UserQuantitySetting>& rows);
    static bool showQuantityFields(UserQuantitySettingDisplayMode mode) {
        return mode == UserQuantitySettingDisplayMode::quantity || mode == UserQuantitySettingDisplayMode::mixed;
    }
    static bool showLotFields(UserQuantitySettingDisplayMode mode) {
        return mode == UserQuantitySettingDisplayMode::lot || mode == UserQuantitySettingDisplayMode::mixed;
    }
};

// The Quantity Settings tab of one exchange group: the symbol filter, the four limit inputs of
// the kinds the rows hold, the selectable rows and Update for the selected ones. The inputs and
// the selection live and die with the tab; the selection keeps its ids across live patches and
// filter changes.
class UserQuantitySettingsTab final : public QWidget {
    Q_OBJECT
public:
    UserQuantitySettingsTab(std::shared_ptr<UserQuantitySettingsBloc> bloc, const User& user,
                            const UserGroupSettingsSelection& selection, QWidget* parent = nullptr);
    ~UserQuantitySettingsTab() override;

    UserQuantitySettingsBloc& bloc() { return *m_bloc; }
    const QStringList& selection() const { return m_selection; }
    void setRowSelected(const QString& id, bool selected);
    void setAllSelected(bool selected);
    void update();
    void reset();
    QLineEdit* input(const QString& name) const;
    ViewDataTable* table() const { return m_table; }

private:
    void render();
    void renderTable(const UserQuantitySettingsState* loaded);
    void clearInputs();

    std::shared_ptr<UserQuantitySettingsBloc> m_bloc;
    UserGroupSettingsSelection m_group;
    QStringList m_selection; // in selection order
    bool m_selectAll = false;
    QVBoxLayout* m_layout = nullptr;
    AppDropdown* m_symbol = nullptr;
    QWidget* m_inputs = nullptr;
    QLineEdit* m_maxQty = nullptr;
    QLineEdit* m_breakupQty = nullptr;
    QLineEdit* m_maxLot = nullptr;
    QLineEdit* m_breakupLot = nullptr;
    CustomActionButton* m_update = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_body = nullptr;
    ViewDataTable* m_table = nullptr;
    std::optional<UserQuantitySettingDisplayMode> m_tableMode;
    quint64 m_generation = 0;
    std::optional<UserQuantitySettingsState> m_last;
};

} // namespace brakenvale
