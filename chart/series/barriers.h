#pragma once

#include "chart/series/series.h"

#include <QColor>

namespace brakenvale::chart {

enum class HorizontalBarrierVisibility { keepBarrierLabelVisible, forceToStayOnRange };
enum class BarrierArrowType { none, upward, downward };

// A chart data object that marks one price or one moment; it animates from the extent of the
// annotation it replaced while the new-tick animation runs.
class ChartAnnotation : public Series {
public:
    ChartAnnotation(QString givenId, std::shared_ptr<const ChartPaintingStyle> style, ChartObject object);

    const ChartObject& annotationObject() const { return m_annotationObject; }
    const std::optional<ChartObject>& previousObject() const { return m_previousObject; }
    bool isOnRange() const { return m_isOnRange; }

    bool didUpdate(const ChartData* oldData) override;
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    std::optional<Epoch> getMinEpoch() const override { return m_annotationObject.firstEpoch; }
    std::optional<Epoch> getMaxEpoch() const override { return m_annotationObject.lastEpoch; }

protected:
    void onUpdate(Epoch leftEpoch, Epoch rightEpoch) override;
    std::array<double, 2> recalculateMinMax() override;

private:
    ChartObject m_annotationObject;
    std::optional<ChartObject> m_previousObject;
    bool m_isOnRange = false;
};

class Barrier : public ChartAnnotation {
public:
    Barrier(std::optional<QString> id, std::shared_ptr<const ChartPaintingStyle> style, bool longLine,
            std::optional<Epoch> epoch, std::optional<double> quote, ChartObject object);

    bool longLine() const { return m_longLine; }
    std::optional<Epoch> epoch() const { return m_epoch; }
    std::optional<double> quote() const { return m_quote; }

private:
    bool m_longLine;
    std::optional<Epoch> m_epoch;
    std::optional<double> m_quote;
};

// A dashed line at a quote with its value label at the right edge. Without a style it paints
// with the theme's horizontal barrier style.
class HorizontalBarrier : public Barrier {
public:
    struct Options {
        std::optional<Epoch> epoch;
        std::optional<QString> id;
        bool longLine = true;
        HorizontalBarrierVisibility visibility = HorizontalBarrierVisibility::keepBarrierLabelVisible;
    };
    HorizontalBarrier(double quote, std::shared_ptr<const HorizontalBarrierStyle> style, const Options& options);

    HorizontalBarrierVisibility visibility() const { return m_visibility; }
    QString kindName() const override { return QStringLiteral("HorizontalBarrier"); }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
    std::array<double, 2> recalculateMinMax() override;

private:
    HorizontalBarrierVisibility m_visibility;
};

// A dashed line at an epoch, from above the time labels to the top. Its id is always
// "live_price_now" and its line always long.
class VerticalBarrier : public Barrier {
public:
    VerticalBarrier(Epoch epoch, std::shared_ptr<const VerticalBarrierStyle> style,
                    std::optional<double> quote = std::nullopt);

    QString kindName() const override { return QStringLiteral("VerticalBarrier"); }
    bool shouldRepaint(const ChartData*) const override { return true; }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
};

// What the horizontal barrier painter decided in its last paint (for tests and hit checks).
struct HorizontalBarrierPaintInfo {
    QRectF labelRect;
    BarrierArrowType arrow = BarrierArrowType::none;
    double y = 0;
    QString labelText;
    bool lineDrawn = false;
};

class HorizontalBarrierPainter : public SeriesPainter {
public:
    explicit HorizontalBarrierPainter(HorizontalBarrier* barrier) : m_barrier(barrier) {}
    QString kindName() const override { return QStringLiteral("HorizontalBarrierPainter"); }
    const HorizontalBarrierPaintInfo& lastPaint() const { return m_last; }

protected:
    void onPaint(const ChartPaintArgs& args) override;

private:
    HorizontalBarrier* m_barrier;
    HorizontalBarrierPaintInfo m_last;
};

class VerticalBarrierPainter : public SeriesPainter {
public:
    explicit VerticalBarrierPainter(VerticalBarrier* barrier) : m_barrier(barrier) {}
    QString kindName() const override { return QStringLiteral("VerticalBarrierPainter"); }

protected:
    void onPaint(const ChartPaintArgs& args) override;

private:
    VerticalBarrier* m_barrier;
};

} // namespace brakenvale::chart
