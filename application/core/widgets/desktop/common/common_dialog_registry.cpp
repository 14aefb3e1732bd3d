/*
 * Opens, finds, focuses and closes the dialogs of a window, using state kept in its WindowContext:
 * the list of active dialogs with the most recent last, the map from duplicate key to dialog, and
 * the overlay that stacks the widgets. CommonDialog::show enters a dialog in the list, and in the
 * map if it has a key, before inserting it in the overlay, and the closing functions have to keep
 * all three in step. A modal dialog gets two helpers: a barrier beneath it that takes pointer
 * input, and an application-wide filter that holds back keys, shortcuts and focus. Picker hosts go
 * into the same overlay but into neither the list nor the map.
 */
#include "core/widgets/desktop/common/common_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/common_dialog_internal.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/widgets_logging.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

namespace brakenvale {

namespace {

// These are compared with the keys in openByDuplicateKey. A dialog without a duplicateKey is filed
// under its title, so changing the title of such a dialog means changing it here too.
const QStringList& exclusiveKeys() {
    // "change-password" is the change-password dialog's own key; "Change Password" its title.
    static const QStringList keys{QStringLiteral("change-password"), QStringLiteral("Change Password"),
                                  QStringLiteral("Intraday Square off"),
                                  QStringLiteral("Exchange Wise Position Limit")};
    return keys;
}

// The dimmed cover beneath a modal dialog: every press, wheel turn and hover over the page
// ends here.
class DialogBarrier : public QWidget {
public:
    explicit DialogBarrier(QWidget* window, const ThemePalette& palette) : QWidget(window), m_palette(palette) {
        setObjectName(QStringLiteral("dialog_barrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        // A press on the cover must not take the keyboard away from the dialog.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_palette.role(VisualRole::overlay));
    }
    // An ignored mouse event would go on to the parent window; accepting it ends it here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

private:
    ThemePalette m_palette;
};

// While a modal dialog is open, keys, shortcuts and focus of its window stay inside it (or
// inside what is stacked above it, such as a picker it opened).
class ModalInputGuard : public QObject {
public:
    ModalInputGuard(CommonDialog* dialog, std::function<bool(const QObject*)> inside)
        : QObject(dialog), m_dialog(dialog), m_inside(std::move(inside)) {
        // On the application object the filter sees the events of all widgets, in other windows
        // too, hence the early exits by type and by window. The guard is a child of the dialog and
        // goes with it.
        qApp->installEventFilter(this);
    }
    ~ModalInputGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::FocusIn:
            break;
        default:
            return false;
        }
        // A hidden dialog holds nothing back.
        if (!m_dialog || !m_dialog->isVisible())
            return false;
        const QWidget* widget = qobject_cast<const QWidget*>(watched);
        if (!widget) {
            // A shortcut's event goes to the QShortcut object, which is no widget, so its parent
            // widget decides whether it lies inside the dialog. Shortcuts carrying the
            // kReachesModalDialogs property pass regardless.
            if (const auto* shortcut = qobject_cast<const QShortcut*>(watched)) {
                if (shortcut->property(CommonDialog::kReachesModalDialogs).toBool())
                    return false;
                widget = qobject_cast<const QWidget*>(shortcut->parent());
            }
        }
        // Lets through objects with no widget to judge by, widgets of other windows, and what the
        // dialog or an entry above it contains.
        if (!widget || widget->window() != m_dialog->window() || m_inside(widget))
            return false;
        // By the time FocusIn arrives the focus has already moved, so swallowing it would not undo
        // that. The event is delivered, and the focus is sent back on the next turn of the event
        // loop, outside the focus change in progress.
        if (event->type() == QEvent::FocusIn) {
            QPointer<CommonDialog> dialog = m_dialog;
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog)
                    dialog->focusFirstField();
            });
            return false;
        }
        // Swallows the event: the widget or shortcut behind the dialog never gets it.
        return true;
    }

private:
    QPointer<CommonDialog> m_dialog;
    std::function<bool(const QObject*)> m_inside;
};

// The full-window entry that pickers open their pop-ups in, above every dialog. Only its
// children take pointer input: its mask follows them.
class PickerOnTopHost : public QWidget {
public:
    explicit PickerOnTopHost(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("picker_on_top_host"));
        setAttribute(Qt::WA_NoSystemBackground);
        // Sets the mask before there are children, so that an empty host does not block the
        // window.
        followChildren();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
            if (e->type() == QEvent::ChildAdded)
                static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
            // ChildAdded can arrive while the child is still being constructed, before it has its
            // geometry, so the mask is worked out a turn later.
            QTimer::singleShot(0, this, [this] { followChildren(); });
        }
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            followChildren();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, e);
    }

