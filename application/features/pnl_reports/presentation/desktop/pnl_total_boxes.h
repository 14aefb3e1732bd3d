#pragma once

#include <QWidget>

class QLabel;

namespace brakenvale {

// One live total: its label above a rounded chip holding the value with two decimals, the chip
// in the accent colour for zero and above, the negative colour below zero, the text on it in
// the on-accent colour.
class ProfitAndLossTotalBox final : public QWidget {
    Q_OBJECT
public:
    ProfitAndLossTotalBox(const QString& label, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    QString valueText() const;

private:
    void paintChip();

    QLabel* m_label;
    QLabel* m_chip;
    double m_value = 0;
};

// The report's live totals: "NET P/L", "OUR P/L" and, with the up-level figures, "UP LEVEL %".
class ProfitAndLossTotalBoxes final : public QWidget {
    Q_OBJECT
public:
    explicit ProfitAndLossTotalBoxes(bool upLevel, QWidget* parent = nullptr);
    void setTotals(double net, double ourNet, double upperNet);
    void setUpLevel(bool shown);

    ProfitAndLossTotalBox* net() const { return m_net; }
    ProfitAndLossTotalBox* ourNet() const { return m_ourNet; }
    ProfitAndLossTotalBox* upperNet() const { return m_upperNet; }

private:
    ProfitAndLossTotalBox* m_net;
    ProfitAndLossTotalBox* m_ourNet;
    ProfitAndLossTotalBox* m_upperNet;
};

} // namespace brakenvale
