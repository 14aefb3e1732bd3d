#pragma once

#include "features/trading_chart/domain/chart_binary_marks.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace brakenvale {

class TradingChartView;

using ChartPriceToY = std::function<std::optional<double>(double price)>;
using ChartTimeToX = std::function<std::optional<double>(qint64 epochMs)>;

// An open trade's line: from x1 to x2 at y; a second node only when the ends are 2 apart.
struct BinarySpanSegment {
    QString tradeId{};
    double x1 = 0;
    double x2 = 0;
    double y = 0;
    bool up = true;
    bool drawLine = false;
    bool secondNode = false;
};

// One row of profit-and-loss pills.
struct BinaryPnlBand {
    double top = 0;
    double left = 0;
    QStringList labels{};
    QList<bool> up{};
};

// A finished trade's guide point and its card.
struct BinaryResultPlacement {
    QString tradeId{};
    double x = 0;
    double y = 0;
    bool won = false;
    QRectF card{}; // 168 × 64
    bool pointerOnRight = false;
    QString moneyText{};
};

// "+" and the amount for a winning position, "-" and the stake for a losing one, "0" when
// undecided (the price within 1e-8 of the entry), followed by " ₹".
QString binarySpanLivePnlLabel(const ChartBinaryTradeSpan& span, double livePrice);
// A won trade's result "+85.00 ₹"; any other "0.00 ₹".
QString binaryResultMoneyText(const ChartBinaryTradeResult& result);

// The placements of the three overlays in a space of `size` (nothing when it is smaller than
// 8 either way or not finite).
QList<BinarySpanSegment> binarySpanSegments(const QList<ChartBinaryTradeSpan>& spans, const ChartPriceToY& priceToY,
                                            const ChartTimeToX& timeToX, QSizeF size);
QList<BinaryPnlBand> binaryPnlBands(const QList<ChartBinaryTradeSpan>& spans, const ChartPriceToY& priceToY,
                                    const ChartTimeToX& timeToX, QSizeF size, double livePrice);
QList<BinaryResultPlacement> binaryResultPlacements(const QList<ChartBinaryTradeResult>& results,
                                                    const ChartPriceToY& priceToY, const ChartTimeToX& timeToX,
                                                    QSizeF size);

// The binary trade overlays over a trading chart: span lines, profit-and-loss pills and result
// guides with their cards, placed with the chart's conversions and refreshed on its overlay
// ticks. The layer lets the chart's gestures through; only the cards' close buttons take clicks.
class ChartBinaryTradeOverlay : public QWidget {
    Q_OBJECT
public:
    // Puts the overlay on `chart` (which owns it).
    static ChartBinaryTradeOverlay* attach(TradingChartView* chart);

    void setDismiss(std::function<void(const QString& tradeId)> dismiss) { m_dismiss = std::move(dismiss); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit ChartBinaryTradeOverlay(TradingChartView* chart);
    void refresh();

    TradingChartView* m_chart;
    std::function<void(const QString&)> m_dismiss;
    QList<QToolButton*> m_closeButtons;
};

} // namespace brakenvale
