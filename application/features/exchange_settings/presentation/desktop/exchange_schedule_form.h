#pragma once

#include "features/exchange_settings/domain/exchange_settings_inputs.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace brakenvale::exchange_settings {

// The market schedule fields of an exchange: the open days in week order and the open, close
// and trade start times in India time, as typed. `objectPrefix` names the fields for tests.
class ExchangeScheduleForm : public QWidget {
    Q_OBJECT
public:
    explicit ExchangeScheduleForm(const QString& objectPrefix, QWidget* parent = nullptr);

    // The days keep the order in which they were ticked.
    ExchangeMarketScheduleInput input() const;
    void setInput(const ExchangeMarketScheduleInput& input);
    void clear();

private:
    ExchangeMarketScheduleInput m_input;
    QList<QCheckBox*> m_days;
    QLineEdit* m_open = nullptr;
    QLineEdit* m_close = nullptr;
    QLineEdit* m_tradeStart = nullptr;
};

// The seven day codes in week order.
const QStringList& exchangeWeekDayCodes();

} // namespace brakenvale::exchange_settings
