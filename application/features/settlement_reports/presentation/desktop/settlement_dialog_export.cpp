/*
 * Gives the export coroutine of a settlement dialog a plain function that raises the error toast.
 */
#include "features/settlement_reports/presentation/desktop/settlement_dialog_export.h"

#include "core/widgets/desktop/common/app_toast.h"

namespace brakenvale {

void settlementExportFailed(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::error});
}

} // namespace brakenvale
