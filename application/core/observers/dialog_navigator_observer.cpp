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
    QPointer<QWidget> view(m_navigator->view());
    QTimer::singleShot(0, this, [view] {
        if (view)
            CommonDialog::closeAll(view);
    });
}

} // namespace brakenvale