private:
    // The mask is the union of the shown direct children. With children at x 0 to 99 and 200 to
    // 299, a click at 150 falls through to what lies below the host.
    void followChildren() {
        QRegion region;
        for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Not isVisible(), which would leave out a child already shown while the host itself
            // is not yet on screen.
            if (!child->isHidden())
                region += child->geometry();
        }
        // An empty mask would mean no mask at all: keep one pixel outside the host instead.
        setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
};

// The content a caller made for a dialog that is not made (no window, or a copy already open):
// nobody else holds it, so it goes here.
void dropUntakenDialogContent(CommonDialogOptions& options) {
    // Content with a parent belongs to that parent and is left alone; only the pointer is cleared.
    if (options.content && !options.content->parent())
        delete options.content;
    options.content = nullptr;
}

} // namespace

// Searches by dialog, since the key is not known here. erase() returns the next entry, so the
// iterator must not be advanced again after it.
void forgetOpenDialog(WindowContext& context, CommonDialog* dialog) {
    for (auto it = context.openByDuplicateKey.begin(); it != context.openByDuplicateKey.end();)
        it = it->dialog == dialog ? context.openByDuplicateKey.erase(it) : std::next(it);
    context.activeDialogs.removeAll(dialog);
}

// Returns the new dialog, the one already open under the same key, or null when the context has no
// WindowContext. In the last two cases the content passed in is not used.
CommonDialog* CommonDialog::show(QWidget* context, CommonDialogOptions options) {
    auto* ctx = WindowContext::of(context);
    if (!ctx) {
        dropUntakenDialogContent(options);
        return nullptr;
    }
    std::optional<QString> key;
    // preventDuplicate has three cases. False gives the dialog no key, so copies can be open side
    // by side; true returns the open one; left unset, the open one is closed and replaced. Without
    // a duplicateKey the title serves as the key.
    if (options.preventDuplicate != false)
        key = options.duplicateKey.value_or(options.title);
    if (key) {
        const auto it = ctx->openByDuplicateKey.constFind(*key);
        if (it != ctx->openByDuplicateKey.constEnd()) {
            // A copy, because the entry is removed from the map below and onClose is still needed
            // after that.
            const auto tracked = *it;
            // A leftover entry, whose dialog is destroyed or out of the overlay, does not count as
            // open.
            if (!tracked.dialog || !ctx->overlay()->isMounted(tracked.dialog)) {
                ctx->openByDuplicateKey.remove(*key);
            } else if (options.preventDuplicate == true) {
                dropUntakenDialogContent(options);
                CommonDialog* existing = tracked.dialog;
                // The last active dialog counts as the front one and needs no restacking.
                if (ctx->activeDialogs.isEmpty() || ctx->activeDialogs.last() != existing) {
                    ctx->activeDialogs.removeAll(existing);
                    ctx->activeDialogs.append(existing);
                    ctx->overlay()->bringToFront(existing);
                }
                // Asked for again, the open dialog takes the keyboard from the page behind it.
                if (!existing->isInside(QApplication::focusWidget()))
                    existing->focusFirstField();
                return existing;
            } else {
                // The old dialog leaves the map, the list and the overlay before its onClose runs,
                // so a callback that looks for it or opens another finds the key free.
                ctx->openByDuplicateKey.remove(*key);
                ctx->activeDialogs.removeAll(tracked.dialog);
                ctx->overlay()->remove(tracked.dialog);
                if (tracked.onClose)
                    tracked.onClose();
            }
        }
    }
    // Read before the dialog is built and inserted, as focus moves to the dialog later in this
    // function.
    QWidget* focusedBefore = QApplication::focusWidget();
    auto* dialog = new CommonDialog(context->window(), std::move(options));
    if (focusedBefore && focusedBefore->window() == dialog->window()) {
        // The trail starts at the widget focused now and goes on with the trail of the dialog
        // holding it. If a page button opened dialog A and a field in A opens B, the trail of B is
        // that field, then the button.
        dialog->m_focusTrail.append(focusedBefore);
        for (const QPointer<CommonDialog>& open : ctx->activeDialogs)
            if (open && (open == focusedBefore || open->isAncestorOf(focusedBefore)))
                dialog->m_focusTrail.append(open->m_focusTrail);
    }
    // Taken from the dialog, since options has been moved from.
    if (key)
        ctx->openByDuplicateKey.insert(*key, {dialog, dialog->m_options.onClose});
    ctx->activeDialogs.append(dialog);
    // The barrier goes in before the dialog, so that it lies beneath it.
    if (dialog->m_options.modal)
        dialog->mountBarrier();
    ctx->overlay()->insert(dialog);
    dialog->focusFirstField();
    return dialog;
}

