#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace brakenvale {

// The overlay layer of one top-level window: dialogs, toasts, dropdown cards and pickers are
// children of the window placed above the page, never separate OS windows. Entries are kept
// in stacking order (last is on top). A full-window entry (a barrier, a click catcher) follows
// the window's size. Removing an entry hides it, tells `entryRemoved` and deletes it later;
// removing twice is harmless.
class OverlayHost : public QObject {
    Q_OBJECT

public:
    explicit OverlayHost(QWidget* window);

    QWidget* window() const { return m_window; }

    void insert(QWidget* entry, bool fullWindow = false);
    void remove(QWidget* entry);
    void bringToFront(QWidget* entry);
    bool isMounted(const QWidget* entry) const;
    // Mounted entries, bottom first.
    QList<QWidget*> entries() const;

Q_SIGNALS:
    void entryRemoved(QWidget* entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restack();

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_entries;
    QList<QPointer<QWidget>> m_fullWindow;
};

} // namespace brakenvale
