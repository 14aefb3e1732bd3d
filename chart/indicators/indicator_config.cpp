/*
 * Turns indicator JSON into typed configurations and holds the small readers and writers that
 * configuration classes share. IndicatorConfig::fromJson checks the name against registryNames(),
 * then passes the whole object to the matching class and returns that class's error unchanged if
 * it fails. The single-key readers in indicator_json keep one contract: an absent or null key
 * leaves the target as it was, a bad value returns an error and also leaves the target alone, and
 * nullopt means success. A configuration can therefore start from its constructor's defaults and
 * let the JSON override them. Price-field lookup and the indicator title are here too.
 */
#include "chart/indicators/indicator_config.h"

#include "chart/indicators/alligator_indicators.h"
#include "chart/indicators/channel_indicators.h"
#include "chart/indicators/ichimoku_indicators.h"
#include "chart/indicators/moving_average.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/indicators/rainbow_indicator.h"
#include "chart/indicators/sar_zigzag_indicators.h"

#include <QJsonValue>

#include <cmath>

namespace brakenvale::chart {

// The texts are matched exactly, including their mixed case, so changing one makes configurations
// that already use it fail in makeFieldIndicator. The list is built on first use and lives until
// the program ends, so the returned reference stays valid.
const std::vector<std::pair<QString, ta::PriceField>>& supportedFieldTypes() {
    static const std::vector<std::pair<QString, ta::PriceField>> fields = {
        {QStringLiteral("close"), ta::PriceField::close},  {QStringLiteral("high"), ta::PriceField::high},
        {QStringLiteral("low"), ta::PriceField::low},      {QStringLiteral("open"), ta::PriceField::open},
        {QStringLiteral("Hl/2"), ta::PriceField::hl2},     {QStringLiteral("HlC/3"), ta::PriceField::hlc3},
        {QStringLiteral("HlCC/4"), ta::PriceField::hlcc4}, {QStringLiteral("OHlC/4"), ta::PriceField::ohlc4},
    };
    return fields;
}

// Searches the list from the front and compares exactly: "close" is found, "Close" is not. An
// unknown name is returned as an error and never replaced by a default field.
ChartResult<std::shared_ptr<ta::PriceFieldIndicator>> makeFieldIndicator(const QString& fieldType,
                                                                         const IndicatorInput& input) {
    for (const auto& [name, field] : supportedFieldTypes())
        if (name == fieldType)
            return std::make_shared<ta::PriceFieldIndicator>(input.entries, field);
    return ChartError{ChartError::Kind::invalidArgument,
                      QStringLiteral("`%1` is not a supported field type.").arg(fieldType)};
}

// The number appears only from 1 upwards. An Ichimoku configuration with number 2 gives "Ichimoku
// 2 (9, 26, 52)"; with 0 the number is left out but both spaces around it stay. An empty summary
// still leaves its brackets, as in "FCB 1 ()".
QString indicatorTitle(const IndicatorConfig& config) {
    return config.shortTitle() + QLatin1Char(' ') + (config.number >= 1 ? QString::number(config.number) : QString()) +
           QStringLiteral(" (") + config.configSummary() + QLatin1Char(')');
}

// The names accepted under the "name" key, in the exact spelling and case that fromJson compares.
// A new indicator needs an entry here and a branch in fromJson: without the entry it is refused as
// unidentified, and without the branch it ends in the "not available" error.
const QStringList& IndicatorConfig::registryNames() {
    static const QStringList names = {
        QStringLiteral("moving_average"),
        QStringLiteral("moving_envelope_average"),
        QStringLiteral("bollinger_bands"),
        QStringLiteral("donchian_channel"),
        QStringLiteral("alligator"),
        QStringLiteral("rainbow"),
        QStringLiteral("zigzag"),
        QStringLiteral("ichimoku"),
        QStringLiteral("ParabolicSAR"),
        QStringLiteral("RSI"),
        QStringLiteral("commodity_channel_index"),
        QStringLiteral("fcb"),
        QStringLiteral("StochasticOscillator"),
        QStringLiteral("adx"),
        QStringLiteral("dpo"),
        QStringLiteral("AwesomeOscillator"),
        QStringLiteral("SMI"),
        QStringLiteral("WilliamsR"),
        QStringLiteral("macd"),
        QStringLiteral("Aroon"),
        QStringLiteral("gator"),
        QStringLiteral("ROC"),
    };
    return names;
}

namespace {

// Reads a concrete Config and returns it as a shared pointer to a const base. The object is
// created as its real type, so virtual calls such as getSeries reach the right class, and holders
// of the pointer cannot change it through the base.
template <typename Config>
ChartResult<std::shared_ptr<const IndicatorConfig>> registryRead(const QJsonObject& json) {
    auto config = Config::fromJson(json);
    if (!config.ok())
        return config.error();
    return std::shared_ptr<const IndicatorConfig>(std::make_shared<Config>(config.value()));
}

} // namespace

// The default for indicators that cannot continue from an earlier series: the predecessor is
// ignored and a new series is built over the whole input. Classes that can take over earlier
// results override this, as the Ichimoku and Bollinger configurations do.
ChartResult<std::shared_ptr<Series>> IndicatorConfig::getSuccessorSeries(const IndicatorInput& input,
                                                                         Series& /*predecessor*/) const {
    return getSeries(input);
}

ChartResult<std::shared_ptr<const IndicatorConfig>> IndicatorConfig::fromJson(const QJsonObject& json) {
    // Only a missing key gets this message. A name that is present but null, a number or unknown
    // falls to the next check and is reported as unidentified.
    if (!json.contains(QStringLiteral("name")))
        return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("Missing indicator name.")};
    const QJsonValue name = json.value(QStringLiteral("name"));
    // The type is tested first because toString() returns an empty text for a value that is not a
    // string. From here on the name is known to be one of registryNames().
    if (!name.isString() || !registryNames().contains(name.toString()))
        return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("Unidentified indicator name.")};
    // Takes the same steps as registryRead, written out for this one class.
    if (name.toString() == QLatin1String("moving_average")) {
        auto config = MAIndicatorConfig::fromJson(json);
        if (!config.ok())
            return config.error();
        return std::shared_ptr<const IndicatorConfig>(std::make_shared<MAIndicatorConfig>(config.value()));
    }
    const QString kindName = name.toString();
    if (kindName == QLatin1String("RSI"))
        return registryRead<RSIIndicatorConfig>(json);
    if (kindName == QLatin1String("ROC"))
        return registryRead<ROCIndicatorConfig>(json);
    if (kindName == QLatin1String("commodity_channel_index"))
        return registryRead<CCIIndicatorConfig>(json);
    if (kindName == QLatin1String("WilliamsR"))
        return registryRead<WilliamsRIndicatorConfig>(json);
    if (kindName == QLatin1String("AwesomeOscillator"))
        return registryRead<AwesomeOscillatorIndicatorConfig>(json);
    if (kindName == QLatin1String("macd"))
        return registryRead<MACDIndicatorConfig>(json);
    if (kindName == QLatin1String("StochasticOscillator"))
        return registryRead<StochasticOscillatorIndicatorConfig>(json);
    if (kindName == QLatin1String("Aroon"))
        return registryRead<AroonIndicatorConfig>(json);
    if (kindName == QLatin1String("adx"))
        return registryRead<ADXIndicatorConfig>(json);
    if (kindName == QLatin1String("dpo"))
        return registryRead<DPOIndicatorConfig>(json);
    if (kindName == QLatin1String("SMI"))
        return registryRead<SMIIndicatorConfig>(json);
    if (kindName == QLatin1String("donchian_channel"))
        return registryRead<DonchianChannelIndicatorConfig>(json);
    if (kindName == QLatin1String("bollinger_bands"))
        return registryRead<BollingerBandsIndicatorConfig>(json);
    if (kindName == QLatin1String("moving_envelope_average"))
        return registryRead<MAEnvIndicatorConfig>(json);
    if (kindName == QLatin1String("rainbow"))
        return registryRead<RainbowIndicatorConfig>(json);
    if (kindName == QLatin1String("alligator"))
        return registryRead<AlligatorIndicatorConfig>(json);
    if (kindName == QLatin1String("gator"))
        return registryRead<GatorIndicatorConfig>(json);
    if (kindName == QLatin1String("ichimoku"))
        return registryRead<IchimokuCloudIndicatorConfig>(json);
    if (kindName == QLatin1String("fcb"))
        return registryRead<FractalChaosBandIndicatorConfig>(json);
    if (kindName == QLatin1String("ParabolicSAR"))
        return registryRead<ParabolicSARConfig>(json);
    if (kindName == QLatin1String("zigzag"))
        return registryRead<ZigZagIndicatorConfig>(json);
    // Every registry name has a reader above; a name added to the list without one lands here.
    return ChartError{ChartError::Kind::invalidArgument,
                      QStringLiteral("The indicator `%1` is not available.").arg(name.toString())};
}

