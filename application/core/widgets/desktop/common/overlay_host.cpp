/*
 * Keeps a window's overlay widgets above its page by raising them in list order. Inserting, moving
 * to the front and any child added to the window all lead to a restack. The lists hold guarded
 * pointers, so an entry deleted elsewhere turns null and is skipped or purged.
 */
#include "core/widgets/desktop/common/overlay_host.h"

#include "core/utils/soft_assert.h"

#include <QEvent>

namespace brakenvale {

OverlayHost::OverlayHost(QWidget* window) : QObject(window), m_window(window) {
    BV_SOFT_ASSERT(window && window->isWindow(), "an overlay host belongs to a top-level window");
    if (window)
        window->installEventFilter(this);
}

void OverlayHost::insert(QWidget* entry, bool fullWindow) {
    if (!entry || !m_window)
        return;
    if (entry->parentWidget() != m_window)
        entry->setParent(m_window);
    // Inserting an entry again moves it to the top instead of listing it twice.
    m_entries.removeAll(entry);
    m_entries.append(entry);
    if (fullWindow) {
        m_fullWindow.append(entry);
        entry->setGeometry(m_window->rect());
    }
    // Needed even for a visible widget, since setParent hides it.
    entry->show();
    restack();
}

void OverlayHost::remove(QWidget* entry) {
    if (!entry || !isMounted(entry))
        return;
    m_entries.removeAll(entry);
    m_fullWindow.removeAll(entry);
    entry->hide();
    // The entry has left both lists, so a listener calling remove again returns early, and
    // deletion is deferred, so the pointer is still valid for listeners.
    Q_EMIT entryRemoved(entry);
    entry->deleteLater();
}

void OverlayHost::bringToFront(QWidget* entry) {
    if (!isMounted(entry))
        return;
    m_entries.removeAll(entry);
    m_entries.append(entry);
    restack();
}

bool OverlayHost::isMounted(const QWidget* entry) const {
    if (!entry)
        return false;
    for (const auto& e : m_entries) {
        if (e == entry)
            return true;
    }
    return false;
}

QList<QWidget*> OverlayHost::entries() const {
    QList<QWidget*> out;
    for (const auto& e : m_entries) {
        if (e)
            out.append(e);
    }
    return out;
}

void OverlayHost::restack() {
    m_entries.removeAll(nullptr);
    // Each raise goes above the one before, so the last entry ends on top.
    for (const auto& e : m_entries)
        e->raise();
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        for (const auto& e : m_fullWindow) {
            if (e)
                e->setGeometry(m_window->rect());
        }
    }
    if (watched == m_window && event->type() == QEvent::ChildAdded)
        restack(); // a page widget added later must not cover the overlays
    return QObject::eventFilter(watched, event);
}

} // namespace brakenvale
