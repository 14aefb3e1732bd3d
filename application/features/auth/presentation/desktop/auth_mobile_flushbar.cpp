/*
 * Shows an error-toned toast for the given widget with a margin computed here, and does nothing
 * when that widget is null.
 */
#include "features/auth/presentation/desktop/auth_mobile_flushbar.h"

#include "core/widgets/desktop/common/app_toast.h"

namespace brakenvale {

QMargins authMobileTopFlushbarMargin(const QWidget*) {
    // Desktop windows have no top safe inset.
    constexpr int topInset = 0;
    // With a zero inset the top margin comes to 64.
    return {16, topInset + 56 + 8, 16, 0};
}

void showAuthMobileFlushbar(QWidget* context, const QString& message) {
    if (!context)
        return;
    AppToast::show(context,
                   {.message = message, .tone = SnackBarTone::error, .margin = authMobileTopFlushbarMargin(context)});
}

} // namespace brakenvale
