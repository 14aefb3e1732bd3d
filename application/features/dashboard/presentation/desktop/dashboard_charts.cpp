/*
 * Paints the dashboard's three charts and animates them through a common base widget. A setter
 * stores the new data, restarts the growth from zero when its key has changed, and asks for a
 * repaint; each animation step then updates a value and repaints again. The paint handlers work
 * out the layout afresh from the data, the widget size and the current growth. The mouse handlers
 * repeat that layout to find the item under the cursor and pass its index to the base, which fades
 * the hover marks in. Layout changes must therefore reach painting and hit-testing together.
 */
#include "features/dashboard/presentation/desktop/dashboard_charts.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/dashboard_motion.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brakenvale {

namespace {

// Pixels kept free around the trade chart's plot, used alike by its painting and its hit test. The
// weekly chart shares the legend height but has its own margins in plotRect.
constexpr double kChartLeftAxis = 34;
constexpr double kChartBottomAxis = 30;
constexpr double kLegendHeight = 34;

// With a caption the two texts are centred in boxes cut by 24 pixels at the bottom and at the top,
// which puts them 12 pixels above and below the middle. Without one the message sits in the
// middle.
void paintChartEmpty(QPainter& p, const QRectF& box, const DashboardColors& colors, const QString& caption = {}) {
    p.setPen(colors.muted);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    QRectF area = box;
    if (!caption.isEmpty()) {
        p.drawText(area.adjusted(0, 0, 0, -24), Qt::AlignCenter, caption);
        area.adjust(0, 24, 0, 0);
    }
    font.setBold(false);
    p.setFont(font);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("Nothing to show yet"));
}

