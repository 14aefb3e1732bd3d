#pragma once

#include "chart/drawings/drawing_model.h"
#include "chart/store/add_ons_repository.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

namespace brakenvale::chart {

class ChartTheme;
class XAxisModel;

// Runs an action once, a full delay after the last of a burst of calls.
class Debounce {
public:
    explicit Debounce(int delayMs, QObject* owner = nullptr);
    void run(std::function<void()> action);
    bool isPending() const { return m_timer.isActive(); }
    // Runs a pending action now.
    void flush();

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

// The topmost layer of the main chart: paints every drawing of the drawing-tool store, takes the
// pointer only where a drawing is (everything else reaches the chart below), marks the drawing
// under the mouse, selects it on a press, drags it or one of its handles and writes the moved
// anchors back into the store one second after the last drag step.
class DrawingToolLayer : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        DrawingToolRepository* store = nullptr;
        XAxisModel* xAxis = nullptr;
        std::function<double(double)> quoteToY;
        std::function<double(double)> quoteFromY;
        std::function<const ChartTheme*()> theme;
        std::function<ChartConfig()> chartConfig;
        // The main series: ticks or candles (the other one answers nothing).
        std::function<const DataSeries<Tick>*()> series;
        std::function<const DataSeries<Candle>*()> candles;
        // The width of the price-label column the drawings are clipped left of.
        std::function<double()> labelWidth;
        int writeBackDelayMs = 1000;
    };
    DrawingToolLayer(Inputs inputs, QWidget* parent);
    ~DrawingToolLayer() override;

    // The drawing (by its record's id) that takes a pointer at `position`, if any.
    std::optional<QString> drawingAt(const QPointF& position);
    bool isDrawingMoved() const { return m_isDrawingMoved; }
    bool writeBackPending() const { return m_debounce.isPending(); }
    // The handles of a drawing, as the last paint or drag left them.
    const DraggableEdgePoint* handle(const QString& id, int which) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Element {
        DraggableEdgePoint start, middle, end;
        bool drawingDragged = false;
        bool pressed = false;
        bool overStart = false, overMiddle = false, overEnd = false;
    };
    struct Found {
        std::shared_ptr<const DrawingToolConfig> config;
        std::shared_ptr<DrawingData> data;
    };
    std::vector<Found> drawings() const;
    QString keyOf(const DrawingData& data) const;
    bool hit(const Found& drawing, Element& element, const QPointF& position);
    void select(DrawingData& data);
    void dragStep(const Found& drawing, Element& element, const QPointF& delta);
    void scheduleWriteBack(const Found& drawing, const Element& element);

    Inputs m_inputs;
    std::map<QString, Element> m_elements;
    QString m_pressedKey;
    QPointF m_lastPosition;
    bool m_isDrawingMoved = false;
    Debounce m_debounce;
};

} // namespace brakenvale::chart