namespace indicator_json {

namespace {

// Looking up a missing key in a QJsonObject yields an undefined value. Treating an explicit null
// the same way means that {"title": null} keeps the default title instead of being a type error.
bool jsonKeyAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// The key is quoted in the message, so an error that has passed through several callers still says
// which entry was wrong: "pipSize" must be an integer.
ChartError jsonTypeError(const char* key, const char* type) {
    return ChartError{ChartError::Kind::type,
                      QStringLiteral("\"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(type))};
}

} // namespace

std::optional<ChartError> readBool(const QJsonObject& json, const char* key, bool& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonKeyAbsent(v))
        return std::nullopt;
    // Nothing is converted: 1 and "true" are errors. Without this test toBool() would quietly turn
    // both into false.
    if (!v.isBool())
        return jsonTypeError(key, "a boolean");
    into = v.toBool();
    return std::nullopt;
}

std::optional<ChartError> readInteger(const QJsonObject& json, const char* key, std::int64_t& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonKeyAbsent(v))
        return std::nullopt;
    // An empty result means the value is not usable as an integer. It is tested before the write,
    // so into still holds its earlier value when the error is returned.
    const auto integer = chartJsonInteger(v);
    if (!integer)
        return jsonTypeError(key, "an integer");
    into = *integer;
    return std::nullopt;
}

// Reads through the 64-bit reader and then narrows. wide starts from the current value, so an
// absent key passes the range test and writes the same number back. 3000000000 is a valid integer
// for readInteger but beyond a 32-bit int, so here it gives a range error instead of a wrapped
// value.
std::optional<ChartError> readInt(const QJsonObject& json, const char* key, int& into) {
    std::int64_t wide = into;
    if (auto error = readInteger(json, key, wide))
        return error;
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return ChartError{ChartError::Kind::range, QStringLiteral("\"%1\" is out of range.").arg(QLatin1String(key))};
    into = static_cast<int>(wide);
    return std::nullopt;
}

std::optional<ChartError> readText(const QJsonObject& json, const char* key, QString& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonKeyAbsent(v))
        return std::nullopt;
    if (!v.isString())
        return jsonTypeError(key, "a text");
    into = v.toString();
    return std::nullopt;
}

