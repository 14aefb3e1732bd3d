#pragma once

#include <QPointer>
#include <QWidget>

namespace brakenvale {

// After a platform file dialog closed: the window it locked is active again and the keys go
// back to `focused` (an in-window dialog's field, where Escape then closes that dialog).
void restoreFocusAfterFileDialog(const QPointer<QWidget>& focused);

} // namespace brakenvale
