#pragma once

#include <QMargins>
#include <QString>

class QWidget;

namespace brakenvale {

// The compact pages' error toast, pinned just under a 56-pixel bar at the top of the window.
// It passes the window's toast suppression like every error toast.
void showAuthMobileFlushbar(QWidget* context, const QString& message);

// 16 left and right, nothing at the bottom, and the top safe inset plus 56 plus 8 at the top.
QMargins authMobileTopFlushbarMargin(const QWidget* context);

} // namespace brakenvale
