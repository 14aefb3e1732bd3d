#include "core/router/page_first_focus.h"

#include "core/widgets/desktop/common/pressed_by_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace brakenvale {

namespace {

// The mark is a dynamic property: its name is looked for among those set on each widget, since
// property() first compares it with every declared property of the widget's classes (about 15,000
// instructions a widget, paid along every ancestor of every candidate on each placement).
bool inChrome(const QWidget* widget, const QWidget* page) {
    for (const QWidget* at = widget; at != nullptr && at != page; at = at->parentWidget())
        if (at->dynamicPropertyNames().contains(PageFirstFocus::kChromeProperty) &&
            at->property(PageFirstFocus::kChromeProperty).toBool())
            return true;
    return false;
}

// A table, or a field a person types in or chooses from. Buttons act; a scroll area that is no
// table only holds the page's parts.
bool isStart(const QWidget* widget) {
    if (qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
        qobject_cast<const QRadioButton*>(widget))
        return true;
    return !qobject_cast<const QAbstractButton*>(widget) && !PressedByKeys::actsOnPress(widget) &&
           !qobject_cast<const QAbstractScrollArea*>(widget);
}

bool reachable(const QWidget* widget, const QWidget* page) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(page) &&
           widget->focusProxy() == nullptr;
}

} // namespace

QWidget* PageFirstFocus::startOf(QWidget* page) {
    if (!page)
        return nullptr;
    // The focus chain runs through the page's widgets in the order a person tabs through them.
    for (QWidget* at = page->nextInFocusChain(); at != page && page->isAncestorOf(at); at = at->nextInFocusChain())
        if (reachable(at, page) && isStart(at) && !inChrome(at, page))
            return at;
    return nullptr;
}

void PageFirstFocus::place(QWidget* page, QWidget* view) {
    if (!page)
        return;
    for (auto* earlier : page->findChildren<PageFirstFocus*>(Qt::FindDirectChildrenOnly))
        earlier->finish();
    auto* placing = new PageFirstFocus(page, view);
    QWidget* focus = QApplication::focusWidget();
    // A dialog or another window that holds the keyboard keeps it; should it close before the
    // person acts (a dialog of the page that went), the page takes the keyboard then.
    if (focus && focus->isVisible() && !(view && view->isAncestorOf(focus)))
        return;
    if (QWidget* last = page->focusWidget();
        last && last != page && reachable(last, page) && isStart(last) && !inChrome(last, page)) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    placing->tryPlace();
}

PageFirstFocus::PageFirstFocus(QWidget* page, QWidget* view) : QObject(page), m_page(page), m_view(view) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_page)
            return;
        if (now && now != m_page && !m_page->isAncestorOf(now) && !(m_view && m_view->isAncestorOf(now)))
            return; // a dialog or another window holds the keyboard: the page waits for it to close
        // A start that went (a body rebuilt, a field hidden) hands the keyboard to the next widget
        // of the window (one of the page's buttons, the window's own controls, or nothing): the
        // page's start takes it back.
        if (!now || !m_page->isAncestorOf(now) || inChrome(now, m_page) || !isStart(now))
            QMetaObject::invokeMethod(
                this, [this] { tryPlace(); }, Qt::QueuedConnection);
    });
}

bool PageFirstFocus::tryPlace() {
    if (!m_page || !m_page->isVisible())
        return false;
    if (QWidget* focus = QApplication::focusWidget();
        focus && focus->isVisible() && !(m_view && m_view->isAncestorOf(focus)))
        return false; // a dialog holds it
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != m_page && m_page->isAncestorOf(focus) &&
                                                      focus->isVisible() && isStart(focus) && !inChrome(focus, m_page))
        return true; // a start of the page holds it already
    if (QWidget* start = startOf(m_page)) {
        start->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Nothing to start from yet: the page holds the keyboard, so that it leaves the page that
    // went and the window's controls.
    if (QApplication::focusWidget() != m_page)
        m_page->setFocus(Qt::OtherFocusReason);
    return false;
}

bool PageFirstFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        finish(); // the person acts: where the keyboard goes is theirs from now on
        break;
    case QEvent::Show:
        if (m_page && watched->isWidgetType() && m_page->isAncestorOf(static_cast<QWidget*>(watched)))
            tryPlace();
        break;
    default:
        break;
    }
    return false;
}

void PageFirstFocus::finish() {
    if (qApp)
        qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    deleteLater();
}

} // namespace brakenvale
