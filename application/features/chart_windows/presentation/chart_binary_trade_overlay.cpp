/*
 * Turns the chart's open and finished binary trades into pixel geometry and paints it on a layer
 * over the chart. The placement functions know the chart only through two conversion callbacks,
 * which may give no position, and return plain rows, bands and cards in the layer's coordinates.
 * On an overlay tick the layer moves its close buttons to the result cards and asks for a repaint;
 * painting then computes the placements again from the chart's current inputs. Buttons and cards
 * meet because both come from the same placement function, so a change to the card geometry
 * belongs there.
 */
#include "features/chart_windows/presentation/chart_binary_trade_overlay.h"

#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

const QColor kUp(0x4A, 0x86, 0xB8);
const QColor kDown(0xD6, 0x60, 0x52);
const QColor kLoss(0xE4, 0x5C, 0x5C);
constexpr double kPillHeight = 22;
constexpr double kPillWidth = 72;
constexpr double kCardWidth = 168;
constexpr double kCardHeight = 64;

bool usable(QSizeF size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() >= 8 && size.height() >= 8;
}

// Treats a conversion that gives NaN or infinity like one that gives nothing, so callers test one
// condition. The clamps and the sort below rely on it: a NaN would pass through a clamp and break
// the sort's ordering.
std::optional<double> finite(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// The bound is never below the floor.
double clampTo(double value, double low, double high) {
    // std::clamp is undefined when its upper bound is below the lower one, which a small layer
    // would cause: at height 10 the bounds 8 and 10 - 8 = 2 become 8 and 8.
    return std::clamp(value, low, std::max(low, high));
}

QString indianAmount(double magnitude) {
    // Whole amounts go without decimals, others through the price format. The sign is added by the
    // caller, so the magnitude comes in positive.
    if (magnitude == std::floor(magnitude))
        return NumberFormatter::formatWithCommas(qint64(magnitude));
    return NumberFormatter::formatPrice(magnitude);
}

void drawNode(QPainter& painter, QPointF at, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(at, 5.5, 5.5);
    painter.setBrush(colour);
    painter.drawEllipse(at, 3.4, 3.4);
}

} // namespace

// A win counts the stake plus its payout, a loss the stake alone: a stake of 100 at 85 percent
// gives 100 + 85 = 185 when winning and -100 when losing. Without a positive entry and live price
// the amount stays 0, so a chart still waiting for its first price shows the undecided label.
QString binarySpanLivePnlLabel(const ChartBinaryTradeSpan& span, double livePrice) {
    double amount = 0;
    if (span.entryPrice > 0 && livePrice > 0 && std::abs(livePrice - span.entryPrice) > 1e-8) {
        const bool winning = span.isUp ? livePrice > span.entryPrice : livePrice < span.entryPrice;
        amount = winning ? span.amount + span.amount * span.payoutPercent / 100 : -span.amount;
    }
    QString text;
    if (amount > 0)
        text = QLatin1Char('+') + indianAmount(amount);
    else if (amount < 0)
        text = QLatin1Char('-') + indianAmount(-amount);
    else
        text = QStringLiteral("0");
    return text + QStringLiteral(" ₹");
}

QString binaryResultMoneyText(const ChartBinaryTradeResult& result) {
    if (!result.won)
        return QStringLiteral("0.00 ₹");
    // A won trade keeps its plus sign even when its profit is zero or negative; the amount is then
    // floored at 0.
    return QLatin1Char('+') + NumberFormatter::formatPrice(std::max(0.0, result.pnl)) + QStringLiteral(" ₹");
}

QList<BinarySpanSegment> binarySpanSegments(const QList<ChartBinaryTradeSpan>& spans, const ChartPriceToY& priceToY,
                                            const ChartTimeToX& timeToX, QSizeF size) {
    QList<BinarySpanSegment> segments;
    if (!usable(size))
        return segments;
    for (const ChartBinaryTradeSpan& span : spans) {
        // Written as a negated comparison so that a NaN entry price is skipped too.
        if (!(span.entryPrice > 0) || span.openEpochMs < 1)
            continue;
        const std::optional<double> y = finite(priceToY(span.entryPrice));
        const std::optional<double> x1 = finite(timeToX(span.openEpochMs));
        if (!y || !x1)
            continue;
        BinarySpanSegment segment;
        segment.tradeId = span.tradeId;
        segment.up = span.isUp;
        // The line stays 8 inside the top and bottom edges, so a trade whose entry price is
        // scrolled out of view is still marked at the nearer edge.
        segment.y = clampTo(*y, 8, size.height() - 8);
        segment.x1 = std::clamp(*x1, 0.0, size.width());
        const std::optional<double> x2 = finite(timeToX(span.expiryEpochMs));
        // Without a position for the expiry the segment shrinks to its opening point: no line and
        // a single node.
        segment.x2 = x2 ? std::clamp(*x2, 0.0, size.width()) : segment.x1;
        // Measured after clamping, so two ends beyond the same edge collapse into one node there.
        // Ends 0.5 apart give one node, 1.5 apart a line with one node, and 2 apart a line with
        // both nodes.
        segment.drawLine = std::abs(segment.x2 - segment.x1) >= 1;
        segment.secondNode = std::abs(segment.x2 - segment.x1) >= 2;
        segments.append(segment);
    }
    return segments;
}