// Leaves its 11 pixel font and its last pen on the painter, so callers set their own before
// drawing on.
void paintChartAxes(QPainter& p, const QRectF& plot, const DashboardChartScale& scale, const DashboardColors& colors,
                    double leftWidth) {
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (double tick : dashboardAxisTicks(scale)) {
        // Painter coordinates grow downwards, so values are subtracted from the bottom: 0 lies on
        // the base line and maxY on the plot's top edge.
        const double y = plot.bottom() - tick / scale.maxY * plot.height();
        p.setPen(colors.muted);
        p.drawText(QRectF(plot.left() - leftWidth, y - 8, leftWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   dashboardAxisLabel(tick));
        // Dashed lines mark multiples of the interval. A top of 13.2 over a step of 3 gets its
        // label but no line, as fmod leaves 1.2. Zero is left out because the solid base line is
        // drawn there below.
        if (std::fmod(tick, scale.interval) < 1e-9 && tick > 0) {
            QPen dash(colors.grid, 1);
            dash.setDashPattern({4, 6});
            p.setPen(dash);
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
    p.setPen(QPen(colors.grid, 1));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
}

// Mixes each channel in a straight line, alpha included: t = 0 gives `from` and t = 1 gives `to`.
// Values of t between these keep the channels in the range fromRgbF accepts.
QColor blendDashboardColors(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// `anchor` is the point being explained. The box is 40 pixels high and its lower edge starts 16
// pixels above that point.
void paintChartTooltip(QPainter& p, const QRectF& bounds, QPointF anchor, const QString& top, const QString& bottom,
                       const QColor& fill) {
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const double w = std::min(120.0, std::max(metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom)) + 24);
    QRectF box(anchor.x() - w / 2, anchor.y() - 16 - 40, w, 40);
    // The box slides back inside `bounds` rather than being cut off, so near the top it may cover
    // its anchor: at y = 30 the box would start at -26 and is moved to 0.
    box.moveLeft(std::clamp(box.left(), bounds.left(), bounds.right() - w));
    box.moveTop(std::clamp(box.top(), bounds.top(), bounds.bottom() - box.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    QColor faint(Qt::white);
    faint.setAlphaF(0.8);
    p.setPen(faint);
    QFont small = font;
    small.setPixelSize(10);
    p.setFont(small);
    p.drawText(box.adjusted(4, 4, -4, -20), Qt::AlignCenter, top);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(box.adjusted(4, 18, -4, -4), Qt::AlignCenter, bottom);
}

// One colour serves three times: faint as the fill, at a quarter strength as the edge and in full
// as the dot. The caller's own colour stays as it was, since the alphas are set on copies.
void paintChartPill(QPainter& p, QRectF box, const QColor& colour, const QString& label, const QString& value,
                    const DashboardColors& colors) {
    QColor fill = colour;
    fill.setAlphaF(colors.pillFill);
    QColor edge = colour;
    edge.setAlphaF(0.25);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(box.left() + 5, box.center().y() - 10, 20, 20));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colors.muted);
    // Label and value share this area, one aligned left and one right. It starts at 30 to clear
    // the dot, which ends at 25.
    const QRectF text = box.adjusted(30, 0, -8, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
    p.setPen(colors.text);
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, value);
}

} // namespace

// Subclasses choose the two durations in milliseconds. Growth is only set up here; the first
// regrow starts it.
DashboardChartBase::DashboardChartBase(int growthMs, int hoverMs, QWidget* parent)
    : QWidget(parent), m_growth(new QVariantAnimation(this)), m_hoverFade(new DashboardTween(
                                                                  hoverMs, [this] { update(); }, this)) {
    // Without tracking, Qt sends move events only while a button is held, and plain hovering would
    // find nothing.
    setMouseTracking(true);
    m_growth->setStartValue(0.0);
    m_growth->setEndValue(1.0);
    m_growth->setDuration(growthMs);
    m_growth->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_growth, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

// Jumps to the final picture: full growth, the hover fade at its target and each registered tween
// at its own.
void DashboardChartBase::finishAnimations() {
    if (m_growth->state() == QAbstractAnimation::Running)
        m_growth->setCurrentTime(m_growth->duration());
    // Set by hand as well, because a growth that is not running sends no last value.
    m_progress = 1;
    m_hoverFade->finish();
    for (DashboardTween* tween : std::as_const(m_tweens))
        tween->finish();
    update();
}

double DashboardChartBase::hoverFade() const {
    return m_hoverFade->value();
}

// Tweens must be made here to be known to finishAnimations. Each of them repaints the chart as it
// moves, and the widget is passed as its parent.
DashboardTween* DashboardChartBase::addTween(int durationMs) {
    auto* tween = new DashboardTween(
        durationMs, [this] { update(); }, this);
    m_tweens.append(tween);
    return tween;
}

// An unchanged key leaves the growth alone, so handing over the same values again neither restarts
// nor disturbs a running one. When m_key holds nothing yet, the call counts as a change.
void DashboardChartBase::regrow(size_t key) {
    if (m_key && *m_key == key)
        return;
    m_key = key;
    m_progress = 0;
    // Starting an animation that is already running does nothing in Qt, so it is stopped first to
    // begin again from 0.
    m_growth->stop();
    m_growth->start();
}

// An index of -1 means that nothing is hovered. The early return matters because mouse moves come
// in a stream: without it the fade would restart with each move over the same item.
void DashboardChartBase::setHovered(int index) {
    if (index == m_hovered)
        return;
    m_hovered = index;
    // The marks of a newly hovered item fade in from nothing.
    m_hoverFade->finish();
    // Finishing with target 0 puts the fade there at once, and the next target lets it run up to
    // 1. For -1 there is no fade-out, since the painters test the index and drop the marks
    // straight away.
    if (index >= 0) {
        m_hoverFade->setTarget(0);
        m_hoverFade->finish();
        m_hoverFade->setTarget(1);
    }
    update();
}

// No move event arrives once the cursor is outside, so without this the last item would stay
// highlighted.
void DashboardChartBase::leaveEvent(QEvent* event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

// --- Trade reports ---

TradeReportsChart::TradeReportsChart(QWidget* parent) : DashboardChartBase(900, 180, parent) {
    setObjectName(QStringLiteral("trade_reports_chart"));
    // The loop variable is a reference to the pointer, so the new tween is stored in the array
    // itself.
    for (DashboardTween*& total : m_totals)
        total = addTween(900);
}

// In legend order: success, cancelled, deleted. The bars of a group run the other way round.
QList<double> TradeReportsChart::shownTotals() const {
    return {m_totals[0]->value(), m_totals[1]->value(), m_totals[2]->value()};
}

// Drives two animations. The bars grow again from zero if a value changed, while the legend totals
// run on from the number now shown. Labels are not part of the key, so rows that differ only in
// their labels are repainted without growing.
void TradeReportsChart::setRows(QList<TradeReportData> rows) {
    m_rows = std::move(rows);
    QList<double> values;
    for (const TradeReportData& r : std::as_const(m_rows))
        values << r.deleted << r.cancelled << r.success;
    regrow(dashboardValuesKey(values));
    double totals[3] = {0, 0, 0};
    for (const TradeReportData& r : std::as_const(m_rows)) {
        totals[0] += r.success;
        totals[1] += r.cancelled;
        totals[2] += r.deleted;
    }
    for (int i = 0; i < 3; ++i)
        m_totals[i]->setTarget(totals[i]);
    update();
}

// Draws from back to front: legend, axes, then each group with its tracks, bars and label, and the
// tooltip at the end. Colours are looked up at each paint, so a repaint after a theme change
// already uses the new ones.
void TradeReportsChart::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const DashboardColors colors = DashboardColors::forTheme(palette);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_rows.isEmpty()) {
        paintChartEmpty(p, rect(), colors);
        return;
    }
    double maxBar = 0;
    double totals[3] = {0, 0, 0};
    for (const TradeReportData& r : std::as_const(m_rows)) {
        maxBar = std::max({maxBar, r.deleted, r.cancelled, r.success});
        totals[0] += r.success;
        totals[1] += r.cancelled;
        totals[2] += r.deleted;
    }
    // Legend: Success, Cancelled, Deleted.
    const QColor solids[3] = {colors.successBottom, colors.cancelledBottom, colors.deletedBottom};
    const char* names[3] = {"Success", "Cancelled", "Deleted"};
    // The 16 is the two gaps of 8 between three pills. A width of 400 gives pills of 128 that fill
    // the row; at 700 they stop at 150 and the row starts at 117.
    const double pillW = std::min(150.0, (width() - 16) / 3.0);
    const double legendLeft = (width() - 3 * pillW - 16) / 2;
    // The numbers come from the tweens and not from the rows, so they count towards a new total
    // and are rounded on the way.
    for (int i = 0; i < 3; ++i)
        paintChartPill(p, QRectF(legendLeft + i * (pillW + 8), 2, pillW, 28), solids[i], QString::fromLatin1(names[i]),
                       QString::number(std::llround(m_totals[i]->value())), colors);

    // Scaled to the largest single bar and not to a group's sum, as the bars stand side by side.
    const DashboardChartScale scale = dashboardChartScale(maxBar);
    const QRectF plot = QRectF(rect()).adjusted(kChartLeftAxis, kLegendHeight + 8, -4, -kChartBottomAxis);
    paintChartAxes(p, plot, scale, colors, kChartLeftAxis);
    const double rod = tradeRodWidthInPlot(width(), int(m_rows.size()), plot.width());
    const double space = tradeRodSpace();
    // Bar order is deleted, cancelled, success. The colours, the values, the tooltip's series
    // names and m_rod all rely on it, here and in mouseMoveEvent.
    const QColor tops[3] = {colors.deletedTop, colors.cancelledTop, colors.successTop};
    const QColor bottoms[3] = {colors.deletedBottom, colors.cancelledBottom, colors.successBottom};
    QFont label = p.font();
    label.setPixelSize(width() > 600 ? 12 : 11);
    for (qsizetype g = 0; g < m_rows.size(); ++g) {
        const TradeReportData& r = m_rows.at(g);
        const double values[3] = {r.deleted, r.cancelled, r.success};
        const double centre = plot.left() + tradeGroupCentre(int(g), int(m_rows.size()), plot.width());
        const double groupWidth = 3 * rod + 2 * space;
        for (int k = 0; k < 3; ++k) {
            const bool touched = hovered() == g && m_rod == k;
            const double w = touched ? rod + 3 : rod;
            // A touched bar is 3 pixels wider, and the last term moves it left by 1.5 so that it
            // grows evenly about its centre and its neighbours stay put.
            const double x = centre - groupWidth / 2 + k * (rod + space) + (rod - w) / 2;
            p.setPen(Qt::NoPen);
            p.setBrush(colors.barTrack);
            p.drawRoundedRect(QRectF(x, plot.top(), w, plot.height()), 7, 7);
            // A value of 50 under a top of 60 fills 200 of 240 pixels when fully grown and 100 at
            // half growth. The track is painted before this, so a zero bar still shows its place.
            const double h = values[k] * progress() / scale.maxY * plot.height();
            if (h <= 0)
                continue;
            QLinearGradient fill(0, plot.bottom() - h, 0, plot.bottom());
            QColor top = tops[k];
            QColor bottom = bottoms[k];
            // While one bar is touched the others fade to 45 percent, those in its own group
            // included.
            if (hovered() >= 0 && !touched) {
                top.setAlphaF(0.45);
                bottom.setAlphaF(0.45);
            }
            fill.setColorAt(0, top);
            fill.setColorAt(1, bottom);
            QPainterPath bar;
            const QRectF box(x, plot.bottom() - h, w, h);
            // The corner may be no larger than half the width or the whole height; a bar 3 pixels
            // high gets a radius of 3, and its curve does not run below the base line.
            const double radius = std::min(7.0, std::min(w / 2, h));
            // Traced by hand because only the upper corners are rounded; the foot stays square on
            // the base line.
            bar.moveTo(box.bottomLeft());
            bar.lineTo(box.left(), box.top() + radius);
            bar.quadTo(box.topLeft(), QPointF(box.left() + radius, box.top()));
            bar.lineTo(box.right() - radius, box.top());
            bar.quadTo(box.topRight(), QPointF(box.right(), box.top() + radius));
            bar.lineTo(box.bottomRight());
            bar.closeSubpath();
            p.setBrush(fill);
            if (touched) {
                QColor border(Qt::white);
                border.setAlphaF(0.7);
                p.setPen(QPen(border, 1.2));
            }
            p.drawPath(bar);
        }
        label.setBold(hovered() == g);
        p.setFont(label);
        // The touched group's label turns from muted to the text colour as the hover fades in.
        p.setPen(hovered() == g ? blendDashboardColors(colors.muted, colors.text, hoverFade()) : colors.muted);
        p.drawText(QRectF(centre - 60, plot.bottom() + 8, 120, 18), Qt::AlignHCenter | Qt::AlignTop, r.label);
    }
    // Drawn after all groups so that no later bar covers it. The index is checked against the rows
    // because setRows leaves the hover as it was, and a shorter list may no longer have that
    // group.
    if (hovered() >= 0 && hovered() < m_rows.size() && m_rod >= 0) {
        const TradeReportData& r = m_rows.at(hovered());
        const double values[3] = {r.deleted, r.cancelled, r.success};
        const char* series[3] = {"Deleted", "Cancelled", "Success"};
        // The figure and the anchor both use the grown value, so the tooltip rises and counts with
        // its bar. The number is cut to an integer, not rounded.
        const double current = values[m_rod] * progress();
        const double centre = plot.left() + tradeGroupCentre(hovered(), int(m_rows.size()), plot.width());
        const double x = centre - (3 * rod + 2 * space) / 2 + m_rod * (rod + space) + rod / 2;
        p.setOpacity(hoverFade());
        paintChartTooltip(p, rect(), QPointF(x, plot.bottom() - current / scale.maxY * plot.height()), r.label,
                          QString::fromLatin1(series[m_rod]) + QStringLiteral(": ") +
                              QString::number(qint64(std::trunc(current))),
                          bottoms[m_rod]);
        // The painter is put back to full opacity, since the fade was meant for the tooltip alone.
        p.setOpacity(1);
    }
}

// Rebuilds paintEvent's plot, rod width, scale and group centres; a change to one must be made in
// the other, or the cursor will pick bars beside the ones on screen.
void TradeReportsChart::mouseMoveEvent(QMouseEvent* event) {
    const QRectF plot = QRectF(rect()).adjusted(kChartLeftAxis, kLegendHeight + 8, -4, -kChartBottomAxis);
    const double rod = tradeRodWidthInPlot(width(), int(m_rows.size()), plot.width());
    const double space = tradeRodSpace();
    double maxBar = 0;
    for (const TradeReportData& r : std::as_const(m_rows))
        maxBar = std::max({maxBar, r.deleted, r.cancelled, r.success});
    const DashboardChartScale scale = dashboardChartScale(maxBar);
    const QPointF at = event->position();
    for (qsizetype g = 0; g < m_rows.size(); ++g) {
        const double values[3] = {m_rows.at(g).deleted, m_rows.at(g).cancelled, m_rows.at(g).success};
        const double centre = plot.left() + tradeGroupCentre(int(g), int(m_rows.size()), plot.width());
        for (int k = 0; k < 3; ++k) {
            const double x = centre - (3 * rod + 2 * space) / 2 + k * (rod + space);
            // Includes the growth, so the area that reacts is the bar as it stands now and not its
            // final height.
            const double h = values[k] * progress() / scale.maxY * plot.height();
            // Within 4 pixels of the bar itself; the track behind it does not count.
            if (QRectF(x - 4, plot.bottom() - h - 4, rod + 8, h + 8).contains(at) && h > 0) {
                // The rod is stored before the group is announced. Moving to another rod of the
                // same group leaves the index unchanged and setHovered returns early, so the
                // repaint after it is what moves the highlight.
                m_rod = k;
                setHovered(int(g));
                update();
                return;
            }
        }
    }
    m_rod = -1;
    setHovered(-1);
}

// --- Weekly progress ---

WeeklyProgressChart::WeeklyProgressChart(QWidget* parent) : DashboardChartBase(1000, 150, parent) {
    setObjectName(QStringLiteral("weekly_progress_chart"));
    for (DashboardTween*& figure : m_figures)
        figure = addTween(900);
}

// Total, peak and average as they stand in the running tweens, which differ from the final figures
// until those end.
QList<double> WeeklyProgressChart::shownFigures() const {
    return {m_figures[0]->value(), m_figures[1]->value(), m_figures[2]->value()};
}

void WeeklyProgressChart::setPoints(QList<WeeklyProgressData> points) {
    m_points = std::move(points);
    QList<double> values;
    for (const WeeklyProgressData& d : std::as_const(m_points))
        values << d.value;
    regrow(dashboardValuesKey(values));
    // Total, peak (the first largest) and average; each runs from its shown value to the new one.
    double total = 0;
    // Starts from the first value and not from 0, so a week of losses reports its smallest loss as
    // the peak. Values 2, 6 and 4 give a total of 12, a peak of 6 and an average of 4.
    double peak = m_points.isEmpty() ? 0 : m_points.first().value;
    for (const WeeklyProgressData& d : std::as_const(m_points)) {
        total += d.value;
        peak = std::max(peak, d.value);
    }
    m_figures[0]->setTarget(total);
    m_figures[1]->setTarget(peak);
    m_figures[2]->setTarget(m_points.isEmpty() ? 0 : total / double(m_points.size()));
    update();
}

// The one source of the plot area for painting and hit-testing. The 42 on the left is also the
// label width handed to paintChartAxes.
QRectF WeeklyProgressChart::plotRect() const {
    return QRectF(rect()).adjusted(42, kLegendHeight + 8, -8, -28);
}

// Paints in layers: pills, axes, shaded area, drop lines, curve, markers, labels and the hover
// marks on top. The order lets the markers hide the curve's joints.
void WeeklyProgressChart::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const DashboardColors colors = DashboardColors::forTheme(palette);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_points.isEmpty()) {
        paintChartEmpty(p, rect(), colors);
        return;
    }
    // The strict comparison keeps the first of equal peaks, so 3, 7, 7 names the second point.
    int peak = 0;
    double maxValue = m_points.first().value;
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        if (m_points.at(i).value > maxValue) {
            maxValue = m_points.at(i).value;
            peak = int(i);
        }
    }
    const double pillW = std::min(170.0, (width() - 16) / 3.0);
    const double left = (width() - 3 * pillW - 16) / 2;
    paintChartPill(p, QRectF(left, 2, pillW, 28), colors.accent, QStringLiteral("Total"),
                   QString::number(m_figures[0]->value(), 'f', 1), colors);
    paintChartPill(p, QRectF(left + pillW + 8, 2, pillW, 28), colors.weekly2,
                   QStringLiteral("Peak · ") + m_points.at(peak).label, QString::number(m_figures[1]->value(), 'f', 1),
                   colors);
    paintChartPill(p, QRectF(left + 2 * (pillW + 8), 2, pillW, 28), colors.weekly1, QStringLiteral("Avg"),
                   QString::number(m_figures[2]->value(), 'f', 1), colors);

    // With no value above 0 the scale falls back to a top of 100.
    const DashboardChartScale scale = dashboardChartScale(std::max(0.0, maxValue));
    const QRectF plot = plotRect();
    paintChartAxes(p, plot, scale, colors, 42);
    const int n = int(m_points.size());
    QList<QPointF> at;
    // Negative values are drawn on the base line, while the pills and the tooltip keep their sign.
    for (int i = 0; i < n; ++i)
        at.append(
            QPointF(plot.left() + weeklyPointX(i, n, plot.width()),
                    plot.bottom() - std::max(0.0, m_points.at(i).value) * progress() / scale.maxY * plot.height()));
    QPainterPath line(at.first());
    for (int i = 1; i < n; ++i) {
        // Both control points lie level with their own end point, so the curve leaves and arrives
        // flat and does not pass above the higher point or below the lower one between them.
        const double dx = (at[i].x() - at[i - 1].x()) * 0.32;
        line.cubicTo(QPointF(at[i - 1].x() + dx, at[i - 1].y()), QPointF(at[i].x() - dx, at[i].y()), at[i]);
    }
    // A copy is led down to the base line and closed for filling. The original stays open, because
    // its outline is stroked later.
    QPainterPath area = line;
    area.lineTo(at.last().x(), plot.bottom());
    area.lineTo(at.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient shade(0, plot.top(), 0, plot.bottom());
    QColor shadeTop = colors.weekly1;
    shadeTop.setAlphaF(colors.areaShade);
    QColor clear = colors.weekly1;
    clear.setAlphaF(0);
    shade.setColorAt(0, shadeTop);
    shade.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(area);
    // Each point gets a line to the base that fades downwards. With a single point there is no
    // curve to draw, so this line and the marker are made heavier.
    for (int i = 0; i < n; ++i) {
        QLinearGradient drop(0, at[i].y(), 0, plot.bottom());
        QColor a = colors.weekly1;
        a.setAlphaF(0.9);
        QColor b = colors.weekly1;
        b.setAlphaF(0.1);
        drop.setColorAt(0, a);
        drop.setColorAt(1, b);
        p.setPen(QPen(QBrush(drop), n == 1 ? 3 : 1.5));
        p.drawLine(at[i], QPointF(at[i].x(), plot.bottom()));
    }
    QLinearGradient stroke(plot.topLeft(), plot.topRight());
    stroke.setColorAt(0, colors.weekly0);
    stroke.setColorAt(0.5, colors.weekly1);
    stroke.setColorAt(1, colors.weekly2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(stroke), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(line);
    const double radius = n == 1 ? 6 : 4;
    for (int i = 0; i < n; ++i) {
        p.setPen(QPen(colors.weekly1, n == 1 ? 3 : 2.5));
        // Filled with the card's colour, the markers look like open rings and cover the lines that
        // run beneath them.
        p.setBrush(colors.cardFill);
        p.drawEllipse(at[i], radius, radius);
    }
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(colors.muted);
    for (int i = 0; i < n; ++i)
        p.drawText(QRectF(at[i].x() - 50, plot.bottom() + 8, 100, 16), Qt::AlignHCenter | Qt::AlignTop,
                   m_points.at(i).label);
    // Checked against the count, as setPoints does not clear the hover and the new list may be
    // shorter.
    if (hovered() >= 0 && hovered() < n) {
        const QPointF point = at[hovered()];
        QColor guide = colors.weekly1;
        guide.setAlphaF(0.5);
        QPen dash(guide, 1.2);
        dash.setDashPattern({4, 4});
        p.setPen(dash);
        p.drawLine(QPointF(point.x(), plot.bottom()), point);
        p.setPen(QPen(colors.cardFill, 3));
        p.setBrush(colors.weekly1);
        p.drawEllipse(point, 6, 6);
        p.setOpacity(hoverFade());
        // Shows the full value at once, even while the point is still rising to its place.
        paintChartTooltip(p, rect(), point, m_points.at(hovered()).label,
                          QString::number(m_points.at(hovered()).value, 'f', 1), colors.weekly1);
        p.setOpacity(1);
    }
}

// Only the horizontal distance counts, so the cursor may be at any height in the widget. The
// plot's left edge is taken off because weeklyPointX measures from there.
void WeeklyProgressChart::mouseMoveEvent(QMouseEvent* event) {
    const QRectF plot = plotRect();
    setHovered(weeklyPointNear(event->position().x() - plot.left(), int(m_points.size()), plot.width()));
}

// --- Symbol-wise ---

SymbolWiseChart::SymbolWiseChart(QWidget* parent) : DashboardChartBase(700, 160, parent) {
    setObjectName(QStringLiteral("symbol_wise_chart"));
}

// The growth key is a counter and not a hash of the values. A change of `topCount` alone repaints
// with more or fewer rows and does not replay the growth.
void SymbolWiseChart::setItems(QList<SymbolReportData> items, int topCount) {
    // Must be decided before the move below replaces the old list. A generation of 0 makes the
    // first call count as new even when the list is empty.
    const bool newList = items != m_items || m_generation == 0;
    m_items = std::move(items);
    m_topCount = topCount;
    if (newList) {
        // Every new report replays the intro and clears the hover.
        ++m_generation;
        setHovered(-1);
        regrow(size_t(m_generation));
    }
    update();
}

// Takes the first m_topCount items in the order given; nothing is sorted here. The ring, the list
// and the hover index all refer to this shortened list.
QList<SymbolReportData> SymbolWiseChart::shownItems() const {
    return m_items.size() > m_topCount ? m_items.mid(0, m_topCount) : m_items;
}

// Gives the largest centred square in the ring's share of the widget. Side by side at 672 by 300,
// the ring has (672 - 12) * 5 / 11 = 300 pixels and the list starts at 312; stacked, each takes
// half the height less the gap of 8.
QRectF SymbolWiseChart::donutRect() const {
    const QRectF all = rect();
    QRectF area = sideBySide() ? QRectF(all.left(), all.top(), (all.width() - 12) * 5 / 11, all.height())
                               : QRectF(all.left(), all.top(), all.width(), (all.height() - 8) / 2);
    const double side = std::min(area.width(), area.height());
    return QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
}

// Repeats donutRect's split, so the 5 / 11 share and the gaps must be changed in both or the ring
// and the list will overlap.
QRectF SymbolWiseChart::listRect() const {
    const QRectF all = rect();
    if (sideBySide()) {
        const double donutW = (all.width() - 12) * 5 / 11;
        return QRectF(all.left() + donutW + 12, all.top() + 4, all.width() - donutW - 12, all.height() - 8);
    }
    const double half = (all.height() - 8) / 2;
    return QRectF(all.left(), all.top() + half + 8, all.width(), half);
}

// Draws the ring and its centre text first, then the clipped list. Hovering a row also lifts its
// slice and turns the centre from the net figure to that symbol.
void SymbolWiseChart::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const DashboardColors colors = DashboardColors::forTheme(palette);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<SymbolReportData> shown = shownItems();
    if (shown.isEmpty()) {
        paintChartEmpty(p, rect(), colors, QStringLiteral("Top %1 symbols").arg(m_topCount));
        return;
    }
    // The sum covers the shown items alone, so it changes with the top count.
    double net = 0;
    double maxShare = 0;
    QList<double> magnitudes;
    for (const SymbolReportData& item : shown) {
        net += item.value;
        maxShare = std::max(maxShare, item.percentage);
        magnitudes.append(std::fabs(item.value));
    }
    const QRectF square = donutRect();
    const double side = square.width();
    const double thickness = 0.13 * side;
    // The radius runs to the middle of the stroke, so half the thickness comes off along with a
    // margin of 6. A side of 200 gives a thickness of 26 and a radius of 81.
    const double radius = side / 2 - thickness / 2 - 6;
    const QPointF centre = square.center();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colors.track, thickness, Qt::SolidLine, Qt::FlatCap));
    // The full ring lies beneath the slices and shows through their gaps and wherever they have
    // not yet grown.
    p.drawEllipse(centre, radius, radius);
    for (const DonutArc& arc : donutArcs(magnitudes, progress())) {
        const bool lifted = arc.index == hovered();
        // The index is the item's place in the list, so a slice and its row share a colour even if
        // a smaller slice was left out.
        QColor colour = DashboardColors::slice(arc.index);
        if (hovered() >= 0 && !lifted)
            colour.setAlphaF(0.35);
        const double r = lifted ? radius + 4 : radius;
        p.setPen(QPen(colour, lifted ? thickness + 6 : thickness, Qt::SolidLine, Qt::FlatCap));
        // Qt angles: sixteenths of a degree, counter-clockwise from three o'clock.
        const double startDeg = -arc.start * 180 / std::numbers::pi;
        // Negated because donutArcs runs clockwise: its start of -90 degrees becomes +90, twelve
        // o'clock in Qt, and a quarter slice becomes -90 degrees, or -1440 sixteenths.
        const double spanDeg = -arc.span * 180 / std::numbers::pi;
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), int(startDeg * 16), int(spanDeg * 16));
    }
    const bool hasHover = hovered() >= 0 && hovered() < shown.size();
    const double amount = hasHover ? shown.at(hovered()).value : net;
    const QRectF inner = square.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colors.muted);
    p.drawText(QRectF(inner.left(), inner.center().y() - 30, inner.width(), 14), Qt::AlignCenter,
               (hasHover ? shown.at(hovered()).name : QStringLiteral("NET P&L")).toUpper());
    font.setPixelSize(18);
    p.setFont(font);
    // Figures in the text tones of gain and loss, deep enough to read on the card.
    p.setPen(palette.role(amount < 0 ? VisualRole::negative : VisualRole::accentText));
    p.drawText(QRectF(inner.left(), inner.center().y() - 14, inner.width(), 24), Qt::AlignCenter,
               formatDashboardAmount(amount));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(colors.muted);
    p.drawText(QRectF(inner.left(), inner.center().y() + 12, inner.width(), 16), Qt::AlignCenter,
               hasHover ? realToFixed(shown.at(hovered()).percentage) + QStringLiteral("%")
                        : QString::number(shown.size()) + QStringLiteral(" symbols"));

    const QRectF list = listRect();
    const double rowH = listRowHeight();
    // The list may have shrunk or the widget grown since the last scroll, and wheelEvent sets no
    // upper limit, so the offset is limited here. Twenty rows of 28 with gaps of 4 take 636
    // pixels; in a list 300 high the offset ends at 336.
    m_listOffset = std::clamp(m_listOffset, 0.0, std::max(0.0, shown.size() * (rowH + 4) - 4 - list.height()));
    p.save();
    // Cuts rows that are partly scrolled out at the list's edge; the restore after the loop lifts
    // the clip.
    p.setClipRect(list);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const SymbolReportData& item = shown.at(i);
        const QRectF row(list.left(), list.top() + i * (rowH + 4) - m_listOffset, list.width(), rowH);
        if (row.bottom() < list.top() || row.top() > list.bottom())
            continue;
        if (i == hovered()) {
            QColor backing = colors.track;
            backing.setAlphaF(backing.alphaF() * hoverFade());
            p.setPen(Qt::NoPen);
            p.setBrush(backing);
            p.drawRoundedRect(row, 8, 8);
        }
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(colors.muted);
        p.drawText(QRectF(row.left(), row.top(), 18, rowH), Qt::AlignCenter, QString::number(i + 1));
        p.setPen(Qt::NoPen);
        p.setBrush(DashboardColors::slice(int(i)));
        p.drawRoundedRect(QRectF(row.left() + 20, row.center().y() - 8, 8, 8), 3, 3);
        // Leaves 34 pixels on the left for rank and colour dot and 80 on the right for the
        // figures; longer names are elided to what remains.
        const QRectF name(row.left() + 34, row.top(), row.width() - 34 - 80, rowH / 2 + 2);
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(colors.text);
        p.drawText(name, Qt::AlignLeft | Qt::AlignBottom,
                   QFontMetricsF(font).elidedText(item.name, Qt::ElideRight, name.width()));
        const QRectF bar(name.left(), name.bottom() + 3, name.width(), 4);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.track);
        p.drawRoundedRect(bar, 3, 3);
        // Bars are relative to the largest share, so 5 percent beside a top of 40 fills an eighth.
        // At least 2 percent is filled to keep small shares visible, and the test avoids dividing
        // by zero.
        if (maxShare > 0) {
            p.setBrush(DashboardColors::slice(int(i)));
            p.drawRoundedRect(
                QRectF(bar.left(), bar.top(), bar.width() * std::clamp(item.percentage / maxShare, 0.02, 1.0), 4), 3,
                3);
        }
        const QRectF figures(row.right() - 78, row.top(), 74, rowH);
        p.setPen(palette.role(item.value < 0 ? VisualRole::negative : VisualRole::accentText));
        p.drawText(figures.adjusted(0, 0, 0, -rowH / 2), Qt::AlignRight | Qt::AlignBottom,
                   formatDashboardAmount(item.value));
        font.setPixelSize(9);
        p.setFont(font);
        p.setPen(colors.muted);
        p.drawText(figures.adjusted(0, rowH / 2, 0, 0), Qt::AlignRight | Qt::AlignTop,
                   realToFixed(item.percentage) + QStringLiteral("%"));
    }
    p.restore();
}

