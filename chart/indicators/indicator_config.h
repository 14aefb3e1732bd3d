#pragma once

#include "chart/models/chart_models.h"
#include "chart/series/series.h"
#include "chart/ta/ta_indicator.h"
#include "chart/theme/chart_styles.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale::chart {

// The input of every indicator computation: the main series' entries (shared) and the granularity.
struct IndicatorInput {
    ta::IndicatorEntries entries;
    Epoch granularity = 60000;

    std::size_t size() const { return ta::entryCount(entries); }
    // A tick at the epoch of entry `index` carrying `value`: how every result is made.
    Tick createResult(std::size_t index, double value) const { return Tick(ta::entryEpoch(entries, index), value); }
};

// The price-field texts in their fixed order ("close", "high", "low", "open", "Hl/2", "HlC/3",
// "HlCC/4", "OHlC/4"), matched exactly.
const std::vector<std::pair<QString, ta::PriceField>>& supportedFieldTypes();
// The price-field indicator of `fieldType` over the input; an unknown field type is an error.
ChartResult<std::shared_ptr<ta::PriceFieldIndicator>> makeFieldIndicator(const QString& fieldType,
                                                                         const IndicatorInput& input);

// Base of the add-ons kept in a store: identity in the store, overlay or not, instance number.
class AddOnConfig {
public:
    virtual ~AddOnConfig() = default;
    std::optional<QString> configId;
    bool isOverlay = true;
    int number = 0;

    virtual QJsonObject toJson() const = 0;
    // Configurations are equal exactly when their JSON forms are.
    bool sameAs(const AddOnConfig& other) const { return toJson() == other.toJson(); }
};

// The JSON form of a configuration a series holds (and never changes), written on the first
// comparison and kept: a frame that asks whether to repaint compares two held forms instead of
// writing both configurations again.
class HeldConfigJson {
public:
    const QJsonObject& of(const AddOnConfig& config) const {
        if (!m_json)
            m_json = config.toJson();
        return *m_json;
    }

private:
    mutable std::optional<QJsonObject> m_json;
};

// An indicator: its values, its JSON form, its series and the texts of its label.
class IndicatorConfig : public AddOnConfig {
public:
    static constexpr const char* kTypeName = "IndicatorConfig";

    QString title;
    bool showLastIndicator = false;
    int pipSize = 4;

    virtual QString displayTitle() const { return title; }
    virtual QString shortTitle() const = 0;
    virtual QString configSummary() const = 0;
    // The series that computes and paints the indicator; fails before any series exists.
    virtual ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const = 0;
    // The series over `input` for the chart's next build, where `predecessor` is the series this
    // same configuration object built last time. A kind whose series can take their predecessor's
    // indicator chain over (and so skip making it anew) does; any other builds from scratch.
    virtual ChartResult<std::shared_ptr<Series>> getSuccessorSeries(const IndicatorInput& input,
                                                                    Series& predecessor) const;

    // The registry: reads any kind by its "name".
    static ChartResult<std::shared_ptr<const IndicatorConfig>> fromJson(const QJsonObject& json);
    // The registry names in their fixed order.
    static const QStringList& registryNames();
};

// The successor of `predecessor` when it is a series of kind S that can hand its chain on over
// `input`, else a series built by `config` from scratch.
template <class S>
ChartResult<std::shared_ptr<Series>> successorOf(const IndicatorConfig& config, const IndicatorInput& input,
                                                 Series& predecessor) {
    auto* previous = dynamic_cast<S*>(&predecessor);
    if (!previous || !previous->canHandOn(input))
        return config.getSeries(input);
    return std::shared_ptr<Series>(std::make_shared<S>(*previous, input));
}

// The label text: short title, " ", the number when 1 or more, " (", the summary, ")".
QString indicatorTitle(const IndicatorConfig& config);

// Readers shared by the kinds' JSON forms: an absent key or null keeps the default; a value of
// another JSON type (a non-finite number included) is a type error.
namespace indicator_json {
std::optional<ChartError> readBool(const QJsonObject& json, const char* key, bool& into);
std::optional<ChartError> readInteger(const QJsonObject& json, const char* key, std::int64_t& into);
std::optional<ChartError> readInt(const QJsonObject& json, const char* key, int& into);
std::optional<ChartError> readText(const QJsonObject& json, const char* key, QString& into);
std::optional<ChartError> readReal(const QJsonObject& json, const char* key, double& into);
// An enumeration by its value names; an unknown name is an invalid-argument error listing them.
std::optional<ChartError> readEnum(const QJsonObject& json, const char* key, const QStringList& names, int& into);
QString unsupportedValueMessage(const QString& value, const QStringList& names);
// A line style object; absent or null leaves `into` as it is, anything but an object is a type
// error.
std::optional<ChartError> readLineStyle(const QJsonObject& json, const char* key, std::optional<LineStyle>& into);
std::optional<ChartError> readLineStyle(const QJsonObject& json, const char* key, LineStyle& into);
// The keys every kind's base has: "number", "title", "showLastIndicator", "pipSize".
std::optional<ChartError> readIndicatorBase(const QJsonObject& json, IndicatorConfig& config);
// Writes the same keys, the title as shown (`displayTitle()`).
void writeIndicatorBase(QJsonObject& json, const IndicatorConfig& config);
// Writes the kind's "name" unless the config's own writer already did.
void writeIndicatorName(QJsonObject& json, const char* name);
// A colour as a 32-bit ARGB integer (alpha highest); outside 0 to 0xFFFFFFFF is a range error.
std::optional<ChartError> readColor(const QJsonObject& json, const char* key, QColor& into);
// A bar style object by the same rules.
std::optional<ChartError> readBarStyle(const QJsonObject& json, const char* key, BarStyle& into);
std::optional<ChartError> readScatterStyle(const QJsonObject& json, const char* key, ScatterStyle& into);
} // namespace indicator_json

} // namespace brakenvale::chart
