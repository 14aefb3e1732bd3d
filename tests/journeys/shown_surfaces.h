#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

namespace brakenvale {
class CommonDialog;
}

namespace brakenvale::test {

// What a window shows at a moment, kept to tell what a press showed since: the in-window dialogs
// open, the process's other windows, and every visible widget of the window. A surface a person
// meets as a dialog is one of three: an in-window dialog, another window, or a panel of the
// window shown over its page (a wizard drawn on a veil of its own).
class ShownSurfaces {
public:
    static ShownSurfaces of(QWidget& window);

    struct Opened {
        enum class Kind { dialog, window, inWindow };
        Kind kind = Kind::dialog;
        QPointer<QWidget> surface;
        QString title; // a dialog's or window's title; empty for a panel
    };
    // The surface shown now that was not shown at the snapshot: the top new in-window dialog,
    // else the last new window, else the largest panel shown since (at least a small dialog's
    // size) outside `walked` and `page`, whose parent was already on screen. None when the press
    // showed nothing of the kind.
    std::optional<Opened> openedSince(QWidget& window, const QWidget* walked, const QWidget* page) const;

    // The in-window dialogs and windows open now that were not at the snapshot, the latest last.
    QList<QPointer<CommonDialog>> newDialogs(QWidget& window) const;
    QList<QPointer<QWidget>> newWindows(QWidget& window) const;

    // The visible top-level windows other than `window` a person reads (no toast, no menu).
    static QList<QWidget*> otherWindowsOf(const QWidget& window);

private:
    QList<QPointer<CommonDialog>> m_dialogs;
    QList<QPointer<QWidget>> m_windows;
    QSet<const QWidget*> m_widgets;
};

} // namespace brakenvale::test
