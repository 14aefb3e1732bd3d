/*
 * Builds the form that changes several symbols at once and hands the chosen values to the caller's
 * callback, sending nothing itself. show() only describes the dialog; the widgets are made when
 * its content builder runs. Each picker and dropdown keeps its own choice, and a press on the
 * button reads them all back into one SymbolBulkFields. A coroutine then waits for the callback's
 * answer with the button in its loading state, and closes the dialog if the answer is true.
 */
#include "features/symbol_settings/presentation/desktop/symbol_bulk_update_dialog.h"

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale::symbol_settings {

namespace {

// Day first with leading zeros: 5 March 2031 becomes "05/03/2031". An invalid date gives an empty
// text.
QString sbuDisplayDate(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Makes a picker that starts from today and writes each picked date back into itself, which is
// where the press handler later reads it with selectedDate().
AppDatePicker* sbuDatePicker(const QString& name, const QString& label, QWidget* parent) {
    AppDatePicker::Options options;
    options.label = label;
    options.firstDate = todayDateOnly().date();
    options.startAtCurrentMonth = true;
    options.width = 260;
    auto* picker = new AppDatePicker(options, parent);
    picker->setObjectName(name);
    QObject::connect(picker, &AppDatePicker::dateSelected, picker,
                     [picker](QDate date) { picker->setSelectedDate(date); });
    return picker;
}

// Makes a dropdown that stores its own choice. An empty text is stored as nullopt, so going back
// to no choice makes the field count as untouched, while "full" is stored as it is.
AppDropdown* sbuChoice(const QString& name, const QString& label, const QStringList& items, QWidget* parent) {
    auto* dropdown = new AppDropdown({.hint = QStringLiteral("Select"), .items = items, .label = label}, parent);
    dropdown->setObjectName(name);
    QObject::connect(dropdown, &AppDropdown::changed, dropdown, [dropdown](const QString& value) {
        dropdown->setValue(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    });
    return dropdown;
}

} // namespace

QString SymbolBulkUpdateDialog::title(qsizetype selectedCount) {
    return QStringLiteral("Bulk Update (") + QString::number(selectedCount) + QStringLiteral(" selected)");
}

void SymbolBulkUpdateDialog::show(QWidget* context, qsizetype selectedCount, OnSubmit onSubmit) {
    CommonDialogOptions dialog;
    dialog.title = title(selectedCount);
    dialog.width = 900;
    dialog.showButtons = false;
    dialog.duplicateKey = QStringLiteral("symbol_bulk_update");
    dialog.contentPadding = QMargins(16, 12, 16, 12);
    // The callback is moved into the builder and copied on into the press handler, so neither
    // refers to a local of show(), which may have returned long before the press.
    dialog.contentBuilder = [onSubmit = std::move(onSubmit)](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("symbolBulkUpdateDialog"));
        auto* column = new QVBoxLayout(body);
        column->setSpacing(12);
        auto* hint = new QLabel(QStringLiteral("Fill only the fields you want to update. Leave others empty."), body);
        hint->setObjectName(QStringLiteral("symbolBulkHint"));
        column->addWidget(hint);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        AppDatePicker* expiry =
            sbuDatePicker(QStringLiteral("symbolBulkExpiryDate"), QStringLiteral("Expiry Date"), body);
        AppDatePicker* closeDate =
            sbuDatePicker(QStringLiteral("symbolBulkCloseDate"), QStringLiteral("Close Date"), body);
        AppDatePicker* launch =
            sbuDatePicker(QStringLiteral("symbolBulkLaunchDate"), QStringLiteral("Launch Date"), body);
        grid->addWidget(expiry, 0, 0);
        grid->addWidget(closeDate, 0, 1);
        grid->addWidget(launch, 0, 2);
        AppDropdown* attribute =
            sbuChoice(QStringLiteral("symbolBulkTradeAttribute"), QStringLiteral("Trade Attribute"),
                      {QStringLiteral("full"), QStringLiteral("close"), QStringLiteral("block")}, body);
        AppDropdown* allow = sbuChoice(QStringLiteral("symbolBulkAllowTrade"), QStringLiteral("Allow Trade"),
                                       {QStringLiteral("Yes"), QStringLiteral("No")}, body);
        AppDropdown* status = sbuChoice(QStringLiteral("symbolBulkStatus"), QStringLiteral("Status"),
                                        {QStringLiteral("Open"), QStringLiteral("Close")}, body);
        grid->addWidget(attribute, 1, 0);
        grid->addWidget(allow, 1, 1);
        grid->addWidget(status, 1, 2);
        column->addLayout(grid);
        auto* update = new CustomActionButton(
            {.text = QStringLiteral("Update Selected"), .width = 160, .loadingText = QStringLiteral("Updating\u2026")},
            body);
        update->setObjectName(QStringLiteral("symbolBulkUpdate"));
        column->addWidget(update, 0, Qt::AlignHCenter);

        QObject::connect(update, &QAbstractButton::clicked, body,
                         [onSubmit, close, expiry, closeDate, launch, attribute, allow, status, update] {
                             // Refuses a second press while the first is still waiting; without a
                             // callback there is nobody to hand the fields to.
                             if (update->isLoading() || !onSubmit)
                                 return;
                             SymbolBulkFields fields;
                             // A date nobody picked leaves its field at the default, which the
                             // comparison below relies on to see that nothing was chosen.
                             if (const auto d = expiry->selectedDate())
                                 fields.expiryDate = sbuDisplayDate(*d);
                             if (const auto d = closeDate->selectedDate())
                                 fields.closeDate = sbuDisplayDate(*d);
                             if (const auto d = launch->selectedDate())
                                 fields.launchDate = sbuDisplayDate(*d);
                             if (attribute->options().value)
                                 fields.tradeAttribute = *attribute->options().value;
                             // "Yes" becomes true and "No" false; with no choice the field is not
                             // assigned at all, so "No" and no choice take different paths.
                             if (allow->options().value)
                                 fields.allowTrade = *allow->options().value == u"Yes";
                             if (status->options().value)
                                 fields.status = *status->options().value;
                             // Compares with a freshly made record, so a field added to the struct
                             // is covered here as soon as its equality covers it.
                             if (fields == SymbolBulkFields{})
                                 return;
                             // Set before the coroutine starts, so a press that comes during the
                             // wait is already refused.
                             update->setLoading(true);
                             // The coroutine captures nothing and takes all it needs as
                             // parameters. Parameters are kept in the coroutine's own frame, while
                             // captures would live in this local lambda, which is gone once the
                             // handler returns at the first wait.
                             auto run = [](OnSubmit submit, SymbolBulkFields chosen,
                                           QPointer<CustomActionButton> button,
                                           std::function<void()> closeDialog) -> QCoro::Task<> {
                                 const bool done = co_await submit(std::move(chosen));
                                 // The dialog may have been destroyed during the wait. The button
                                 // is null then, and neither it nor the close function is touched.
                                 if (!button)
                                     co_return;
                                 // Comes before the close, so that after an answer of false the
                                 // form stays open with its choices and can be sent again.
                                 button->setLoading(false);
                                 if (done)
                                     closeDialog();
                             };
                             // The returned task is not kept: a QCoro task starts at once and runs
                             // on to its end without its handle.
                             run(onSubmit, std::move(fields), QPointer<CustomActionButton>(update), close);
                         });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::symbol_settings