// Needs the dialog to have its parent window already, as the barrier becomes a child of that same
// window. Two connections remove the barrier: one when the overlay drops the dialog, one when the
// dialog is destroyed. Either may come first, so both check the guarded pointer.
void CommonDialog::mountBarrier() {
    auto* ctx = WindowContext::of(this);
    auto* barrier = new DialogBarrier(parentWidget(), themePalette());
    m_barrier = barrier;
    ctx->overlay()->insert(barrier, true);
    QPointer<QWidget> guardBarrier(barrier);
    connect(ctx->overlay(), &OverlayHost::entryRemoved, barrier, [this, guardBarrier](QWidget* entry) {
        if (entry == this && guardBarrier)
            WindowContext::of(guardBarrier)->overlay()->remove(guardBarrier);
    });
    // When destroyed is emitted the dialog is already partly torn down, so this handler uses the
    // barrier alone and not `this`.
    connect(this, &QObject::destroyed, barrier, [guardBarrier] {
        if (guardBarrier)
            guardBarrier->deleteLater();
    });
    new ModalInputGuard(this, [this](const QObject* object) { return isInside(object); });
}

bool CommonDialog::isInside(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return false;
    if (widget == this || isAncestorOf(widget))
        return true;
    // Entries stacked above this dialog (pickers, dropdown cards, toasts) keep their input.
    const QList<QWidget*> entries = WindowContext::of(this)->overlay()->entries();
    // The cast serves only the lookup; nothing is changed through it.
    const qsizetype own = entries.indexOf(const_cast<CommonDialog*>(this));
    // Entries run from bottom to top. For barrier, dialog, picker the dialog is at 1 and only
    // index 2 is examined. A dialog that is not in the overlay gives -1, and the loop does not
    // run.
    for (qsizetype i = own + 1; own >= 0 && i < entries.size(); ++i) {
        if (entries[i] == widget || entries[i]->isAncestorOf(widget))
            return true;
    }
    return false;
}

// Tries in turn the first field to fill in within the body, the default answer, a child that Tab
// can reach other than the close and minimize buttons, and last the dialog itself.
void CommonDialog::focusFirstField() {
    // The dialog's default answer: its save or Yes button, or the button its own content marks as
    // its answer.
    const auto takes = [this](const QWidget* answer) {
        // isVisibleTo() asks whether the widget would show with the dialog, so it also works
        // before the dialog is on screen.
        return answer && answer->isVisibleTo(this) && answer->isEnabled() && answer->focusPolicy() != Qt::NoFocus;
    };
    QWidget* answer = findChild<QWidget*>(QStringLiteral("dialog_save"));
    if (!takes(answer)) {
        answer = nullptr;
        for (QWidget* child : findChildren<QWidget*>())
            if (child->property(kAnswerButton).toBool() && takes(child)) {
                answer = child;
                break;
            }
    }
    QWidget* target = nullptr;
    if (m_body) {
        // The body's first field in Tab order (a text, number or date field, a list, a table:
        // anything but a button, which acts), where Tab from the header would land on it. A
        // question's note (a reason, a remark) is written after its answer is reached, not before.
        QWidget* at = this;
        // The focus chain is a ring, so the walk normally ends on returning to the dialog; the
        // step limit ends it if it never does.
        for (int steps = 0; steps < 100000; ++steps) {
            at = at->nextInFocusChain();
            if (at == nullptr || at == this)
                break;
            const bool note = qobject_cast<QPlainTextEdit*>(at) || qobject_cast<QTextEdit*>(at);
            // A multi-line text field is passed over only when there is an answer to start on;
            // without one it can be the target. A widget with a focus proxy is skipped, as focus
            // given to it would land elsewhere.
            if (m_body->isAncestorOf(at) && !qobject_cast<QAbstractButton*>(at) && !PressedByKeys::actsOnPress(at) &&
                !(note && answer) && at->isVisibleTo(this) && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) &&
                !at->focusProxy()) {
                target = at;
                break;
            }
        }
    }
    // With nothing to fill in, the keyboard starts on the dialog's default answer, never on the
    // close cross of its header; its ring shows, since Enter presses it.
    const bool onAnswer = !target && answer;
    if (onAnswer)
        target = answer;
    if (!target) {
        for (QWidget* child : findChildren<QWidget*>()) {
            if (child->objectName() == u"dialog_close" || child->objectName() == u"dialog_minimize")
                continue;
            if (child->isVisibleTo(this) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                target = child;
                break;
            }
        }
    }
    if (target) {
        target->setFocus(Qt::PopupFocusReason);
        if (onAnswer)
            widget_tokens::showFocusRings(); // its ring shows at once, however the dialog came
    } else {
        // The dialog takes the keyboard itself, so that it does not stay with the page behind.
        setFocus(Qt::PopupFocusReason);
    }
}

