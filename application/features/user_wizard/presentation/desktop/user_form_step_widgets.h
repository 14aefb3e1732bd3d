#pragma once

#include "core/utils/input_formatters.h"
#include "features/user_wizard/presentation/desktop/user_form_step_rules.h"
#include "features/user_wizard/presentation/user_form_events.h"
#include "features/users/domain/user_form_state.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace brakenvale {

class CustomInputField;
class FilePickerDialog;
class UserFormBloc;

// What the step views read of the signed-in session: the role, the session's server list, the
// session's own server, and the hooks into the sign-in feature (a server search and the logo of
// an address). The owner of the wizard attaches it to the state holder before the views are made.
struct UserFormStepContext {
    UserFormStepSessionRole session{};
    QList<UserFormServerRecord> servers{};
    std::optional<QString> sessionServerId{};
    // Replaces the server list with at most 20 matches (an empty text resets the search).
    std::function<void(const QString& text)> searchServers;
    // The logo picture of a server's logo address, 18 pixels square; a null picture when it is
    // not loaded (the placeholder stands in).
    std::function<QPixmap(const QString& logo)> logoPixmap;
    // The file dialog of the spread import; none: no file can be picked.
    std::shared_ptr<FilePickerDialog> filePicker{};
};

// The context of one wizard, a child of its state holder so that it lives as long as it.
class UserFormStepContextSource : public QObject {
    Q_OBJECT
public:
    // The source attached to `bloc`, created on first use (an empty context).
    static UserFormStepContextSource* of(UserFormBloc& bloc);
    const UserFormStepContext& context() const { return m_context; }
    // A new context; the views follow when it changes (the server list after a search, for one).
    void setContext(UserFormStepContext context);

Q_SIGNALS:
    void changed();

private:
    explicit UserFormStepContextSource(QObject* parent) : QObject(parent) {}
    UserFormStepContext m_context;
};

// The page-wide registry of the fields that take part in the Enter navigation, so that a step
// can move the focus into a field of another step of the same page. It is a child of the
// widget the page's steps are made in; a key maps to a field only while that field registers it.
class CreateUserEnterBridge : public QObject {
    Q_OBJECT
public:
    // The bridge of the page holding `widget` (made on the nearest parent when none exists).
    static CreateUserEnterBridge* read(QWidget* widget);
    void registerField(const QString& key, QWidget* field);
    // Removes the key only while it still maps to `field`.
    void unregisterField(const QString& key, QWidget* field);
    bool has(const QString& key) const;
    // Gives the field the keyboard focus and scrolls it into view; false for an unknown key.
    bool focus(const QString& key);
    QWidget* field(const QString& key) const;

private:
    explicit CreateUserEnterBridge(QObject* parent) : QObject(parent) {}
    QHash<QString, QPointer<QWidget>> m_fields;
};

// The pulse of the field to fill next: while on, the field's border breathes in the accent
// colour. It belongs to its field and stops with it.
// The guidance pulse of the field that is next to fill. `isPulsing` is the guidance; the pulse
// shows only while the field holds the keyboard focus, so that the page never shows more than
// one ring: the focused field's.
class DesktopFieldPulse : public QObject {
    Q_OBJECT
public:
    explicit DesktopFieldPulse(CustomInputField* field);
    void setPulsing(bool on);
    bool isPulsing() const { return m_on; }
    static constexpr int kPeriodMs = 1100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(double phase);
    void show();

    CustomInputField* m_field;
    QVariantAnimation* m_animation = nullptr; // made when the pulse first starts
    bool m_on = false;
    bool m_shown = false;
};

// A field of the wizard steps: the kit's input field, 35 high, filling its cell, with its hint
// inside the box and no inline error text.
struct UserFormFieldSetup {
    UserFormFieldSetup(QString key, QString hint, InputFormatterList formatters = {}, bool obscure = false,
                       bool enabled = true, QString suffixIcon = {})
        : key(std::move(key)), hint(std::move(hint)), formatters(std::move(formatters)), obscure(obscure),
          enabled(enabled), suffixIcon(std::move(suffixIcon)) {}
    QString key{};
    QString hint{};
    InputFormatterList formatters{};
    bool obscure = false; // a password: hidden with an eye toggle at its end
    bool enabled = true;
    QString suffixIcon{};
    // The hint stays on show as a caption once the field holds a value (off where a label of
    // its own stands above the field).
    bool floatingLabel = true;
    QString caption{}; // the caption's text, the hint when empty
};
CustomInputField* makeUserFormField(const UserFormFieldSetup& setup, QWidget* parent);
// Sets the field's text only when it differs, with the caret at the end, so typing is never
// disturbed by the state coming back. The edit's own listeners (its input filters) see the
// change; the handlers of `onUserFormFieldEdited` do not.
void setUserFormFieldText(QLineEdit* edit, const QString& text);
// Calls `handler` with the field's text after each edit by the person. The text is read from the
// box, not from the change signal: an input filter that refuses a keystroke rewrites the box
// inside the signal, and the signal's own text would bring the refused keystroke back.
void onUserFormFieldEdited(CustomInputField* field, QObject* receiver, std::function<void(const QString&)> handler);
// A caption in the theme's text colour.
QLabel* makeUserFormLabel(const QString& text, QWidget* parent);
// The small secondary line under a field.
QLabel* makeUserFormHintLine(QWidget* parent);
// The bordered panel of a step.
QWidget* makeUserFormPanel(QWidget* parent);
// The height of a step's table of `rows` rows: as tall as its rows (room for its empty message
// when there are none), at most `most`, so that the steps below it on the page stay in reach.
int userFormTableHeight(int rows, int rowHeight, int most);

// The base of the step views: it follows the state holder and hands each new state to
// `render` with the one before, so that a view compares only the fields it shows.
class UserFormStepView : public QWidget {
    Q_OBJECT
public:
    UserFormStepView(UserFormBloc& bloc, QWidget* parent);
    UserFormBloc& bloc() const { return *m_bloc; }
    // The state holder still exists (it may close before its views go).
    bool blocAlive() const { return !m_guard.isNull(); }
    const UserFormState& lastState() const { return m_last; }

protected:
    // Called once with `previous` = none from `start`, then on every change.
    virtual void render(const std::optional<UserFormState>& previous, const UserFormState& next) = 0;
    // Draws the current state; the subclass calls it at the end of its constructor.
    void start();
    void send(const UserFormEvent& event);
    // Once the constructor has returned: the allowed exchanges restored, `prepare` sent, and the
    // exchange groups read when none are held and none are loading.
    void prepareOverAllowedExchanges(UserFormEvent prepare);

private:
    void renderLatest();

    UserFormBloc* m_bloc;
    QPointer<QObject> m_guard;
    UserFormState m_last;
    bool m_rendering = false;
    bool m_changedWhileRendering = false;
};

} // namespace brakenvale
