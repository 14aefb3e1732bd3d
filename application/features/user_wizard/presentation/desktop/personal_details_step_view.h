#pragma once

#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QHash>
#include <QSet>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace brakenvale {

class AppDropdown;
class AppSwitch;
class CustomInputField;

// The personal details step of a Master, Client or Master's Client: the server and master
// choice, the identity, password, credit, cut-off, leverage, device, remark and equity fields,
// and a Master's rental seats. Every edit is an event to the state holder; the boxes follow the
// state where it differs, so typing is never disturbed. Enter walks the fields that need
// attention, the field to fill next pulses, and the first empty field takes the focus once the
// choices above are made.
class PersonalDetailsStepView : public UserFormStepView {
    Q_OBJECT
public:
    PersonalDetailsStepView(UserFormBloc& bloc, QWidget* parent);
    ~PersonalDetailsStepView() override;

    CustomInputField* field(const QString& key) const { return m_fields.value(key); }
    AppDropdown* leverageChoice() const { return m_leverage; }
    AppDropdown* deviceChoice() const { return m_deviceChoice; }
    AppDropdown* serverChoice() const { return m_server; }
    AppDropdown* masterChoice() const { return m_master; }
    // The keys flagged by Enter (drawn with the error look), and the field that pulses now.
    const QSet<QString>& flaggedKeys() const { return m_flagged; }
    std::optional<QString> pulsingKey() const;
    // The rows as laid out now, each a list of keys ("" for an empty half).
    const QList<QStringList>& rowKeys() const { return m_rowKeys; }
    // Runs Enter in the field `key`, as the keyboard does.
    void enterPressed(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    CustomInputField* addField(const UserFormFieldSetup& setup);
    QWidget* cellFor(const QString& key) const;
    void relayout(const UserFormState& state);
    QString shapeOf(const UserFormState& state) const;
    QList<QStringList> rowsFor(const UserFormState& state) const;
    void onTextChanged(const QString& key, const QString& text);
    void onCeilingFieldChanged(const QString& key, const QString& text);
    DesktopPersonalEnterTexts currentTexts() const;
    QList<CreateUserEnterField> enterFields() const;
    void updateGuidance(const UserFormState& state);
    void scheduleGuidedStart();
    void refreshSelectors(const UserFormState& state);
    void refreshLeverage(const UserFormState& state);
    void refreshDevices(const UserFormState& state);
    void refreshHints(const UserFormState& state);
    void refreshRental(const UserFormState& state);
    void backfillServerId();
    void onServerSearch(const QString& text);
    bool anyFieldFocused() const;
    UserFormStepSessionRole sessionRole() const;
    const UserFormStepContext& context() const;

    UserFormStepContextSource* m_context;
    QPointer<CreateUserEnterBridge> m_bridge;
    QWidget* m_panel;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_rowWidgets;
    QList<QStringList> m_rowKeys;
    QString m_shape;
    QHash<QString, CustomInputField*> m_fields;
    QHash<QString, QWidget*> m_cells;
    QHash<QString, QLabel*> m_parentHints;
    QHash<QString, QLabel*> m_wordLines;
    QHash<QString, DesktopFieldPulse*> m_pulses;
    AppDropdown* m_server = nullptr;
    AppDropdown* m_master = nullptr;
    AppDropdown* m_masterOnly = nullptr;
    AppDropdown* m_leverage = nullptr;
    QLabel* m_leverageLine = nullptr;
    AppDropdown* m_deviceChoice = nullptr;
    QLabel* m_deviceLine = nullptr;
    AppSwitch* m_investorSwitch = nullptr;
    QWidget* m_equityBox = nullptr;
    QWidget* m_equityLimitCell = nullptr;
    QWidget* m_rental = nullptr;
    QLabel* m_rentalLoading = nullptr;
    QWidget* m_rentalSwitchRow = nullptr;
    AppSwitch* m_rentalSwitch = nullptr;
    QWidget* m_rentalSeats = nullptr;
    CustomInputField* m_masterSeats = nullptr;
    CustomInputField* m_clientSeats = nullptr;
    QLabel* m_seatHint = nullptr;
    QLabel* m_clientSeatLine = nullptr;
    QLabel* m_rentalMessage = nullptr;
    QSet<QString> m_flagged;
    std::optional<QString> m_guidedKey;
    bool m_guidedStart = false;
    QList<CreateUserEnterField> m_enterFields;
    // The guided field holding the focus because its window was activated (not chosen by the
    // person): the guided start may still move the focus from it.
    QPointer<QWidget> m_focusFromActivation;
    QString m_lastServerSearch;
    TextMap m_serverLogos;
    QStringList m_deviceOptions;
};

} // namespace brakenvale
