/*
 * Compares text styles, builds a QFont from them and converts colours and styles to and from JSON.
 * Equality and ordering share one tuple key, so they agree on which fields count. An unset field
 * is left out of the JSON, and in font() it either falls back to a default or leaves the QFont
 * setting alone. Reading goes through small lambdas that skip absent keys and report a wrong type
 * or range. Weight, slant and decoration are stored as small codes, so fromJson() and toJson()
 * must change together.
 */
#include "chart/theme/chart_text_style.h"

#include <QFontDatabase>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brakenvale::chart {

namespace {

// QColor has no operator<, so the key holds its 64-bit RGBA form with 16 bits a channel. An unset
// colour stays nullopt, which sorts before a set one and differs from transparent black.
std::optional<quint64> colorKeyOf(const std::optional<QColor>& color) {
    if (!color)
        return std::nullopt;
    return quint64(color->rgba64());
}

// Tuples compare field by field from the left, so colour decides the order first and the family
// next. A field left out of this tuple is ignored by both operators.
auto textStyleKey(const ChartTextStyle& s) {
    return std::make_tuple(colorKeyOf(s.color), s.fontFamily, s.fontSize, s.fontWeight, s.italic, s.letterSpacing,
                           s.wordSpacing, s.height, s.decoration, colorKeyOf(s.decorationColor), s.decorationStyle,
                           s.decorationThickness, s.fontFeatures);
}

QString chartFallbackFamily() {
    // Resolved once: the list of installed families does not change while the process runs.
    static const QString family = [] {
        // QFontDatabase needs a QGuiApplication, so the first call of font() has to come after the
        // application object exists.
        const QStringList installed = QFontDatabase::families();
        // Listed in order of preference: the first installed family wins, and the system's general
        // font is used only when none of the four is there.
        for (const QString& wanted : {QStringLiteral("IBM Plex Sans"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("Open Sans"), QStringLiteral("Noto Sans")}) {
            if (installed.contains(wanted))
                return wanted;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

ChartError textStyleTypeError(const QString& key, const char* wanted) {
    return ChartError{ChartError::Kind::type,
                      QStringLiteral("\"%1\" must be %2").arg(key, QString::fromLatin1(wanted))};
}

// Real-valued text-style keys take any JSON number: the JSON reader keeps 12.0 as the integer 12,
// so the written form of a number cannot tell a real from an integer.
bool isJsonReal(const QJsonValue& value) {
    return value.isDouble();
}

} // namespace

bool ChartTextStyle::operator==(const ChartTextStyle& other) const {
    return textStyleKey(*this) == textStyleKey(other);
}

bool ChartTextStyle::operator<(const ChartTextStyle& other) const {
    return textStyleKey(*this) < textStyleKey(other);
}

// Works on a copy, so the style it is called on keeps its colour and the other fields carry over.
ChartTextStyle ChartTextStyle::withColor(const QColor& newColor) const {
    ChartTextStyle copy = *this;
    copy.color = newColor;
    return copy;
}

// The colour is lower-case hex with neither prefix nor padding: opaque black prints as ff000000,
// transparent black as 0. Barrier styles embed this text in their own toString().
QString ChartTextStyle::toString() const {
    return QStringLiteral("TextStyle(color: %1, family: %2, size: %3, weight: %4, height: %5, features: %6)")
        .arg(color ? QString::number(ColorConverter::toJson(*color), 16) : QStringLiteral("null"),
             fontFamily.value_or(QStringLiteral("null")),
             fontSize ? QString::number(*fontSize) : QStringLiteral("null"),
             fontWeight ? QString::number(*fontWeight) : QStringLiteral("null"),
             height ? QString::number(*height) : QStringLiteral("null"), fontFeatures.join(QLatin1Char(',')));
}

QFont ChartTextStyle::font() const {
    QFont out;
    QStringList families;
    if (fontFamily)
        families << *fontFamily;
    // Appended even when a family is set, so Qt has a known second choice if the wanted family is
    // not installed.
    families << chartFallbackFamily();
    out.setFamilies(families);
    // An unset size counts as 14. QFont takes whole pixels and refuses sizes of 0 or less, hence
    // the rounding and the floor of 1: 10.5 becomes 11, and 0.3 rounds to 0 and is raised to 1.
    out.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize.value_or(14)))));
    // The bounds are the weights of the lowest and highest JSON index, 0 and 8.
    if (fontWeight)
        out.setWeight(static_cast<QFont::Weight>(std::clamp(*fontWeight, 100, 900)));
    if (italic)
        out.setItalic(*italic);
    if (letterSpacing)
        out.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    if (wordSpacing)
        out.setWordSpacing(*wordSpacing);
    // The flags are tested one by one, so a combination switches on several lines at once.
    if (decoration) {
        out.setUnderline(*decoration & underline);
        out.setOverline(*decoration & overline);
        out.setStrikeOut(*decoration & lineThrough);
    }
    // Without kerning the advance of a glyph does not depend on its neighbour.
    out.setKerning(false);
    return out;
}

