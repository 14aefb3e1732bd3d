#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace brakenvale {

class AppSwitch;

// A column switch: the label, a gap and a compact switch, one click target; a click anywhere on
// it asks for the opposite of the value shown (the owner sets the new value).
class SettlementColumnToggle : public QWidget {
    Q_OBJECT
public:
    SettlementColumnToggle(const QString& key, const QString& label, bool value, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }

Q_SIGNALS:
    void toggled(bool value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_value = false;
    AppSwitch* m_switch = nullptr;
};

// The statement's summary bar: our total in a pill coloured by its sign (the profit colour at
// zero or above, or when not a number), and the "Interest" and "Broker Fee" switches.
class SettlementPnlSummaryBar : public QWidget {
    Q_OBJECT
public:
    explicit SettlementPnlSummaryBar(QWidget* parent = nullptr);
    void setTotal(double total);
    void setSwitches(bool showInterest, bool showBrokerFee);
    QLabel* totalPill() const { return m_pill; }
    SettlementColumnToggle* interestToggle() const { return m_interest; }
    SettlementColumnToggle* brokerFeeToggle() const { return m_brokerFee; }

Q_SIGNALS:
    void interestChanged(bool value);
    void brokerFeeChanged(bool value);

private:
    QLabel* m_pill = nullptr;
    SettlementColumnToggle* m_interest = nullptr;
    SettlementColumnToggle* m_brokerFee = nullptr;
};

} // namespace brakenvale
