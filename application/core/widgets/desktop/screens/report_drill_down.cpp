/*
 * Turns a drill-down's options into a buttonless, unpadded common dialog whose content builder
 * supplies the whole body, and makes keys for those that stack.
 */
#include "core/widgets/desktop/screens/report_drill_down.h"

#include "core/widgets/desktop/common/common_dialog.h"

#include <atomic>

namespace brakenvale {

CommonDialog* showReportDrillDown(QWidget* context, ReportDrillDownOptions options) {
    CommonDialogOptions dialog;
    dialog.title = options.title;
    dialog.duplicateKey = options.key.value_or(options.title);
    dialog.width = options.width;
    dialog.height = options.height;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.contentPadding = QMargins(0, 0, 0, 0);
    dialog.contentBuilder = std::move(options.content);
    return CommonDialog::show(context, std::move(dialog));
}

QString uniqueReportDrillDownKey(const QString& prefix) {
    static std::atomic<quint64> next{0};
    // One counter serves all prefixes: "a" then "b" give "a#1" and "b#2".
    return prefix + QLatin1Char('#') + QString::number(++next);
}

} // namespace brakenvale
