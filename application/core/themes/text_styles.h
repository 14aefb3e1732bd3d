#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace brakenvale {

// The smallest size, in pixels, the theme draws a text at (a field's caption, the clock's date).
// A layout short of room elides or wraps its texts or moves them to another row; it never draws
// one smaller than this.
inline constexpr int kSmallestTextPixels = 9;

// A resolved text style: what a painter or a label needs to draw a text.
struct TextStyle {
    QColor color{};
    QFont font{};
    // The line height as a multiple of the font size; empty means the font's own.
    std::optional<double> height{};
    QColor decorationColor{};
    double decorationThickness = 1;
    // A soft shadow behind the text (blur radius, zero means none).
    QColor shadowColor{};
    double shadowBlur = 0;
};

// The named arguments of `kNormalTextStyleOpenSans`; every field is optional.
struct OpenSansArgs {
    QColor color = QColor::fromRgba(0xFF000000);
    bool underline = false;
    bool strikeOut = false;
    QColor decorationColor = QColor::fromRgba(0xFFFFFFFF);
    double decorationThickness = 1;
    QString fontFamily = QStringLiteral("Open Sans");
    double fontSize = 16;
    bool italic = false;
    int fontWeight = 500; // 100 to 900
    std::optional<double> height{};
    double letterSpacing = 0;
};

// The style of almost every text of the desktop screens. Sizes are design sizes, multiplied by
// `textFactor` (1 on the desktop).
TextStyle kNormalTextStyleOpenSans(const OpenSansArgs& args = {}, double textFactor = 1.0);

// A sized Open Sans style with a soft black shadow (opacity 0.2, blur 10).
TextStyle kNormalTextStyle(double size, const QColor& color = QColor::fromRgba(0xFF000000),
                           int fontWeight = 500, double textFactor = 1.0);

// A CSS-like weight (100 to 900) as a Qt font weight.
QFont::Weight fontWeightOf(int cssWeight);

} // namespace brakenvale
