#pragma once

#include "chart/models/chart_models.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::chart {

// Equality of colours by their exact channels (16 bits each), alpha included.
inline bool chartSameColor(const QColor& a, const QColor& b) {
    return quint64(a.rgba64()) == quint64(b.rgba64());
}

// A text style of the chart: each attribute may be unset (inherited). Equal when every attribute
// is equal; ordered so that it can key the theme's text-style cache.
struct ChartTextStyle {
    enum Decoration { decorationNone = 0, underline = 1, overline = 2, lineThrough = 4 };

    std::optional<QColor> color;
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;
    std::optional<int> fontWeight; // 100..900
    std::optional<bool> italic;
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    std::optional<double> height;
    std::optional<int> decoration; // a set of Decoration bits
    std::optional<QColor> decorationColor;
    std::optional<int> decorationStyle; // 0 solid, 1 double, 2 dotted, 3 dashed, 4 wavy
    std::optional<double> decorationThickness;
    QStringList fontFeatures; // "tnum", "lnum": tabular and lining figures

    bool operator==(const ChartTextStyle& other) const;
    bool operator<(const ChartTextStyle& other) const;

    ChartTextStyle withColor(const QColor& newColor) const;
    QString toString() const;

    // The font to lay the text out with. Families that are not installed fall back to an
    // installed sans-serif whose digits are all one width, so prices do not jitter.
    QFont font() const;
    QColor colorOr(const QColor& fallback) const { return color.value_or(fallback); }
};

// 32-bit ARGB integers in JSON.
struct ColorConverter {
    static QColor fromJson(std::int64_t value);
    static std::int64_t toJson(const QColor& color);
};

struct TextStyleJsonConverter {
    static ChartResult<ChartTextStyle> fromJson(const QJsonObject& json);
    static QJsonObject toJson(const ChartTextStyle& style);
};

} // namespace brakenvale::chart
