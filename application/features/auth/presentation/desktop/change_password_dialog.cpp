/*
 * Builds the change-password form and the dialog around it. A submission is checked locally,
 * turned into parameters and handed to the state holder as an event; the holder's state changes
 * then drive render, which shows the outcome inline and sends a reset event. A success also starts
 * a delay, after which the owner's callback runs if the form is still visible. One flag for a
 * request in progress and one for that delay decide how the submit button looks, and no new
 * submission starts during either.
 */
#include "features/auth/presentation/desktop/change_password_dialog.h"

#include "core/themes/theme_controller.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/responsive_size.h"
#include "core/utils/validators.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/failure_words.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/auth/presentation/change_password_bloc.h"
#include "features/auth/presentation/desktop/custom_button.h"
#include "features/auth/presentation/desktop/password_type_selector.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

constexpr QLatin1StringView kHiddenIcon{"visibility_off"};
constexpr QLatin1StringView kShownIcon{"visibility"};
// The opacity of an inactive submit button, as the dialogs' action button draws it.
constexpr double kInactiveOpacity = 0.45;

// Writes a colour as style sheet text with its opacity given separately, since the colour's own
// alpha is not used. Two decimals are kept, so 0.354 is written as 0.35.
QString rgba(const QColor& colour, double opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(opacity, 'f', 2));
}

// The scale of the window the widget is shown in; design units as they are before it is placed
// in one (a page built ahead of its frame would otherwise take its own default size).
ResponsiveSize scaleOf(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    return ResponsiveSize(window && window->isVisible() ? QSizeF(window->size()) : QSizeF());
}

} // namespace

// Builds the rows from top to bottom. The type selector and the current-password field stay null
// when their options are off, so other methods must test m_current before using it. The options
// are moved into m_options before m_bloc is read from them, which relies on m_options being
// declared first in the class.
ChangePasswordContent::ChangePasswordContent(ChangePasswordContentOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_bloc(m_options.bloc),
      m_passwordType(PasswordTypeSelector::kMain) {
    setObjectName(QStringLiteral("change_password_content"));
    // Parenting the state holder to the form makes Qt delete it together with the form.
    if (m_bloc)
        m_bloc->setParent(this);
    const ThemePalette theme = ThemePalette::of(parent);
    const ResponsiveSize scale = scaleOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    if (m_options.isMandatory) {
        auto* notice = new QLabel(QStringLiteral("You must set a new password before continuing."), this);
        notice->setObjectName(QStringLiteral("change_password_notice"));
        notice->setWordWrap(true);
        notice->setFont(wt::openSans({.fontSize = 12, .fontWeight = 600}).font);
        QPalette palette = notice->palette();
        palette.setColor(QPalette::WindowText, theme.role(VisualRole::text));
        notice->setPalette(palette);
        column->addWidget(notice);
    }
    if (m_options.showPasswordType) {
        // The callback uses m_typeSelector, which is assigned only after the selector's
        // constructor returns, so it must not be called from within that constructor.
        m_typeSelector = new PasswordTypeSelector(
            m_passwordType,
            [this](const QString& type) {
                m_passwordType = type;
                m_typeSelector->setSelectedType(type);
                clearMessage();
            },
            this);
        column->addWidget(m_typeSelector);
    }
    if (m_options.requireCurrentPassword) {
        m_current = passwordField(QStringLiteral("Current Password"), QStringLiteral("current_password"), false);
        column->addWidget(m_current);
    }
    m_new = passwordField(QStringLiteral("New Password (4-10 characters)"), QStringLiteral("new_password"), true);
    m_confirm =
        passwordField(QStringLiteral("Confirm Password (4-10 characters)"), QStringLiteral("confirm_password"), true);
    column->addWidget(m_new);
    column->addWidget(m_confirm);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("change_password_message"));
    // Plain text keeps characters that look like markup in a message from being rendered as rich
    // text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(wt::openSans({.fontSize = 12, .fontWeight = 600}).font);
    m_message->hide();
    column->addWidget(m_message);
    new ThemeFollower(m_message, [this] { styleMessage(); });

    const QString submitId = QStringLiteral("change_password_submit");
    if (m_options.raisedSubmit) {
        auto* button = new CustomButton({.label = m_options.submitText,
                                         .color = theme.role(VisualRole::accentFillDeep),
                                         .height = qRound(scale.h(m_options.submitHeight)),
                                         .fontSize = 13,
                                         .identifier = submitId},
                                        this);
        // The raised button draws no disabled state of its own: it is dimmed while inactive.
        auto* dim = new QGraphicsOpacityEffect(button);
        dim->setOpacity(kInactiveOpacity);
        // A disabled effect leaves the button at full opacity. Later only this flag is switched;
        // the opacity value stays set.
        dim->setEnabled(false);
        button->setGraphicsEffect(dim);
        // Both kinds of button are driven through m_showSubmit with the same two flags, so
        // updateSubmit need not know which one was built. Here the button is enabled only when
        // both flags are false, and loading wins over inactive: with both true the button is not
        // dimmed.
        m_showSubmit = [button, dim](bool submitting, bool inactive) {
            button->setLoading(submitting);
            button->setEnabled(!submitting && !inactive);
            dim->setEnabled(inactive && !submitting);
        };
        m_submit = button;
    } else {
        auto* button = new CustomActionButton({.text = m_options.submitText,
                                               .height = scale.h(m_options.submitHeight),
                                               .fontSize = 13,
                                               .loadingText = QStringLiteral("Please Wait..."),
                                               .semanticsId = submitId},
                                              this);
        // The enabled state set here follows the inactive flag alone; a click that arrives during
        // loading is turned away by submit in any case.
        m_showSubmit = [button](bool submitting, bool inactive) {
            button->setLoading(submitting);
            button->setDisabledLook(inactive);
            button->setEnabled(!inactive);
        };
        m_submit = button;
    }
    connect(m_submit, &QAbstractButton::clicked, this, &ChangePasswordContent::submit);
    column->addWidget(m_submit);
    column->addStretch(1);
    if (m_bloc)
        connect(m_bloc, &StateHolder::stateChanged, this, &ChangePasswordContent::render);
}

