#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;
struct ExchangeMarketTiming;
struct ExchangeSettingApiRecord;

// The "Edit Exchange" dialog: the name and market schedule of one exchange, saved after a
// question, and its timing slots, each updated on its own card; the last slot has no delete
// control. One edit dialog at a time: a second open while one shows does nothing. It closes
// itself once the update and the list reload both succeeded.
void openEditExchangeDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeSettingApiRecord& record,
                            const QString& search);

// The timing slots of one exchange as cards (loaded when made), each updated on its own and
// deleted while more than one is left: the Edit Exchange dialog's lower half, and the whole of
// the Market Timing tab's "Market Timing - <name>" dialog, of which one shows at a time.
QWidget* exchangeSessionSlotsSection(ExchangeSettingsBloc* bloc, qint64 exchangeId, QWidget* parent);
void openMarketTimingSlotsDialog(QWidget* context, ExchangeSettingsBloc* bloc, const ExchangeMarketTiming& timing);

} // namespace brakenvale::exchange_settings