std::optional<ChartError> readReal(const QJsonObject& json, const char* key, double& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonKeyAbsent(v))
        return std::nullopt;
    // Whole numbers pass too, since isDouble() is true for any JSON number. A QJsonValue made in
    // code can carry infinity or NaN, and these are refused before they can reach a calculation.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return jsonTypeError(key, "a number");
    into = v.toDouble();
    return std::nullopt;
}

QString unsupportedValueMessage(const QString& value, const QStringList& names) {
    return QLatin1Char('`') + value + QStringLiteral("` is not one of the supported values: ") +
           names.join(QStringLiteral(", "));
}

// The position of the text in names is the result, so names must list the texts in the order of
// the enum's values. With percent and point listed like ShiftType, "point" gives 1, which is
// ShiftType::point.
std::optional<ChartError> readEnum(const QJsonObject& json, const char* key, const QStringList& names, int& into) {
    QString text;
    if (auto error = readText(json, key, text))
        return error;
    // text starts null and readText leaves it so when the key is absent, which is how an absent
    // key is told from a given one.
    if (text.isNull())
        return std::nullopt;
    const auto index = names.indexOf(text);
    if (index < 0)
        return ChartError{ChartError::Kind::invalidArgument, unsupportedValueMessage(text, names)};
    into = static_cast<int>(index);
    return std::nullopt;
}