QString ChangePasswordContent::resetReason(const QString& userName) {
    return QStringLiteral("Password reset for ") + userName + QStringLiteral(" from User Details");
}

// Builds one obscured input. The new and confirmed passwords set limitLength and are capped at 10
// characters; the current password has its own formatter and gets no maxLength here.
CustomInputField* ChangePasswordContent::passwordField(const QString& hint, const QString& identifier,
                                                       bool limitLength) {
    CustomInputFieldOptions options;
    options.hint = hint;
    options.obscure = true;
    options.suffixIcon = kHiddenIcon;
    options.formatters = limitLength ? PersonalDetailsInputFormatters::changePasswordNewField()
                                     : PersonalDetailsInputFormatters::changePasswordCurrentField();
    if (limitLength)
        options.maxLength = 10;
    options.height = scaleOf(parentWidget()).h(m_options.fieldHeight);
    options.fillWidth = true;
    auto* field = new CustomInputField(std::move(options), this);
    field->setObjectName(identifier + QStringLiteral("_field"));
    applySemantics(field->lineEdit(), identifier + QStringLiteral("_input"), hint);
    // These hints ask an input method to hide the text, not to store it, and neither to predict
    // words nor to capitalise the first letter.
    field->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                           Qt::ImhNoAutoUppercase);
    connect(field, &CustomInputField::suffixPressed, field, [field] {
        // The toggle reads the present state from the field's options and keeps no flag of its
        // own. The field starts obscured, so the first press gives hide = false, reveals the text
        // and changes the icon to the shown one.
        const bool hide = !field->options().obscure;
        field->setObscure(hide);
        field->setSuffixIcon(hide ? kHiddenIcon : kShownIcon);
    });
    // Changes made by render while it empties the fields are ignored; those at other times clear
    // the message.
    connect(field, &CustomInputField::changed, this, [this] {
        if (!m_clearingFields)
            clearMessage();
    });
    // Enter in any field submits the form, as the button would.
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, &ChangePasswordContent::submit);
    return field;
}

