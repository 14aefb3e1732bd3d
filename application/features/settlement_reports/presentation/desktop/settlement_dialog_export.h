#pragma once

#include "core/export/table_export_service.h"
#include "core/widgets/desktop/common/animated_export_button.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace brakenvale {

// Says in a toast over `context` why a settlement dialog's export failed (outside the
// coroutines, whose bodies take no braced lists).
void settlementExportFailed(QWidget* context, const QString& message);

// Runs the export of the screen a dialog shows, by `run`, and says what failed; a cancelled save
// says nothing, and nothing runs once the screen is gone.
template <class Screen>
QCoro::Task<void> settlementDialogExport(QPointer<Screen> screen,
                                         QCoro::Task<Result<bool>> (Screen::*run)(TableExportService::Format),
                                         TableExportService::Format format) {
    if (!screen)
        co_return;
    auto pending = (screen.data()->*run)(format);
    const Result<bool> done = co_await pending;
    if (done.isFailure() && screen)
        settlementExportFailed(screen, done.failure().message());
}

// The title bar's export button of a settlement dialog: PDF or Excel of the screen `holder`
// points at once the dialog has built it.
template <class Screen>
AnimatedExportButton*
settlementDialogExportButton(std::shared_ptr<QPointer<Screen>> holder,
                             QCoro::Task<Result<bool>> (Screen::*run)(TableExportService::Format)) {
    return new AnimatedExportButton(
        [holder, run] { return settlementDialogExport(*holder, run, TableExportService::Format::pdf); },
        [holder, run] { return settlementDialogExport(*holder, run, TableExportService::Format::xlsx); });
}

} // namespace brakenvale
