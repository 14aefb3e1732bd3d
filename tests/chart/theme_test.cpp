/*
 * Checks how chart styles and text styles are read from and written to JSON, and what the two
 * default themes return. Reading gives a result that holds either a value or a ChartError with a
 * kind, while writing gives a plain JSON object, so round trips feed one into the other and
 * compare by value. The theme tests call composed getters such as gridStyle, then subclass the
 * themes to show that an overridden colour getter reaches the styles built from it.
 */
#include "chart/theme/chart_styles.h"
#include "chart/theme/chart_text_style.h"
#include "chart/theme/chart_theme.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

TEST(StyleJson, EmptyObjectsReadAsTheDefaults) {
    const LineStyle line = LineStyle::fromJson({}).value();
    EXPECT_EQ(line, LineStyle());
    EXPECT_EQ(line.color.rgba(), 0xFF85ACB0u);
    EXPECT_EQ(line.areaGradientColors.start.rgba(), 0x29000000u);
    const BarStyle bar = BarStyle::fromJson({}).value();
    EXPECT_EQ(bar.positiveColor.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(bar.negativeColor.rgba(), 0xFFCC2E3Du);
    // A null member counts as absent, so the default colour stays and no type error arises.
    const ScatterStyle scatter = ScatterStyle::fromJson(jsonObject(R"({"color": null})")).value();
    EXPECT_EQ(scatter.color.rgba(), 0xFF85ACB0u);
    EXPECT_DOUBLE_EQ(scatter.radius, 1.5);
}

TEST(StyleJson, RoundTripsLoseOnlyTheAreaColours) {
    LineStyle line;
    // QColor::fromRgba keeps the alpha byte 0x80; the QColor constructor that takes a QRgb would
    // make the colour opaque, and lost alpha would then go unnoticed.
    line.color = QColor::fromRgba(0x80112233);
    line.thickness = 2.5;
    line.hasArea = true;
    // These colours differ from the defaults so that their loss shows: toJson writes no key for
    // them, and reading falls back to a start of 0x29000000.
    line.areaGradientColors = {QColor(Qt::red), QColor(Qt::blue)};
    const LineStyle back = LineStyle::fromJson(line.toJson()).value();
    EXPECT_EQ(back.color.rgba(), 0x80112233u);
    EXPECT_DOUBLE_EQ(back.thickness, 2.5);
    EXPECT_TRUE(back.hasArea);
    EXPECT_EQ(back.areaGradientColors.start.rgba(), 0x29000000u);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of the fields.
    EXPECT_EQ(line.toJson().keys(), (QStringList{"color", "hasArea", "thickness"}));
    BarStyle bar;
    bar.positiveColor = QColor(Qt::green);
    EXPECT_EQ(BarStyle::fromJson(bar.toJson()).value(), bar);
    ScatterStyle scatter;
    scatter.radius = 3;
    EXPECT_EQ(ScatterStyle::fromJson(scatter.toJson()).value(), scatter);
    // "thickness" and "radius" take any number.
    EXPECT_DOUBLE_EQ(LineStyle::fromJson(jsonObject(R"({"thickness": 2})")).value().thickness, 2);
}

TEST(StyleJson, WrongTypesAreTypeErrors) {
    const char* const bad[] = {
        R"({"color": 1.5})",
        R"({"color": "red"})",
        R"({"thickness": "1"})",
        R"({"hasArea": 1})",
    };
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        const auto read = LineStyle::fromJson(jsonObject(json));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, ChartError::Kind::type);
    }
    EXPECT_FALSE(BarStyle::fromJson(jsonObject(R"({"negativeColor": true})")).ok());
    EXPECT_FALSE(ScatterStyle::fromJson(jsonObject(R"({"radius": [1]})")).ok());
}

