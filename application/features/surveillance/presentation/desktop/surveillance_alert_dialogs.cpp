/*
 * Builds two dialogs for one alert: a form that sets its investigation status and comment, and a
 * table of its trades with PDF and XLSX export. Both work on a copy of the alert, so later changes
 * to the caller's object do not show in an open dialog. The form hands its result to a callback
 * and closes without waiting for an outcome. Exports run as coroutines that report problems as
 * toasts on the calling widget while it still exists.
 */
#include "features/surveillance/presentation/desktop/surveillance_alert_dialogs.h"

#include "core/export/table_export_service.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/surveillance/presentation/surveillance_alert_columns.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale::surveillance {

namespace {

// The arguments are taken by value so that the coroutine owns them across its suspension; a
// reference to the alert could dangle by then. The QPointer turns null if the widget is destroyed
// in the meantime.
QCoro::Task<void> exportTrades(QPointer<QWidget> context, TableExportService* exporter, SurveillanceAlert alert,
                               TableExportService::Format format) {
    // Checked before the exporter, so an alert without trades gives the warning even when there is
    // no exporter.
    if (alert.trades.isEmpty()) {
        if (context)
            AppToast::show(context, {.message = QStringLiteral("No data to export"), .tone = SnackBarTone::warning});
        co_return;
    }
    if (!exporter)
        co_return;
    const std::vector<SurveillanceTrade> rows(alert.trades.cbegin(), alert.trades.cend());
    const QString title = QStringLiteral("Trades — Alert #") + QString::number(alert.id);
    ExportTable table = surveillanceTradeColumns().exportTable(rows, title);
    auto writing = exporter->exportTable(std::move(table), format);
    const Result<bool> written = co_await writing;
    // The context is tested again because it may have gone during the wait. A successful export
    // shows nothing here.
    if (written.isFailure() && context)
        AppToast::show(context, {.message = written.failure().message(), .tone = SnackBarTone::error});
}

} // namespace

CommonDialog* showSurveillanceInvestigateDialog(QWidget* context, const SurveillanceAlert& alert,
                                                std::function<void(QString, QString)> onSubmit) {
    // The content builder below is stored in the options and keeps this copy, so it does not
    // depend on the caller's reference.
    const SurveillanceAlert shown = alert;
    CommonDialogOptions options;
    options.title = QStringLiteral("Investigate Alert #") + QString::number(alert.id);
    options.width = 520;
    options.height = 310;
    options.scrollable = false;
    // The body brings its own submit button, which can refuse an empty comment.
    options.showButtons = false;
    options.contentBuilder = [shown, onSubmit](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("surveillance_investigate"));
        auto* column = new QVBoxLayout(body);
        QLabel* message = makePlainLabel(shown.message, {.wordWrap = true}, body);
        // Caps the message at two lines plus 2 pixels: a line spacing of 16 gives 34.
        message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(message);
        // A status that is not among the offered ones opens as "NEW", and is submitted as "NEW"
        // unless the user picks another.
        const QString preset = surveillanceInvestigationStatuses().contains(shown.investigateStatus)
                                   ? shown.investigateStatus
                                   : QStringLiteral("NEW");
        // Shared by the dropdown's handler, which writes it, and the submit handler, which reads
        // it. It starts at the preset, so submitting without touching the dropdown sends that
        // status.
        auto status = std::make_shared<QString>(preset);
        AppDropdownOptions statusOptions;
        statusOptions.label = QStringLiteral("Investigation Status");
        statusOptions.hint = QStringLiteral("Investigation Status");
        statusOptions.items = surveillanceInvestigationStatuses();
        statusOptions.value = preset;
        statusOptions.arrowKeysStep = true;
        auto* statusField = new AppDropdown(statusOptions, body);
        statusField->setObjectName(QStringLiteral("investigation_status"));
        QObject::connect(statusField, &AppDropdown::changed, body, [status, statusField](const QString& value) {
            *status = value;
            statusField->setValue(value);
        });
        column->addWidget(statusField);
        auto* comment = new QPlainTextEdit(body);
        comment->setObjectName(QStringLiteral("investigation_comment"));
        comment->setPlaceholderText(QStringLiteral("Investigation comment"));
        comment->setPlainText(shown.investigateComment.value_or(QString()));
        // Room for three lines plus 16 pixels: a line spacing of 16 gives 64.
        comment->setFixedHeight(comment->fontMetrics().lineSpacing() * 3 + 16);
        // Tab leaves the comment for the button (a comment holds no tab stops), so the dialog is
        // saved by keyboard: Tab, then Enter.
        comment->setTabChangesFocus(true);
        column->addWidget(comment);
        QLabel* error = makePlainLabel(QString(), {.role = VisualRole::negative, .pixelSize = 12}, body);
        error->setObjectName(QStringLiteral("investigation_comment_error"));
        error->hide();
        column->addWidget(error);
        column->addStretch();
        auto* submit = new CustomActionButton({.text = QStringLiteral("Update Investigation")}, body);
        column->addWidget(submit, 0, Qt::AlignRight);
        QObject::connect(submit, &QAbstractButton::clicked, body, [body, status, comment, error, onSubmit, close] {
            // A comment of blanks alone counts as empty: the error appears, the callback is not
            // called and the dialog stays open. Otherwise the trimmed text is sent.
            const QString text = comment->toPlainText().trimmed();
            if (text.isEmpty()) {
                error->setText(QStringLiteral("Please enter an investigation comment."));
                error->show();
                return;
            }
            // Handed over before the save is known; the dialog goes once this press has ended.
            if (onSubmit)
                onSubmit(*status, text);
            // With body as the timer's context, close is not called if the body is destroyed
            // first.
            QTimer::singleShot(0, body, close);
        });
        return body;
    };
    return CommonDialog::show(context, std::move(options));
}

