#pragma once

#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QHash>
#include <QSet>

class QLabel;
class QGridLayout;
class QStackedLayout;

namespace brakenvale {

class AppSwitch;
class CustomInputField;

// An administrator's personal details: name, username, the two passwords (creating only) and
// the allowed devices. The boxes follow the state only where it differs; Enter walks name,
// username, password, confirmation and devices, and leaves the keyboard at the end.
class AdminPersonalDetailsStepView : public UserFormStepView {
    Q_OBJECT
public:
    AdminPersonalDetailsStepView(UserFormBloc& bloc, QWidget* parent);
    CustomInputField* field(const QString& key) const { return m_fields.value(key); }
    void enterPressed(const QString& key);
    // How many times the view redrew from the state (the password alone does not redraw it).
    int renders() const { return m_renders; }

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    QHash<QString, CustomInputField*> m_fields;
    QWidget* m_passwordRow = nullptr;
    int m_renders = 0;
};

// A Master's two shares: profit and loss, and brokerage. Each box refuses a share that would
// leave the downline below nothing, snapping back with the footer's message; a new Master's
// blank shares start at "0". Both boxes join the page's Enter navigation.
class PnlSharingStepView : public UserFormStepView {
    Q_OBJECT
public:
    PnlSharingStepView(UserFormBloc& bloc, QWidget* parent);
    ~PnlSharingStepView() override;
    CustomInputField* field(const QString& key) const { return m_fields.value(key); }
    QLabel* breakdown(const QString& key) const { return m_breakdowns.value(key); }
    QLabel* maxHint(const QString& key) const { return m_maxHints.value(key); }
    const QSet<QString>& flaggedKeys() const { return m_flagged; }
    std::optional<QString> pulsingKey() const;
    void enterPressed(const QString& key);

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void onTyped(const QString& key, const QString& text);
    double uplineOf(const QString& key) const;
    QString stateValueOf(const QString& key) const;
    void refreshLook();

    QHash<QString, CustomInputField*> m_fields;
    QHash<QString, QLabel*> m_breakdowns;
    QHash<QString, QLabel*> m_maxHints;
    QHash<QString, DesktopFieldPulse*> m_pulses;
    QSet<QString> m_flagged;
    std::optional<QString> m_activeKey;
    QPointer<CreateUserEnterBridge> m_bridge;
    QMetaObject::Connection m_focusWatch;
};

// The trigger switches of one kind: the state holder's definitions for the kind's role, two
// columns read left to right. A locked or parent-denied row is dimmed and does not switch.
class TriggerSettingsStepView : public UserFormStepView {
    Q_OBJECT
public:
    TriggerSettingsStepView(TriggerStepVariant variant, UserFormBloc& bloc, QWidget* parent);
    const QList<TriggerStepRow>& rows() const { return m_rows; }
    // The switch of the row with `key`, null when there is none.
    AppSwitch* switchFor(const QString& key) const;
    QString shownMessage() const;
    bool loaderShown() const;

protected:
    void render(const std::optional<UserFormState>& previous, const UserFormState& next) override;

private:
    void rebuild();
    // The rows' tiles and labels in the colours of the theme the step shows in.
    void colourRows();

    TriggerStepVariant m_variant;
    QList<TriggerStepRow> m_rows;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loader = nullptr;
    QLabel* m_failed = nullptr;
    QWidget* m_card = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<QString, AppSwitch*> m_switches;
};

} // namespace brakenvale
