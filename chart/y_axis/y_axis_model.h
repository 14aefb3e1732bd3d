#pragma once

#include "chart/helpers/value_notifier.h"
#include "chart/painters/chart_painters.h"
#include "chart/theme/chart_styles.h"

#include <functional>
#include <vector>

namespace brakenvale::chart {

// The quote step between grid lines: the first step of the list whose lines lie at least 32 px
// apart. Past the list's last step (100,000) the steps go on (×2, ×2.5, ×5 per decade), so a far
// barrier or a bad tick still gets lines 32 px apart instead of millions of them.
double quoteGridInterval(double quotePerPx);
const std::vector<double>& quoteGridSteps();

// The price-axis snapshot of one build.
struct YAxisModel {
    double gridInterval = 0;
    double topBoundQuote = 0;
    double bottomBoundQuote = 0;
    double canvasHeight = 0;
    double topPadding = 0;
    double bottomPadding = 0;

    bool operator==(const YAxisModel&) const = default;
    // Grid quotes strictly inside the canvas, in descending order.
    std::vector<double> gridQuotes() const;
};

class YAxisNotifier : public ValueNotifier<YAxisModel> {
public:
    using ValueNotifier::ValueNotifier;
};

class YGridLinePainter : public ChartLayerPainter {
public:
    YGridLinePainter(std::vector<double> gridQuotes, QuoteToY quoteToY, GridStyle gridStyle, double labelWidth,
                     double topBoundQuote, double bottomBoundQuote, double topPadding, double bottomPadding);
    void paint(QPainter& canvas, const QSizeF& size) override;
    bool shouldRepaint(const ChartLayerPainter& oldPainter) const override;
    // A handful of one-pixel lines across the area.
    bool keepsPicture() const override { return false; }

private:
    std::vector<double> m_gridQuotes;
    QuoteToY m_quoteToY;
    GridStyle m_gridStyle;
    double m_labelWidth;
    double m_top;
    double m_bottom;
    double m_topPadding;
    double m_bottomPadding;
};

class YGridLabelPainter : public ChartLayerPainter {
public:
    YGridLabelPainter(int pipSize, std::vector<double> gridQuotes, QuoteToY quoteToY, GridStyle gridStyle,
                      double topBoundQuote, double bottomBoundQuote, double topPadding, double bottomPadding);
    void paint(QPainter& canvas, const QSizeF& size) override;
    // The label column at the right edge.
    QRectF paintBounds(const QSizeF& size) const override;
    bool shouldRepaint(const ChartLayerPainter& oldPainter) const override;

private:
    int m_pipSize;
    std::vector<double> m_gridQuotes;
    QuoteToY m_quoteToY;
    GridStyle m_gridStyle;
    double m_top;
    double m_bottom;
    double m_topPadding;
    double m_bottomPadding;
};

} // namespace brakenvale::chart
