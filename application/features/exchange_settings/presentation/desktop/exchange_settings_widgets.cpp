/*
 * Makes the small widgets, table columns and cells that the settings tabs are put together from,
 * and the delete dialog that asks for a remark. The field helpers add the whole field to the
 * layout but hand back its inner line edit, which is what callers connect to. The dialog sends
 * nothing itself: it passes the remark to a callback, then follows the bloc's state to learn
 * whether the delete runs and whether it succeeded.
 */
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale::exchange_settings {

void espWarn(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::warning});
}

QLineEdit* espInput(const QString& name, const QString& hint, double width, QWidget* parent, QLayout* into) {
    CustomInputField::Options options;
    options.hint = hint;
    options.width = width;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(hint);
    into->addWidget(field);
    return field->lineEdit();
}

// The connection lives as long as the dropdown and writes through a bare pointer, so `kept` must
// stay valid for as long as the dropdown can emit.
void espKeepChoice(AppDropdown* choice, QString* kept) {
    QObject::connect(choice, &AppDropdown::changed, choice, [choice, kept](const QString& value) {
        if (value.isEmpty())
            return;
        *kept = value;
        choice->setValue(value);
    });
}

QLineEdit* espSearch(const QString& name, QWidget* parent, QLayout* into) {
    CustomInputField* field = makeSearchInputField(200, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    into->addWidget(field);
    return field->lineEdit();
}

// The tick is captured by value, so a cell keeps the look it was built with; a changed selection
// needs new cells.
CellContent espCheckboxCell(bool checked) {
    return CellContent::customCell(
        [checked](QPainter& p, const QRectF& r, bool dark) {
            TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
        },
        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

ViewTableColumn espSelectColumn(double width, std::function<bool()> allTicked, std::function<void()> onTap) {
    ViewTableColumn column = espColumn("checkbox", "", width, false, true);
    HeaderContent header;
    // Asks `allTicked` at each paint instead of storing the answer, so a repaint is enough to
    // bring the header box up to date. An empty function counts as not ticked.
    header.paint = [allTicked](QPainter& p, const QRectF& cell, bool dark) {
        TableSelectionCheckbox::paintOnHeader(p, cell, allTicked && allTicked() ? 1.0 : 0.0, dark);
    };
    header.onTap = std::move(onTap);
    column.headerContent = header;
    return column;
}

// Key and title are read as Latin-1, so text outside that range cannot be passed here.
ViewTableColumn espColumn(const char* key, const char* title, double width, bool sortable, bool centred) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .sortable = sortable};
    c.alignment = centred ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

void espOpenRemarkDelete(QWidget* context, ExchangeSettingsBloc* bloc, const QString& title, const QString& name,
                         const QString& remarkEditName, std::function<bool(const ExchangeSettingsState&)> deleting,
                         std::function<void(const QString& remark)> send) {
    CommonDialogOptions dialog;
    dialog.title = title;
    dialog.width = 520;
    // The body brings its own buttons, because both have to be held back while a delete runs and
    // Delete has to show its loading text.
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.duplicateKey = title;
    QPointer<ExchangeSettingsBloc> holder(bloc);
    // Everything the builder needs is captured by value, since it can run after the arguments of
    // this function are gone.
    dialog.contentBuilder = [holder, name, remarkEditName, deleting, send](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* heading = new QLabel(QStringLiteral("Delete ") + name + QStringLiteral("?"), body);
        // The name is data, so it is shown literally; a name such as "<b>A</b>" would otherwise be
        // drawn as markup.
        heading->setTextFormat(Qt::PlainText);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        auto* note = new QLabel(QStringLiteral("This action cannot be undone. Please provide a remark."), body);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        CustomInputField::Options remarkOptions;
        remarkOptions.hint = QStringLiteral("Remark");
        remarkOptions.fillWidth = true;
        auto* remark = new CustomInputField(remarkOptions, body);
        remark->lineEdit()->setObjectName(remarkEditName);
        remark->lineEdit()->setAccessibleName(QStringLiteral("Remark"));
        column->addWidget(remark);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 100}, body);
        auto* remove = new CustomActionButton(
            {.text = QStringLiteral("Delete"), .width = 110, .loadingText = QStringLiteral("Deleting...")}, body);
        buttons->addWidget(cancel);
        buttons->addWidget(remove);
        column->addLayout(buttons);
        if (!holder)
            return body;
        ExchangeSettingsBloc* owner = holder.data();
        // Reads the state anew at each call, so the click handlers and the state handler judge by
        // the present moment and not by the one when the dialog opened.
        const auto busy = [owner, deleting] { return deleting(owner->state()); };
        QObject::connect(cancel, &QAbstractButton::clicked, body, [busy, close] {
            if (!busy())
                close();
        });
        QObject::connect(remove, &QAbstractButton::clicked, body, [busy, send, remark] {
            if (!busy())
                send(remark->lineEdit()->text());
        });
        // Closes once the delete it sent has been answered with success.
        auto wasDeleting = std::make_shared<bool>(false);
        // Starts from the message already in the state, so a success left over from an earlier
        // action is not taken for the answer to this delete.
        auto lastSuccess = std::make_shared<std::optional<QString>>(owner->state().successMessage);
        QObject::connect(owner, &StateHolder::stateChanged, body,
                         [owner, busy, remove, close, wasDeleting, lastSuccess] {
                             const ExchangeSettingsState& s = owner->state();
                             remove->setLoading(busy());
                             // Must be worked out before the two remembered values are updated
                             // below. Say one state has the delete running and the next has it
                             // finished with the new message "Deleted": the delete was running
                             // before and the text differs, so the dialog closes. After a failure
                             // there is no new success text, so it stays open with the remark
                             // kept. A text equal to the one in the state just before does not
                             // count as an answer.
                             const bool answered = *wasDeleting && s.successMessage && !s.successMessage->isEmpty() &&
                                                   s.successMessage != *lastSuccess;
                             *wasDeleting = busy();
                             *lastSuccess = s.successMessage;
                             if (answered)
                                 close();
                         });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

ExchangeSetting espRowOf(const ExchangeSettingApiRecord& record, ExchangeSwitch kind) {
    // Each kind has its own conversion of the same record. Odd lot leaves the switch and shares
    // the final return, so every path yields a row.
    switch (kind) {
    case ExchangeSwitch::highLow:
        return ExchangeSettingModel::fromApiRecordForHighLowTradeLimit(record);
    case ExchangeSwitch::orderType:
        return ExchangeSettingModel::fromApiRecordForOrderType(record);
    case ExchangeSwitch::allowTrade:
        return ExchangeSettingModel::fromApiRecord(record);
    case ExchangeSwitch::oddLot:
        break;
    }
    return ExchangeSettingModel::fromApiRecordForOddLot(record);
}

} // namespace brakenvale::exchange_settings
