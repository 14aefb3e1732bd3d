// The exchange settings page's Add Exchange tab: create with a schedule, search on the server, edit, delete with a
// remark.
#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

// The Add Exchange tab: the fields, the schedule and the server search.
QWidget* ExchangeSettingsPage::buildAddExchangeBar() {
    auto* addPanel = new QWidget(m_toolbars);
    auto* addColumn = new QVBoxLayout(addPanel);
    addColumn->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QHBoxLayout;
    m_name = espInput(QStringLiteral("exchangeName"), QStringLiteral("Exchange name"), 170, addPanel, fields);
    bindInputFormatters(m_name, ExchangeSettingsInputFormatters::exchangeName());
    m_typeChoice = new AppDropdown({.hint = QStringLiteral("Type"),
                                    .value = m_type,
                                    .items = {QStringLiteral("INDIAN"), QStringLiteral("GLOBAL")},
                                    .width = 120,
                                    .height = 32},
                                   addPanel);
    m_typeChoice->setObjectName(QStringLiteral("exchangeType"));
    // The handler writes m_type, which addExchange sends as the new exchange's type. An empty
    // value is ignored, so m_type keeps its last choice and the form can't send a blank type. The
    // accepted value is then set back on the dropdown, so the control and the member agree.
    connect(m_typeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_type = value;
        m_typeChoice->setValue(value);
    });
    fields->addWidget(m_typeChoice);
    m_sequence = espInput(QStringLiteral("exchangeSequence"), QStringLiteral("Sequence"), 100, addPanel, fields);
    bindInputFormatters(m_sequence, ExchangeSettingsInputFormatters::exchangeSequence());
    m_add = new CustomActionButton(
        {.text = QStringLiteral("Add"), .width = 88, .height = 32, .loadingText = QStringLiteral("Adding...")},
        addPanel);
    m_add->setObjectName(QStringLiteral("exchangeAdd"));
    fields->addWidget(m_add);
    fields->addStretch(1);
    m_addSearch = espSearch(QStringLiteral("exchangeAddSearch"), addPanel, fields);
    auto* addCount = new QLabel(addPanel);
    fields->addWidget(addCount);
    // This count label joins the shared m_recordCounts list rather than getting a member of its
    // own, so code that walks the list updates it with the others.
    m_recordCounts.append(addCount);
    addColumn->addLayout(fields);
    m_schedule = new ExchangeScheduleForm(QStringLiteral("exchange"), addPanel);
    addColumn->addWidget(m_schedule);
    return addPanel;
}

// Clears the typed fields and the schedule. The type and the server search keep their values, so
// the next exchange starts with the type last chosen and the list stays searched as it was.
void ExchangeSettingsPage::resetAddForm() {
    m_name->clear();
    m_sequence->clear();
    m_schedule->clear();
}

// Checks name, sequence and schedule in that order and stops at the first one refused, so the user
// sees one warning at a time. Nothing is sent from here directly: the event goes out from the
// confirm dialog's callback. The form is not cleared here either, so a refused or cancelled add
// leaves the typed text in place.
void ExchangeSettingsPage::addExchange() {
    const QString name = m_name->text().trimmed();
    if (!ExchangeSettingsInputFormatters::isValidExchangeName(name)) {
        espWarn(this, QStringLiteral("Exchange name must contain letters/symbols only (no numbers)."));
        return;
    }
    const QString sequence = m_sequence->text().trimmed();
    if (!ExchangeSettingsInputFormatters::isValidExchangeSequence(sequence)) {
        espWarn(this, QStringLiteral("Sequence must be a number from 1 to 100."));
        return;
    }
    const ExchangeMarketScheduleInput schedule = m_schedule->input();
    if (const std::optional<QString> refused = schedule.validate()) {
        espWarn(this, *refused);
        return;
    }
    // The confirm dialog runs its callback later, when the page may already be gone, hence the
    // QPointer and the check inside. Name, sequence and schedule are the copies that passed the
    // checks above, while the type and the search text are read at the moment of confirming. The
    // toInt() has no failure branch because the sequence was validated before the dialog opened.
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmAdd(this, [self, name, sequence, schedule] {
        if (self)
            self->m_bloc->add(CreateExchangeEvent{name, self->m_type, sequence.toInt(),
                                                  self->m_addSearch->text().trimmed(), schedule});
    });
}

