/*
 * Keeps the form's widgets and one ExchangeMarketScheduleInput in step. A ticked or cleared day
 * goes into m_input at once, while the three times stay in their line edits until input() reads
 * and trims them. setInput() fills both sides, and clear() is setInput() with an empty value. Box
 * i of m_days stands for code i of exchangeWeekDayCodes(), so both must keep the same length and
 * order.
 */
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"

#include "core/utils/input_formatters.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brakenvale::exchange_settings {

namespace {

// The formatter limits what can be typed; input() still hands the text on unparsed, so a
// half-typed or empty time reaches the caller as it stands.
QLineEdit* esfTime(const QString& name, const QString& hint, double width, QWidget* parent, QLayout* into) {
    QLineEdit* edit = espInput(name, hint, width, parent, into);
    bindInputFormatters(edit, ExchangeSettingsInputFormatters::time24());
    return edit;
}

} // namespace

const QStringList& exchangeWeekDayCodes() {
    static const QStringList codes{QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
                                   QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT"),
                                   QStringLiteral("SUN")};
    return codes;
}

ExchangeScheduleForm::ExchangeScheduleForm(const QString& objectPrefix, QWidget* parent) : QWidget(parent) {
    // The open days on one row and the times under them: on one row they are wider than a
    // half-screen window, and the times' hint was cut and drawn over the last field.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    row->addWidget(new QLabel(QStringLiteral("Open days"), this));
    for (const QString& code : exchangeWeekDayCodes()) {
        auto* day = new QCheckBox(code, this);
        day->setObjectName(objectPrefix + QStringLiteral("Day") + code);
        // Removing the code before appending it keeps a day from being listed twice. A day ticked
        // again goes to the end: MON, TUE with MON cleared and ticked becomes TUE, MON.
        connect(day, &QCheckBox::toggled, this, [this, code](bool on) {
            m_input.openDayCodes.removeAll(code);
            if (on)
                m_input.openDayCodes.append(code);
        });
        row->addWidget(day);
        m_days.append(day);
    }
    row->addStretch(1);
    row = new QHBoxLayout;
    rows->addLayout(row);
    m_open = esfTime(objectPrefix + QStringLiteral("OpenTime"), QStringLiteral("Open time"), 110, this, row);
    m_close = esfTime(objectPrefix + QStringLiteral("CloseTime"), QStringLiteral("Close time"), 110, this, row);
    m_tradeStart =
        esfTime(objectPrefix + QStringLiteral("TradeStart"), QStringLiteral("Trade start time"), 130, this, row);
    row->addWidget(new QLabel(QStringLiteral("(HH:mm, 00:00\u201323:59)"), this));
    row->addStretch(1);
}

ExchangeMarketScheduleInput ExchangeScheduleForm::input() const {
    // The copy brings the days along with whatever else setInput() stored; just the three times
    // are replaced by the text now in the fields.
    ExchangeMarketScheduleInput out = m_input;
    out.openTime = m_open->text().trimmed();
    out.closeTime = m_close->text().trimmed();
    out.tradeStartTime = m_tradeStart->text().trimmed();
    return out;
}

void ExchangeScheduleForm::setInput(const ExchangeMarketScheduleInput& input) {
    for (int i = 0; i < m_days.size(); ++i) {
        // The blocked signal keeps the toggled handler from editing m_input box by box. The
        // assignment after the loop takes the days over as given, with their order.
        const QSignalBlocker quiet(m_days.at(i));
        m_days.at(i)->setChecked(input.openDayCodes.contains(exchangeWeekDayCodes().at(i)));
    }
    m_input = input;
    m_open->setText(input.openTime);
    m_close->setText(input.closeTime);
    m_tradeStart->setText(input.tradeStartTime);
}

void ExchangeScheduleForm::clear() {
    setInput(ExchangeMarketScheduleInput{});
}

} // namespace brakenvale::exchange_settings
