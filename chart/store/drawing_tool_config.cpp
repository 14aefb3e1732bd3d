/*
 * Reads and writes drawing tool configurations as JSON and defines what sets the kinds apart:
 * name, key list and default styles. fromJson picks the class by the "name" entry, constructs it
 * with its defaults and lets readKeys overwrite what the JSON holds. toJson goes the other way,
 * walking the kind's key list and adding the name. The key list thus steers both directions, and
 * the names in fromJson must match those given to the macro near the end.
 */
#include "chart/store/drawing_tool_config.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace brakenvale::chart {

namespace {

using Key = DrawingToolConfig::Key;

LineStyle drawingLine(QRgb color, double thickness) {
    LineStyle style;
    // fromRgba keeps the alpha in the top byte, so 0xFFFFFFFF is opaque white. The plain QColor
    // constructor for a QRgb would ignore the alpha.
    style.color = QColor::fromRgba(color);
    style.thickness = thickness;
    style.hasArea = false;
    return style;
}

// Builds messages such as "configId" must be a text, with the key in quotes.
ChartError configTypeError(const char* key, const char* type) {
    return ChartError{ChartError::Kind::type,
                      QStringLiteral("\"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(type))};
}

// A missing key comes back from QJsonObject::value as undefined. Treating null the same way lets
// the nulls that toJson writes be read back as "keep the default".
bool configValueAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// These texts are the JSON keys toJson writes, and readKeys looks up the same ones as literals.
// Changing one here alone would break reading back.
const char* keyName(Key key) {
    switch (key) {
    case Key::number:
        return "number";
    case Key::drawingData:
        return "drawingData";
    case Key::edgePoints:
        return "edgePoints";
    case Key::configId:
        return "configId";
    case Key::lineStyle:
        return "lineStyle";
    case Key::fillStyle:
        return "fillStyle";
    case Key::labelStyle:
        return "labelStyle";
    case Key::pattern:
        return "pattern";
    case Key::enableLabel:
        return "enableLabel";
    case Key::overlayStyle:
        return "overlayStyle";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new key is not handled.
    return "";
}

bool hasKey(const DrawingToolConfig& config, Key key) {
    const auto& keys = config.keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Reads the keys of `config`'s kind into it.
std::optional<ChartError> readKeys(const QJsonObject& json, DrawingToolConfig& config) {
    // The first four entries are read without asking hasKey, since each kind's list contains them.
    // The first error ends the reading and may leave the config half filled; readKind then
    // discards it.
    const QJsonValue id = json.value(QStringLiteral("configId"));
    if (!configValueAbsent(id)) {
        if (!id.isString())
            return configTypeError("configId", "a text");
        config.configId = id.toString();
    }
    const QJsonValue data = json.value(QStringLiteral("drawingData"));
    if (!configValueAbsent(data)) {
        if (!data.isObject())
            return configTypeError("drawingData", "an object");
        auto read = DrawingData::fromJson(data.toObject());
        if (!read.ok())
            return read.error();
        config.drawingData = read.value();
    }
    const QJsonValue points = json.value(QStringLiteral("edgePoints"));
    if (!configValueAbsent(points)) {
        if (!points.isArray())
            return configTypeError("edgePoints", "a list");
        // Points are appended, so this relies on a newly made config. One bad element fails the
        // whole reading.
        for (const QJsonValue point : points.toArray()) {
            if (!point.isObject())
                return configTypeError("edgePoints", "a list of objects");
            auto read = EdgePoint::fromJson(point.toObject());
            if (!read.ok())
                return read.error();
            config.edgePoints.push_back(read.value());
        }
    }
    const QJsonValue number = json.value(QStringLiteral("number"));
    if (!configValueAbsent(number)) {
        // A stored number outside what an int holds (or not finite) is refused, never cast.
        const double value = number.isDouble() ? std::trunc(number.toDouble()) : NAN;
        // The fraction is cut off before the range test: 3.9 becomes 3 and 2147483647.5 is
        // accepted as 2147483647, while 2147483648 is refused. A value that is not a number
        // arrives as NaN and fails the first condition.
        if (!std::isfinite(value) || value < double(std::numeric_limits<int>::min()) ||
            value > double(std::numeric_limits<int>::max()))
            return configTypeError("number", "a number");
        config.number = static_cast<int>(value);
    }
    // From here on, entries are read only if the kind lists them. A "fillStyle" in the JSON of a
    // "dt_line" is skipped, even if malformed.
    if (hasKey(config, Key::lineStyle))
        if (auto e = indicator_json::readLineStyle(json, "lineStyle", config.lineStyle))
            return e;
    if (hasKey(config, Key::fillStyle))
        if (auto e = indicator_json::readLineStyle(json, "fillStyle", config.fillStyle))
            return e;
    if (hasKey(config, Key::labelStyle)) {
        const QJsonValue label = json.value(QStringLiteral("labelStyle"));
        if (!configValueAbsent(label)) {
            if (!label.isObject())
                return configTypeError("labelStyle", "an object");
            auto read = TextStyleJsonConverter::fromJson(label.toObject());
            if (!read.ok())
                return read.error();
            config.labelStyle = read.value();
        }
    }
    if (hasKey(config, Key::pattern)) {
        const QJsonValue pattern = json.value(QStringLiteral("pattern"));
        if (!configValueAbsent(pattern)) {
            // The index is the name's position in drawingPatternsNames(), or -1 when it is unknown
            // or not text. The two tests below tell those cases apart to give different errors.
            const int index =
                pattern.isString() ? static_cast<int>(drawingPatternsNames().indexOf(pattern.toString())) : -1;
            if (!pattern.isString())
                return configTypeError("pattern", "a text");
            if (index < 0)
                return ChartError{ChartError::Kind::invalidArgument,
                                  indicator_json::unsupportedValueMessage(pattern.toString(), drawingPatternsNames())};
            // The cast holds only while the names stand in the same order as the enumerators;
            // toJson relies on the same order in reverse.
            config.pattern = static_cast<DrawingPatterns>(index);
        }
    }
    if (hasKey(config, Key::enableLabel)) {
        const QJsonValue enable = json.value(QStringLiteral("enableLabel"));
        if (!configValueAbsent(enable)) {
            if (!enable.isBool())
                return configTypeError("enableLabel", "a boolean");
            config.enableLabel = enable.toBool();
        }
    }
    if (hasKey(config, Key::overlayStyle)) {
        const QJsonValue overlay = json.value(QStringLiteral("overlayStyle"));
        if (!configValueAbsent(overlay)) {
            // A value that is not an object and an object without an integer colour both end as
            // nullopt and share one error.
            const std::optional<std::int64_t> color =
                overlay.isObject() ? chartJsonInteger(overlay.toObject().value(QStringLiteral("color"))) : std::nullopt;
            if (!color)
                return configTypeError("overlayStyle", "an object with an integer \"color\"");
            config.overlayColor = ColorConverter::fromJson(*color);
        }
    }
    config.isOverlay = true;
    return std::nullopt;
}

// Names the concrete class at compile time. Its constructor sets the kind's defaults first, so
// whatever the JSON leaves out keeps them.
template <typename Config>
ChartResult<std::shared_ptr<const DrawingToolConfig>> readKind(const QJsonObject& json) {
    auto config = std::make_shared<Config>();
    // On failure the config goes away with this function, and the caller gets the error alone.
    if (auto e = readKeys(json, *config))
        return *e;
    return std::shared_ptr<const DrawingToolConfig>(std::move(config));
}

// The colour is not set here and stays that of a default ChartTextStyle. The features "lnum" and
// "tnum" ask the font for lining digits of equal width, which keeps a changing number from
// shifting sideways.
ChartTextStyle horizontalLabelStyle() {
    ChartTextStyle style;
    style.fontFamily = QStringLiteral("IBMPlexSans");
    style.fontSize = 12;
    style.fontWeight = 600;
    style.italic = false;
    style.height = 1.67;
    style.fontFeatures = {QStringLiteral("lnum"), QStringLiteral("tnum")};
    return style;
}

ChartTextStyle verticalLabelStyle() {
    ChartTextStyle style;
    style.color = QColor::fromRgba(0xFF2C9AFF);
    style.fontSize = 12;
    return style;
}

} // namespace

// Defaults common to the kinds, an opaque white line and an opaque blue fill. Constructors of
// single kinds run afterwards and may replace them.
DrawingToolConfig::DrawingToolConfig()
    : lineStyle(drawingLine(0xFFFFFFFF, 0.9)), fillStyle(drawingLine(0xFF2196F3, 0.9)) {
    isOverlay = true;
}

// An absent argument leaves the field as it is. The id has two layers: an outer nullopt keeps the
// current id, while an outer value holding nullopt clears it. In the same way a present but null
// newData clears the drawing data.
std::shared_ptr<DrawingToolConfig> DrawingToolConfig::copyWith(std::optional<std::optional<QString>> newId,
                                                               std::optional<std::shared_ptr<DrawingData>> newData,
                                                               std::optional<std::vector<EdgePoint>> newPoints) const {
    // Copying goes through clone() because the concrete kind is not known here; copying the base
    // class alone would lose the kind's name and keys.
    std::shared_ptr<DrawingToolConfig> copy = clone();
    if (newId)
        copy->configId = *newId;
    if (newData)
        copy->drawingData = *newData;
    if (newPoints)
        copy->edgePoints = *newPoints;
    copy->isOverlay = true;
    return copy;
}

QJsonObject DrawingToolConfig::toJson() const {
    QJsonObject json;
    // Only the kind's own keys are written, so a "dt_line" gives no "fillStyle" even though the
    // base class has the field.
    for (const Key key : keys()) {
        const QString name = QLatin1String(keyName(key));
        switch (key) {
        case Key::number:
            json.insert(name, number);
            break;
        case Key::drawingData:
            // Absent data is written as an explicit null instead of leaving out the key; readKeys
            // takes null as absent.
            json.insert(name, drawingData ? QJsonValue(drawingData->toJson()) : QJsonValue(QJsonValue::Null));
            break;
        case Key::edgePoints: {
            QJsonArray points;
            for (const EdgePoint& point : edgePoints)
                points.append(point.toJson());
            json.insert(name, points);
            break;
        }
        case Key::configId:
            json.insert(name, configId ? QJsonValue(*configId) : QJsonValue(QJsonValue::Null));
            break;
        case Key::lineStyle:
            json.insert(name, lineStyle.toJson());
            break;
        case Key::fillStyle:
            json.insert(name, fillStyle.toJson());
            break;
        case Key::labelStyle:
            json.insert(name, TextStyleJsonConverter::toJson(labelStyle));
            break;
        case Key::pattern:
            // Patterns are stored by name and not by number, so saved files do not depend on the
            // enumerators' values.
            json.insert(name, drawingPatternsNames().value(static_cast<int>(pattern)));
            break;
        case Key::enableLabel:
            json.insert(name, enableLabel);
            break;
        case Key::overlayStyle:
            json.insert(name,
                        overlayColor
                            ? QJsonValue(QJsonObject{{QStringLiteral("color"),
                                                      static_cast<qint64>(ColorConverter::toJson(*overlayColor))}})
                            : QJsonValue(QJsonValue::Null));
            break;
        }
    }
    // fromJson refuses an object without a name, so this entry is what makes the output readable
    // again.
    if (!json.contains(QStringLiteral("name")))
        json.insert(QStringLiteral("name"), name());
    return json;
}

ChartResult<std::shared_ptr<const DrawingToolConfig>> DrawingToolConfig::fromJson(const QJsonObject& json) {
    if (!json.contains(QStringLiteral("name")))
        return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("Missing drawing tool name.")};
    // A name that is not text matches none of the branches and ends in the error at the bottom.
    const QString name = json.value(QStringLiteral("name")).toString();
    // Names are compared whole and by case, so "dt_line" does not catch "dt_line_mobile". A new
    // kind needs a branch here as well as a macro line below, or its own toJson output cannot be
    // read back.
    if (name == u"dt_channel")
        return readKind<ChannelDrawingToolConfig>(json);
    if (name == u"dt_continuous")
        return readKind<ContinuousDrawingToolConfig>(json);
    if (name == u"dt_fibfan")
        return readKind<FibfanDrawingToolConfig>(json);
    if (name == u"dt_horizontal")
        return readKind<HorizontalDrawingToolConfig>(json);
    if (name == u"dt_line")
        return readKind<LineDrawingToolConfig>(json);
    if (name == u"dt_line_mobile")
        return readKind<LineDrawingToolConfigMobile>(json);
    if (name == u"dt_ray")
        return readKind<RayDrawingToolConfig>(json);
    if (name == u"dt_rectangle")
        return readKind<RectangleDrawingToolConfig>(json);
    if (name == u"dt_trend")
        return readKind<TrendDrawingToolConfig>(json);
    if (name == u"dt_vertical")
        return readKind<VerticalDrawingToolConfig>(json);
    return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("Unidentified drawing tool name.")};
}

namespace {
// The key lists of the kinds, made on first use (no initialiser at start).
struct DrawingKindKeys {
    // Also used by the rectangle kind, so a key added here changes both.
    std::vector<Key> channel{Key::number,    Key::drawingData, Key::edgePoints, Key::configId,
                             Key::lineStyle, Key::fillStyle,   Key::pattern};
    std::vector<Key> trend{Key::number,    Key::drawingData, Key::edgePoints, Key::configId,
                           Key::fillStyle, Key::lineStyle,   Key::pattern};
    // Shared by the continuous, line and ray kinds, which therefore store the same fields and
    // differ in name.
    std::vector<Key> line{Key::number, Key::drawingData, Key::edgePoints, Key::configId, Key::lineStyle, Key::pattern};
    std::vector<Key> fan{Key::number, Key::drawingData, Key::edgePoints, Key::configId, Key::lineStyle, Key::fillStyle};
    std::vector<Key> horizontal{Key::number,    Key::drawingData, Key::edgePoints, Key::configId,
                                Key::lineStyle, Key::labelStyle,  Key::pattern,    Key::enableLabel};
    // The only list with overlayStyle, so other kinds neither write nor read an overlay colour.
    std::vector<Key> mobile{Key::number,    Key::drawingData,  Key::edgePoints, Key::configId,
                            Key::lineStyle, Key::overlayStyle, Key::pattern};
    std::vector<Key> vertical{Key::configId,  Key::number,     Key::drawingData, Key::edgePoints,
                              Key::lineStyle, Key::labelStyle, Key::pattern,     Key::enableLabel};
};

const DrawingKindKeys& drawingKindKeys() {
    // A function-local static is built once, on the first call, even with several threads. It then
    // stays in place, which keeps the references returned by keys() valid.
    static const DrawingKindKeys keys;
    return keys;
}
} // namespace

// Defines name() and keys() for one kind. KeyList is the name of a DrawingKindKeys member, so a
// misspelt one fails to compile.
#define BRAKENVALE_DRAWING_TOOL_KIND(Class, Name, KeyList)                                                             \
    QString Class::name() const {                                                                                      \
        return QStringLiteral(Name);                                                                                   \
    }                                                                                                                  \
    const std::vector<DrawingToolConfig::Key>& Class::keys() const {                                                   \
        return drawingKindKeys().KeyList;                                                                              \
    }
BRAKENVALE_DRAWING_TOOL_KIND(ChannelDrawingToolConfig, "dt_channel", channel)
BRAKENVALE_DRAWING_TOOL_KIND(ContinuousDrawingToolConfig, "dt_continuous", line)
BRAKENVALE_DRAWING_TOOL_KIND(FibfanDrawingToolConfig, "dt_fibfan", fan)
BRAKENVALE_DRAWING_TOOL_KIND(HorizontalDrawingToolConfig, "dt_horizontal", horizontal)
BRAKENVALE_DRAWING_TOOL_KIND(LineDrawingToolConfig, "dt_line", line)
BRAKENVALE_DRAWING_TOOL_KIND(LineDrawingToolConfigMobile, "dt_line_mobile", mobile)
BRAKENVALE_DRAWING_TOOL_KIND(RayDrawingToolConfig, "dt_ray", line)
BRAKENVALE_DRAWING_TOOL_KIND(RectangleDrawingToolConfig, "dt_rectangle", channel)
BRAKENVALE_DRAWING_TOOL_KIND(TrendDrawingToolConfig, "dt_trend", trend)
BRAKENVALE_DRAWING_TOOL_KIND(VerticalDrawingToolConfig, "dt_vertical", vertical)
#undef BRAKENVALE_DRAWING_TOOL_KIND

ChannelDrawingToolConfig::ChannelDrawingToolConfig() = default;
ContinuousDrawingToolConfig::ContinuousDrawingToolConfig() = default;
FibfanDrawingToolConfig::FibfanDrawingToolConfig() = default;
// The base constructor sets no label style, so the kinds that list labelStyle, horizontal and
// vertical, fill it in themselves.
HorizontalDrawingToolConfig::HorizontalDrawingToolConfig() {
    labelStyle = horizontalLabelStyle();
}
LineDrawingToolConfig::LineDrawingToolConfig() = default;
// Replaces only the line the base constructor made; the thickness stays 0.9.
LineDrawingToolConfigMobile::LineDrawingToolConfigMobile() {
    lineStyle = drawingLine(0xFFFF444F, 0.9);
}
RayDrawingToolConfig::RayDrawingToolConfig() = default;
RectangleDrawingToolConfig::RectangleDrawingToolConfig() = default;
TrendDrawingToolConfig::TrendDrawingToolConfig() = default;
// Line and label share the colour 0xFF2C9AFF; change it in verticalLabelStyle as well to keep them
// matching. The line is slightly thicker than the common default, 1.0 against 0.9.
VerticalDrawingToolConfig::VerticalDrawingToolConfig() {
    lineStyle = drawingLine(0xFF2C9AFF, 1.0);
    labelStyle = verticalLabelStyle();
}

} // namespace brakenvale::chart
