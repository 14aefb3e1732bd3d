/*
 * Gives keyboard focus back to a widget that still exists and is visible, activating its window
 * first if needed.
 */
#include "core/widgets/common/focus_return.h"

namespace brakenvale {

void restoreFocusAfterFileDialog(const QPointer<QWidget>& focused) {
    if (!focused || !focused->isVisible())
        return;
    if (QWidget* window = focused->window(); window && !window->isActiveWindow())
        window->activateWindow();
    focused->setFocus(Qt::OtherFocusReason);
}

} // namespace brakenvale
