#pragma once

#include "chart/helpers/paint_helpers.h"
#include "chart/models/chart_models.h"
#include "chart/theme/chart_styles.h"
#include "chart/theme/chart_theme.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

class QPainter;

namespace brakenvale::chart {

// `from` as a `To`, where `self` is a `To`: an object of self's own type (what every live tick
// pairs a series or its options with) is cast without the type search of a dynamic cast.
template <class To, class Base>
const To* castLike(const Base* from, const Base& self) {
    if (from && typeid(*from) == typeid(self))
        return static_cast<const To*>(from);
    return dynamic_cast<const To*>(from);
}

using EpochToX = std::function<double(Epoch)>;
using QuoteToY = std::function<double(double)>;

struct AnimationInfo {
    double newTickProgress = 1; // 0..1 of the new-tick animation; 1 when settled
    double blinkProgress = 1;
    bool operator==(const AnimationInfo&) const = default;
};

struct ChartScaleModel {
    double msPerPx = 0;
    Epoch granularity = 0;
    bool operator==(const ChartScaleModel&) const = default;
    QString toString() const;
};

// Everything a paint call of a chart data object receives. The object never reads canvas
// geometry itself: it places epochs and quotes through the two conversion functions.
struct ChartPaintArgs {
    QPainter& canvas;
    QSizeF size;
    EpochToX epochToX;
    QuoteToY quoteToY;
    AnimationInfo animationInfo;
    const ChartConfig& chartConfig;
    const ChartTheme& theme;
    ChartScaleModel chartScaleModel;
    // The chart's price-label column; series clip their data to the area left of it.
    const YAxisConfig* yAxisConfig = nullptr;
};

// The contract the chart drives on every object it draws from data.
class ChartData {
public:
    virtual ~ChartData() = default;
    // The key that pairs a new object with the previous one across builds.
    virtual QString id() const = 0;
    virtual double minValue() const = 0;
    virtual double maxValue() const = 0;
    // Takes over from the previous object of the same id (or nothing); whether what it draws changed.
    virtual bool didUpdate(const ChartData* oldData) = 0;
    virtual void update(Epoch leftEpoch, Epoch rightEpoch) = 0;
    virtual bool shouldRepaint(const ChartData* oldData) const = 0;
    virtual void paint(const ChartPaintArgs& args) = 0;
    virtual std::optional<Epoch> getMinEpoch() const = 0;
    virtual std::optional<Epoch> getMaxEpoch() const = 0;
};

using ChartDataList = std::vector<std::shared_ptr<ChartData>>;

// Over the present items: the smallest minValue / largest maxValue that is a number (NaN when none),
// the earliest / latest epoch extent (nothing when none).
double getMinValue(const ChartDataList& list);
double getMaxValue(const ChartDataList& list);
std::optional<Epoch> getMinEpoch(const ChartDataList& list);
std::optional<Epoch> getMaxEpoch(const ChartDataList& list);

class Series;

// Base of every series painter: remembers the chart config and theme of the paint call.
class SeriesPainter {
public:
    virtual ~SeriesPainter() = default;
    void paint(const ChartPaintArgs& args);
    virtual QString kindName() const = 0;

protected:
    virtual void onPaint(const ChartPaintArgs& args) = 0;
    const ChartConfig* m_chartConfig = nullptr;
    const ChartTheme* m_theme = nullptr;
};

// A chart data object with an identity made of its kind, its painter's kind and the given id
// (no separators), an optional style, and the minimum and maximum of its last update.
class Series : public ChartData {
public:
    Series(QString givenId, std::shared_ptr<const ChartPaintingStyle> style);

    QString id() const override;
    // The id it was made with (id() adds the kinds).
    const QString& givenId() const { return m_givenId; }
    const ChartPaintingStyle* style() const { return m_style.get(); }
    std::shared_ptr<const ChartPaintingStyle> sharedStyle() const { return m_style; }
    double minValue() const override;
    double maxValue() const override;
    void update(Epoch leftEpoch, Epoch rightEpoch) override;
    void paint(const ChartPaintArgs& args) override;
    SeriesPainter* painter() const;

    virtual QString kindName() const = 0;

protected:
    virtual std::unique_ptr<SeriesPainter> createPainter() = 0;
    virtual void onUpdate(Epoch leftEpoch, Epoch rightEpoch) = 0;
    virtual std::array<double, 2> recalculateMinMax() = 0;
    void setStoredMinMax(std::optional<double> min, std::optional<double> max) {
        m_min = min;
        m_max = max;
    }

private:
    void ensurePainter() const;

    QString m_givenId;
    std::shared_ptr<const ChartPaintingStyle> m_style;
    std::optional<double> m_min;
    std::optional<double> m_max;
    mutable std::unique_ptr<SeriesPainter> m_painter;
    mutable bool m_painterMade = false;
    mutable QString m_id;
};

// The epoch and quote extent of an annotation.
struct ChartObject {
    std::optional<Epoch> firstEpoch;
    std::optional<Epoch> lastEpoch;
    std::optional<double> lowQuote;
    std::optional<double> highQuote;

    bool operator==(const ChartObject& other) const;
    bool isOnEpochRange(Epoch leftEpoch, Epoch rightEpoch) const;
};

std::size_t qHash(const ChartObject& object, std::size_t seed = 0);

inline double chartLerp(double a, double b, double t) {
    return a == b ? a : a * (1 - t) + b * t;
}

} // namespace brakenvale::chart
