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

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale::exchange_settings {

namespace {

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
    AppDatePicker* date = nullptr;
    QLineEdit* time = nullptr;
    AppDropdown* half = nullptr;
    std::shared_ptr<QString> halfValue = std::make_shared<QString>(QStringLiteral("AM"));

    std::optional<QDateTime> value() const {
        const std::optional<QDate> day = date->selectedDate();
        const std::optional<QTime> clock = holidayClockTime(time->text(), *halfValue);
        if (!day || !clock)
            return std::nullopt;
        return holiday_time::fromIndiaWallClock(*day, *clock);
    }
};

HolidayBlock ehdBlock(const QString& prefix, const QString& heading, const QString& note, const QString& timeLabel,
                      const std::optional<QDateTime>& initial, QWidget* parent, QVBoxLayout* column) {
    column->addWidget(new QLabel(heading, parent));
    auto* muted = new QLabel(note, parent);
    column->addWidget(muted);
    auto* row = new QHBoxLayout;
    HolidayBlock block;
    // India wall clock of the initial moment; an unreadable one pre-fills nothing.
    const bool readable = initial && initial->isValid();
    const QDateTime india = readable ? initial->toOffsetFromUtc(holiday_time::kIndiaOffsetSeconds) : QDateTime();
    AppDatePicker::Options dateOptions;
    dateOptions.label = QStringLiteral("Date");
    dateOptions.width = 220;
    dateOptions.selectedDate = readable ? india.date() : QDate::currentDate();
    block.date = new AppDatePicker(dateOptions, parent);
    block.date->setObjectName(prefix + QStringLiteral("Date"));
    AppDatePicker* picker = block.date;
    QObject::connect(picker, &AppDatePicker::dateSelected, picker, [picker](QDate d) { picker->setSelectedDate(d); });
    row->addWidget(block.date, 3);
    row->addWidget(new QLabel(timeLabel, parent));
    block.time = ehdField(prefix + QStringLiteral("Time"), QStringLiteral("09:30"), parent, row);
    block.time->setText(readable ? QLocale::c().toString(india.time(), QStringLiteral("hh:mm AP")).left(5)
                                 : QStringLiteral("09:30"));
    if (readable)
        *block.halfValue = india.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    block.half = new AppDropdown(
        {.value = *block.halfValue, .items = {QStringLiteral("AM"), QStringLiteral("PM")}, .width = 72}, parent);
    block.half->setObjectName(prefix + QStringLiteral("Half"));
    AppDropdown* half = block.half;
    auto value = block.halfValue;
    QObject::connect(half, &AppDropdown::changed, half, [half, value](const QString& chosen) {
        *value = chosen.isEmpty() ? QStringLiteral("AM") : chosen;
        half->setValue(*value);
    });
    row->addWidget(block.half);
    column->addLayout(row);
    return block;
}

} // namespace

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
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    return QTime(hour % 12 + (h == u"PM" ? 12 : 0), minute);
}

