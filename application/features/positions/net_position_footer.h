#pragma once

#include "features/positions/presentation/net_position_footer_figures.h"

#include <QStringList>
#include <QWidget>

namespace brakenvale {

class NetPositionMarginFooterBar;
class NetPositionPnlFormulaBar;

// The margin footer and the P&L formula of the net positions page as one row, for the other
// screens that show one account's net positions (a user's Position tab) and must show the same
// figures from the same inputs.
class NetPositionFooterRow final : public QWidget {
    Q_OBJECT
public:
    explicit NetPositionFooterRow(QWidget* parent = nullptr);

    void setInputs(const NetPositionFooterInputs& inputs);
    const NetPositionMarginFigures& marginFigures() const { return m_margin; }
    const NetPositionFormulaFigures& formulaFigures() const { return m_formula; }
    // The formula's five values as drawn: realised, M2M, brokerage, interest, result.
    QStringList formulaTexts() const;
    // Whether formula value `index` (0 to 4) is drawn in the negative colour.
    bool formulaValueNegative(int index) const;

private:
    NetPositionMarginFooterBar* m_marginBar = nullptr;
    NetPositionPnlFormulaBar* m_formulaBar = nullptr;
    NetPositionMarginFigures m_margin;
    NetPositionFormulaFigures m_formula;
};

} // namespace brakenvale
