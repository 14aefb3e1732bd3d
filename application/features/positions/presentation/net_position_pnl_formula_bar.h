#pragma once

#include "core/themes/theme_colors.h"
#include "features/positions/presentation/net_position_footer_figures.h"

#include <QTransform>
#include <QWidget>

namespace brakenvale {

// The day's P&L written as a sum at the right end of the filter bar: "Realised P&L" + "M2M" -
// "Brokerage" - "Interest" = result, each value with 2 decimals and no grouping. Painted at its
// natural size and scaled down as a whole where the bar is narrower.
class NetPositionPnlFormulaBar final : public QWidget {
    Q_OBJECT
public:
    explicit NetPositionPnlFormulaBar(QWidget* parent = nullptr);

    void setFigures(const NetPositionFormulaFigures& figures);
    const NetPositionFormulaFigures& figures() const { return m_figures; }
    // The five values as drawn: realised, M2M, brokerage, interest, result.
    QStringList valueTexts() const;
    // Realised and M2M in the positive colour from 0, else the negative one; brokerage and
    // interest in the neutral text; the result's field negative below 0, else the accent.
    VisualState valueState(int index) const;
    // Where value `index` (0 to 4) and its label above it are drawn, in the bar's coordinates.
    QRectF fieldRect(int index) const;
    QRectF labelRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTransform drawingTransform(double layoutWidth) const;

    NetPositionFormulaFigures m_figures;
};

} // namespace brakenvale
