#pragma once

#include "features/settlement/presentation/desktop/master_sharing_dialogs.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {

class CustomActionButton;
class AppDropdown;
class ViewDataTable;
class ViewRecordCount;

// "Settlement Master % Sharing": the root introducers with the number of root masters each was
// given, narrowed to one chosen user; third parties are added and root masters assigned in the
// dialogs, after which the list is read again.
class SettlementMasterSharingPage : public QWidget {
    Q_OBJECT
public:
    SettlementMasterSharingPage(std::shared_ptr<SettlementMasterSharingBloc> bloc, MasterSharingWriters writers,
                                QWidget* parent = nullptr);
    ~SettlementMasterSharingPage() override;

private:
    void render();
    void onUserSelected(const QString& label);
    void openAssignDialog(const MasterSharingEntry& entry);

    std::shared_ptr<SettlementMasterSharingBloc> m_bloc;
    MasterSharingWriters m_writers;
    std::optional<QString> m_selectedLabel;
    SettlementMasterSharingState m_previous;
    AppDropdown* m_user = nullptr;
    CustomActionButton* m_addThirdParty = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_message = nullptr;
    ViewDataTable* m_table = nullptr;
    quint64 m_generation = 0;
};

} // namespace brakenvale