// Places the pills in three passes: keep the spans whose entry price has a y, sort them from top
// to bottom, then merge near neighbours into shared rows. The opening time is optional here,
// unlike for the lines, so a trade can have a pill without a line.
QList<BinaryPnlBand> binaryPnlBands(const QList<ChartBinaryTradeSpan>& spans, const ChartPriceToY& priceToY,
                                    const ChartTimeToX& timeToX, QSizeF size, double livePrice) {
    struct Kept {
        // Points into the caller's list, which outlives this call; the bands returned hold copies
        // only.
        const ChartBinaryTradeSpan* span;
        double y;
        std::optional<double> startX;
    };
    QList<BinaryPnlBand> bands;
    if (!usable(size))
        return bands;
    QList<Kept> kept;
    for (const ChartBinaryTradeSpan& span : spans) {
        if (!(span.entryPrice > 0))
            continue;
        if (const std::optional<double> y = finite(priceToY(span.entryPrice)))
            kept.append(Kept{&span, *y, finite(timeToX(span.openEpochMs))});
    }
    // Equal heights are ordered by trade id, as std::sort keeps no order among equals and pills of
    // trades with the same entry could otherwise swap places between repaints.
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.y != b.y ? a.y < b.y : a.span->tradeId < b.span->tradeId; });
    QList<QList<Kept>> groups;
    for (const Kept& entry : kept) {
        // The distance is taken from the group's first entry, not its last, so a chain of close
        // entries can't grow without limit. Heights 100, 110 and 118 give the groups {100, 110}
        // and {118}, since 118 is 18 away from 100.
        if (!groups.isEmpty() && std::abs(entry.y - groups.last().first().y) <= 14)
            groups.last().append(entry);
        else
            groups.append(QList<Kept>{entry});
    }
    std::optional<double> previousTop;
    for (const QList<Kept>& group : groups) {
        double mean = 0;
        for (const Kept& entry : group)
            mean += entry.y;
        mean /= group.size();
        double top = mean - kPillHeight / 2;
        // Pushes a row down until it clears the one above by 4. Continuing the example, the means
        // 105 and 118 give tops 94 and 107, and the second is moved to 94 + 22 + 4 = 120.
        if (previousTop)
            top = std::max(top, *previousTop + kPillHeight + 4);
        top = clampTo(top, 8, size.height() - 30);
        previousTop = top;
        BinaryPnlBand band;
        band.top = top;
        for (const Kept& entry : group) {
            band.labels.append(binarySpanLivePnlLabel(*entry.span, livePrice));
            band.up.append(entry.span->isUp);
        }
        // Gaps lie only between pills, so two pills take 72 * 2 + 4 = 148. The painter steps by
        // the same pill width and gap, so the two must change together.
        const double rowWidth = kPillWidth * group.size() + 4 * (group.size() - 1);
        // The row is aligned to the opening of its lowest entry, the last after sorting. With that
        // at x 300 and two pills, the row starts at 300 - 148 - 6 = 146 and ends 6 before the line
        // begins. An opening outside the visible range sends the row towards the right edge
        // instead.
        const std::optional<double> startX = group.last().startX;
        if (startX && *startX > 8 && *startX < size.width())
            band.left = clampTo(*startX - rowWidth - 6, 8, size.width() - 24);
        else
            band.left = size.width() - 72 - rowWidth;
        bands.append(band);
    }
    return bands;
}

