#pragma once

#include "features/operations/presentation/inactivity_management_model.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace brakenvale {
class AppDropdown;
class CustomActionButton;
} // namespace brakenvale

namespace brakenvale::operations {

// The "Inactivity Management" dialog's content: the role, the days field, "Set" and the days of
// both roles as last read. It reads the policies after its first frame.
class InactivityManagementContent final : public QWidget {
    Q_OBJECT
public:
    InactivityManagementContent(InactivityManagementModel::SourceProvider source, QWidget* parent = nullptr);

    InactivityManagementModel& model() { return *m_model; }

private:
    void render();
    void submit();

    InactivityManagementModel* m_model = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_loading = nullptr;
    QWidget* m_form = nullptr;
    AppDropdown* m_role = nullptr;
    QLineEdit* m_days = nullptr;
    CustomActionButton* m_set = nullptr;
    QLabel* m_masterLine = nullptr;
    QLabel* m_clientLine = nullptr;
};

class InactivityManagementDialog {
public:
    // Opens the dialog over `context` and returns at once; an open one is replaced.
    static void show(QWidget* context, InactivityManagementModel::SourceProvider source);
};

} // namespace brakenvale::operations
