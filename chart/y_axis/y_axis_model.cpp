/*
 * Chooses the quote step of the price grid, lists the quotes that get a line, and paints the lines
 * and their labels. The step comes from the quotes per pixel, and the snapshot walks down from the
 * canvas's top edge in such steps. Both painters take that list with a quote-to-y function, so a
 * label sits at the height of its line. Their repaint rules compare the values behind that
 * function, because the function itself cannot be compared.
 */
#include "chart/y_axis/y_axis_model.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace brakenvale::chart {

namespace {

// Upper limit on the list of one build, whatever interval and bounds a snapshot holds.
constexpr std::size_t kMaxQuoteGridLines = 2048;

bool quoteListsDiffer(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (chartDoublesDiffer(a[i], b[i]))
            return true;
    }
    return false;
}

} // namespace

const std::vector<double>& quoteGridSteps() {
    // Must stay in ascending order: quoteGridInterval takes the first step that fits, and its
    // fallback relies on the last being the largest.
    static const std::vector<double> steps = {
        2.5e-9, 5e-9, 2.5e-8, 5e-8,  1e-7, 5e-7, 2.5e-6, 5e-6, 1e-5, 5e-5, 2.5e-4, 5e-4,  0.001, 0.002,
        0.005,  0.01, 0.02,   0.025, 0.05, 0.1,  0.2,    0.25, 0.5,  1,    2,      2.5,   5,     10,
        20,     25,   50,     100,   200,  250,  500,    1000, 2000, 5000, 10000,  20000, 100000};
    return steps;
}

double quoteGridInterval(double quotePerPx) {
    // At 0.05 quotes per pixel a step of 1 spans 20 px and fails, while 2 spans 40 px and is
    // taken.
    auto enough = [quotePerPx](double step) { return step / quotePerPx >= 32; };
    for (const double step : quoteGridSteps()) {
        if (enough(step))
            return step;
    }
    // NaN, infinite and negative slopes fail each test above and would find no fitting step below
    // either.
    if (!std::isfinite(quotePerPx) || quotePerPx <= 0)
        return quoteGridSteps().back();
    // At 10,000 quotes per pixel 250,000 spans 25 px and 500,000 spans 50, so the latter is
    // returned. The finite test stops the search before a step overflows.
    for (double decade = 100000;; decade *= 10) {
        for (const double factor : {2.0, 2.5, 5.0, 10.0}) {
            const double step = decade * factor;
            if (enough(step) || !std::isfinite(step * 10))
                return step;
        }
    }
}

std::vector<double> YAxisModel::gridQuotes() const {
    std::vector<double> out;
    // The bounds lie inside the padding, so the slope extends them to the canvas edges. Bounds 110
    // and 100, height 400 and paddings of 20 give edges near 110.56 and 99.44; with interval 1 the
    // lines run from 110 down to 100.
    const double quotePerPx = (topBoundQuote - bottomBoundQuote) / (canvasHeight - topPadding - bottomPadding);
    const double topEdge = topBoundQuote + topPadding * quotePerPx;
    const double bottomEdge = bottomBoundQuote - bottomPadding * quotePerPx;
    // The negated test also rejects a NaN interval. Edges stop being finite when the paddings use
    // up the whole height.
    if (!(gridInterval > 0) || !std::isfinite(topEdge) || !std::isfinite(bottomEdge))
        return out;
    // fmod keeps the sign of its first argument: -3.5 with interval 1 gives -0.5, corrected to
    // 0.5, so the first line is -4 and not -3, above the edge.
    double mod = std::fmod(topEdge, gridInterval);
    if (mod < 0)
        mod += gridInterval;
    for (double g = topEdge - mod; g > bottomEdge && out.size() < kMaxQuoteGridLines; g -= gridInterval) {
        // When the edge is itself a multiple of the interval, the first candidate lies on it and
        // is left out.
        if (g < topEdge)
            out.push_back(g);
    }
    return out;
}

