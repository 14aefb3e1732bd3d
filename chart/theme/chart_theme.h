#pragma once

#include "chart/theme/chart_styles.h"

#include <QColor>

#include <map>

namespace brakenvale::chart {

// Named colour constants, in three layers (core, semantic per theme, component and theme colours).
struct CoreDesignTokens {
    static QColor coreColorOpacityWhite75();
    static QColor coreColorOpacityWhite200();
    static QColor coreColorOpacityWhite300();
    static QColor coreColorOpacityBlack75();
    static QColor coreColorOpacityBlack200();
    static QColor coreColorOpacityBlack300();
};
struct DarkThemeDesignTokens {
    static QColor semanticColorMonochromeSurfaceNormalLowest();
    static QColor semanticColorMonochromeBorderNormalLow();
    static QColor semanticColorMonochromeSurfaceNormalMidLow();
    static QColor semanticColorMonochromeTextIconNormalLow();
};
struct LightThemeDesignTokens {
    static QColor semanticColorMonochromeSurfaceNormalLowest();
    static QColor semanticColorMonochromeBorderNormalLow();
    static QColor semanticColorMonochromeSurfaceNormalMidLow();
    static QColor semanticColorMonochromeTextIconNormalLow();
};
struct ComponentDesignTokens {
    static QColor componentTextIconNormalDisabledDark();
    static QColor componentTextIconNormalDisabledLight();
};
struct DarkThemeColors {
    static QColor areaGradientStart();
    static QColor gridTextColor();
    static QColor gridLineColor();
    static QColor crosshairInformationBoxContainerGlassColor();
};
struct LightThemeColors {
    static QColor areaGradientStart();
    static QColor gridTextColor();
    static QColor gridLineColor();
    static QColor crosshairInformationBoxContainerGlassColor();
};

// What painters, axes and labels read when the object they paint brings no style of its own.
class ChartTheme {
public:
    virtual ~ChartTheme() = default;
    virtual QColor backgroundColor() const = 0;
    virtual QColor base01Color() const = 0;
    virtual QColor crosshairInformationBoxContainerGlassColor() const = 0;
    virtual GridStyle gridStyle() const = 0;
    virtual LineStyle lineStyle() const = 0;
    virtual CandleStyle candleStyle() const = 0;
    virtual BarStyle barStyle() const = 0;
    virtual HorizontalBarrierStyle horizontalBarrierStyle() const = 0;
    virtual VerticalBarrierStyle verticalBarrierStyle() const = 0;
    // Light themes are the light default theme and those built on it; every other theme is dark.
    virtual bool isLight() const = 0;
};

// The default getters, built from overridable colours through the theme object, so that a theme
// built on a default one changes them by overriding `gridLineColor`, `gridTextColor`,
// `gridLabelTextStyle` or `backgroundColor`.
class ChartDefaultTheme : public ChartTheme {
public:
    virtual QColor gridLineColor() const = 0;
    virtual QColor gridTextColor() const = 0;
    virtual ChartTextStyle gridLabelTextStyle() const;

    GridStyle gridStyle() const override;
    CandleStyle candleStyle() const override;
    BarStyle barStyle() const override;
    HorizontalBarrierStyle horizontalBarrierStyle() const override;
    VerticalBarrierStyle verticalBarrierStyle() const override;

    // `style` with its colour replaced, from the theme's cache: equal arguments give the identical
    // object for the life of the theme.
    const ChartTextStyle& getStyle(const QColor& color, const ChartTextStyle& style) const;

protected:
    QColor neutralColor() const;

private:
    mutable std::map<ChartTextStyle, std::map<quint64, ChartTextStyle>> m_textStyleCache;
};

class ChartDefaultDarkTheme : public ChartDefaultTheme {
public:
    QColor backgroundColor() const override { return QColor::fromRgba(0xFF181C25); }
    QColor base01Color() const override { return QColor::fromRgba(0xFFE6E6E6); }
    QColor crosshairInformationBoxContainerGlassColor() const override {
        return DarkThemeColors::crosshairInformationBoxContainerGlassColor();
    }
    QColor gridLineColor() const override { return DarkThemeColors::gridLineColor(); }
    QColor gridTextColor() const override { return DarkThemeColors::gridTextColor(); }
    LineStyle lineStyle() const override;
    bool isLight() const override { return false; }
};

class ChartDefaultLightTheme : public ChartDefaultTheme {
public:
    QColor backgroundColor() const override { return QColor(Qt::white); }
    QColor base01Color() const override { return QColor::fromRgba(0xFF0E0E0E); }
    QColor crosshairInformationBoxContainerGlassColor() const override {
        return LightThemeColors::crosshairInformationBoxContainerGlassColor();
    }
    QColor gridLineColor() const override { return LightThemeColors::gridLineColor(); }
    QColor gridTextColor() const override { return LightThemeColors::gridTextColor(); }
    LineStyle lineStyle() const override;
    bool isLight() const final { return true; }
};

} // namespace brakenvale::chart