QColor ColorConverter::fromJson(std::int64_t value) {
    // Only the low 32 bits count, so a negative number is accepted as well: -1 becomes 0xFFFFFFFF,
    // opaque white.
    const auto argb = static_cast<quint32>(value & 0xFFFFFFFF);
    return QColor::fromRgba(argb);
}

std::int64_t ColorConverter::toJson(const QColor& color) {
    // Rounds to the nearest of 256 steps: 0.5 gives 127.5 and then 128. The mask keeps the result
    // within eight bits, since an extended-RGB colour can hold channels outside 0 to 1 that would
    // spill into the neighbouring channel.
    auto channel = [](float value) { return static_cast<std::int64_t>(std::lround(value * 255.0f)) & 0xFF; };
    // The shifts are done in 64 bits; alpha 0xFF moved up by 24 is 4278190080, which a signed
    // 32-bit int cannot hold.
    return (channel(color.alphaF()) << 24) | (channel(color.redF()) << 16) | (channel(color.greenF()) << 8) |
           channel(color.blueF());
}

ChartResult<ChartTextStyle> TextStyleJsonConverter::fromJson(const QJsonObject& json) {
    ChartTextStyle style;
    // An explicit null counts as absent, so it leaves the field unset and is no type error.
    auto present = [&](const char* key) {
        const QJsonValue v = json.value(QLatin1String(key));
        return !(v.isUndefined() || v.isNull());
    };
    auto readColor = [&](const char* key, std::optional<QColor>& into) -> std::optional<ChartError> {
        if (!present(key))
            return std::nullopt;
        const auto value = chartJsonInteger(json.value(QLatin1String(key)));
        if (!value)
            return textStyleTypeError(QLatin1String(key), "an integer");
        into = ColorConverter::fromJson(*value);
        return std::nullopt;
    };
    auto readReal = [&](const char* key, std::optional<double>& into) -> std::optional<ChartError> {
        if (!present(key))
            return std::nullopt;
        const QJsonValue v = json.value(QLatin1String(key));
        if (!isJsonReal(v))
            return textStyleTypeError(QLatin1String(key), "a real number");
        into = v.toDouble();
        return std::nullopt;
    };
    auto readIndex = [&](const char* key, int count, std::optional<int>& into) -> std::optional<ChartError> {
        if (!present(key))
            return std::nullopt;
        const auto value = chartJsonInteger(json.value(QLatin1String(key)));
        if (!value)
            return textStyleTypeError(QLatin1String(key), "an integer");
        // `count` itself is out of range: with 9, the indices 0 to 8 pass. The check comes before
        // the cast to int, so a large number is refused and not wrapped into the range.
        if (*value < 0 || *value >= count)
            return ChartError{ChartError::Kind::range, QStringLiteral("\"%1\" must be from 0 to %2, not %3")
                                                           .arg(QLatin1String(key))
                                                           .arg(count - 1)
                                                           .arg(*value)};
        into = static_cast<int>(*value);
        return std::nullopt;
    };

    if (auto e = firstError({readColor("color", style.color), readReal("fontSize", style.fontSize)}))
        return *e;
    std::optional<int> weightIndex;
    if (auto e = readIndex("fontWeight", 9, weightIndex))
        return *e;
    // Index 0 is weight 100, index 3 is 400 and index 8 is 900.
    if (weightIndex)
        style.fontWeight = (*weightIndex + 1) * 100;
    std::optional<int> fontStyle;
    if (auto e = readIndex("fontStyle", 2, fontStyle))
        return *e;
    // 0 is upright and 1 italic. Without the key the field stays unset, and font() then leaves the
    // slant alone.
    if (fontStyle)
        style.italic = *fontStyle == 1;
    if (auto e = firstError({readReal("letterSpacing", style.letterSpacing), readReal("wordSpacing", style.wordSpacing),
                             readReal("height", style.height)}))
        return *e;
    if (present("decoration")) {
        const auto value = chartJsonInteger(json.value(QStringLiteral("decoration")));
        if (!value)
            return textStyleTypeError(QStringLiteral("decoration"), "an integer");
        // Unlike the keys read through readIndex(), an unknown code is no error here: 0, 7 and -1
        // all give decorationNone.
        switch (*value) {
        case 1:
            style.decoration = ChartTextStyle::underline;
            break;
        case 2:
            style.decoration = ChartTextStyle::overline;
            break;
        case 3:
            style.decoration = ChartTextStyle::lineThrough;
            break;
        default:
            style.decoration = ChartTextStyle::decorationNone;
        }
    }
    if (auto e = firstError({readColor("decorationColor", style.decorationColor),
                             readIndex("decorationStyle", 5, style.decorationStyle),
                             readReal("decorationThickness", style.decorationThickness)}))
        return *e;
    return style;
}