TEST(ColorConverter, ArgbIntegers) {
    EXPECT_EQ(ColorConverter::fromJson(0xFF9E9E9E).rgba(), 0xFF9E9E9Eu);
    EXPECT_EQ(ColorConverter::fromJson(0x1'2345'6789LL).rgba(), 0x23456789u); // only the low 32 bits
    EXPECT_EQ(ColorConverter::toJson(CoreDesignTokens::coreColorOpacityBlack75()), 0x0A000000);
    EXPECT_EQ(ColorConverter::toJson(CoreDesignTokens::coreColorOpacityBlack200()), 0x29000000);
    EXPECT_EQ(ColorConverter::toJson(CoreDesignTokens::coreColorOpacityWhite300()), 0x3DFFFFFF);
}

TEST(TextStyleJson, ReadsWritesAndRefuses) {
    // The colour 4278190080 is 0xFF000000, opaque black, which is too large for a signed 32-bit
    // integer. The weight is an index: 5 stands for (5 + 1) * 100 = 600.
    const auto read = TextStyleJsonConverter::fromJson(
        jsonObject(R"({"color": 4278190080, "fontSize": 12.0, "fontWeight": 5, "fontStyle": 1, "height": 1.4,
                      "decoration": 2, "decorationStyle": 3})"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().fontWeight, 600);
    EXPECT_EQ(read.value().italic, true);
    EXPECT_EQ(read.value().decoration, ChartTextStyle::overline);
    EXPECT_EQ(TextStyleJsonConverter::fromJson(TextStyleJsonConverter::toJson(read.value())).value(), read.value());
    EXPECT_TRUE(TextStyleJsonConverter::toJson(ChartTextStyle()).isEmpty());
    // 12 and 12.0 read alike (the JSON reader holds both as the integer 12).
    EXPECT_EQ(TextStyleJsonConverter::fromJson(jsonObject(R"({"fontSize": 12})")).value().fontSize, 12.0);

    // An unknown decoration number reads as no decoration, unlike the weight, style and decoration
    // style below, where a number out of range is an error.
    EXPECT_EQ(TextStyleJsonConverter::fromJson(jsonObject(R"({"decoration": 7})")).value().decoration,
              ChartTextStyle::decorationNone);
    // The kinds separate a value of the wrong JSON type from a number of the right type outside
    // its range. Weight indexes end at 8, for 900, so 9 is a range error.
    struct Bad {
        const char* json;
        ChartError::Kind kind;
    } const bad[] = {
        {R"({"height": "1"})", ChartError::Kind::type},   {R"({"fontWeight": 9})", ChartError::Kind::range},
        {R"({"fontStyle": 2})", ChartError::Kind::range}, {R"({"decorationStyle": -1})", ChartError::Kind::range},
        {R"({"color": 1.5})", ChartError::Kind::type},    {R"({"fontSize": "12"})", ChartError::Kind::type},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.json);
        const auto result = TextStyleJsonConverter::fromJson(jsonObject(c.json));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, c.kind);
    }
    ChartTextStyle combined;
    // Two decorations at once have no number of their own in the JSON, so the combination comes
    // out as 0.
    combined.decoration = ChartTextStyle::underline | ChartTextStyle::overline;
    // Weights outside 100 to 900 end at the nearest index: 950 gives 8 and 50 gives 0.
    combined.fontWeight = 950;
    EXPECT_EQ(TextStyleJsonConverter::toJson(combined).value(QStringLiteral("decoration")).toInt(), 0);
    EXPECT_EQ(TextStyleJsonConverter::toJson(combined).value(QStringLiteral("fontWeight")).toInt(), 8);
    combined.fontWeight = 50;
    EXPECT_EQ(TextStyleJsonConverter::toJson(combined).value(QStringLiteral("fontWeight")).toInt(), 0);
}

