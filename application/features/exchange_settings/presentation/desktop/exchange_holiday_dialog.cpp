/*
 * Builds the dialogs that add, update and delete exchange holidays, with the helpers that turn
 * typed clock times and stored moments into India wall-clock values and text. The add/update
 * dialog lays out two date-and-time blocks; on Save it checks the input, asks for confirmation and
 * only then adds a create or update event to the bloc. The answer comes back through the bloc's
 * stateChanged signal, which drives the Save button's loading look and closes the dialog after a
 * success. The delete dialog adds its event and closes at once, without waiting for a result.
 * Handlers that add events hold the bloc through a QPointer and test it first, since it may go
 * away while a dialog or question is open.
 */
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"

#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale::exchange_settings {

namespace {

// Returns the inner line edit, not the wrapper it sits in. The wrapper takes the given object name
// and the edit takes that name plus "Edit", so "holidayName" also yields "holidayNameEdit"; the
// holiday dialog later finds the wrapper again by that name.
QLineEdit* ehdField(const QString& name, const QString& hint, QWidget* parent, QBoxLayout* into) {
    CustomInputField::Options options;
    options.hint = hint;
    options.fillWidth = true;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(hint);
    into->addWidget(field, 2);
    return field->lineEdit();
}

// One block: its date, its 12-hour time and the half of the day.
struct HolidayBlock {
    // The widgets belong to their Qt parent, not to this struct, so copying a block copies only
    // the pointers.
    AppDatePicker* date = nullptr;
    QLineEdit* time = nullptr;
    AppDropdown* half = nullptr;
    // Shared so that copies of the block, such as those captured by the Save handler, see the half
    // chosen later in the dropdown.
    std::shared_ptr<QString> halfValue = std::make_shared<QString>(QStringLiteral("AM"));

    // Reads the widgets at the moment of the call. An empty result means either no date or an
    // unreadable time, so a caller that wants to tell them apart must test the date first, as the
    // Save handler does.
    std::optional<QDateTime> value() const {
        const std::optional<QDate> day = date->selectedDate();
        const std::optional<QTime> clock = holidayClockTime(time->text(), *halfValue);
        if (!day || !clock)
            return std::nullopt;
        return holiday_time::fromIndiaWallClock(*day, *clock);
    }
};

// Adds one heading, note and input row to the column and returns handles to the inputs. The prefix
// keeps object names apart: "holidayStart" gives "holidayStartDate", "holidayStartTime" and
// "holidayStartHalf". Without a readable initial moment the time starts at 09:30 AM.
HolidayBlock ehdBlock(const QString& prefix, const QString& heading, const QString& note, const QString& timeLabel,
                      const std::optional<QDateTime>& initial, QWidget* parent, QVBoxLayout* column) {
    column->addWidget(new QLabel(heading, parent));
    auto* muted = new QLabel(note, parent);
    column->addWidget(muted);
    auto* row = new QHBoxLayout;
    HolidayBlock block;
    // India wall clock of the initial moment; an unreadable one pre-fills nothing. A new block
    // starts on India's today: the time beside it is India's, whatever the machine's zone.
    const bool readable = initial && initial->isValid();
    // The shift can change the day as well as the hour: 20:00 UTC on 1 March is 01:30 on 2 March
    // in India, so date, time and half below are all taken from this shifted value.
    const QDateTime india = readable ? initial->toOffsetFromUtc(holiday_time::kIndiaOffsetSeconds) : QDateTime();
    AppDatePicker::Options dateOptions;
    dateOptions.label = QStringLiteral("Date");
    dateOptions.width = 220;
    dateOptions.selectedDate =
        readable ? india.date()
                 : QDateTime::currentDateTimeUtc().toOffsetFromUtc(holiday_time::kIndiaOffsetSeconds).date();
    block.date = new AppDatePicker(dateOptions, parent);
    block.date->setObjectName(prefix + QStringLiteral("Date"));
    AppDatePicker* picker = block.date;
    // The chosen day is written back to the picker because value() and the Save checks read it
    // from there; no second copy is kept.
    QObject::connect(picker, &AppDatePicker::dateSelected, picker, [picker](QDate d) { picker->setSelectedDate(d); });
    row->addWidget(block.date, 3);
    row->addWidget(new QLabel(timeLabel, parent));
    block.time = ehdField(prefix + QStringLiteral("Time"), QStringLiteral("09:30"), parent, row);
    bindInputFormatters(block.time, ExchangeSettingsInputFormatters::time12());
    // With AP in the format, hh is a 12-hour clock, and the first five characters drop the suffix:
    // 15:05 becomes "03:05 PM" and then "03:05". The half goes to the dropdown instead. The C
    // locale keeps the text independent of the machine's language.
    block.time->setText(readable ? QLocale::c().toString(india.time(), QStringLiteral("hh:mm AP")).left(5)
                                 : QStringLiteral("09:30"));
    // Noon counts as PM and midnight as AM, matching how holidayClockTime reads 12 back.
    if (readable)
        *block.halfValue = india.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    block.half = new AppDropdown(
        {.value = *block.halfValue, .items = {QStringLiteral("AM"), QStringLiteral("PM")}, .width = 72}, parent);
    block.half->setObjectName(prefix + QStringLiteral("Half"));
    AppDropdown* half = block.half;
    // The handler holds its own share of the string, because the local block is gone once this
    // function returns.
    auto value = block.halfValue;
    // An empty choice falls back to AM, so the stored half does not turn blank and make a good
    // time unreadable.
    QObject::connect(half, &AppDropdown::changed, half, [half, value](const QString& chosen) {
        *value = chosen.isEmpty() ? QStringLiteral("AM") : chosen;
        half->setValue(*value);
    });
    row->addWidget(block.half);
    column->addLayout(row);
    return block;
}

} // namespace