YGridLinePainter::YGridLinePainter(std::vector<double> gridQuotes, QuoteToY quoteToY, GridStyle gridStyle,
                                   double labelWidth, double topBoundQuote, double bottomBoundQuote, double topPadding,
                                   double bottomPadding)
    : m_gridQuotes(std::move(gridQuotes)), m_quoteToY(std::move(quoteToY)), m_gridStyle(std::move(gridStyle)),
      m_labelWidth(labelWidth), m_top(topBoundQuote), m_bottom(bottomBoundQuote), m_topPadding(topPadding),
      m_bottomPadding(bottomPadding) {}

void YGridLinePainter::paint(QPainter& canvas, const QSizeF& size) {
    QPen pen(m_gridStyle.gridLineColor, 1);
    pen.setCapStyle(Qt::FlatCap);
    canvas.setPen(pen);
    for (const double quote : m_gridQuotes) {
        const double y = m_quoteToY(quote);
        // Stops short of the label column by the same 16 px that BasicChart adds to the width it
        // reports to the axis config.
        canvas.drawLine(QPointF(0, y), QPointF(size.width() - m_labelWidth - 16, y));
    }
}

bool YGridLinePainter::shouldRepaint(const ChartLayerPainter& oldPainter) const {
    const auto* old = dynamic_cast<const YGridLinePainter*>(&oldPainter);
    if (!old)
        return true;
    return quoteListsDiffer(m_gridQuotes, old->m_gridQuotes) || !(m_gridStyle == old->m_gridStyle) ||
           chartDoublesDiffer(m_labelWidth, old->m_labelWidth) || chartDoublesDiffer(m_top, old->m_top) ||
           chartDoublesDiffer(m_bottom, old->m_bottom) || chartDoublesDiffer(m_topPadding, old->m_topPadding) ||
           chartDoublesDiffer(m_bottomPadding, old->m_bottomPadding);
}

YGridLabelPainter::YGridLabelPainter(int pipSize, std::vector<double> gridQuotes, QuoteToY quoteToY,
                                     GridStyle gridStyle, double topBoundQuote, double bottomBoundQuote,
                                     double topPadding, double bottomPadding)
    : m_pipSize(pipSize), m_gridQuotes(std::move(gridQuotes)), m_quoteToY(std::move(quoteToY)),
      m_gridStyle(std::move(gridStyle)), m_top(topBoundQuote), m_bottom(bottomBoundQuote), m_topPadding(topPadding),
      m_bottomPadding(bottomPadding) {}

void YGridLabelPainter::paint(QPainter& canvas, const QSizeF& size) {
    for (const double quote : m_gridQuotes) {
        const ChartTextLayout& text = makeTextPainter(chartQuoteText(quote, m_pipSize), m_gridStyle.yLabelStyle);
        // The text ends 8 px from the right edge; paintBounds counts on the same margin.
        paintWithTextPainter(canvas, QPointF(size.width() - 8, m_quoteToY(quote)), text, QPointF(1, 0));
    }
}

QRectF YGridLabelPainter::paintBounds(const QSizeF& size) const {
    double widest = 0;
    for (const double quote : m_gridQuotes)
        widest = std::max(widest, makeTextPainter(chartQuoteText(quote, m_pipSize), m_gridStyle.yLabelStyle).width);
    // Covers the widest label, the 8 px margin and 4 px to spare: width 500 and a 40 px label
    // start the column at 448.
    const double left = std::max(0.0, size.width() - 8 - widest - 4);
    return QRectF(QPointF(left, 0), QPointF(size.width(), size.height()));
}

bool YGridLabelPainter::shouldRepaint(const ChartLayerPainter& oldPainter) const {
    const auto* old = dynamic_cast<const YGridLabelPainter*>(&oldPainter);
    if (!old)
        return true;
    // The pip size shapes the text, so it counts here although the line painter has no use for it.
    return quoteListsDiffer(m_gridQuotes, old->m_gridQuotes) || m_pipSize != old->m_pipSize ||
           !(m_gridStyle == old->m_gridStyle) || chartDoublesDiffer(m_top, old->m_top) ||
           chartDoublesDiffer(m_bottom, old->m_bottom) || chartDoublesDiffer(m_topPadding, old->m_topPadding) ||
           chartDoublesDiffer(m_bottomPadding, old->m_bottomPadding);
}

} // namespace brakenvale::chart
