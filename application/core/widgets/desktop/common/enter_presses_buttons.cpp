/*
 * Lets Return and Enter click the focused button through an event filter on the application
 * object, which sees key events before their widget does. The filter swallows the keys it answers
 * and lets the others pass; answersEnterItself sets the property that makes it skip a button.
 */
#include "core/widgets/desktop/common/enter_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace brakenvale {
namespace {

bool isEnter(const QKeyEvent& key) {
    // The keypad's Enter carries KeypadModifier, so that flag is masked out; Shift or Ctrl with
    // Enter still does not match.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

class EnterPressesButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // The focused button only: a key the button left travels on to its parents.
        if (!button || !button->hasFocus() || button->property(kAnswersEnterItselfProperty).toBool())
            return false;
        if (auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault()))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(*key))
            return false;
        // Repeats and the release skip the click but are still swallowed below. A click handler
        // may destroy the button, so nothing after this line touches it.
        if (type == QEvent::KeyPress && !key->isAutoRepeat() && button->isEnabled())
            button->click();
        event->accept();
        return true;
    }
};

} // namespace

void installEnterPressesButtons() {
    QCoreApplication* app = QCoreApplication::instance();
    // One filter per application object, found among its children by name: no flag outlives it.
    const QString name = QStringLiteral("enter_presses_buttons");
    if (app == nullptr || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    // The application is the parent, so the filter is destroyed with it.
    auto* filter = new EnterPressesButtons(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

void answersEnterItself(QWidget* button) {
    if (button)
        button->setProperty(kAnswersEnterItselfProperty, true);
}

} // namespace brakenvale
