#include "features/app_version/presentation/desktop/app_bottom_sheet.h"

#include "core/themes/theme_colors.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace brakenvale {

namespace {

// The widget that stands for `object`: itself, or for a shortcut or an action its nearest
// widget ancestor; null when it has none.
QWidget* nearestWidget(QObject* object) {
    while (object && !object->isWidgetType())
        object = object->parent();
    return static_cast<QWidget*>(object);
}

// The sheet that holds `widget`, if any.
const AppBottomSheet* enclosingSheet(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (const auto* sheet = qobject_cast<const AppBottomSheet*>(widget))
            return sheet;
    return nullptr;
}

// What a person does to the window with the mouse; the layer covers the window, so these only
// reach a widget under it when sent to it directly.
bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

AppBottomSheet* AppBottomSheet::open(QWidget* context, QWidget* body, bool dismissible, const QString& routeName) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window || !body) {
        delete body;
        return nullptr;
    }
    auto* sheet = new AppBottomSheet(window, body, dismissible);
    sheet->setObjectName(routeName);
    sheet->show(); // once on screen it takes the keyboard (showEvent)
    sheet->raise();
    return sheet;
}

AppBottomSheet::AppBottomSheet(QWidget* window, QWidget* body, bool dismissible)
    : QWidget(window), m_body(body), m_dismissible(dismissible) {
    setFocusPolicy(Qt::StrongFocus);
    m_body->setParent(this);
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window)
        m_focusBefore = focus;
    window->installEventFilter(this);
    place();
}

AppBottomSheet::~AppBottomSheet() {
    setGuarding(false);
}

void AppBottomSheet::close() {
    if (m_closing)
        return;
    m_closing = true;
    setGuarding(false);
    hide();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

void AppBottomSheet::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    const bool compact = std::min(window->width(), window->height()) < kCompactBelow;
    const int width = compact ? window->width() : std::min(kMaxBodyWidth, window->width());
    const int height = std::min(m_body->sizeHint().height(), window->height());
    m_body->setGeometry((window->width() - width) / 2, window->height() - height - 12, width, height);
}

void AppBottomSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_closing)
        return;
    setGuarding(true);
    focusInside();
}

void AppBottomSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    setGuarding(false);
}

void AppBottomSheet::setGuarding(bool on) {
    if (on == m_guarding || !qApp)
        return;
    m_guarding = on;
    // Application-wide, so that keys and shortcuts aimed at widgets under the layer are caught
    // and not only what reaches the layer itself.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool AppBottomSheet::isInside(QObject* object) const {
    const QWidget* widget = nearestWidget(object);
    return widget && (widget == this || isAncestorOf(widget));
}

bool AppBottomSheet::isOutside(QObject* object) const {
    QWidget* widget = nearestWidget(object);
    if (!widget || widget->window() != window() || isInside(widget))
        return false;
    // Another sheet on the same window governs its own contents.
    return enclosingSheet(widget) == nullptr;
}

QList<QWidget*> AppBottomSheet::focusChain() const {
    QList<QWidget*> chain;
    for (QWidget* widget : m_body->findChildren<QWidget*>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this))
            chain.append(widget);
    if (chain.isEmpty())
        chain.append(const_cast<AppBottomSheet*>(this));
    return chain;
}

void AppBottomSheet::moveFocus(bool forward) {
    const QList<QWidget*> chain = focusChain();
    qsizetype at = chain.indexOf(QApplication::focusWidget());
    if (at < 0)
        at = forward ? -1 : 0;
    const qsizetype next = (at + (forward ? 1 : -1) + chain.size()) % chain.size();
    chain[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void AppBottomSheet::focusInside() {
    if (m_closing)
        return;
    if (m_lastFocus && isInside(m_lastFocus) && m_lastFocus->isEnabled() && m_lastFocus->isVisible()) {
        m_lastFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusChain().constFirst()->setFocus(Qt::OtherFocusReason);
}

bool AppBottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    if (!m_guarding || m_closing)
        return false;
    return filterGuarded(watched, event);
}

bool AppBottomSheet::filterGuarded(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Shortcut) {
        // A shortcut whose owner is under the layer, or one of the whole application while
        // this window is active, does not fire.
        const bool eaten = isOutside(watched) || (!nearestWidget(watched) && QApplication::activeWindow() == window());
        return eaten;
    }
    const bool inside = isInside(watched);
    const bool outside = !inside && isOutside(watched);
    if (!inside && !outside)
        return false; // another window, or another sheet
    switch (type) {
    case QEvent::ShortcutOverride: {
        // Accepting it keeps the key from the window's shortcuts; the key press itself follows
        // (and is eaten below when it is aimed under the layer). Escape always reaches the sheet.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (outside || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            event->accept();
            if (m_dismissible)
                close();
            return true;
        }
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                         !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (inside && tab) {
            moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            event->accept();
            return true;
        }
        if (outside) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        if (inside) {
            m_lastFocus = nearestWidget(watched);
            return false;
        }
        // Focus given to a widget under the layer (by code) goes back into the sheet once the
        // change is over.
        QTimer::singleShot(0, this, [this] {
            if (m_guarding && !m_closing && isOutside(QApplication::focusWidget()))
                focusInside();
        });
        return true;
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        if (outside) {
            event->accept();
            return true;
        }
        return false;
    default:
        if (outside && isPointerEvent(type)) {
            event->accept();
            return true;
        }
        return false;
    }
}

void AppBottomSheet::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_dismissible && !m_body->geometry().contains(event->position().toPoint()))
        close();
}

// Keys that reach the layer stop here (Escape is handled by the filter while shown).
void AppBottomSheet::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (m_dismissible && event->key() == Qt::Key_Escape)
        close();
}

void AppBottomSheet::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), withOpacity(fixedColor(ColorRole::shadow), 0.3));
}

} // namespace brakenvale