void openExchangeHolidayDialog(QWidget* context, ExchangeSettingsBloc* bloc,
                               const std::optional<ExchangeHoliday>& holiday) {
    if (!bloc)
        return;
    QPointer<ExchangeSettingsBloc> holder(bloc);
    const bool change = holiday.has_value();
    CommonDialogOptions dialog;
    dialog.title = change ? QStringLiteral("Update Holiday") : QStringLiteral("Add Holiday");
    dialog.width = 620;
    dialog.showButtons = false;
    dialog.duplicateKey = QStringLiteral("exchangeHoliday");
    dialog.contentBuilder = [holder, holiday, change](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        if (!holder)
            return body;
        ExchangeSettingsBloc* bloc = holder.data();
        const QList<ExchangeSettingApiRecord> records = bloc->state().exchangeRecords;
        column->addWidget(new QLabel(QStringLiteral("EXCHANGE NAME"), body));
        auto label = std::make_shared<QString>(change ? holiday->exchangeName : QStringLiteral("ALL"));
        if (change) {
            CustomInputField::Options options;
            options.fillWidth = true;
            auto* shown = new CustomInputField(options, body);
            shown->lineEdit()->setText(*label);
            shown->lineEdit()->setReadOnly(true);
            column->addWidget(shown);
        } else {
            QStringList names{QStringLiteral("ALL")};
            for (const ExchangeSettingApiRecord& r : records) {
                const QString name = r.name.trimmed();
                if (!name.isEmpty() && name.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0)
                    names.append(name);
            }
            auto* exchange =
                new AppDropdown({.hint = QStringLiteral("Select Exchange"), .value = *label, .items = names}, body);
            exchange->setObjectName(QStringLiteral("holidayExchange"));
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
        if (change)
            name->setText(holiday->name);
        column->addLayout(nameRow);
        const HolidayBlock start =
            ehdBlock(QStringLiteral("holidayStart"), QStringLiteral("Holiday Start Date & Time"),
                     QStringLiteral("Enter Start Time in IST."), QStringLiteral("Start Time"),
                     change ? std::optional<QDateTime>(holiday->startAtIst) : std::nullopt, body, column);
        const HolidayBlock end =
            ehdBlock(QStringLiteral("holidayEnd"), QStringLiteral("Holiday End Date & Time"),
                     QStringLiteral("Enter End Time in IST."), QStringLiteral("End Time"),
                     change ? std::optional<QDateTime>(holiday->endAtIst) : std::nullopt, body, column);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* save = new CustomActionButton({.text = QStringLiteral("Save"), .width = 120}, body);
        save->setObjectName(QStringLiteral("holidaySave"));
        buttons->addWidget(save);
        column->addLayout(buttons);

        QObject::connect(
            save, &QAbstractButton::clicked, body, [body, holder, holiday, change, label, name, start, end, records] {
                if (!holder || holder->state().holidaySubmitting)
                    return;
                const auto warn = [body](const QString& text) {
                    AppToast::show(body, {.message = text, .tone = SnackBarTone::warning});
                };
                QList<qint64> exchangeIds;
                if (!change) {
                    for (const ExchangeSettingApiRecord& r : records)
                        if (r.id > 0 && (*label == u"ALL" || r.name.trimmed() == *label))
                            exchangeIds.append(r.id);
                    if (*label != u"ALL" && exchangeIds.isEmpty()) {
                        warn(QStringLiteral("Select Exchange"));
                        return;
                    }
                }
                const QString trimmed = name->text().trimmed();
                if (trimmed.isEmpty()) {
                    warn(QStringLiteral("Enter holiday name"));
                    return;
                }
                const std::optional<QDateTime> from = start.value();
                if (!from) {
                    warn(QStringLiteral("Enter a valid start date and time."));
                    return;
                }
                const std::optional<QDateTime> to = end.value();
                if (!to) {
                    warn(QStringLiteral("Enter a valid end date and time."));
                    return;
                }
                if (*to < *from) {
                    warn(QStringLiteral("End time must be after the start time."));
                    return;
                }
                if (change) {
                    ConfirmActionDialog::confirmUpdate(body, [holder, id = holiday->id, trimmed, from, to] {
                        if (holder)
                            holder->add(UpdateExchangeHolidayEvent{{id}, trimmed, *from, *to});
                    });
                    return;
                }
                if (exchangeIds.isEmpty()) {
                    warn(QStringLiteral("No exchanges available to apply this holiday."));
                    return;
                }
                ConfirmActionDialog::confirmSave(body, [holder, exchangeIds, trimmed, from, to] {
                    if (holder)
                        holder->add(CreateExchangeHolidayEvent{exchangeIds, trimmed, *from, *to});
                });
            });
        auto wasSubmitting = std::make_shared<bool>(bloc->state().holidaySubmitting);
        QObject::connect(bloc, &StateHolder::stateChanged, body, [bloc, save, close, wasSubmitting] {
            const ExchangeSettingsState& s = bloc->state();
            save->setLoading(s.holidaySubmitting);
            const bool settled = *wasSubmitting && !s.holidaySubmitting;
            *wasSubmitting = s.holidaySubmitting;
            if (settled && !s.errorMessage && s.successMessage)
                close();
        });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::exchange_settings
