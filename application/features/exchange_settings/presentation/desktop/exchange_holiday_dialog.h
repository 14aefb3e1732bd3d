#pragma once

#include <QString>
#include <QTime>

#include <optional>

class QWidget;

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;
struct ExchangeHoliday;

// The "Add Holiday" dialog (one exchange or "ALL") and, given a holiday, the "Update Holiday"
// dialog. Dates and times are India wall-clock values, entered and shown as such whatever the
// machine's zone. It closes itself once the save succeeded; after a failure it stays open.
void openExchangeHolidayDialog(QWidget* context, ExchangeSettingsBloc* bloc,
                               const std::optional<ExchangeHoliday>& holiday);

// A 12-hour "hh:mm" (four digits once the rest is dropped, hour 1 to 12) with "AM" or "PM" as a
// 24-hour time; none when unreadable.
std::optional<QTime> holidayClockTime(const QString& text, const QString& half);

} // namespace brakenvale::exchange_settings