// isHidden reflects the label's own hide and show calls, not whether the window is on screen, so a
// message can be read even while the form is not visible.
QString ChangePasswordContent::messageText() const {
    return m_message->isHidden() ? QString() : m_message->text();
}

// Blank text counts as no message. clearMessage then also resets the flag set just above, so a
// success that comes without words leaves messageIsSuccess false.
void ChangePasswordContent::setMessage(const QString& text, bool success) {
    m_messageIsSuccess = success;
    if (text.trimmed().isEmpty()) {
        clearMessage();
        return;
    }
    m_message->setProperty("messageKind", success ? QStringLiteral("success") : QStringLiteral("error"));
    styleMessage();
    m_message->setText(withPlainFailureWords(text));
    m_message->show();
}

// The colours go into the style sheet as literal values, so the sheet has to be built again
// whenever the message kind or the theme changes.
void ChangePasswordContent::styleMessage() {
    // The notice's words in the text tone of its kind on its pale wash, in the theme it shows in.
    const ThemePalette theme = ThemePalette::of(this);
    const QColor colour = theme.role(m_messageIsSuccess ? VisualRole::accentText : VisualRole::negative);
    const QColor wash = theme.role(VisualRole::negativeWash);
    // A success tints its ground with its text colour at 0.08, whereas an error takes the wash
    // colour with the alpha that colour already carries.
    const QString ground = m_messageIsSuccess ? rgba(colour, 0.08) : rgba(wash, wash.alphaF());
    m_message->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 10px; }")
            .arg(colour.name(QColor::HexRgb), ground, rgba(colour, 0.35)));
}

void ChangePasswordContent::clearMessage() {
    m_messageIsSuccess = false;
    m_message->clear();
    m_message->hide();
}

void ChangePasswordContent::submit() {
    // Enter in a field reaches this method without passing through the button, so a disabled
    // button alone would not stop a second submission during a request or in the delay after a
    // success.
    if (!m_bloc || m_finishing || m_bloc->state().status == LoadStatus::loading)
        return;
    const QString current = m_current ? m_current->lineEdit()->text() : QString();
    const QString next = m_new->lineEdit()->text();
    const QString confirm = m_confirm->lineEdit()->text();
    if (const std::optional<QString> problem =
            Validators::validateChangePasswordForm(current, next, confirm, m_options.requireCurrentPassword)) {
        setMessage(*problem, false);
        return;
    }
    ChangePasswordParams params;
    params.newPassword = next;
    params.confirmPassword = confirm;
    // The two cases fill different parameters: one's own change carries the current password,
    // while a reset carries the user's id and a reason. An id that is absent, empty or only spaces
    // ends here with a message, and nothing is sent.
    if (m_options.requireCurrentPassword) {
        params.currentPassword = current;
    } else {
        const QString authId = m_options.authId.value_or(QString()).trimmed();
        if (authId.isEmpty()) {
            setMessage(QStringLiteral("Unable to change password: auth id is missing."), false);
            return;
        }
        params.authId = authId;
        params.reason = resetReason(m_options.userName);
    }
    // The type is sent only when the user could see and choose it; otherwise the parameter keeps
    // its default.
    if (m_options.showPasswordType)
        params.passwordType = m_passwordType;
    m_bloc->add(SubmitChangePasswordEvent{params});
}

void ChangePasswordContent::render() {
    if (!m_bloc)
        return;
    // The state is copied, so the reset events added below cannot change the outcome while it is
    // being handled.
    const ChangePasswordState state = m_bloc->state();
    m_submitting = state.status == LoadStatus::loading;
    updateSubmit();
    if (state.status == LoadStatus::failure) {
        setMessage(state.errorMessage.value_or(QString()), false);
        m_bloc->add(ResetChangePasswordEvent{});
    } else if (state.status == LoadStatus::loaded) {
        m_clearingFields = true;
        for (CustomInputField* field : {m_current, m_new, m_confirm}) {
            if (field)
                field->lineEdit()->clear();
        }
        m_clearingFields = false;
        setMessage(state.successMessage.value_or(QString()), true);
        // Set before the reset event is added, so a render caused by that event still draws the
        // button inactive. The updateSubmit call at the top ran with this flag false, hence the
        // second call.
        m_finishing = true;
        updateSubmit();
        m_bloc->add(ResetChangePasswordEvent{});
        // With the form as context object, Qt drops the pending call if the form is deleted during
        // the delay.
        QTimer::singleShot(m_options.finishDelay, this, &ChangePasswordContent::finish);
    }
}