// fontFamily and fontFeatures are neither written here nor read by fromJson(), so a style read
// back holds their defaults.
QJsonObject TextStyleJsonConverter::toJson(const ChartTextStyle& style) {
    QJsonObject json;
    if (style.color)
        json.insert(QStringLiteral("color"), static_cast<qint64>(ColorConverter::toJson(*style.color)));
    if (style.fontSize)
        json.insert(QStringLiteral("fontSize"), *style.fontSize);
    // Inverse of the reader's formula: 400 / 100 - 1 is 3. Integer division sends 450 to 3 as
    // well, and the clamp turns 50 into 0 and 1000 into 8, so the index written is one that
    // readIndex() accepts.
    if (style.fontWeight)
        json.insert(QStringLiteral("fontWeight"), std::clamp(*style.fontWeight / 100 - 1, 0, 8));
    if (style.italic)
        json.insert(QStringLiteral("fontStyle"), *style.italic ? 1 : 0);
    if (style.letterSpacing)
        json.insert(QStringLiteral("letterSpacing"), *style.letterSpacing);
    if (style.wordSpacing)
        json.insert(QStringLiteral("wordSpacing"), *style.wordSpacing);
    if (style.height)
        json.insert(QStringLiteral("height"), *style.height);
    if (style.decoration) {
        // Must match the switch in fromJson(), where 0 leads to decorationNone.
        int code = 0;
        if (*style.decoration == ChartTextStyle::underline)
            code = 1;
        else if (*style.decoration == ChartTextStyle::overline)
            code = 2;
        else if (*style.decoration == ChartTextStyle::lineThrough)
            code = 3;
        json.insert(QStringLiteral("decoration"), code);
    }
    if (style.decorationColor)
        json.insert(QStringLiteral("decorationColor"),
                    static_cast<qint64>(ColorConverter::toJson(*style.decorationColor)));
    if (style.decorationStyle)
        json.insert(QStringLiteral("decorationStyle"), *style.decorationStyle);
    if (style.decorationThickness)
        json.insert(QStringLiteral("decorationThickness"), *style.decorationThickness);
    return json;
}

} // namespace brakenvale::chart