// Gives one placement for each result, in the same order, even when its time or price has no
// position; refresh() pairs the close buttons with the results by index.
QList<BinaryResultPlacement> binaryResultPlacements(const QList<ChartBinaryTradeResult>& results,
                                                    const ChartPriceToY& priceToY, const ChartTimeToX& timeToX,
                                                    QSizeF size) {
    QList<BinaryResultPlacement> placements;
    if (!usable(size))
        return placements;
    for (const ChartBinaryTradeResult& result : results) {
        BinaryResultPlacement placed;
        placed.tradeId = result.tradeId;
        placed.won = result.won;
        placed.moneyText = binaryResultMoneyText(result);
        const std::optional<double> x = finite(timeToX(result.settledEpochMs));
        // A settlement time without a position puts the guide 120 from the right edge, or at 16 in
        // a narrow layer.
        placed.x = x ? clampTo(*x, 16, size.width() - 16) : std::max(16.0, size.width() - 120);
        // The entry price stands in when there is no positive exit price; if that has no position
        // either, the guide runs through the middle of the height.
        const double price = result.exitPrice > 0 ? result.exitPrice : result.entryPrice;
        const std::optional<double> y = finite(priceToY(price));
        placed.y = y ? clampTo(*y, 16, size.height() - 16) : size.height() / 2;
        // The card goes to the left of the guide once it fits there: 168 + 8 = 176 for card and
        // pointer, plus a 16 margin, makes 192. At x 300 the card spans 124 to 292 and its pointer
        // ends at 300; at x 100 it starts at 108 and points left.
        placed.pointerOnRight = placed.x > 192;
        double left = placed.pointerOnRight ? placed.x - (kCardWidth + 8) : placed.x + 8;
        left = clampTo(left, 8, size.width() - (kCardWidth + 8));
        // Half the card's height is 32, so the card is centred on the guide point until an edge
        // stops it; 72 is its height plus a margin of 8.
        const double top = clampTo(placed.y - 32, 8, size.height() - 72);
        placed.card = QRectF(left, top, kCardWidth, kCardHeight);
        placements.append(placed);
    }
    return placements;
}

ChartBinaryTradeOverlay* ChartBinaryTradeOverlay::attach(TradingChartView* chart) {
    auto* overlay = new ChartBinaryTradeOverlay(chart);
    chart->addOverlayLayer(overlay);
    return overlay;
}

ChartBinaryTradeOverlay::ChartBinaryTradeOverlay(TradingChartView* chart) : QWidget(chart), m_chart(chart) {
    setObjectName(QStringLiteral("chart_binary_overlay"));
    // This setting covers child widgets as well, so a close button placed inside the layer would
    // get no clicks; that is why the buttons are children of the chart.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(chart, &TradingChartView::overlaysTick, this, &ChartBinaryTradeOverlay::refresh);
}

void ChartBinaryTradeOverlay::refresh() {
    // The close buttons sit on the chart itself, above the layers, so that only they take clicks.
    const TradingChartInputs& inputs = m_chart->inputs();
    const QList<BinaryResultPlacement> results = binaryResultPlacements(
        inputs.binaryTradeResults, [this](double p) { return m_chart->yFromPrice(p); },
        [this](qint64 t) { return m_chart->xFromEpoch(t); }, QSizeF(size()));
    // The buttons form a pool matched to the number of results: surplus ones are deleted from the
    // end, missing ones are added, and the rest are reused.
    while (m_closeButtons.size() > results.size())
        delete m_closeButtons.takeLast();
    while (m_closeButtons.size() < results.size()) {
        auto* close = new QToolButton(m_chart);
        close->setObjectName(QStringLiteral("chart_binary_result_close"));
        close->setToolTip(QStringLiteral("Close"));
        close->setAccessibleName(QStringLiteral("Close"));
        AppFonts::showIcon(close, IconGlyph::close, 14);
        close->setAutoRaise(true);
        close->setFixedSize(22, 22);
        close->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"));
        m_closeButtons.append(close);
    }
    for (int i = 0; i < results.size(); ++i) {
        QToolButton* close = m_closeButtons[i];
        // Cards are in the layer's coordinates and the buttons in the chart's, hence the shift by
        // the layer's position.
        const QRectF card = results[i].card.translated(pos());
        close->move(int(card.right() - 26), int(card.top() + 4));
        // A reused button may still carry the trade id of an earlier tick. Without dropping that
        // connection, each tick would add another and one click would dismiss several times,
        // possibly for other trades.
        close->disconnect();
        const QString id = results[i].tradeId;
        connect(close, &QToolButton::clicked, this, [this, id] {
            if (m_dismiss)
                m_dismiss(id);
        });
        close->show();
        // Buttons and layer are siblings under the chart, so the stacking order decides which is
        // on top.
        close->raise();
    }
    update();
}