// Rows share the height left after the gaps, within 28 to 34 pixels: five rows in 200 would get
// 36.8 and are held to 34. Counting at least one row avoids a division by zero.
double SymbolWiseChart::listRowHeight() const {
    const qsizetype count = std::max<qsizetype>(1, shownItems().size());
    return std::clamp((listRect().height() - 4 * (count - 1)) / count, 28.0, 34.0);
}

// Outside the list the event goes to the base class, which ignores it so that a parent can scroll
// instead.
void SymbolWiseChart::wheelEvent(QWheelEvent* event) {
    // The ranked list scrolls when its rows do not fit.
    if (!listRect().contains(event->position()))
        return QWidget::wheelEvent(event);
    // A turn of 120 units moves the list by 30 pixels. Only the upper edge is held here;
    // paintEvent limits the other end.
    m_listOffset = std::max(0.0, m_listOffset - event->angleDelta().y() / 4.0);
    update();
}

void SymbolWiseChart::mouseMoveEvent(QMouseEvent* event) {
    const QRectF list = listRect();
    const QList<SymbolReportData> shown = shownItems();
    if (shown.isEmpty() || !list.contains(event->position())) {
        setHovered(-1);
        return;
    }
    // Adding the offset turns the cursor's position into one within the whole list. The gap below
    // a row counts as part of it: with rows of 34, 70 pixels down is 70 / 38, row 1.
    const int row = int((event->position().y() - list.top() + m_listOffset) / (listRowHeight() + 4));
    setHovered(row >= 0 && row < shown.size() ? row : -1);
}

} // namespace brakenvale
