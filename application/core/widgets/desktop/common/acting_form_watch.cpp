#include "core/widgets/desktop/common/acting_form_watch.h"

#include "core/network/acting_form.h"
#include "core/widgets/desktop/common/common_dialog.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

namespace brakenvale {
namespace {

const char kFormHolderName[] = "acting_form";
const char kOpenerHolderName[] = "acting_form_opener";

// The form of one dialog, kept as its child so that it goes with it.
class FormHolder final : public QObject {
public:
    using QObject::QObject;
    ActingForm form;
};

// The form whose press opened a question dialog, kept as the dialog's child.
class OpenerHolder final : public QObject {
public:
    OpenerHolder(ActingForm::Weak opener, QObject* parent) : QObject(parent), opener(std::move(opener)) {}
    ActingForm::Weak opener;
};

// The opener of the question dialog `widget` sits in, when it sits in one.
const OpenerHolder* openerOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<CommonDialog*>(w))
            return w->findChild<OpenerHolder*>(QLatin1String(kOpenerHolderName), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// The form `widget` sits in: its in-window dialog, else the page or tab it is on (the nearest
// widget shown as one of a stack's pages); none outside both.
QWidget* formWidgetOf(QWidget* widget) {
    QWidget* page = nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<CommonDialog*>(w))
            return w;
        if (!page && qobject_cast<QStackedWidget*>(w->parentWidget()))
            page = w;
    }
    return page;
}

bool typesText(QObject* watched) {
    return qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched) ||
           qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched);
}

bool isPressKey(const QKeyEvent& key) {
    const int k = key.key();
    return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
}

class ActingFormWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonRelease && type != QEvent::KeyPress) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // The press's handling runs before the queued clear; a press in no form belongs to none,
        // and one in a question dialog to the form that asked it.
        if (const OpenerHolder* asked = openerOf(widget)) {
            ActingForm::setPressedIn(asked->opener);
        } else {
            ActingForm* form = actingFormOf(widget);
            if (type == QEvent::KeyPress && form && typesText(watched) &&
                !isPressKey(*static_cast<QKeyEvent*>(event)) && !static_cast<QKeyEvent*>(event)->text().isEmpty())
                form->changed();
            ActingForm::setPressedIn(form ? form->weak() : ActingForm::Weak());
        }
        if (!m_clearQueued) {
            m_clearQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_clearQueued = false;
                ActingForm::setPressedIn({});
            });
        }
        return false;
    }

private:
    bool m_clearQueued = false;
};

} // namespace

ActingForm* actingFormOf(QWidget* widget) {
    QWidget* form = formWidgetOf(widget);
    if (!form)
        return nullptr;
    auto* holder = form->findChild<FormHolder*>(QLatin1String(kFormHolderName), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new FormHolder(form);
        holder->setObjectName(QLatin1String(kFormHolderName));
    }
    return &holder->form;
}

void actsForItsOpener(QWidget* dialog) {
    if (dialog && !dialog->findChild<OpenerHolder*>(QLatin1String(kOpenerHolderName), Qt::FindDirectChildrenOnly))
        (new OpenerHolder(ActingForm::current(), dialog))->setObjectName(QLatin1String(kOpenerHolderName));
}

void installActingFormWatch() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("acting_form_watch");
    if (app == nullptr || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* watch = new ActingFormWatch(app);
    watch->setObjectName(name);
    app->installEventFilter(watch);
}

} // namespace brakenvale
