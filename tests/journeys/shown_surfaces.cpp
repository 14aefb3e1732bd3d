/*
 * Tells what a press brought up by comparing a window before and after it. A static call takes the
 * snapshot of open dialogs, other windows and visible widgets; the later queries look at the live
 * window again and keep what the snapshot lacks. The snapshot has to be taken before the press,
 * since whatever is already showing then is never reported.
 */
#include "tests/journeys/shown_surfaces.h"

#include "core/widgets/desktop/common/common_dialog.h"

#include <QApplication>

namespace brakenvale::test {

namespace {

// The smallest panel read as a dialog: a chip or a badge that a press shows is part of its page.
constexpr int kSmallestPanelWidth = 200;
constexpr int kSmallestPanelHeight = 120;

// Whether `widget` belongs to the shell around the pages (its rail, its strip of open pages).
bool inShell(const QWidget* widget) {
    // The walk starts at the widget itself, so the bar and the strip count as shell too; null
    // gives false.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w->inherits("brakenvale::CommonAppBar") || w->objectName() == QLatin1String("app_bar_strip_row"))
            return true;
    return false;
}

} // namespace

QList<QWidget*> ShownSurfaces::otherWindowsOf(const QWidget& window) {
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && top->isWindow() && top->objectName() != QLatin1String("app_toast") &&
            !top->inherits("QMenu"))
            out << top;
    return out;
}

ShownSurfaces ShownSurfaces::of(QWidget& window) {
    ShownSurfaces shown;
    for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
        shown.m_dialogs << dialog;
    for (QWidget* other : otherWindowsOf(window))
        shown.m_windows << other;
    // These pointers are only compared, never dereferenced, so a widget may be deleted after the
    // snapshot.
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisible())
            shown.m_widgets.insert(widget);
    return shown;
}

QList<QPointer<CommonDialog>> ShownSurfaces::newDialogs(QWidget& window) const {
    QList<QPointer<CommonDialog>> out;
    // A dialog destroyed since the snapshot has become a null QPointer and matches no open one.
    for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
        if (!m_dialogs.contains(dialog))
            out << dialog;
    return out;
}

QList<QPointer<QWidget>> ShownSurfaces::newWindows(QWidget& window) const {
    QList<QPointer<QWidget>> out;
    for (QWidget* other : otherWindowsOf(window))
        if (!m_windows.contains(other))
            out << other;
    return out;
}

std::optional<ShownSurfaces::Opened> ShownSurfaces::openedSince(QWidget& window, const QWidget* walked,
                                                                const QWidget* page) const {
    if (const QList<QPointer<CommonDialog>> dialogs = newDialogs(window); !dialogs.isEmpty())
        return Opened{Opened::Kind::dialog, dialogs.last().data(), dialogs.last()->title()};
    if (const QList<QPointer<QWidget>> windows = newWindows(window); !windows.isEmpty())
        return Opened{Opened::Kind::window, windows.last(), windows.last()->windowTitle()};
    QWidget* largest = nullptr;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // findChildren also returns top-level windows parented to this one, such as a menu, and
        // those are no panel.
        if (!widget->isVisible() || m_widgets.contains(widget) || widget->isWindow())
            continue;
        const QWidget* parent = widget->parentWidget();
        // Only the top of a newly shown subtree passes: its children's parent was not visible at
        // the snapshot.
        if (parent != &window && !m_widgets.contains(parent))
            continue;
        if ((walked != nullptr && walked->isAncestorOf(widget)) || (page != nullptr && page->isAncestorOf(widget)) ||
            inShell(widget))
            continue;
        bool underDialog = false;
        // Only the older dialogs need checking, as a new one has already been returned above.
        for (const QPointer<CommonDialog>& dialog : m_dialogs)
            underDialog = underDialog || (dialog && dialog->isAncestorOf(widget));
        // Both sides must reach the minimum: 200 by 120 passes, 600 by 119 does not.
        if (underDialog || widget->width() < kSmallestPanelWidth || widget->height() < kSmallestPanelHeight)
            continue;
        // Area decides, so 300 by 200 (60000) beats 400 by 140 (56000); on a tie the first found
        // stays.
        if (largest == nullptr || widget->width() * widget->height() > largest->width() * largest->height())
            largest = widget;
    }
    if (largest == nullptr)
        return std::nullopt;
    return Opened{Opened::Kind::inWindow, largest, QString()};
}

} // namespace brakenvale::test