// Turns a 12-hour clock text and its half into a time, or nothing if either is malformed. Only the
// digits of the text count, so "09:30" and "0930" read the same, while "9:30" has three digits and
// is refused. The half may carry spaces or lower case.
std::optional<QTime> holidayClockTime(const QString& text, const QString& half) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    const QString h = half.trimmed().toUpper();
    if (digits.size() != 4 || (h != u"AM" && h != u"PM"))
        return std::nullopt;
    const int hour = digits.left(2).toInt();
    const int minute = digits.mid(2).toInt();
    // Hours run from 1 to 12, so "00:15" and "13:00" are both refused rather than taken as 24-hour
    // times.
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    // The remainder maps 12 to 0 before the PM half adds its 12 hours: 12:10 AM is 00:10, 12:10 PM
    // is 12:10 and 03:05 PM is 15:05.
    return QTime(hour % 12 + (h == u"PM" ? 12 : 0), minute);
}

// Shows a dash for a blank date and hands back text it cannot parse unchanged, so odd data stays
// visible. Only the first ten characters are parsed, so "2025-03-14T00:00:00" becomes
// "14/03/2025".
QString holidayDateText(const ExchangeHoliday& holiday) {
    if (holiday.holidayDate.trimmed().isEmpty())
        return QStringLiteral("-");
    const QDate d = QDate::fromString(holiday.holidayDate.left(10), Qt::ISODate);
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd/MM/yyyy")) : holiday.holidayDate;
}

// Formats on a 24-hour clock at India's offset whatever zone the value carries: 18:45 UTC on 1
// March 2025 reads "02/03/2025 00:15". An invalid moment gives a dash.
QString holidayWallClockText(const QDateTime& at) {
    return at.isValid() ? QLocale::c().toString(at.toOffsetFromUtc(holiday_time::kIndiaOffsetSeconds),
                                                QStringLiteral("dd/MM/yyyy HH:mm"))
                        : QStringLiteral("-");
}

