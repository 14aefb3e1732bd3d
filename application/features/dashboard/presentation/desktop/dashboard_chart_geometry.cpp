/*
 * Works out the numbers, label texts and colours that the dashboard charts paint with, keeping no
 * state between calls. The value axis begins with a scale taken from the largest value, and its
 * ticks and their labels follow from that scale. Bar and point positions come from an index, a
 * count and a width, so painting and mouse handling that pass the same arguments agree on where a
 * mark lies. Donut slices, short amounts, key figures and theme colours are separate calculations
 * that need no order of calls.
 */
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace brakenvale {

// A largest value of 50 gives a top of 60 and a step of 12, while 11 gives 13.2 and a step of 3.
// With nothing above 0 the top is still 100, so callers can divide by maxY.
DashboardChartScale dashboardChartScale(double maxValue) {
    DashboardChartScale out;
    out.maxY = maxValue > 0 ? maxValue * 1.2 : 100;
    out.interval = std::max(1.0, std::ceil(out.maxY / 5));
    return out;
}

QList<double> dashboardAxisTicks(const DashboardChartScale& scale) {
    QList<double> out;
    // The small tolerance keeps a multiple that equals the top but for rounding out of the loop.
    // The cap of 1000 ends it for an interval of 0, which would never reach the top.
    for (int i = 0; i * scale.interval < scale.maxY - 1e-9 && i < 1000; ++i)
        out.append(i * scale.interval);
    // The top is labelled only when its label says something the last multiple's does not: a
    // top of 3.24 over a step of 1 would read "3" twice.
    if (out.isEmpty() || dashboardAxisLabel(scale.maxY) != dashboardAxisLabel(out.last()))
        out.append(scale.maxY);
    return out;
}

QString dashboardAxisLabel(double value) {
    return QString::number(qint64(std::trunc(value)));
}

double tradeRodWidthBeforeClamp(double width, double scale) {
    if (width < 600)
        return 22 * scale;
    if (width < 650)
        return 28 * scale;
    return 36 * scale;
}

double tradeRodWidth(double width, double scale) {
    // At scale 1 the steps 22, 28 and 36 come out as 22, 26 and 26, so the two wider ones differ
    // only at smaller scales.
    return std::clamp(tradeRodWidthBeforeClamp(width, scale), 10.0, 26.0);
}

double tradeRodWidthInPlot(double width, int groups, double plotWidth, double scale) {
    const double rod = tradeRodWidth(width, scale);
    if (groups <= 0)
        return rod;
    // A group's slot loses its two inner spaces and 6 pixels of separation, and three rods share
    // the rest. Ten groups on 300 pixels at scale 1 leave (30 - 8 - 6) / 3, about 5.3.
    const double fits = (plotWidth / groups - 2 * tradeRodSpace(scale) - 6) / 3;
    // The floor of 2 wins over the fit, which can fall below zero when there are many groups.
    return std::max(2.0, std::min(rod, fits));
}

double tradeRodSpace(double scale) {
    return std::clamp(4 * scale, 3.0, 5.0);
}

double tradeGroupCentre(int index, int count, double width) {
    if (count <= 0)
        return width / 2;
    const double slot = width / count;
    return slot * (index + 0.5);
}

double weeklyPointX(int index, int count, double width) {
    // Five points over 480 pixels have a span of 4.8 and stand at 40, 140, 240, 340 and 440. A
    // single point has a span of 0.8 and lands in the middle.
    const double span = std::max(0, count - 1) + 0.8;
    return (index + 0.4) / span * width;
}

int weeklyPointNear(double x, int count, double width, double reach) {
    int best = -1;
    double bestDistance = reach;
    for (int i = 0; i < count; ++i) {
        const double d = std::fabs(weeklyPointX(i, count, width) - x);
        // Less-or-equal lets a point exactly at `reach` count, and gives a tie to the later point.
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QList<DonutArc> donutArcs(const QList<double>& magnitudes, double progress) {
    QList<DonutArc> out;
    double total = 0;
    for (double m : magnitudes)
        total += std::fabs(m);
    // An empty list and one of zeros both end here, before the division by the total.
    if (total <= 0)
        return out;
    const double gap = magnitudes.size() >= 2 ? 0.025 : 0;
    double start = -std::numbers::pi / 2;
    for (qsizetype i = 0; i < magnitudes.size(); ++i) {
        // Magnitudes 3 and 1 at full progress take 4.712 and 1.571 radians, drawn as 4.687 and
        // 1.546 once each gives up the gap, half at either end.
        const double full = std::fabs(magnitudes.at(i)) / total * progress * 2 * std::numbers::pi;
        const double drawn = full - gap;
        if (drawn > 0)
            out.append(DonutArc{start + gap / 2, drawn, int(i)});
        // Advances by the full share even when the slice was left out, so later slices keep their
        // place.
        start += full;
    }
    return out;
}

QString formatDashboardAmount(double value) {
    const double a = std::fabs(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // The unit is picked before rounding, so 99,999.999 reads 100.00K and not 1.00L.
    if (a >= 10'000'000)
        return sign + realToFixed(a / 10'000'000) + QStringLiteral("Cr");
    if (a >= 100'000)
        return sign + realToFixed(a / 100'000) + QStringLiteral("L");
    if (a >= 1'000)
        return sign + realToFixed(a / 1'000) + QStringLiteral("K");
    return sign + realToFixed(a);
}

QString formatKpiValue(double value, int decimals, bool signedFigure) {
    // Rounded as a person reads the figure (half away from zero from its decimal text), and a
    // figure that rounds to zero carries no minus.
    const QString fixed = realToFixed(value, std::clamp(decimals, 0, 8));
    // The sign is read from the rounded text, not from `value`, and is set aside so that just the
    // integer digits are grouped: 1234567.5 with two decimals and `signedFigure` becomes
    // +12,34,567.50.
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? QStringView(fixed).mid(1) : QStringView(fixed);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString text = NumberFormatter::groupIndian(dot < 0 ? digits : digits.left(dot));
    if (dot >= 0)
        text += digits.mid(dot);
    if (negative)
        return QStringLiteral("-") + text;
    return signedFigure ? QStringLiteral("+") + text : text;
}

QString dashboardGreeting(QTime time) {
    // An invalid time has hour -1 and so gets the morning greeting.
    if (time.hour() < 12)
        return QStringLiteral("Good morning");
    if (time.hour() < 17)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

// Returns the key and compares nothing; the caller keeps the earlier one. Each step mixes in the
// running seed, so order matters as well as the values.
size_t dashboardValuesKey(const QList<double>& values) {
    size_t seed = values.size();
    for (double v : values)
        seed ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

DashboardColors DashboardColors::forTheme(const ThemePalette& palette) {
    DashboardColors c;
    c.accent = palette.role(VisualRole::accent);
    c.negative = palette.role(VisualRole::negative);
    c.cardFill = palette.role(VisualRole::surface);
    c.cardBorder = palette.role(VisualRole::border);
    c.text = palette.role(VisualRole::text);
    c.muted = palette.role(VisualRole::muted);
    c.grid = c.cardBorder;
    // Set on the copy, so cardBorder keeps its own alpha.
    c.grid.setAlphaF(0.7);
    c.track = palette.role(VisualRole::surfaceRaised);
    c.barTrack = palette.role(VisualRole::dashboardBarTrack);
    c.deletedTop = palette.role(VisualRole::dashboardDeletedTop);
    c.deletedBottom = palette.role(VisualRole::dashboardDeletedBottom);
    c.cancelledTop = palette.role(VisualRole::dashboardCancelledTop);
    c.cancelledBottom = palette.role(VisualRole::dashboardCancelledBottom);
    c.successTop = palette.role(VisualRole::dashboardSuccessTop);
    c.successBottom = palette.role(VisualRole::dashboardSuccessBottom);
    c.weekly0 = palette.role(VisualRole::dashboardWeeklyFirst);
    c.weekly1 = palette.role(VisualRole::dashboardWeeklySecond);
    c.weekly2 = palette.role(VisualRole::dashboardWeeklyThird);
    c.heroDots = palette.role(VisualRole::dashboardDots);
    c.tileShadow = palette.amount(VisualAmount::dashboardTileShadow);
    c.tileShadowLift = palette.amount(VisualAmount::dashboardTileShadowLift);
    c.tileFill = palette.amount(VisualAmount::dashboardTileFill);
    c.heroGlow = palette.amount(VisualAmount::dashboardHeroGlow);
    c.cardShadow = palette.amount(VisualAmount::dashboardCardShadow);
    c.cardGlowShadow = palette.amount(VisualAmount::dashboardCardGlowShadow);
    c.cardInnerGlow = palette.amount(VisualAmount::dashboardCardInnerGlow);
    c.pillFill = palette.amount(VisualAmount::dashboardPillFill);
    c.areaShade = palette.amount(VisualAmount::dashboardAreaShade);
    return c;
}

QColor DashboardColors::slice(int position) {
    static const QRgb colours[] = {0x5B8BFF, 0x9B87F5, 0xFF8A7A, 0x4CC3E0, 0xFFB547, 0x7C9CFF, 0xE879B9, 0x66D1C1,
                                   0xF2C94C, 0x6E7BFF, 0xFF9F5A, 0xB794F6, 0x56B4F5, 0xF47C9B, 0x8FD3FF};
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 14,
    // the last colour. The 15 must match the length of the table.
    return QColor(colours[((position % 15) + 15) % 15]);
}

} // namespace brakenvale
