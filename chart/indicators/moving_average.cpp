/*
 * Carries a moving-average configuration from JSON to a painted line, and lends its name tables
 * and key readers to other kinds that contain an average. `getSeries` resolves the price field,
 * packs period and type into `MAOptions` and hands both to `MASeries`, which gets its values from
 * `getMAIndicator`. That function is static, so another series can run an average over an input of
 * its own. The enumeration value is the index into both text tables, which ties their order to it.
 */
#include "chart/indicators/moving_average.h"

#include <QJsonValue>

namespace brakenvale::chart {

// `readAverageKeys` casts a position in this list to the enumeration, so moving or inserting a
// name here makes stored JSON select another average unless the enumeration moves with it.
const QStringList& movingAverageTypeNames() {
    static const QStringList names = {
        QStringLiteral("simple"),
        QStringLiteral("exponential"),
        QStringLiteral("weighted"),
        QStringLiteral("hull"),
        QStringLiteral("zeroLag"),
        QStringLiteral("timeSeries"),
        QStringLiteral("wellesWilder"),
        QStringLiteral("variable"),
        QStringLiteral("triangular"),
        QStringLiteral("doubleExponential"),
        QStringLiteral("tripleExponential"),
    };
    return names;
}

// The labels follow the order of `movingAverageTypeNames()`; `value()` gives an empty string for
// an index outside the list instead of failing.
QString movingAverageTypeLabel(MovingAverageType type) {
    static const QStringList labels = {
        QStringLiteral("MA"),  QStringLiteral("EMA"),  QStringLiteral("WMA"),  QStringLiteral("HMA"),
        QStringLiteral("ZMA"), QStringLiteral("TSMA"), QStringLiteral("SSMA"), QStringLiteral("VMA"),
        QStringLiteral("TMA"), QStringLiteral("DEMA"), QStringLiteral("TEMA"),
    };
    return labels.value(static_cast<int>(type));
}

QString movingAverageTypeText(MovingAverageType type) {
    return QStringLiteral("MovingAverageType.") + movingAverageTypeNames().value(static_cast<int>(type));
}

// The cast alone would also accept a class derived from `MAOptions`. Comparing the dynamic types
// keeps options that carry further fields from equalling plain ones.
bool MAOptions::equals(const IndicatorOptions& other) const {
    const auto* ma = dynamic_cast<const MAOptions*>(&other);
    return ma && typeid(*ma) == typeid(*this) && ma->period == period && ma->type == type;
}

LineStyle MAIndicatorConfig::defaultLineStyle() {
    LineStyle style;
    style.color = QColor::fromRgba(0xFFFFEB3B); // yellow 500
    style.thickness = 0.6;
    style.hasArea = false;
    return style;
}

MAIndicatorConfig::MAIndicatorConfig() : lineStyle(defaultLineStyle()) {
    title = QStringLiteral("moving_average");
    isOverlay = true;
}

MAIndicatorConfig MAIndicatorConfig::tradingChartOverlay() {
    MAIndicatorConfig config;
    config.period = 21;
    return config;
}

// The type passes through an int seeded with the current value, so an absent key casts back to the
// same type. On an error, keys read earlier have already been written, so the caller has to drop
// its configuration.
std::optional<ChartError> readAverageKeys(const QJsonObject& json, std::int64_t& period, MovingAverageType& type,
                                          QString& fieldType) {
    using namespace indicator_json;
    if (auto e = readInteger(json, "period", period))
        return e;
    int index = static_cast<int>(type);
    if (auto e = readEnum(json, "movingAverageType", movingAverageTypeNames(), index))
        return e;
    type = static_cast<MovingAverageType>(index);
    return readText(json, "fieldType", fieldType);
}

void writeAverageKeys(QJsonObject& json, std::int64_t period, MovingAverageType type, const QString& fieldType) {
    json.insert(QStringLiteral("period"), static_cast<qint64>(period));
    json.insert(QStringLiteral("movingAverageType"), movingAverageTypeNames().value(static_cast<int>(type)));
    json.insert(QStringLiteral("fieldType"), fieldType);
}

// The readers in the braced list run in order before `firstError` is called, so a failure doesn't
// stop the later ones. The partly filled configuration is then discarded. An unknown price field
// isn't noticed here but in `getSeries`.
ChartResult<MAIndicatorConfig> MAIndicatorConfig::fromJson(const QJsonObject& json) {
    using namespace indicator_json;
    MAIndicatorConfig config;
    if (auto e = firstError({readBool(json, "isOverlay", config.isOverlay), readIndicatorBase(json, config),
                             readAverageKeys(json, config.period, config.movingAverageType, config.fieldType),
                             readLineStyle(json, "lineStyle", config.lineStyle),
                             readInteger(json, "offset", config.offset)}))
        return *e;
    return config;
}

// `sameAs` compares these forms, so a field left out here would let two different configurations
// count as equal.
QJsonObject MAIndicatorConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("isOverlay"), isOverlay);
    indicator_json::writeIndicatorBase(json, *this);
    writeAverageKeys(json, period, movingAverageType, fieldType);
    json.insert(QStringLiteral("lineStyle"), lineStyle.toJson());
    json.insert(QStringLiteral("offset"), static_cast<qint64>(offset));
    indicator_json::writeIndicatorName(json, "moving_average");
    return json;
}

