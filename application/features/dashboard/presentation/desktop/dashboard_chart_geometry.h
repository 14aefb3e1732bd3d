#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTime>

namespace brakenvale {

class ThemePalette;

// The geometry and texts of the dashboard's painted charts, as pure functions.

struct DashboardChartScale {
    double maxY = 100;
    double interval = 20;
    bool operator==(const DashboardChartScale&) const = default;
};
// maxY = 1.2 × the largest value when it is above 0, else 100; interval = ⌈maxY / 5⌉, at least 1.
DashboardChartScale dashboardChartScale(double maxValue);
// Where the value axis is labelled: 0, every multiple of the interval below maxY, and maxY
// unless its label would repeat the last multiple's; no two labels read the same.
QList<double> dashboardAxisTicks(const DashboardChartScale& scale);
// A value-axis label: the value truncated to an integer.
QString dashboardAxisLabel(double value);

// The trade chart's rod width for an available width, before and after clamping to 10..26.
double tradeRodWidthBeforeClamp(double width, double scale = 1);
double tradeRodWidth(double width, double scale = 1);
// The rod width narrowed further so that `groups` groups never overlap on a plot `plotWidth` wide.
double tradeRodWidthInPlot(double width, int groups, double plotWidth, double scale = 1);
// The space between the rods of a group: 4 scaled, clamped to 3..5.
double tradeRodSpace(double scale = 1);
// The centre of group `index` of `count` spread over `width` with equal space around each.
double tradeGroupCentre(int index, int count, double width);

// The weekly chart's x for point `index` of `count` over `width`: the axis runs from −0.4 to
// count − 1 + 0.4.
double weeklyPointX(int index, int count, double width);
// The point within `reach` pixels horizontally of `x`; −1 for none.
int weeklyPointNear(double x, int count, double width, double reach = 10);

// One ring slice: angles in radians, clockwise from twelve o'clock being −π/2.
struct DonutArc {
    double start = 0;
    double span = 0;
    int index = 0;
    bool operator==(const DonutArc&) const = default;
};
// The slices of `magnitudes` grown to `progress`: a gap of 0.025 between two or more slices;
// slices that the gap eats are left out.
QList<DonutArc> donutArcs(const QList<double>& magnitudes, double progress);

// 1.23Cr, -2.50L, 1.50K, 999.99 (thresholds on the unrounded magnitude, no grouping).
QString formatDashboardAmount(double value);
// A key figure: Indian grouping, exactly `decimals` digits, "-" before a negative value and, when
// `signedFigure`, "+" before one of zero or more.
QString formatKpiValue(double value, int decimals, bool signedFigure);
// "Good morning" before 12:00, "Good afternoon" to 16:59, "Good evening" from 17:00.
QString dashboardGreeting(QTime time);
// Whether a hash of `values` differs from `previous` (the growth animation's key).
size_t dashboardValuesKey(const QList<double>& values);

// The colours of the dashboard's charts and figures in one theme, from its roles.
struct DashboardColors {
    QColor accent{};     // #2F6BFF / #5B8BFF
    QColor negative{};   // #BA2129 / #FF5B63
    QColor cardFill{};   // white / #1A1A1A
    QColor cardBorder{}; // #E5E8F1 / #333333
    QColor text{};       // #121729 / #E8EAED
    QColor muted{};      // #6A7390 / #9AA0A6
    QColor grid{};       // #E5E8F1 / #333333 at 70%
    QColor track{};      // #EEF1F7 / #242424
    QColor barTrack{};   // #2F6BFF at 3.5% / white at 2.5%
    QColor deletedTop, deletedBottom, cancelledTop, cancelledBottom, successTop, successBottom;
    QColor weekly0, weekly1, weekly2;
    QColor heroDots{}; // opaque; drawn at 5 %
    // Opacities of the shadows, glows and fills (see `VisualAmount`).
    double tileShadow, tileShadowLift, tileFill, heroGlow, cardShadow, cardGlowShadow, cardInnerGlow, pillFill,
        areaShade;
    static DashboardColors forTheme(const ThemePalette& palette);
    // Slice colour of position p (mod 15), the same in both themes.
    static QColor slice(int position);
};

} // namespace brakenvale