namespace {

// A style object under `key`: absent or null keeps `into`, anything but an object is a type error.
template <typename Style>
std::optional<ChartError> readStyleObject(const QJsonObject& json, const char* key, Style& into) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (jsonKeyAbsent(v))
        return std::nullopt;
    if (!v.isObject())
        return jsonTypeError(key, "an object");
    // Style::fromJson does not see into, so a style is replaced whole and not merged: a colour
    // given in the JSON does not keep the width that into had before. A failure inside the style
    // is returned as it is, without this outer key.
    auto read = Style::fromJson(v.toObject());
    if (!read.ok())
        return read.error();
    into = read.value();
    return std::nullopt;
}

} // namespace

// For styles that may be missing altogether. Presence is checked separately because
// readStyleObject also succeeds for an absent key and leaves read as a default style; assigning
// that would turn an unset style into a set one.
std::optional<ChartError> readLineStyle(const QJsonObject& json, const char* key, std::optional<LineStyle>& into) {
    LineStyle read;
    const bool present = !jsonKeyAbsent(json.value(QLatin1String(key)));
    if (auto e = readStyleObject(json, key, read))
        return e;
    if (present)
        into = read;
    return std::nullopt;
}

std::optional<ChartError> readLineStyle(const QJsonObject& json, const char* key, LineStyle& into) {
    return readStyleObject(json, key, into);
}

std::optional<ChartError> readBarStyle(const QJsonObject& json, const char* key, BarStyle& into) {
    return readStyleObject(json, key, into);
}

std::optional<ChartError> readScatterStyle(const QJsonObject& json, const char* key, ScatterStyle& into) {
    return readStyleObject(json, key, into);
}

// Unlike the single-key readers, this can leave config partly changed after an error, since all
// four reads run before firstError chooses. Callers should drop the configuration when an error
// comes back.
std::optional<ChartError> readIndicatorBase(const QJsonObject& json, IndicatorConfig& config) {
    return firstError({readInt(json, "number", config.number), readText(json, "title", config.title),
                       readBool(json, "showLastIndicator", config.showLastIndicator),
                       readInt(json, "pipSize", config.pipSize)});
}

void writeIndicatorBase(QJsonObject& json, const IndicatorConfig& config) {
    json.insert(QStringLiteral("number"), config.number);
    // Writes displayTitle(), not the title field, so a class that overrides it, such as the
    // Bollinger configuration, saves its fixed text. readIndicatorBase then puts that text into
    // title.
    json.insert(QStringLiteral("title"), config.displayTitle());
    json.insert(QStringLiteral("showLastIndicator"), config.showLastIndicator);
    json.insert(QStringLiteral("pipSize"), config.pipSize);
}

// The first name written wins. A derived toJson that extends an object already holding a name does
// not change it with this call, so the order of the calls decides which class will read the JSON
// back.
void writeIndicatorName(QJsonObject& json, const char* name) {
    if (!json.contains(QStringLiteral("name")))
        json.insert(QStringLiteral("name"), QLatin1String(name));
}

// A colour is one ARGB number from 0 to 4294967295, the form written with rgba(). It is read as 64
// bits because an opaque colour is too large for int: 0xFF2196F3 is 4280391411. Negative or larger
// numbers are refused, since the cast to QRgb would wrap them into another colour.
std::optional<ChartError> readColor(const QJsonObject& json, const char* key, QColor& into) {
    std::int64_t argb = static_cast<std::int64_t>(into.rgba());
    if (auto e = readInteger(json, key, argb))
        return e;
    if (argb < 0 || argb > 0xFFFFFFFFLL)
        return ChartError{ChartError::Kind::range, QStringLiteral("\"%1\" is out of range.").arg(QLatin1String(key))};
    // fromRgba keeps the top byte as alpha; the QColor constructor that takes a QRgb would ignore
    // it and make the colour opaque.
    into = QColor::fromRgba(static_cast<QRgb>(argb));
    return std::nullopt;
}

} // namespace indicator_json

} // namespace brakenvale::chart
