#include "core/observers/dialog_navigator_observer.h"

#include "core/router/navigator.h"
#include "core/widgets/desktop/common/common_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brakenvale {

DialogNavigatorObserver::DialogNavigatorObserver(Navigator& navigator, QObject* parent)
    : QObject(parent), m_navigator(&navigator) {
    connect(&navigator, &Navigator::didPush, this, &DialogNavigatorObserver::scheduleCloseAll);
    connect(&navigator, &Navigator::didPop, this, &DialogNavigatorObserver::scheduleCloseAll);
    connect(&navigator, &Navigator::didReplace, this, &DialogNavigatorObserver::scheduleCloseAll);
}

void DialogNavigatorObserver::scheduleCloseAll() {
    QWidget* view = m_navigator->view();
    if (!view)
        return;
    // Only the dialogs open when the page changed: a tool that the new page opens for the
    // route that brought it (after its first frame) survives the change.
    QList<QPointer<CommonDialog>> open;
    for (CommonDialog* dialog : CommonDialog::openDialogs(view))
        open.append(dialog);
    if (open.isEmpty())
        return;
    QTimer::singleShot(0, this, [open] { CommonDialog::closeDialogs(open); });
}

} // namespace brakenvale
