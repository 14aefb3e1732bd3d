/*
 * Builds the form for a required password change and drives it from the state of its bloc. A click
 * runs submit(), which sends the three fields as an event; the bloc's state changes come back
 * through render(), which shows progress, a failure or a success. A success locks the form and,
 * after a delay, closes the dialog and signs the user out. open() puts the form into a dialog
 * whose own buttons and closing are turned off.
 */
#include "features/auth/desktop/mandatory_change_password_dialog.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/auth/desktop/change_password_bloc.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

QLineEdit* passwordField(const QString& hint, const QString& identifier, bool dark, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    applySemantics(field, identifier, hint);
    field->setPlaceholderText(hint);
    field->setEchoMode(QLineEdit::Password);
    field->setFixedHeight(40);
    // The colours are written into the style sheet when the field is built; HexArgb keeps their
    // alpha, which the plain hex form would lose.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                        " padding: 0 10px; }"
                                        "QLineEdit:focus { border: 1.5px solid %4; }")
                             .arg(themeColor(ColorRole::hoverFill, dark).name(QColor::HexArgb),
                                  themeColor(ColorRole::primaryText, dark).name(QColor::HexArgb),
                                  themeColor(ColorRole::divider, dark).name(QColor::HexArgb),
                                  themeColor(ColorRole::accent, dark).name(QColor::HexArgb)));
    // The same formatters go on all three fields, so a change to them affects the new and the
    // repeated password as well as the current one.
    bindInputFormatters(field, PersonalDetailsInputFormatters::changePasswordCurrentField());
    return field;
}

} // namespace

// The parameter has been moved from by the time m_bloc is set, so the bloc is read from m_options.
// This needs m_options to be declared before m_bloc, as members are initialised in declaration
// order.
MandatoryChangePasswordDialog::MandatoryChangePasswordDialog(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_bloc(m_options.bloc) {
    setObjectName(QStringLiteral("mandatory_change_password"));
    // The form takes ownership of the bloc, which is deleted with it, so a bloc cannot be reused
    // for a second dialog.
    if (m_bloc)
        m_bloc->setParent(this);
    const bool dark = ThemeController::isDark(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* notice = new QLabel(QStringLiteral("You must set a new password before continuing."), this);
    notice->setWordWrap(true);
    QPalette noticePalette = notice->palette();
    noticePalette.setColor(QPalette::WindowText, themeColor(ColorRole::primaryText, dark));
    notice->setPalette(noticePalette);
    column->addWidget(notice);
    if (!m_options.displayName.isEmpty()) {
        auto* name = new QLabel(m_options.displayName, this);
        name->setObjectName(QStringLiteral("change_password_user"));
        // QLabel otherwise guesses the format from the text and could render markup in a name; the
        // message label below is set the same way.
        name->setTextFormat(Qt::PlainText);
        QPalette namePalette = name->palette();
        namePalette.setColor(QPalette::WindowText, themeColor(ColorRole::secondaryText, dark));
        name->setPalette(namePalette);
        column->addWidget(name);
    }
    m_current = passwordField(QStringLiteral("Current Password"), QStringLiteral("current_password_input"), dark, this);
    m_new = passwordField(QStringLiteral("New Password"), QStringLiteral("new_password_input"), dark, this);
    m_confirm = passwordField(QStringLiteral("Confirm Password"), QStringLiteral("confirm_password_input"), dark, this);
    column->addWidget(m_current);
    column->addWidget(m_new);
    column->addWidget(m_confirm);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("change_password_message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);

    m_submit = new CustomActionButton({.text = QStringLiteral("Change Password"),
                                       .height = 40,
                                       .fontSize = 13,
                                       .loadingText = QStringLiteral("Please Wait..."),
                                       .semanticsId = QStringLiteral("change_password_submit")},
                                      this);
    connect(m_submit, &QAbstractButton::clicked, this, &MandatoryChangePasswordDialog::submit);
    column->addWidget(m_submit);
    column->addStretch(1);
    // Connected last, when the widgets render() uses exist. This connection is also what calls
    // render(), and it is made only with a bloc, so render() can use m_bloc without a check.
    if (m_bloc)
        connect(m_bloc, &StateHolder::stateChanged, this, &MandatoryChangePasswordDialog::render);
}

CommonDialog* MandatoryChangePasswordDialog::open(QWidget* context, Options options) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Change Password Required");
    dialog.width = 420;
    dialog.height = 400;
    dialog.showButtons = false;
    dialog.allowClose = false;
    dialog.isDarkMode = ThemeController::isDark(context);
    // The builder serves one call: it puts the dialog's close function into its own copy of the
    // options and moves that copy into the form. Changing a captured copy is why the lambda is
    // mutable.
    dialog.contentBuilder = [context, options](std::function<void()> close) mutable -> QWidget* {
        options.close = std::move(close);
        return new MandatoryChangePasswordDialog(std::move(options), context ? context->window() : nullptr);
    };
    return CommonDialog::show(context, std::move(dialog));
}

// Tests isHidden() rather than isVisible(), so a message that has been set is returned even while
// the dialog itself is not on screen.
QString MandatoryChangePasswordDialog::messageText() const { return m_message->isHidden() ? QString() : m_message->text(); }

void MandatoryChangePasswordDialog::submit() {
    // Ignores clicks while a change is running. m_finishing covers the wait after a success, when
    // the state is no longer ChangePasswordSubmitting but a second request must not start.
    if (!m_bloc || m_finishing || std::holds_alternative<ChangePasswordSubmitting>(m_bloc->state()))
        return;
    ChangePasswordParams params;
    // The texts go out as typed, neither trimmed nor compared here; a mismatch of the new and
    // repeated password comes back, if at all, as a failure state.
    params.currentPassword = m_current->text();
    params.newPassword = m_new->text();
    params.confirmPassword = m_confirm->text();
    m_bloc->add(SubmitChangePasswordEvent{params});
}

void MandatoryChangePasswordDialog::render() {
    // A copy, because failure and success below point into it, and the reset event may replace the
    // bloc's state while they are still in use.
    const ChangePasswordState state = m_bloc->state();
    const bool dark = ThemeController::isDark(this);
    m_submit->setLoading(std::holds_alternative<ChangePasswordSubmitting>(state));
    const auto showMessage = [&](const QString& text, ColorRole colour) {
        QPalette palette = m_message->palette();
        palette.setColor(QPalette::WindowText, themeColor(colour, dark));
        m_message->setPalette(palette);
        m_message->setText(text);
        m_message->show();
    };
    if (const auto* failure = std::get_if<ChangePasswordFailure>(&state)) {
        showMessage(failure->message, ColorRole::negative);
        // A state that is neither a failure nor a success leaves the label alone, so the message
        // stays readable once the state has been reset.
        m_bloc->add(ResetChangePasswordEvent{});
    } else if (const auto* success = std::get_if<ChangePasswordSuccess>(&state)) {
        showMessage(success->message, ColorRole::accent);
        // Set before the reset event is added, so submit() is already closed when the state moves
        // on. It is not cleared again here, since the form is about to go away.
        m_finishing = true;
        m_submit->setDisabledLook(true);
        m_bloc->add(ResetChangePasswordEvent{});
        // Copied out of m_options so that the sign-out can still be called after close(), when the
        // form may already be gone.
        const auto signOut = m_options.signOut;
        const auto close = m_options.close;
        // With this as the context object, the timer is dropped if the form is destroyed during
        // the delay, and then neither callback runs.
        QTimer::singleShot(m_options.signOutDelay, this, [signOut, close] {
            if (close)
                close();
            if (signOut)
                signOut();
        });
    }
}

} // namespace brakenvale