// Opens one form for both jobs: given holiday ids or an initial holiday it updates, otherwise it
// adds. Without a bloc it does nothing.
void openExchangeHolidayDialog(QWidget* context, ExchangeSettingsBloc* bloc, HolidayDialogInputs inputs) {
    if (!bloc)
        return;
    QPointer<ExchangeSettingsBloc> holder(bloc);
    const std::optional<ExchangeHoliday> holiday = inputs.initialHoliday;
    const bool change = !inputs.holidayIds.isEmpty() || holiday.has_value();
    // Two or more ids make a bulk update, which shows "ALL" as the exchange; name and times are
    // still filled in if an initial holiday was passed.
    const bool bulk = inputs.holidayIds.size() >= 2;
    // An explicit id list wins; the initial holiday's own id is used only when that list is empty.
    QList<qint64> holidayIds = inputs.holidayIds;
    if (holidayIds.isEmpty() && holiday)
        holidayIds = {holiday->id};
    CommonDialogOptions dialog;
    dialog.title = change ? QStringLiteral("Update Holiday") : QStringLiteral("Add Holiday");
    dialog.width = 620;
    // The content supplies its own Save button, which can refuse the input and keep the form open.
    dialog.showButtons = false;
    dialog.duplicateKey = QStringLiteral("exchangeHoliday");
    // The builder carries its own copies of the inputs, so it does not depend on this function's
    // locals after the return.
    dialog.contentBuilder = [holder, holiday, change, bulk, holidayIds,
                             inputs](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        if (!holder)
            return body;
        ExchangeSettingsBloc* bloc = holder.data();
        // This list is taken once, when the content is built. Save resolves exchange names against
        // the same list, so a later reload does not change what the form offers or sends.
        const QList<ExchangeSettingApiRecord> records = holidayExchanges(bloc->state().exchangeRecords);
        column->addWidget(new QLabel(QStringLiteral("EXCHANGE NAME"), body));
        // Picks the exchange text in order: "ALL" for a bulk update, the holiday's own exchange
        // name or else a lookup by its id, then the caller's initial name, then the caller's
        // initial id. An add with no hint stays on "ALL".
        QString startLabel = QStringLiteral("ALL");
        if (bulk) {
            startLabel = QStringLiteral("ALL");
        } else if (change && holiday) {
            startLabel = holiday->exchangeName;
            if (startLabel.trimmed().isEmpty())
                for (const ExchangeSettingApiRecord& r : records)
                    if (r.id == holiday->exchangeId)
                        startLabel = r.name;
        } else if (inputs.initialExchangeName && !inputs.initialExchangeName->trimmed().isEmpty()) {
            startLabel = *inputs.initialExchangeName;
        } else if (inputs.initialExchangeId && *inputs.initialExchangeId >= 1) {
            for (const ExchangeSettingApiRecord& r : records)
                if (r.id == *inputs.initialExchangeId)
                    startLabel = r.name;
        }
        // Shared between the dropdown handler, which changes it, and the Save handler, which reads
        // it.
        auto label = std::make_shared<QString>(startLabel);
        // An update cannot move a holiday to another exchange: the name is read-only here and the
        // update event carries no exchange id.
        if (change) {
            CustomInputField::Options options;
            options.fillWidth = true;
            auto* shown = new CustomInputField(options, body);
            shown->setObjectName(QStringLiteral("holidayExchangeName"));
            shown->lineEdit()->setText(*label);
            shown->lineEdit()->setReadOnly(true);
            column->addWidget(shown);
        } else {
            // "ALL" is the entry that stands for every listed exchange, so a record with that name
            // in any letter case is left out, as are blank names.
            QStringList names{QStringLiteral("ALL")};
            for (const ExchangeSettingApiRecord& r : records) {
                const QString name = r.name.trimmed();
                if (!name.isEmpty() && name.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0)
                    names.append(name);
            }
            // If the starting name is not in the list, the dropdown shows its hint while the label
            // keeps the unmatched text; when no record has that name, Save then finds no ids and
            // asks for an exchange.
            auto* exchange =
                new AppDropdown({.hint = QStringLiteral("Select Exchange"),
                                 .value = names.contains(*label) ? std::optional<QString>(*label) : std::nullopt,
                                 .items = names},
                                body);
            exchange->setObjectName(QStringLiteral("holidayExchange"));
            // An empty choice is ignored, leaving the previous exchange in force.
            QObject::connect(exchange, &AppDropdown::changed, exchange, [exchange, label](const QString& chosen) {
                if (chosen.isEmpty())
                    return;
                *label = chosen;
                exchange->setValue(chosen);
            });
            column->addWidget(exchange);
        }
        column->addWidget(new QLabel(QStringLiteral("Holiday Name"), body));
        auto* nameRow = new QHBoxLayout;
        QLineEdit* name = ehdField(QStringLiteral("holidayName"), QStringLiteral("Enter holiday name"), body, nameRow);
        bindInputFormatters(name, ExchangeSettingsInputFormatters::holidayName());
        // ehdField returned only the line edit, but the error display lives on the wrapper, so it
        // is looked up by name here.
        auto* nameField = body->findChild<CustomInputField*>(QStringLiteral("holidayName"));
        // A refused name is said under the field, where the person is looking; typing clears it.
        QObject::connect(name, &QLineEdit::textEdited, body, [nameField] {
            if (nameField)
                nameField->setError(false);
        });
        if (change && holiday)
            name->setText(holiday->name);
        column->addLayout(nameRow);
        // An add passes no moment to either block, so both start on the same day at 09:30 AM. Left
        // untouched, start and end are equal, which the order check accepts.
        const HolidayBlock start =
            ehdBlock(QStringLiteral("holidayStart"), QStringLiteral("Holiday Start Date & Time"),
                     QStringLiteral("Enter Start Time in IST."), QStringLiteral("Start Time"),
                     change && holiday ? std::optional<QDateTime>(holiday->startAtIst) : std::nullopt, body, column);
        const HolidayBlock end =
            ehdBlock(QStringLiteral("holidayEnd"), QStringLiteral("Holiday End Date & Time"),
                     QStringLiteral("Enter End Time in IST."), QStringLiteral("End Time"),
                     change && holiday ? std::optional<QDateTime>(holiday->endAtIst) : std::nullopt, body, column);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* save = new CustomActionButton({.text = QStringLiteral("Save"), .width = 120}, body);
        save->setObjectName(QStringLiteral("holidaySave"));
        buttons->addWidget(save);
        column->addLayout(buttons);

        // Checks run in a fixed order and stop at the first problem, so one message appears at a
        // time. Clicks are ignored while a holiday submission is in progress, which prevents
        // sending it twice.
        QObject::connect(
            save, &QAbstractButton::clicked, body,
            [body, holder, holidayIds, change, label, name, nameField, start, end, records] {
                if (!holder || holder->state().holidaySubmitting)
                    return;
                const auto warn = [body](const QString& text) {
                    AppToast::show(body, {.message = text, .tone = SnackBarTone::warning});
                };
                QList<qint64> exchangeIds;
                if (!change) {
                    // Takes each record with a positive id that matches the label, so two records
                    // sharing a name are both included.
                    for (const ExchangeSettingApiRecord& r : records)
                        if (r.id > 0 && (*label == u"ALL" || r.name.trimmed() == *label))
                            exchangeIds.append(r.id);
                    // "ALL" with nothing to apply to passes here and is reported after the other
                    // checks, with its own message.
                    if (*label != u"ALL" && exchangeIds.isEmpty()) {
                        warn(QStringLiteral("Select Exchange"));
                        return;
                    }
                }
                // The trimmed text is both what gets checked and what gets sent.
                const QString trimmed = name->text().trimmed();
                // Allows only unaccented A to Z letters and spaces: "Spring Festival" passes,
                // while "Festival 2" and "New-Year" are refused.
                static const QRegularExpression lettersOnly(QStringLiteral("^[A-Za-z ]+$"));
                const QString refused =
                    trimmed.isEmpty() ? QStringLiteral("Enter holiday name")
                    : !lettersOnly.match(trimmed).hasMatch()
                        ? QStringLiteral("Holiday name must contain letters only (no numbers or symbols).")
                        : QString();
                if (!refused.isEmpty()) {
                    // Without the wrapper there is nowhere to show the message under the field, so
                    // a toast carries it.
                    if (!nameField) {
                        warn(refused);
                        return;
                    }
                    nameField->setError(true, refused);
                    name->setFocus(Qt::OtherFocusReason);
                    return;
                }
                // Both dates are tested before value() is called, so that an empty value()
                // afterwards can only mean a bad time.
                if (!start.date->selectedDate()) {
                    warn(QStringLiteral("Select holiday start date."));
                    return;
                }
                if (!end.date->selectedDate()) {
                    warn(QStringLiteral("Select holiday end date."));
                    return;
                }
                const std::optional<QDateTime> from = start.value();
                if (!from) {
                    warn(QStringLiteral("Enter a valid start time between 01:00 and 12:59 with AM or PM."));
                    return;
                }
                const std::optional<QDateTime> to = end.value();
                if (!to) {
                    warn(QStringLiteral("Enter a valid end time between 01:00 and 12:59 with AM or PM."));
                    return;
                }
                // Compares full moments, not just days: on one date, 09:30 PM to 09:30 AM is
                // refused, while an end equal to the start is allowed.
                if (*to < *from) {
                    warn(QStringLiteral("Holiday end date and time cannot be before start date and time."));
                    return;
                }
                // The same name, start and end go to each id in the list, so a bulk update makes
                // the chosen holidays alike in these fields.
                if (change) {
                    if (holidayIds.isEmpty())
                        return;
                    // The event is added from the confirmation's callback, using values copied at
                    // the click. The bloc is tested again because it may be gone by the time the
                    // question is answered.
                    ConfirmActionDialog::confirmUpdate(body, [holder, holidayIds, trimmed, from, to] {
                        if (holder)
                            holder->add(UpdateExchangeHolidayEvent{holidayIds, trimmed, *from, *to});
                    });
                    return;
                }
                // Reached when "ALL" is chosen but no record has a usable id.
                if (exchangeIds.isEmpty()) {
                    warn(QStringLiteral("No exchanges available to apply this holiday."));
                    return;
                }
                // One event carries the whole id list: "ALL" over three exchanges adds a single
                // event with three ids.
                ConfirmActionDialog::confirmSave(body, [holder, exchangeIds, trimmed, from, to] {
                    if (holder)
                        holder->add(CreateExchangeHolidayEvent{exchangeIds, trimmed, *from, *to});
                });
            });
        // Starts from the current state, so a submission already running when the form is built
        // counts as running.
        auto wasSubmitting = std::make_shared<bool>(bloc->state().holidaySubmitting);
        // Qt drops this connection when either the bloc or the body is destroyed, so the raw bloc
        // pointer is not used after its object is gone.
        QObject::connect(bloc, &StateHolder::stateChanged, body, [bloc, save, close, wasSubmitting] {
            const ExchangeSettingsState& s = bloc->state();
            save->setLoading(s.holidaySubmitting);
            // True only on the change from submitting to not submitting. Other state changes, such
            // as a list reload, leave the form open even if an old success message is still in the
            // state.
            const bool settled = *wasSubmitting && !s.holidaySubmitting;
            *wasSubmitting = s.holidaySubmitting;
            // After a failure the form stays open with what was typed, ready for another try.
            if (settled && !s.errorMessage && s.successMessage)
                close();
        });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

// Shows the holiday's details as they were when the dialog was opened, from a copy that later list
// reloads do not touch. Without a bloc it does nothing.
void openDeleteHolidayDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeHoliday& holiday) {
    if (!bloc)
        return;
    QPointer<ExchangeSettingsBloc> holder(bloc);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Delete Holiday");
    dialog.width = 500;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.duplicateKey = QStringLiteral("exchangeHolidayDelete");
    dialog.contentBuilder = [holder, holiday](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* question = new QLabel(QStringLiteral("Are you sure you want to delete this holiday?"), body);
        question->setAlignment(Qt::AlignCenter);
        QFont large = question->font();
        // Scales from the label's own font, so a 10-point font becomes 12 points and follows the
        // application's base size.
        large.setPointSizeF(large.pointSizeF() * 1.2);
        question->setFont(large);
        column->addWidget(question);
        auto* warning = new QLabel(QStringLiteral("This action cannot be undone."), body);
        warning->setAlignment(Qt::AlignCenter);
        column->addWidget(warning);
        auto* details = new QFrame(body);
        details->setObjectName(QStringLiteral("holidayDeleteDetails"));
        details->setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(details);
        // Blank or space-only text becomes a dash; other text is returned as it is, untrimmed.
        const auto orDash = [](const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; };
        const QList<QPair<QString, QString>> rows{
            {QStringLiteral("EXCHANGE NAME"), orDash(holiday.exchangeName)},
            {QStringLiteral("Holiday Name"), orDash(holiday.name)},
            {QStringLiteral("HOLIDAY DATE"), holidayDateText(holiday)},
            {QStringLiteral("Holiday Start Date & Time"), holidayWallClockText(holiday.startAtIst)},
            {QStringLiteral("Holiday End Date & Time"), holidayWallClockText(holiday.endAtIst)}};
        for (int i = 0; i < rows.size(); ++i) {
            auto* key = new QLabel(rows[i].first, details);
            auto* value = new QLabel(rows[i].second, details);
            // A QLabel otherwise guesses the format, so a stored name containing markup would be
            // rendered instead of shown literally.
            value->setTextFormat(Qt::PlainText);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(key, i, 0);
            grid->addWidget(value, i, 1);
        }
        column->addWidget(details);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* no = new CustomOutlinedActionButton({.text = QStringLiteral("No"), .width = 200, .height = 40}, body);
        no->setObjectName(QStringLiteral("holidayDeleteNo"));
        auto* yes = new CustomActionButton({.text = QStringLiteral("Yes"), .width = 200, .height = 40}, body);
        yes->setObjectName(QStringLiteral("holidayDeleteYes"));
        // The keyboard starts on "Yes", the answer Enter gives; Tab moves it to "No".
        yes->setProperty(CommonDialog::kAnswerButton, true);
        buttons->addWidget(no);
        buttons->addWidget(yes);
        // Together with the stretch before the buttons, this centres the pair.
        buttons->addStretch(1);
        column->addLayout(buttons);
        QObject::connect(no, &QAbstractButton::clicked, body, [close] { close(); });
        // Closes before adding the event, so a failed delete is not reported in this dialog. The
        // event takes a list of ids, here with one entry.
        QObject::connect(yes, &QAbstractButton::clicked, body, [close, holder, id = holiday.id] {
            close();
            if (holder)
                holder->add(DeleteExchangeHolidayEvent{{id}});
        });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::exchange_settings