void ChangePasswordContent::finish() {
    // Idle again first: a form switched away meanwhile takes the next submission when it is back.
    m_finishing = false;
    updateSubmit();
    // isVisible is also false when a parent is hidden, so a form on a page that was switched away
    // from does not run the callback.
    if (!isVisible())
        return;
    // A copy: closing the dialog deletes this form and its options.
    const std::function<void()> finished = m_options.onFinished;
    // The callback may delete this form, so no member may be touched after it.
    if (finished)
        finished();
}

void ChangePasswordContent::updateSubmit() {
    if (m_showSubmit)
        m_showSubmit(m_submitting, m_finishing);
}

// An explicit choice wins. Otherwise a reset or a mandatory change gives false, and one's own
// optional change follows clientSession: with requireCurrentPassword and clientSession both true
// the choice is shown, but setting isMandatory as well hides it.
bool ChangePasswordDialog::showsPasswordType(const ChangePasswordDialogOptions& options) {
    if (options.showPasswordType)
        return *options.showPasswordType;
    if (!options.requireCurrentPassword || options.isMandatory)
        return false;
    return options.clientSession;
}

CommonDialog* ChangePasswordDialog::show(QWidget* context, const QString& userName,
                                         ChangePasswordDialogOptions options) {
    if (!context)
        return nullptr;
    const bool withType = showsPasswordType(options);
    const ResponsiveSize scale = scaleOf(context);
    CommonDialogOptions dialog;
    dialog.title = options.isMandatory ? QStringLiteral("Change Password Required") : QStringLiteral("Change Password");
    dialog.width = scale.w(400);
    // As tall as the form (its message line included once there is one), not a fixed height.
    dialog.resizable = false;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.preventDuplicate = true;
    // The keys differ so that an optional dialog already open is not taken for the mandatory one.
    dialog.duplicateKey =
        options.isMandatory ? QStringLiteral("mandatory-change-password") : QStringLiteral("change-password");
    dialog.allowClose = !options.isMandatory;
    // The mandatory change holds the whole window: nothing behind it can start another session.
    dialog.modal = options.isMandatory;
    // The user name and options are captured by value because the builder is handed on inside the
    // dialog options. The context is captured as a plain pointer and must still exist when the
    // builder runs. Calling makeBloc in here means that a state holder is created only when the
    // content is built, and the content takes it over at once.
    dialog.contentBuilder = [context, userName, options, withType](std::function<void()> close) -> QWidget* {
        ChangePasswordContentOptions content;
        content.userName = userName;
        content.authId = options.authId;
        content.requireCurrentPassword = options.requireCurrentPassword;
        content.isMandatory = options.isMandatory;
        content.showPasswordType = withType;
        content.bloc = options.makeBloc ? options.makeBloc() : nullptr;
        content.finishDelay = options.closeDelay;
        // Asking for the current password marks the change as one's own, which ends the session.
        // For a reset, signOut is not called even if it was supplied.
        const bool signsOut = options.requireCurrentPassword;
        const std::function<void()> signOut = options.signOut;
        content.onFinished = [close, signsOut, signOut] {
            // Copies: closing deletes the content that holds this callback.
            const std::function<void()> closeDialog = close;
            const std::function<void()> endSession = signsOut ? signOut : std::function<void()>();
            if (closeDialog)
                closeDialog();
            if (endSession)
                endSession();
        };
        return new ChangePasswordContent(std::move(content), context->window());
    };
    return CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale
