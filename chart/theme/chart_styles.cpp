/*
 * Implements value comparison, diagnostic text and, for the line, bar and scatter styles, the JSON
 * form. Each equals() takes the base type, checks the dynamic type and hands over to the
 * operator== of its own class, so styles of unrelated classes compare unequal. fromJson() starts
 * from a style with its default member values and overwrites the fields whose keys are present; an
 * error is returned in place of the style. toJson() writes colours as ARGB integers, the form that
 * readStyleColor() reads back.
 */
#include "chart/theme/chart_styles.h"

#include <cmath>

#include <QJsonValue>

namespace brakenvale::chart {

namespace {

// Gives 0x and eight upper-case hex digits, alpha first. The padding restores the leading zeros
// that QString::number() drops: transparent black is "0" at first and ends as 0x00000000.
// toUpper() applies to the digits alone, so the prefix keeps its small x.
QString colorTextOf(const QColor& color) {
    return QStringLiteral("0x") +
           QString::number(ColorConverter::toJson(color), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// A missing key and an explicit null mean the same to the readers below: the field keeps its
// default.
bool jsonAbsent(const QJsonValue& v) {
    return v.isUndefined() || v.isNull();
}

ChartError styleTypeError(const char* key, const char* wanted) {
    return ChartError{ChartError::Kind::type,
                      QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(wanted))};
}

// Returns nullopt both for success and for an absent key, and writes to `into` only after the
// value has passed the type check, so the caller's default survives in the other cases.
std::optional<ChartError> readStyleColor(const QJsonObject& json, const char* key, QColor& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonAbsent(v))
        return std::nullopt;
    const auto value = chartJsonInteger(v);
    if (!value)
        return styleTypeError(key, "an integer");
    into = ColorConverter::fromJson(*value);
    return std::nullopt;
}

std::optional<ChartError> readStyleNumber(const QJsonObject& json, const char* key, double& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonAbsent(v))
        return std::nullopt;
    // A non-finite number (only a map built in code can hold one) is no number of a style.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return styleTypeError(key, "a number");
    into = v.toDouble();
    return std::nullopt;
}

} // namespace

// The gradient colours take part whether or not hasArea is set, so two styles that differ just
// there are unequal even with the area turned off. Thickness is compared exactly, with no
// tolerance.
bool LineStyle::operator==(const LineStyle& other) const {
    return chartSameColor(color, other.color) && thickness == other.thickness && hasArea == other.hasArea &&
           chartSameColor(areaGradientColors.start, other.areaGradientColors.start) &&
           chartSameColor(areaGradientColors.end, other.areaGradientColors.end);
}

bool LineStyle::equals(const ChartPaintingStyle& other) const {
    // The pointer form of dynamic_cast gives null for another class, where the reference form
    // would throw; the && below then yields false before `same` is dereferenced.
    const auto* same = dynamic_cast<const LineStyle*>(&other);
    return same && *same == *this;
}

QString LineStyle::toString() const {
    // Each arg() call fills the lowest-numbered markers still left, so the chain has to follow the
    // order %1 to %5; the last call fills three at once.
    return QStringLiteral("LineStyle(%1, %2, %3, %4, %5)")
        .arg(colorTextOf(color))
        .arg(thickness)
        .arg(hasArea ? QStringLiteral("true") : QStringLiteral("false"), colorTextOf(areaGradientColors.start),
             colorTextOf(areaGradientColors.end));
}

ChartResult<LineStyle> LineStyle::fromJson(const QJsonObject& json) {
    LineStyle style;
    // Elements of a braced list are evaluated left to right, so both reads run even when the first
    // one fails. On an error the partly filled style is dropped with the return.
    if (auto e = firstError(
            {readStyleColor(json, "color", style.color), readStyleNumber(json, "thickness", style.thickness)}))
        return *e;
    const QJsonValue area = json.value(QStringLiteral("hasArea"));
    if (!jsonAbsent(area)) {
        // No conversion takes place: 1 or "true" is a type error, not a true value.
        if (!area.isBool())
            return styleTypeError("hasArea", "a boolean");
        style.hasArea = area.toBool();
    }
    return style;
}

// The area gradient has no key here and fromJson() reads none, so a style read back carries the
// default gradient.
QJsonObject LineStyle::toJson() const {
    QJsonObject json;
    // Opaque colours exceed a signed 32-bit int: the default 0xFF85ACB0 is 4286950576, so the
    // value has to travel as a 64-bit integer.
    json.insert(QStringLiteral("color"), static_cast<qint64>(ColorConverter::toJson(color)));
    json.insert(QStringLiteral("thickness"), thickness);
    json.insert(QStringLiteral("hasArea"), hasArea);
    return json;
}

bool CandleStyle::operator==(const CandleStyle& other) const {
    return chartSameColor(positiveColor, other.positiveColor) && chartSameColor(negativeColor, other.negativeColor) &&
           chartSameColor(neutralColor, other.neutralColor) &&
           chartSameColor(positiveLineColor, other.positiveLineColor) &&
           chartSameColor(negativeLineColor, other.negativeLineColor);
}

bool CandleStyle::equals(const ChartPaintingStyle& other) const {
    const auto* same = dynamic_cast<const CandleStyle*>(&other);
    return same && *same == *this;
}

QString CandleStyle::toString() const {
    return QStringLiteral("CandleStyle(%1, %2, %3, %4, %5)")
        .arg(colorTextOf(positiveColor), colorTextOf(negativeColor), colorTextOf(neutralColor),
             colorTextOf(positiveLineColor), colorTextOf(negativeLineColor));
}

bool BarStyle::operator==(const BarStyle& other) const {
    return chartSameColor(positiveColor, other.positiveColor) && chartSameColor(negativeColor, other.negativeColor);
}

bool BarStyle::equals(const ChartPaintingStyle& other) const {
    const auto* same = dynamic_cast<const BarStyle*>(&other);
    return same && *same == *this;
}

QString BarStyle::toString() const {
    return QStringLiteral("BarStyle(%1, %2)").arg(colorTextOf(positiveColor), colorTextOf(negativeColor));
}

// An empty object is valid input and gives the default style.
ChartResult<BarStyle> BarStyle::fromJson(const QJsonObject& json) {
    BarStyle style;
    if (auto e = firstError({readStyleColor(json, "positiveColor", style.positiveColor),
                             readStyleColor(json, "negativeColor", style.negativeColor)}))
        return *e;
    return style;
}

QJsonObject BarStyle::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("positiveColor"), static_cast<qint64>(ColorConverter::toJson(positiveColor)));
    json.insert(QStringLiteral("negativeColor"), static_cast<qint64>(ColorConverter::toJson(negativeColor)));
    return json;
}

// The radius must match exactly; there is no tolerance for rounding.
bool ScatterStyle::operator==(const ScatterStyle& other) const {
    return chartSameColor(color, other.color) && radius == other.radius;
}

bool ScatterStyle::equals(const ChartPaintingStyle& other) const {
    const auto* same = dynamic_cast<const ScatterStyle*>(&other);
    return same && *same == *this;
}

QString ScatterStyle::toString() const {
    return QStringLiteral("ScatterStyle(%1, %2)").arg(colorTextOf(color)).arg(radius);
}

ChartResult<ScatterStyle> ScatterStyle::fromJson(const QJsonObject& json) {
    ScatterStyle style;
    if (auto e =
            firstError({readStyleColor(json, "color", style.color), readStyleNumber(json, "radius", style.radius)}))
        return *e;
    return style;
}

QJsonObject ScatterStyle::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("color"), static_cast<qint64>(ColorConverter::toJson(color)));
    json.insert(QStringLiteral("radius"), radius);
    return json;
}

// Initialises OverlayStyle::textStyle, so a change here reaches each OverlayStyle built without a
// text style of its own.
ChartTextStyle OverlayStyle::defaultTextStyle() {
    ChartTextStyle style;
    style.color = QColor(Qt::white);
    style.fontSize = 10;
    style.fontWeight = 400;
    style.height = 1.3;
    // The OpenType tag for digits of equal width.
    style.fontFeatures = {QStringLiteral("tnum")};
    return style;
}

// Sets no colour, unlike OverlayStyle::defaultTextStyle(); VerticalBarrierStyle takes the result
// as it is.
ChartTextStyle chartBarrierTextStyle() {
    ChartTextStyle style;
    style.fontFamily = QStringLiteral("IBMPlexSans");
    style.fontSize = 10;
    style.fontWeight = 400;
    style.height = 1.4;
    style.fontFeatures = {QStringLiteral("tnum")};
    return style;
}

// The colours assigned here have no initialisers in the header; without these lines they would be
// default-constructed, which for QColor means invalid. Fields left out, such as labelHeight, keep
// their header values.
HorizontalBarrierStyle::HorizontalBarrierStyle() {
    color = QColor::fromRgba(0xFF00A79E);
    textStyle.color = QColor::fromRgba(0xFF0E0E0E);
    textStyle.fontSize = 10;
    isDashed = true;
    backgroundColor = QColor::fromRgba(0xFF0E0E0E);
    auxiliaryColor = QColor::fromRgba(0xFF00A79E);
    labelBackgroundColor = QColor(Qt::black);
    lineColor = QColor(Qt::black);
}

// Covers the inherited fields as well as its own. A field added to the class has to be added here
// too, or styles that differ in it would count as equal.
bool HorizontalBarrierStyle::operator==(const HorizontalBarrierStyle& other) const {
    return chartSameColor(color, other.color) && textStyle == other.textStyle && isDashed == other.isDashed &&
           chartSameColor(backgroundColor, other.backgroundColor) && labelShape == other.labelShape &&
           labelHeight == other.labelHeight && labelPadding == other.labelPadding &&
           auxiliaryFlag == other.auxiliaryFlag && chartSameColor(auxiliaryColor, other.auxiliaryColor) &&
           arrowSize == other.arrowSize && hasArrow == other.hasArrow && hasLine == other.hasLine &&
           chartSameColor(labelBackgroundColor, other.labelBackgroundColor) &&
           chartSameColor(lineColor, other.lineColor);
}

bool HorizontalBarrierStyle::equals(const ChartPaintingStyle& other) const {
    const auto* same = dynamic_cast<const HorizontalBarrierStyle*>(&other);
    return same && *same == *this;
}

QString HorizontalBarrierStyle::toString() const {
    // All nine markers are filled in a single call, which does not scan inserted text again; with
    // chained calls a "%3" inside a font family name would be taken for a marker. The seventh
    // field packs two flags as digits: 10 means an arrow and no line.
    return QStringLiteral("HorizontalBarrierStyle(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
        .arg(colorTextOf(color), textStyle.toString(), colorTextOf(backgroundColor), QString::number(labelHeight),
             QString::number(labelPadding), QString::number(arrowSize),
             QStringLiteral("%1%2").arg(hasArrow ? 1 : 0).arg(hasLine ? 1 : 0), colorTextOf(labelBackgroundColor),
             colorTextOf(lineColor));
}

VerticalBarrierStyle::VerticalBarrierStyle() {
    color = QColor::fromRgba(0xFF9E9E9E);
    textStyle = chartBarrierTextStyle();
    isDashed = true;
    // Alpha 0: the background is fully transparent by default, whereas HorizontalBarrierStyle
    // starts with an opaque one.
    backgroundColor = QColor::fromRgba(0x00000000);
}

bool VerticalBarrierStyle::operator==(const VerticalBarrierStyle& other) const {
    return chartSameColor(color, other.color) && textStyle == other.textStyle && isDashed == other.isDashed &&
           chartSameColor(backgroundColor, other.backgroundColor);
}

bool VerticalBarrierStyle::equals(const ChartPaintingStyle& other) const {
    const auto* same = dynamic_cast<const VerticalBarrierStyle*>(&other);
    return same && *same == *this;
}

QString VerticalBarrierStyle::toString() const {
    return QStringLiteral("VerticalBarrierStyle(%1, %2, %3)")
        .arg(colorTextOf(color), textStyle.toString(), colorTextOf(backgroundColor));
}

} // namespace brakenvale::chart