// Opens a dialog that builds its own buttons, because the stock ones are switched off: Delete has
// to keep the dialog open while the request runs and show a loading text. The record is captured
// by value, so the dialog still has its id and name if the page's list is reloaded meanwhile.
void ExchangeSettingsPage::openDelete(const ExchangeSettingApiRecord& record) {
    QPointer<ExchangeSettingsPage> self(this);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Delete Exchange");
    dialog.width = 520;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.duplicateKey = QStringLiteral("Delete Exchange");
    // Read once when the dialog opens and sent along with the delete event, so the event carries
    // the search under which the user picked the exchange, not text typed later.
    const QString search = m_addSearch->text().trimmed();
    dialog.contentBuilder = [self, record, search](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* heading = new QLabel(QStringLiteral("Delete ") + record.name + QStringLiteral("?"), body);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        auto* note = new QLabel(QStringLiteral("This action cannot be undone. Please provide a remark."), body);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        CustomInputField::Options remarkOptions;
        remarkOptions.hint = QStringLiteral("Remark");
        remarkOptions.fillWidth = true;
        auto* remark = new CustomInputField(remarkOptions, body);
        remark->lineEdit()->setObjectName(QStringLiteral("exchangeDeleteRemarkEdit"));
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
        // With the page gone there is no state holder to talk to, so the body is returned with its
        // buttons unconnected.
        if (!self)
            return body;
        ExchangeSettingsBloc* bloc = self->m_bloc.get();
        // Compares with this record's id, so a delete of another exchange doesn't lock this dialog
        // or show its button as loading.
        const auto deleting = [bloc, id = record.id] { return bloc->state().exchangeDeletingId == id; };
        // Cancel does nothing while the delete is under way, which keeps the dialog there to
        // receive the answer.
        QObject::connect(cancel, &QAbstractButton::clicked, body, [deleting, close] {
            if (!deleting())
                close();
        });
        // The same test stops a second click from sending the delete twice. The remark is read at
        // the click, so it holds what the user typed last.
        QObject::connect(remove, &QAbstractButton::clicked, body, [bloc, deleting, record, remark, search] {
            if (!deleting())
                bloc->add(DeleteExchangeEvent{record.id, remark->lineEdit()->text(), search});
        });
        // Closes once the delete it sent has been answered with success.
        auto wasDeleting = std::make_shared<bool>(false);
        // Starts from the message already in the state, so a success left over from an earlier
        // action, such as an add, isn't taken for the answer to this delete. Both values sit
        // behind shared pointers because the handler below must remember them from one state
        // change to the next.
        auto lastSuccess = std::make_shared<std::optional<QString>>(bloc->state().successMessage);
        QObject::connect(bloc, &StateHolder::stateChanged, body,
                         [bloc, deleting, remove, close, wasDeleting, lastSuccess] {
                             const ExchangeSettingsState& s = bloc->state();
                             remove->setLoading(deleting());
                             // Success needs three things: the previous state change saw this
                             // delete running, a success message is present, and it differs from
                             // the one last seen. It must be worked out before the two assignments
                             // below overwrite the old values. For example, the message is "A" on
                             // opening, the delete starts and wasDeleting becomes true, then "B"
                             // arrives and the dialog closes. When the delete ends without a new
                             // success message, the dialog stays open and the button stops
                             // loading, so the user can try again.
                             const bool answered = *wasDeleting && s.successMessage && s.successMessage != *lastSuccess;
                             *wasDeleting = deleting();
                             *lastSuccess = s.successMessage;
                             if (answered)
                                 close();
                         });
        return body;
    };
    CommonDialog::show(this, std::move(dialog));
}

} // namespace brakenvale::exchange_settings