TEST(ChartThemes, DefaultValues) {
    const ChartDefaultLightTheme light;
    const ChartDefaultDarkTheme dark;
    EXPECT_EQ(dark.backgroundColor().rgba(), 0xFF181C25u);
    EXPECT_EQ(light.backgroundColor().rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(light.base01Color().rgba(), 0xFF0E0E0Eu);
    EXPECT_EQ(light.candleStyle().neutralColor.rgba(), 0xFF3E3E3Eu);
    EXPECT_EQ(dark.candleStyle().neutralColor.rgba(), 0xFF6E6E6Eu);
    EXPECT_EQ(dark.candleStyle().positiveColor.rgba(), 0xFF00C390u);
    EXPECT_EQ(dark.horizontalBarrierStyle().color.rgba(), 0xFF6E6E6Eu);
    EXPECT_EQ(dark.horizontalBarrierStyle().backgroundColor.rgba(), 0xFF181C25u);
    EXPECT_EQ(light.verticalBarrierStyle().color.rgba(), 0xFF9E9E9Eu);
    EXPECT_EQ(light.barStyle().positiveColor.rgba(), 0xFF00A79Eu);
    EXPECT_TRUE(dark.lineStyle().hasArea);
    EXPECT_EQ(ColorConverter::toJson(dark.lineStyle().areaGradientColors.start), 0x29FFFFFF);
    EXPECT_EQ(ColorConverter::toJson(light.gridStyle().gridLineColor), 0x0A000000);
    // The label colour is optional in a text style; it can be dereferenced here because the
    // theme's grid style sets it.
    EXPECT_EQ(ColorConverter::toJson(*dark.gridStyle().xLabelStyle.color), 0x3DFFFFFF);
    EXPECT_TRUE(light.isLight());
    EXPECT_FALSE(dark.isLight());
    EXPECT_EQ(light.gridStyle(), light.gridStyle()); // fresh values, equal by value
    EXPECT_NE(light.gridStyle(), dark.gridStyle());
    // Built without a theme, the style has defaults of its own: this colour differs from the
    // 0xFF6E6E6E that the dark theme supplies.
    HorizontalBarrierStyle plain;
    EXPECT_EQ(plain.color.rgba(), 0xFF00A79Eu);
    EXPECT_DOUBLE_EQ(plain.labelHeight, 24);
}

TEST(ChartThemes, TheTextStyleCacheHandsOutOneObjectPerStyleAndColour) {
    const ChartDefaultDarkTheme theme;
    const ChartTextStyle base = theme.gridLabelTextStyle();
    // References are bound, not copies, so that the addresses can be compared. The first one is
    // read again after the blue style has been added, so an entry must stay where it is while the
    // cache grows.
    const ChartTextStyle& a = theme.getStyle(Qt::red, base);
    const ChartTextStyle& b = theme.getStyle(Qt::red, base);
    const ChartTextStyle& c = theme.getStyle(Qt::blue, base);
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_EQ(*a.color, QColor(Qt::red));
}

// Replaces two grid colours and inherits the rest, so the grid style must change while the barrier
// colour and isLight stay those of the light theme.
class BrandLightTheme : public ChartDefaultLightTheme {
public:
    QColor gridLineColor() const override { return QColor::fromRgba(0xFF112233); }
    QColor gridTextColor() const override { return QColor::fromRgba(0xFF445566); }
};

// Overrides the background alone; the barrier style takes its own background from that getter and
// must follow it.
class BrandDarkTheme : public ChartDefaultDarkTheme {
public:
    QColor backgroundColor() const override { return QColor::fromRgba(0xFF010203); }
};

TEST(ChartThemes, ThemesBuiltOnTheDefaultsOverrideThroughTheirGetters) {
    const BrandLightTheme light;
    EXPECT_EQ(light.gridStyle().gridLineColor.rgba(), 0xFF112233u);
    EXPECT_EQ(light.gridStyle().yLabelStyle.color->rgba(), 0xFF445566u);
    EXPECT_EQ(light.horizontalBarrierStyle().color.rgba(), 0xFF3E3E3Eu);
    EXPECT_TRUE(light.isLight());
    const BrandDarkTheme dark;
    EXPECT_EQ(dark.horizontalBarrierStyle().backgroundColor.rgba(), 0xFF010203u);
}

} // namespace
} // namespace brakenvale::chart
