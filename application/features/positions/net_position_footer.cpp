/*
 * Lays the margin bar and the P&L formula bar out in one row and feeds both from a single
 * `setInputs` call. The figures are kept as members, so the getters return what was last handed to
 * the bars.
 */
#include "features/positions/net_position_footer.h"

#include "core/themes/theme_colors.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"

#include <QHBoxLayout>

namespace brakenvale {

NetPositionFooterRow::NetPositionFooterRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("netPositionFooterRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_marginBar = new NetPositionMarginFooterBar(this);
    m_formulaBar = new NetPositionPnlFormulaBar(this);
    row->addWidget(m_marginBar);
    // The stretch takes the spare width, keeping the margin bar at the left and the formula at the
    // right.
    row->addStretch(1);
    row->addWidget(m_formulaBar);
}

void NetPositionFooterRow::setInputs(const NetPositionFooterInputs& inputs) {
    // The formula comes first because the margin figures are worked out from it.
    m_formula = netPositionFormulaFigures(inputs);
    m_margin = netPositionMarginFigures(inputs, m_formula);
    m_marginBar->setFigures(inputs.client, m_margin);
    m_formulaBar->setFigures(m_formula);
}

QStringList NetPositionFooterRow::formulaTexts() const {
    return m_formulaBar->valueTexts();
}

bool NetPositionFooterRow::formulaValueNegative(int index) const {
    return m_formulaBar->valueState(index) == VisualState::negative;
}

} // namespace brakenvale