// The defaults give "50, C, MA, 0": the price field shrinks to its first letter in upper case.
QString MAIndicatorConfig::configSummary() const {
    return QStringLiteral("%1, %2, %3, %4")
        .arg(period)
        .arg(fieldType.left(1).toUpper(), movingAverageTypeLabel(movingAverageType))
        .arg(offset);
}

ChartResult<std::shared_ptr<Series>> MAIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    auto options = std::make_shared<MAOptions>(period, movingAverageType);
    options->showLastIndicator = showLastIndicator;
    options->pipSize = 4;
    // The series gets its own copy of the line style, so later changes to the configuration don't
    // reach it.
    return std::shared_ptr<Series>(std::make_shared<MASeries>(field.value(), input, std::move(options), offset,
                                                              std::make_shared<LineStyle>(lineStyle)));
}

// `options` must not be null, while a null `style` is allowed and yields a default colour. Both
// are copied rather than moved, because other arguments read them and the evaluation order of
// arguments is unspecified.
MASeries::MASeries(std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input,
                   std::shared_ptr<const MAOptions> options, std::int64_t offset,
                   std::shared_ptr<const LineStyle> style)
    : AbstractSingleIndicatorSeries(
          std::move(inputIndicator), std::move(input),
          QStringLiteral("SMASeries-period%1-type%2").arg(options->period).arg(movingAverageTypeText(options->type)),
          style, options, offset, getLastIndicatorStyle(style ? style->color : QColor(), options->showLastIndicator)) {}

std::shared_ptr<ta::CachedIndicator> MASeries::getMAIndicator(std::shared_ptr<ta::Indicator> indicator,
                                                              const MAOptions& options) {
    return ta::makeMovingAverage(options.type, std::move(indicator), options.period);
}

// Options of another class fall back to period 0, whose average is NaN throughout, so the null
// cast result isn't dereferenced.
std::shared_ptr<ta::CachedIndicator> MASeries::initializeIndicator() {
    const auto* options = dynamic_cast<const MAOptions*>(this->options().get());
    return getMAIndicator(inputIndicator(), options ? *options : MAOptions(0, MovingAverageType::simple));
}

// The cheap reasons come first and the base class decides the rest. A style that isn't a
// `LineStyle` on either side can't be compared and counts as changed.
bool MASeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const MASeries*>(oldData);
    if (!old)
        return true;
    if (!options()->equals(*old->options()))
        return true;
    const auto* mine = dynamic_cast<const LineStyle*>(style());
    const auto* theirs = dynamic_cast<const LineStyle*>(old->style());
    if (!mine || !theirs || !(*mine == *theirs))
        return true;
    return AbstractSingleIndicatorSeries::shouldRepaint(oldData);
}

std::unique_ptr<SeriesPainter> MASeries::createPainter() {
    return std::make_unique<LinePainter>(this);
}

} // namespace brakenvale::chart