CommonDialog* showSurveillanceTradesDialog(QWidget* context, const SurveillanceAlert& alert,
                                           TableExportService* exporter) {
    const SurveillanceAlert shown = alert;
    QPointer<QWidget> where(context);
    // The first callback is the PDF export and the second the XLSX one; both have the same form,
    // so a swap would compile. Each passes copies into the coroutine, but the exporter is a bare
    // pointer and must outlive the button's use.
    auto* exportButton = new AnimatedExportButton(
        [where, exporter, shown]() { return exportTrades(where, exporter, shown, TableExportService::Format::pdf); },
        [where, exporter, shown]() { return exportTrades(where, exporter, shown, TableExportService::Format::xlsx); });
    exportButton->setObjectName(QStringLiteral("surveillance_trades_export"));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("surveillance_trades"));
    auto* column = new QVBoxLayout(body);
    column->addWidget(new ViewRecordCount(int(alert.trades.size()), QStringLiteral("RECORD"), body), 0, Qt::AlignLeft);
    ViewDataTableOptions tableOptions;
    // The export uses these same column descriptions, so a column changed there affects both the
    // table and the exported file. The callbacks below capture them by value because they outlive
    // this function.
    const TableColumnDescriptions<SurveillanceTrade> columns = surveillanceTradeColumns();
    tableOptions.columns = columns.columns();
    tableOptions.stretchColumns = false;
    tableOptions.autoFitColumns = true;
    tableOptions.emptyMessage = QStringLiteral("Nothing to show yet");
    auto* table = new ViewDataTable(tableOptions, body);
    typename TableRows<SurveillanceTrade>::Functions fn;
    // The trade id identifies a row, so it should be unique within the alert.
    fn.rowKey = [](const SurveillanceTrade& t) { return QString::number(t.id); };
    fn.cellBuilder = [columns](const SurveillanceTrade& t, const ViewTableColumn& c) { return columns.cell(t, c); };
    fn.sortValue = [columns](const SurveillanceTrade& t, const QString& id) { return columns.sortKey(t, id); };
    fn.fitText = [columns](const SurveillanceTrade& t, const ViewTableColumn& c) { return columns.fitText(t, c); };
    table->setRows(std::make_shared<TableRows<SurveillanceTrade>>(
                       std::vector<SurveillanceTrade>(alert.trades.cbegin(), alert.trades.cend()), fn),
                   1);
    // The stretch factor gives the table the extra height when the dialog is enlarged.
    column->addWidget(table, 1);

    CommonDialogOptions options;
    options.title = QStringLiteral("Trades — Alert #") + QString::number(alert.id);
    options.content = body;
    options.width = 1280;
    options.height = 560;
    options.minWidth = 950;
    options.minHeight = 420;
    options.resizable = true;
    options.scrollable = false;
    options.showButtons = false;
    options.titleActions = {exportButton};
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale::surveillance
