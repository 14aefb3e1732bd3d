/*
 * Asks a yes or no question in a CommonDialog and runs the caller's action after Yes. A window
 * holds one question at a time, tracked by confirmOpen in its WindowContext: show raises the flag
 * and hands one `clear` callback to the dialog's cancel, close and removal hooks to lower it. Once
 * the dialog exists, Enter is bound to its buttons, and a question asked from a part of the window
 * is tied to that part's life. The other confirm methods only fill in the texts.
 */
#include "core/widgets/desktop/common/confirm_action_dialog.h"

#include "core/network/acting_form.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// Enter presses the dialog's button the keyboard is on ("No", the close cross), else "Yes". Holding
// Enter answers once (the dialog is gone after the first answer).
void answerOnEnter(CommonDialog* dialog) {
    // Yes is the dialog's save button, found by its object name. A dialog without one gets no
    // Enter handling.
    auto* yes = dialog->findChild<QAbstractButton*>(QStringLiteral("dialog_save"));
    if (!yes)
        return;
    // Qt reports the main key as Return and the keypad's as Enter, so each needs a shortcut.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), dialog);
        // Works only while the focus is on the dialog or inside it, so Enter elsewhere in the
        // window is left alone.
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        enter->setAutoRepeat(false);
        QObject::connect(enter, &QShortcut::activated, dialog,
                         [yes = QPointer<QAbstractButton>(yes), dialog = QPointer<CommonDialog>(dialog)] {
                             // Looked up at the press, not when the shortcut is made. Focus on
                             // something other than a button, or on a button outside the dialog,
                             // falls back to Yes.
                             auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                             QAbstractButton* answer =
                                 focused && dialog && dialog->isAncestorOf(focused) ? focused : yes.data();
                             // With a disabled button Enter does nothing; it does not fall through
                             // to the other one.
                             if (answer && answer->isEnabled())
                                 answer->click();
                         });
    }
}

// Closes `dialog` (without its answers) once `asker` is hidden or gone.
class AskerWatch final : public QObject {
public:
    // Being a child of the dialog, the watch ends with it and never outlives the question.
    AskerWatch(QWidget* asker, CommonDialog* dialog, std::function<void()> clear)
        : QObject(dialog), m_asker(asker), m_dialog(dialog), m_clear(std::move(clear)) {
        asker->installEventFilter(this);
        connect(asker, &QObject::destroyed, this, [this] { dismiss(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A widget can be hidden and shown again within one turn, for example while it is moved to
        // another parent. The check therefore waits a turn, and the question stays if the asker is
        // visible again.
        if (watched == m_asker && event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] {
                if (!m_asker || !m_asker->isVisible())
                    dismiss();
            });
        // The asker still handles its own events.
        return false;
    }

private:
    // Lowers the flag first, then closes. closeDialogs ignores a dialog that is already gone, so
    // this may run both for a hidden asker and for its destruction.
    void dismiss() {
        if (m_clear)
            m_clear();
        if (m_dialog)
            CommonDialog::closeDialogs({m_dialog});
    }

    QPointer<QWidget> m_asker;
    QPointer<CommonDialog> m_dialog;
    std::function<void()> m_clear;
};

} // namespace

void ConfirmActionDialog::show(QWidget* context, const QString& message, std::function<void()> action,
                               const QString& title, const QString& yesText, const QString& noText) {
    auto* ctx = WindowContext::of(context);
    // A second request while a question is open is dropped together with its action; it is not
    // queued.
    if (ctx->confirmOpen)
        return;
    ctx->confirmOpen = true;
    const ThemePalette palette = ThemePalette::of(context);
    // Made without a parent; CommonDialog::show takes it over, or deletes it when no dialog is
    // made.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* titleLabel = makeStyledLabel(
        title, wt::openSans({.color = palette.role(VisualRole::brandInk), .fontSize = 18, .fontWeight = 600}),
        {.alignment = Qt::AlignCenter, .wordWrap = true, .objectName = QStringLiteral("confirm_title")});
    setTextRole(titleLabel, VisualRole::brandInk);
    column->addWidget(titleLabel);
    QLabel* messageLabel = makeStyledLabel(
        message, wt::openSans({.color = palette.role(VisualRole::noticeMessage), .fontSize = 14}),
        {.alignment = Qt::AlignCenter, .wordWrap = true, .objectName = QStringLiteral("confirm_message")});
    setTextRole(messageLabel, VisualRole::noticeMessage);
    column->addWidget(messageLabel);
    // The callback can run after the window and its context are gone, hence the guarded pointer.
    QPointer<WindowContext> guard(ctx);
    auto clear = [guard] {
        if (guard)
            guard->confirmOpen = false;
    };
    // The action is tied to the window and not to `context`, which may be a small part that
    // disappears as the question closes. If the window is destroyed first, the queued action does
    // not run.
    QPointer<QWidget> window(context->window());
    // The form whose press asked for the confirmation: what Yes does is that form's action.
    const ActingForm::Weak form = ActingForm::current();
    // Cancel, close and removal each lower the flag, while onSave only queues the action. The
    // callbacks hold their own copies of what they use, because this function returns long before
    // an answer comes.
    CommonDialog* dialog = CommonDialog::show(context, {.title = QStringLiteral("Confirm"),
                                                        .content = body,
                                                        .onCancel = clear,
                                                        .onSave =
                                                            [window, action, form] {
                                                                // Runs once the dialog has closed, outside the button's
                                                                // handler, as a press of the form that asked.
                                                                QTimer::singleShot(0, window, [window, action, form] {
                                                                    // Has to stay alive until action() returns, so that
                                                                    // what the action does counts as done by the form
                                                                    // that asked.
                                                                    const ActingForm::Scope pressed(form);
                                                                    if (window && action)
                                                                        action();
                                                                });
                                                            },
                                                        .onClose = clear,
                                                        .onRemoved = clear,
                                                        .width = 500,
                                                        .headerColor = wt::navy(),
                                                        .cancelText = noText,
                                                        .saveText = yesText,
                                                        .contentPadding = QMargins(20, 16, 20, 16),
                                                        .buttonWidth = 100,
                                                        .buttonHeight = 40,
                                                        .scrollable = false,
                                                        .spreadButtons = true,
                                                        .duplicateKey = QStringLiteral("confirm_action_dialog"),
                                                        .preventDuplicate = true});
    if (!dialog)
        return;
    actsForItsOpener(dialog);
    answerOnEnter(dialog);
    // A question asked from a part of the window (a slot's card) goes with that part: closed or
    // hidden under it, it is no longer the person's to answer.
    if (context != context->window())
        new AskerWatch(context, dialog, clear);
}

// This and the next two leave the button texts to the defaults of show, and share its rule of one
// question per window.
void ConfirmActionDialog::confirmAdd(QWidget* context, std::function<void()> action) {
    show(context, QStringLiteral("Are you sure you want to add?"), std::move(action), QStringLiteral("Confirm Add"));
}

void ConfirmActionDialog::confirmSave(QWidget* context, std::function<void()> action) {
    show(context, QStringLiteral("Are you sure you want to save?"), std::move(action), QStringLiteral("Confirm Save"));
}

void ConfirmActionDialog::confirmUpdate(QWidget* context, std::function<void()> action) {
    show(context, QStringLiteral("Are you sure you want to update?"), std::move(action),
         QStringLiteral("Confirm Update"));
}

// Reads the flag, not the dialog, so it is already true while show is still building the question.
bool ConfirmActionDialog::isOpen(QWidget* context) {
    return WindowContext::of(context)->confirmOpen;
}

} // namespace brakenvale
