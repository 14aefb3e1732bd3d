#pragma once

#include <QString>

class QWidget;

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;
struct ExchangeSettingApiRecord;

// The "Edit Exchange" dialog: the name and market schedule of one exchange, saved after a
// question, and its timing slots, each updated on its own card; the last slot has no delete
// control. One edit dialog at a time: a second open while one shows does nothing. It closes
// itself once the update and the list reload both succeeded.
void openEditExchangeDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeSettingApiRecord& record,
                            const QString& search);

} // namespace brakenvale::exchange_settings
