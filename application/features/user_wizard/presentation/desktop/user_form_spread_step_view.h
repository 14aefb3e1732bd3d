#pragma once

#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QHash>

class QGridLayout;
class QLabel;

namespace brakenvale {

class AppSwitch;
class CustomActionButton;
class CustomInputField;

// The optional spread files of a new master: "Need Spread Setting?" opens a table with one row per
// allowed exchange, where a CSV file is picked and imported one exchange at a time. While an
// import runs the switch, every file cell and the other rows' buttons rest. Each new success
// message of the holder is shown once as a toast.
class SpreadSettingStepView : public UserFormStepView {
    Q_OBJECT
public:
    SpreadSettingStepView(UserFormBloc& bloc, QWidget* parent);
    AppSwitch* wantedSwitch() const { return m_switch; }
    bool spreadWanted() const { return m_wanted; }
    QWidget* fileCell(const QString& exchange) const { return m_fileCells.value(exchange); }
    CustomInputField* fileField(const QString& exchange) const { return m_fileFields.value(exchange); }
    CustomActionButton* importButton(const QString& exchange) const { return m_imports.value(exchange); }
    bool loadingShownFor(const QString& exchange) const;
    bool checkShownFor(const QString& exchange) const;
    QString importedCountText() const;
    QString draftMissingText() const;
    QString emptyText() const;
    bool tableShown() const;
    int toastsShown() const { return m_toasts; }
    // Opens the file dialog for one exchange (what a tap on its file cell does).
    void pickFor(const QString& exchange);

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void redraw();
    void rebuildRows(const QStringList& names);

    bool m_wanted = false;
    AppSwitch* m_switch = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_draftMissing = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_table = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_count = nullptr;
    QStringList m_names;
    QHash<QString, QWidget*> m_fileCells;
    QHash<QString, CustomInputField*> m_fileFields;
    QHash<QString, CustomActionButton*> m_imports;
    QHash<QString, QLabel*> m_loading;
    QHash<QString, QLabel*> m_checks;
    int m_toasts = 0;
};

} // namespace brakenvale
