#pragma once

#include "chart/series/series.h"

#include <QObject>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace brakenvale::chart {

// A painter of one chart layer: paints into a canvas of the given size and tells whether it must
// repaint compared with the painter that last drew the same layer.
class ChartLayerPainter {
public:
    virtual ~ChartLayerPainter() = default;
    virtual void paint(QPainter& canvas, const QSizeF& size) = 0;
    virtual bool shouldRepaint(const ChartLayerPainter& oldPainter) const = 0;
    virtual bool shouldRebuildSemantics(const ChartLayerPainter&) const { return false; }
    // Where the painter draws (everything by default): the kept picture covers only this.
    virtual QRectF paintBounds(const QSizeF& size) const { return QRectF(QPointF(0, 0), size); }
    // Whether a picture of the layer is worth keeping while it holds still: a painter of a few
    // strokes over the whole area says no, as drawing them costs less than blending the picture.
    virtual bool keepsPicture() const { return true; }
};

// Clips the canvas to a layer of the given size (from the origin): see PainterLayer.
void clipToLayer(QPainter& canvas, const QSize& size);

// One layer of a chart area. While the new painter's repaint rule fires (or the size changed) the
// layer is drawn straight onto the canvas; once it holds still its picture is kept in a pixmap at
// the device pixel ratio (covering the painter's bounds) and blitted until the rule fires again,
// unless the painter keeps no picture (then it is drawn straight every time).
class PainterLayer {
public:
    void render(QPainter& target, std::unique_ptr<ChartLayerPainter> next, const QSize& size, qreal devicePixelRatio);
    // How many times the repaint rule (or a new size) asked for a new picture.
    int paintCount() const { return m_paintCount; }
    const ChartLayerPainter* painter() const { return m_painter.get(); }
    void invalidate() {
        m_painter.reset();
        m_cacheValid = false;
    }
    bool holdsPicture() const { return m_cacheValid; }

private:
    std::unique_ptr<ChartLayerPainter> m_painter;
    QPixmap m_pixmap;
    QRect m_drawnPart; // of the picture, in its device pixels
    QPoint m_cacheOrigin;
    bool m_cacheValid = false;
    QSize m_size;
    qreal m_ratio = 0;
    int m_paintCount = 0;
};

// Paints a list of series in order (later ones over earlier ones).
class BaseChartDataPainter : public ChartLayerPainter {
public:
    struct Inputs {
        ChartConfig chartConfig;
        const ChartTheme* theme = nullptr;
        EpochToX epochToCanvasX;
        QuoteToY quoteToCanvasY;
        AnimationInfo animationInfo;
        ChartDataList seriesList;
        Epoch rightBoundEpoch = 0;
        Epoch leftBoundEpoch = 0;
        double topY = 0;
        double bottomY = 0;
        ChartScaleModel chartScaleModel;
        const YAxisConfig* yAxisConfig = nullptr;
    };
    explicit BaseChartDataPainter(Inputs inputs) : m_in(std::move(inputs)) {}

    void paint(QPainter& canvas, const QSizeF& size) override;
    bool shouldRepaint(const ChartLayerPainter& oldPainter) const override;
    const Inputs& inputs() const { return m_in; }

protected:
    ChartPaintArgs argsFor(QPainter& canvas, const QSizeF& size) const;
    Inputs m_in;
};

// The main series of a chart area, then the (empty) series list.
class ChartDataPainter : public BaseChartDataPainter {
public:
    ChartDataPainter(Inputs inputs, std::shared_ptr<ChartData> mainSeries)
        : BaseChartDataPainter(std::move(inputs)), m_mainSeries(std::move(mainSeries)) {}

    void paint(QPainter& canvas, const QSizeF& size) override;
    bool shouldRepaint(const ChartLayerPainter& oldPainter) const override;

private:
    std::shared_ptr<ChartData> m_mainSeries;
};

// One annotation.
class ChartPainter : public ChartLayerPainter {
public:
    ChartPainter(BaseChartDataPainter::Inputs inputs, std::shared_ptr<ChartData> chartData)
        : m_in(std::move(inputs)), m_chartData(std::move(chartData)) {}
    void paint(QPainter& canvas, const QSizeF& size) override;
    bool shouldRepaint(const ChartLayerPainter& oldPainter) const override;

private:
    BaseChartDataPainter::Inputs m_in;
    std::shared_ptr<ChartData> m_chartData;
};

class LoadingPainter : public ChartLayerPainter {
public:
    LoadingPainter(double progress, double rightBoundX) : m_progress(progress), m_rightBoundX(rightBoundX) {}
    void paint(QPainter& canvas, const QSizeF& size) override;
    bool shouldRepaint(const ChartLayerPainter&) const override { return true; }

private:
    double m_progress;
    double m_rightBoundX;
};

// The loading stripes over [0, rightBoundX): a 6 s repeating progress driven by frames.
class LoadingAnimationArea {
public:
    explicit LoadingAnimationArea(Epoch startedAt) : m_startedAt(startedAt) {}
    double progressAt(Epoch now) const;
    // Paints the area (nothing when rightBoundX <= 0), clipped to its bounds.
    void paint(QPainter& canvas, const QSizeF& size, Epoch now, double rightBoundX) const;

private:
    Epoch m_startedAt;
};

// Merges the change signals of several notifiers into one callback: the rebuild scope of a layer.
class MultipleAnimatedBuilder : public QObject {
    Q_OBJECT
public:
    explicit MultipleAnimatedBuilder(std::function<void()> builder, QObject* parent = nullptr)
        : QObject(parent), m_builder(std::move(builder)) {}
    template <class Sender, class Signal>
    void listenTo(Sender* sender, Signal signal) {
        connect(sender, signal, this, [this] { m_builder(); });
    }
    void notify() { m_builder(); }

private:
    std::function<void()> m_builder;
};

// NaN compared with anything, NaN included, counts as different.
inline bool chartDoublesDiffer(double a, double b) {
    return !(a == b);
}

} // namespace brakenvale::chart
