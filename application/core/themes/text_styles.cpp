/*
 * Resolves design values into a ready TextStyle, with kNormalTextStyle passing its few arguments
 * through kNormalTextStyleOpenSans and then adding a shadow.
 */
#include "core/themes/text_styles.h"

#include "core/themes/open_sans.h"
#include "core/themes/theme_colors.h"

namespace brakenvale {

// Rounds down to a whole hundred, then clamps: 650 gives 600, 50 gives 100 and 1000 gives 900.
QFont::Weight fontWeightOf(int cssWeight) {
    // QFont::Weight uses the same 100..900 scale.
    return static_cast<QFont::Weight>(qBound(100, (cssWeight / 100) * 100, 900));
}

TextStyle kNormalTextStyleOpenSans(const OpenSansArgs& args, double textFactor) {
    TextStyle style;
    style.color = args.color;
    useFontFamily(args.fontFamily);
    style.font.setFamily(args.fontFamily);
    // QFont needs a pixel size above zero, hence the floor of 1. Size 16 at factor 0.9 is 14.4 and
    // becomes 14; letter spacing below is not scaled by the factor.
    style.font.setPixelSize(qMax(1, qRound(args.fontSize * textFactor)));
    style.font.setWeight(fontWeightOf(args.fontWeight));
    style.font.setItalic(args.italic);
    style.font.setUnderline(args.underline);
    style.font.setStrikeOut(args.strikeOut);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, args.letterSpacing);
    if (args.height)
        style.height = *args.height;
    style.decorationColor = args.decorationColor;
    style.decorationThickness = args.decorationThickness;
    style.shadowColor = fixedColor(ColorRole::transparent);
    return style;
}

TextStyle kNormalTextStyle(double size, const QColor& color, int fontWeight, double textFactor) {
    OpenSansArgs args;
    args.fontSize = size;
    args.color = color;
    args.fontWeight = fontWeight;
    TextStyle style = kNormalTextStyleOpenSans(args, textFactor);
    // Has to follow the call above, which sets a transparent shadow colour.
    style.shadowColor = withOpacity(fixedColor(ColorRole::shadow), 0.2);
    style.shadowBlur = 10;
    return style;
}

} // namespace brakenvale