// Each pointer is checked in its turn, because closing one dialog may destroy another in the list.
// Dialogs no longer in the overlay are skipped. Neither onCancel nor onClose is called from here.
void CommonDialog::closeDialogs(const QList<QPointer<CommonDialog>>& dialogs) {
    for (const QPointer<CommonDialog>& dialog : dialogs) {
        if (!dialog)
            continue;
        auto* ctx = WindowContext::of(dialog);
        if (!ctx->overlay()->isMounted(dialog))
            continue;
        // Forgotten first, so code that runs during the removal no longer finds the dialog listed
        // as open.
        forgetOpenDialog(*ctx, dialog);
        ctx->overlay()->remove(dialog);
    }
}

bool CommonDialog::closeRecent(QWidget* context) {
    auto* ctx = WindowContext::of(context);
    // Clears out destroyed dialogs, so the last entry is one that still exists.
    ctx->activeDialogs.removeAll(nullptr);
    // False tells the caller that there was no dialog to close.
    if (ctx->activeDialogs.isEmpty())
        return false;
    QPointer<CommonDialog> last = ctx->activeDialogs.takeLast();
    for (auto it = ctx->openByDuplicateKey.begin(); it != ctx->openByDuplicateKey.end();) {
        it = it->dialog == last ? ctx->openByDuplicateKey.erase(it) : std::next(it);
    }
    ctx->overlay()->remove(last);
    return true;
}

void CommonDialog::closeAll(QWidget* context) {
    auto* ctx = WindowContext::of(context);
    // Closes from the most recent back. The list is tested afresh on each pass, so a dialog opened
    // during a removal is closed as well.
    while (!ctx->activeDialogs.isEmpty())
        ctx->overlay()->remove(ctx->activeDialogs.takeLast());
    ctx->openByDuplicateKey.clear();
}

// A key outside the exclusive list spares none of them: all the listed dialogs are then closed.
void CommonDialog::closeByDuplicateKeysExcept(QWidget* context, const QString& key) {
    auto* ctx = WindowContext::of(context);
    for (const QString& k : exclusiveKeys()) {
        if (k == key)
            continue;
        // take() removes the entry and returns an empty one, with a null dialog, when the key is
        // not there.
        const auto tracked = ctx->openByDuplicateKey.take(k);
        if (tracked.dialog) {
            ctx->activeDialogs.removeAll(tracked.dialog);
            ctx->overlay()->remove(tracked.dialog);
        }
    }
}

// Lists the dialogs from the oldest active one to the most recent, leaving out the destroyed and
// the unmounted.
QList<CommonDialog*> CommonDialog::openDialogs(QWidget* context) {
    QList<CommonDialog*> out;
    auto* ctx = WindowContext::of(context);
    for (const auto& d : ctx->activeDialogs) {
        if (d && ctx->overlay()->isMounted(d))
            out.append(d);
    }
    return out;
}

// The caller puts its pop-up inside the returned host and ends it with closePickerHost. Null means
// there is no window to open it in.
QWidget* CommonDialog::openPickerHost(QWidget* context) {
    if (!context)
        return nullptr;
    auto* ctx = WindowContext::of(context);
    if (!ctx)
        return nullptr;
    auto* host = new PickerOnTopHost(context->window());
    ctx->overlay()->insert(host, true);
    return host;
}

// The guarded pointer is taken by value, because the host may be destroyed while the coroutine
// waits. The zero timer resumes it once the event loop has had a turn, and the result says whether
// the host is still there to open something in.
QCoro::Task<bool> CommonDialog::afterNextFrame(QPointer<QWidget> host) {
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await frame;
    if (!host)
        co_return false;
    auto* ctx = WindowContext::of(host.data());
    co_return ctx && ctx->overlay()->isMounted(host.data());
}

void CommonDialog::closePickerHost(QWidget* host) {
    if (!host)
        return;
    if (auto* ctx = WindowContext::of(host))
        ctx->overlay()->remove(host);
}

void CommonDialog::pickerFailed(const char* what) {
    qCWarning(lcWidgets, "[widgets] a picker shown on top failed: %s", what);
}

} // namespace brakenvale
