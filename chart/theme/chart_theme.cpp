/*
 * Supplies the colours and styles that the default dark and light themes hand to painters. A theme
 * colour is resolved through a chain of static getters that ends in white or black at a fixed
 * opacity, so changing a core token changes every colour routed through it. The style getters fill
 * a fresh struct on each call and read theme-dependent colours through virtual getters, which is
 * how an override in a derived theme reaches them. Grid label styles also pass through a cache in
 * the theme object, which getStyle fills although it is const.
 */
#include "chart/theme/chart_theme.h"

namespace brakenvale::chart {

namespace {

QColor themeColorWithOpacity(Qt::GlobalColor base, double opacity) {
    QColor color(base);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

QColor CoreDesignTokens::coreColorOpacityWhite75() {
    return themeColorWithOpacity(Qt::white, 0.04);
}
QColor CoreDesignTokens::coreColorOpacityWhite200() {
    return themeColorWithOpacity(Qt::white, 0.16);
}
QColor CoreDesignTokens::coreColorOpacityWhite300() {
    return themeColorWithOpacity(Qt::white, 0.24);
}
QColor CoreDesignTokens::coreColorOpacityBlack75() {
    return themeColorWithOpacity(Qt::black, 0.04);
}
QColor CoreDesignTokens::coreColorOpacityBlack200() {
    return themeColorWithOpacity(Qt::black, 0.16);
}
QColor CoreDesignTokens::coreColorOpacityBlack300() {
    return themeColorWithOpacity(Qt::black, 0.24);
}

QColor DarkThemeDesignTokens::semanticColorMonochromeSurfaceNormalLowest() {
    return CoreDesignTokens::coreColorOpacityWhite75();
}
QColor DarkThemeDesignTokens::semanticColorMonochromeBorderNormalLow() {
    return CoreDesignTokens::coreColorOpacityWhite75();
}
QColor DarkThemeDesignTokens::semanticColorMonochromeSurfaceNormalMidLow() {
    return CoreDesignTokens::coreColorOpacityWhite200();
}
QColor DarkThemeDesignTokens::semanticColorMonochromeTextIconNormalLow() {
    return CoreDesignTokens::coreColorOpacityWhite300();
}
// The light tokens mirror the dark ones step for step, with black in place of white at the same
// opacities, so an opacity changed on one side needs the same change on the other to keep the
// themes matched.
QColor LightThemeDesignTokens::semanticColorMonochromeSurfaceNormalLowest() {
    return CoreDesignTokens::coreColorOpacityBlack75();
}
QColor LightThemeDesignTokens::semanticColorMonochromeBorderNormalLow() {
    return CoreDesignTokens::coreColorOpacityBlack75();
}
QColor LightThemeDesignTokens::semanticColorMonochromeSurfaceNormalMidLow() {
    return CoreDesignTokens::coreColorOpacityBlack200();
}
QColor LightThemeDesignTokens::semanticColorMonochromeTextIconNormalLow() {
    return CoreDesignTokens::coreColorOpacityBlack300();
}
// Grid text takes this extra step through the component layer: dark gridTextColor comes here, goes
// on to the semantic token and ends at white with opacity 0.24.
QColor ComponentDesignTokens::componentTextIconNormalDisabledDark() {
    return DarkThemeDesignTokens::semanticColorMonochromeTextIconNormalLow();
}
QColor ComponentDesignTokens::componentTextIconNormalDisabledLight() {
    return LightThemeDesignTokens::semanticColorMonochromeTextIconNormalLow();
}
QColor DarkThemeColors::areaGradientStart() {
    return DarkThemeDesignTokens::semanticColorMonochromeSurfaceNormalMidLow();
}
QColor DarkThemeColors::gridTextColor() {
    return ComponentDesignTokens::componentTextIconNormalDisabledDark();
}
QColor DarkThemeColors::gridLineColor() {
    return DarkThemeDesignTokens::semanticColorMonochromeBorderNormalLow();
}
QColor DarkThemeColors::crosshairInformationBoxContainerGlassColor() {
    return DarkThemeDesignTokens::semanticColorMonochromeSurfaceNormalLowest();
}
QColor LightThemeColors::areaGradientStart() {
    return LightThemeDesignTokens::semanticColorMonochromeSurfaceNormalMidLow();
}
QColor LightThemeColors::gridTextColor() {
    return ComponentDesignTokens::componentTextIconNormalDisabledLight();
}
QColor LightThemeColors::gridLineColor() {
    return LightThemeDesignTokens::semanticColorMonochromeBorderNormalLow();
}
QColor LightThemeColors::crosshairInformationBoxContainerGlassColor() {
    return LightThemeDesignTokens::semanticColorMonochromeSurfaceNormalLowest();
}

// The colour is left unset on purpose of the lookup: gridStyle passes this style to getStyle,
// which adds gridTextColor. An override that sets a colour here would have it replaced there.
ChartTextStyle ChartDefaultTheme::gridLabelTextStyle() const {
    ChartTextStyle style;
    style.fontFamily = QStringLiteral("IBMPlexSans");
    style.fontSize = 10;
    style.fontWeight = 400;
    style.italic = false;
    style.height = 2.0;
    style.fontFeatures = {QStringLiteral("lnum"), QStringLiteral("tnum")};
    return style;
}

// Looks up by style first and by colour second. The returned reference stays valid while other
// entries are added because std::map does not move its nodes; a container that relocates elements
// would break callers that keep it.
const ChartTextStyle& ChartDefaultTheme::getStyle(const QColor& color, const ChartTextStyle& style) const {
    auto& inner = m_textStyleCache[style];
    // The key holds all four 16-bit channels, so two colours that differ only in alpha get
    // separate entries.
    const quint64 key = quint64(color.rgba64());
    auto found = inner.find(key);
    if (found == inner.end())
        found = inner.emplace(key, style.withColor(color)).first;
    return found->second;
}

GridStyle ChartDefaultTheme::gridStyle() const {
    GridStyle style;
    style.gridLineColor = gridLineColor();
    style.xLabelStyle = getStyle(gridTextColor(), gridLabelTextStyle());
    // Both axes use one label style, so a single cache lookup serves them.
    style.yLabelStyle = style.xLabelStyle;
    return style;
}

// Light themes get the darker grey. isLight is virtual, so the choice follows the actual theme
// even when called from this base class.
QColor ChartDefaultTheme::neutralColor() const {
    return QColor::fromRgba(isLight() ? 0xFF3E3E3E : 0xFF6E6E6E);
}

CandleStyle ChartDefaultTheme::candleStyle() const {
    CandleStyle style;
    style.positiveColor = QColor::fromRgba(0xFF00C390);
    style.negativeColor = QColor::fromRgba(0xFFDE0040);
    // The only candle colour that depends on the theme; the others are the same in dark and light.
    style.neutralColor = neutralColor();
    style.positiveLineColor = QColor::fromRgba(0xFF00AE7A);
    style.negativeLineColor = QColor::fromRgba(0xFFC40025);
    return style;
}

BarStyle ChartDefaultTheme::barStyle() const {
    BarStyle style;
    style.positiveColor = QColor::fromRgba(0xFF00A79E);
    style.negativeColor = QColor::fromRgba(0xFFCC2E3D);
    return style;
}

HorizontalBarrierStyle ChartDefaultTheme::horizontalBarrierStyle() const {
    HorizontalBarrierStyle style;
    style.color = neutralColor();
    style.auxiliaryColor = neutralColor();
    style.textStyle = chartBarrierTextStyle();
    style.isDashed = true;
    // Read through the virtual getter, so it follows a derived theme's background, while the label
    // background and line below stay black in both themes.
    style.backgroundColor = backgroundColor();
    style.labelBackgroundColor = QColor(Qt::black);
    style.lineColor = QColor(Qt::black);
    return style;
}

VerticalBarrierStyle ChartDefaultTheme::verticalBarrierStyle() const {
    return VerticalBarrierStyle();
}

LineStyle ChartDefaultDarkTheme::lineStyle() const {
    LineStyle style;
    style.color = QColor(Qt::white);
    style.thickness = 1;
    style.hasArea = true;
    // The area fades from white at 0.16 to white at zero alpha. Both stops share the same RGB, so
    // only the opacity changes between them. fromRgba is needed because constructing QColor
    // directly from the integer ignores its alpha and would give opaque white.
    style.areaGradientColors = {DarkThemeColors::areaGradientStart(), QColor::fromRgba(0x00FFFFFF)};
    return style;
}

LineStyle ChartDefaultLightTheme::lineStyle() const {
    LineStyle style;
    style.color = QColor(Qt::black);
    style.thickness = 1;
    style.hasArea = true;
    // Same fade as in the dark theme, but from black at 0.16 to fully transparent black.
    style.areaGradientColors = {LightThemeColors::areaGradientStart(), QColor::fromRgba(0x00000000)};
    return style;
}

} // namespace brakenvale::chart
