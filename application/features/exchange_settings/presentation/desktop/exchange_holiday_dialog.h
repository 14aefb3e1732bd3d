#pragma once

#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

class QWidget;

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;

// What the holiday dialog opens on. It changes holidays when `holidayIds` is not empty or
// `initialHoliday` is given (from the latter's values), several at once ("ALL") with two ids or
// more; otherwise it adds one, on the exchange given or on "ALL".
struct HolidayDialogInputs {
    QList<qint64> holidayIds{};
    std::optional<qint64> initialExchangeId{};
    std::optional<QString> initialExchangeName{};
    std::optional<ExchangeHoliday> initialHoliday{};
};

// The "Add Holiday" dialog (one exchange or "ALL") and the "Update Holiday" dialog. Dates and
// times are India wall-clock values, entered and shown as such whatever the machine's zone. It
// closes itself once the save succeeded; after a failure it stays open.
void openExchangeHolidayDialog(QWidget* context, ExchangeSettingsBloc* bloc, HolidayDialogInputs inputs);

// "Delete Holiday": the holiday's details and No / Yes; Yes deletes it.
void openDeleteHolidayDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeHoliday& holiday);

// The holiday date as "dd/MM/yyyy" (as every other screen writes a date) when it reads as a
// date, as written when it does not, "-" when empty.
QString holidayDateText(const ExchangeHoliday& holiday);
// A moment as India wall clock "dd/MM/yyyy HH:mm", whatever the machine's zone; "-" when unreadable.
QString holidayWallClockText(const QDateTime& at);

// A 12-hour "hh:mm" (four digits once the rest is dropped, hour 1 to 12) with "AM" or "PM" as a
// 24-hour time; none when unreadable.
std::optional<QTime> holidayClockTime(const QString& text, const QString& half);

} // namespace brakenvale::exchange_settings