// Paints from back to front: span lines, pills, then result guides and cards, so a card covers the
// pills beneath it.
void ChartBinaryTradeOverlay::paintEvent(QPaintEvent*) {
    const TradingChartInputs& inputs = m_chart->inputs();
    if (inputs.binaryTradeSpans.isEmpty() && inputs.binaryTradeResults.isEmpty())
        return;
    const ChartPriceToY priceToY = [this](double p) { return m_chart->yFromPrice(p); };
    const ChartTimeToX timeToX = [this](qint64 t) { return m_chart->xFromEpoch(t); };
    const QSizeF area(size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    for (const BinarySpanSegment& segment : binarySpanSegments(inputs.binaryTradeSpans, priceToY, timeToX, area)) {
        const QColor colour = segment.up ? kUp : kDown;
        if (segment.drawLine) {
            painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(std::min(segment.x1, segment.x2), segment.y),
                             QPointF(std::max(segment.x1, segment.x2), segment.y));
        }
        drawNode(painter, QPointF(segment.x1, segment.y), colour);
        if (segment.secondNode)
            drawNode(painter, QPointF(segment.x2, segment.y), colour);
    }

    QFont pillFont = painter.font();
    pillFont.setPixelSize(11);
    pillFont.setBold(true);
    for (const BinaryPnlBand& band :
         binaryPnlBands(inputs.binaryTradeSpans, priceToY, timeToX, area, m_chart->livePrice())) {
        double left = band.left;
        for (int i = 0; i < band.labels.size(); ++i) {
            QColor colour = band.up[i] ? kUp : kDown;
            colour.setAlphaF(0.92);
            const QRectF pill(left, band.top, kPillWidth, kPillHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
            const QRectF disc(pill.left() + 3, pill.top() + 3, 16, 16);
            painter.setBrush(Qt::white);
            painter.drawEllipse(disc);
            SvgIcon::paintGlyph(painter, disc,
                                band.up[i] ? QStringLiteral("arrow_drop_up") : QStringLiteral("arrow_drop_down"), 16,
                                band.up[i] ? kUp : kDown);
            painter.setFont(pillFont);
            painter.setPen(Qt::white);
            // The text starts 4 after the disc and stops 4 before the pill's end, leaving 72 - 19
            // - 8 = 45; longer amounts are elided.
            const QRectF text(disc.right() + 4, pill.top(), pill.right() - disc.right() - 8, kPillHeight);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(band.labels[i], Qt::ElideRight, int(text.width())));
            left += kPillWidth + 4;
        }
    }

    QFont caption = painter.font();
    caption.setPixelSize(10);
    caption.setBold(true);
    QFont money = painter.font();
    money.setPixelSize(18);
    money.setWeight(QFont::ExtraBold);
    for (const BinaryResultPlacement& result :
         binaryResultPlacements(inputs.binaryTradeResults, priceToY, timeToX, area)) {
        const QColor colour = result.won ? kUp : kLoss;
        QColor dashed(255, 255, 255, int(0.72 * 255));
        QPen dash(dashed, 1.2);
        // Qt counts dash lengths in pen widths, so dividing by 1.2 gives dashes of 5 and gaps of 4
        // pixels.
        dash.setDashPattern({5 / 1.2, 4 / 1.2});
        painter.setPen(dash);
        painter.drawLine(QPointF(0, result.y), QPointF(area.width(), result.y));
        QColor line = colour;
        line.setAlphaF(0.95);
        painter.setPen(QPen(line, 1.5));
        painter.drawLine(QPointF(result.x, 0), QPointF(result.x, area.height()));
        drawNode(painter, QPointF(result.x, result.y), colour);

        // The guide's pen is still set and would outline the card and its pointer.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(result.card, 8, 8);
        QPainterPath pointer;
        const double midY = result.card.top() + kCardHeight / 2;
        if (result.pointerOnRight) {
            pointer.moveTo(result.card.right(), midY - 7);
            pointer.lineTo(result.card.right() + 8, midY);
            pointer.lineTo(result.card.right(), midY + 7);
        } else {
            pointer.moveTo(result.card.left(), midY - 7);
            pointer.lineTo(result.card.left() - 8, midY);
            pointer.lineTo(result.card.left(), midY + 7);
        }
        pointer.closeSubpath();
        painter.drawPath(pointer);
        painter.setPen(Qt::white);
        painter.setFont(caption);
        // The right inset of 30 keeps the caption clear of the close button, whose left side is 26
        // from the card's edge.
        painter.drawText(result.card.adjusted(10, 6, -30, 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("RESULT (P/L)"));
        QPen strip(QColor(255, 255, 255, int(0.7 * 255)), 1);
        strip.setDashPattern({3, 3});
        painter.setPen(strip);
        painter.drawLine(QPointF(result.card.left() + 10, result.card.top() + 27),
                         QPointF(result.card.right() - 10, result.card.top() + 27));
        painter.setPen(Qt::white);
        painter.setFont(money);
        const QRectF moneyArea = result.card.adjusted(10, 30, -10, -4);
        painter.drawText(moneyArea, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(result.moneyText, Qt::ElideRight, int(moneyArea.width())));
    }
}

} // namespace brakenvale
