/*
 * Shows the stored drawings in a transparent widget over the chart and lets the mouse select,
 * hover and drag them. The store's items are read afresh for each paint and each mouse event,
 * while the live handles stay in m_elements under a key of drawing id and granularity. A press
 * picks the topmost drawing and remembers its key, moves shift its handles step by step, and the
 * release ends the drag. The new anchors reach the store through a debounced write, so a drag does
 * not update it at every step.
 */
#include "chart/drawings/drawing_tool_layer.h"

#include "chart/drawings/drawing_kinds.h"
#include "chart/series/data_series.h"
#include "chart/store/drawing_tool_config.h"
#include "chart/theme/chart_theme.h"
#include "chart/x_axis/x_axis_model.h"

#include <QMouseEvent>
#include <QPainter>

namespace brakenvale::chart {

Debounce::Debounce(int delayMs, QObject* owner) : m_timer(owner) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    // The slot captures this, so the object has to stay at its address; the timer is a member and
    // cannot fire after it is gone.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The action is taken out before it is called. It therefore runs once, and if it calls
        // run() itself, the newly set action is not wiped.
        if (auto action = std::exchange(m_action, nullptr))
            action();
    });
}

// Runs a waiting action at once, in the caller's stack. An inactive timer means that nothing
// waits, so a second flush does nothing.
void Debounce::flush() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    if (auto action = std::exchange(m_action, nullptr))
        action();
}

void Debounce::run(std::function<void()> action) {
    // Replaces an action that still waits and starts the delay again. With a delay of 1000 ms and
    // calls at 0, 400 and 900, only the last action runs, at about 1900.
    m_action = std::move(action);
    m_timer.start();
}

// m_debounce reads its delay from m_inputs, since the parameter has been moved from by then;
// m_inputs must therefore be declared before it.
DrawingToolLayer::DrawingToolLayer(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_debounce(m_inputs.writeBackDelayMs, this) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends move events only while a button is down, and hovering would not
    // be noticed.
    setMouseTracking(true);
    if (m_inputs.store)
        connect(m_inputs.store, &AddOnsRepositoryBase::changed, this, qOverload<>(&QWidget::update));
    if (parent) {
        // The layer covers its parent without a layout: it takes the current size here and follows
        // later resizes through the event filter.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool DrawingToolLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed, never consumed, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

DrawingToolLayer::~DrawingToolLayer() {
    // A drag's write-back is not lost with the layer: the anchors it carries are final.
    m_debounce.flush();
}

// Pairs each record with its configuration, in store order, which is also the paint order. A
// record whose id matches no configId is left out and so is neither painted nor hit.
std::vector<DrawingToolLayer::Found> DrawingToolLayer::drawings() const {
    std::vector<Found> out;
    if (!m_inputs.store)
        return out;
    const auto& items = m_inputs.store->items();
    for (const auto& item : items) {
        if (!item || !item->drawingData)
            continue;
        // The configuration of a record is the first whose id is the record's.
        std::shared_ptr<const DrawingToolConfig> owner;
        for (const auto& candidate : items)
            if (candidate && candidate->configId && *candidate->configId == item->drawingData->id) {
                owner = candidate;
                break;
            }
        if (owner)
            out.push_back({owner, item->drawingData});
    }
    return out;
}

// The granularity is part of the key, so a drawing gets separate handles for each one: id "abc" at
// 60 has the key "abc_60".
QString DrawingToolLayer::keyOf(const DrawingData& data) const {
    const ChartConfig config = m_inputs.chartConfig ? m_inputs.chartConfig() : ChartConfig{};
    return data.id + QLatin1Char('_') + QString::number(config.granularity);
}

// Answers for whichever granularity is found first under the id, and null while the drawing has no
// element yet. The underscore in the prefix keeps "abc" from matching "abcd_60". The pointer leads
// into m_elements and is not owned by the caller.
const DraggableEdgePoint* DrawingToolLayer::handle(const QString& id, int which) const {
    for (const auto& [key, element] : m_elements)
        if (key.startsWith(id + QLatin1Char('_')))
            return which == 0 ? &element.start : which == 1 ? &element.middle : &element.end;
    return nullptr;
}

void DrawingToolLayer::paintEvent(QPaintEvent*) {
    if (!m_inputs.xAxis || !m_inputs.quoteToY)
        return;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QSizeF area = size();
    XAxisModel* axis = m_inputs.xAxis;
    const auto epochToX = [axis](Epoch epoch) { return axis->xFromEpoch(epoch); };
    const auto epochFromX = [axis](double x) { return axis->epochFromX(x); };
    const ChartTheme* theme = m_inputs.theme ? m_inputs.theme() : nullptr;
    const ChartConfig chartConfig = m_inputs.chartConfig ? m_inputs.chartConfig() : ChartConfig{};
    const double labels = m_inputs.labelWidth ? m_inputs.labelWidth() : 0;
    // Gives the parts one way to place an anchor: the handle decides between the configured anchor
    // and its live position.
    const auto updatePosition = [&](const EdgePoint& edge, DraggableEdgePoint& handle) {
        return handle.updatePosition(edge.epoch, edge.quote, epochToX, m_inputs.quoteToY);
    };
    for (const Found& drawing : drawings()) {
        // The first paint under a key creates the element; later ones find the handles as the last
        // drag left them.
        Element& element = m_elements[keyOf(*drawing.data)];
        for (const auto& part : drawing.data->drawingParts) {
            canvas.save();
            // Keeps the figure out of the label strip at the right. The lower bound of 0 covers a
            // strip wider than the widget: 50 - 60 gives 0, not a negative width.
            canvas.setClipRect(QRectF(0, 0, std::max(0.0, area.width() - labels), area.height()));
            part->onPaint(DrawingPaintArgs{canvas, area, m_inputs.quoteToY, *drawing.config, *drawing.data,
                                           m_inputs.series ? m_inputs.series() : nullptr,
                                           m_inputs.candles ? m_inputs.candles() : nullptr, updatePosition,
                                           element.start, element.end, &element.middle, epochToX});
            // Lifts the clip before the label is painted, because price labels sit in the strip
            // that the clip cuts off.
            canvas.restore();
            if (theme)
                part->onLabelPaint(DrawingLabelArgs{canvas, area, *theme, chartConfig, epochFromX, m_inputs.quoteFromY,
                                                    *drawing.config, *drawing.data});
        }
    }
}

// Asks the parts in order and stops at the first that is hit. On the way they report through the
// callbacks which handle is under the pointer, and mousePressEvent reads those flags afterwards.
bool DrawingToolLayer::hit(const Found& drawing, Element& element, const QPointF& position) {
    for (const auto& part : drawing.data->drawingParts) {
        const DrawingHitArgs args{position,
                                  *drawing.config,
                                  element.start,
                                  [&element](bool over) { element.overStart = over; },
                                  element.end,
                                  [&element](bool over) { element.overEnd = over; },
                                  [&element](bool over) { element.overMiddle = over; }};
        if (part->hitTest(args))
            return true;
    }
    // Off a finished drawing with no press on it: it loses its marks.
    if (!element.pressed && drawing.data->isDrawingFinished) {
        drawing.data->isSelected = false;
        drawing.data->isHovered = false;
    }
    return false;
}

std::optional<QString> DrawingToolLayer::drawingAt(const QPointF& position) {
    const std::vector<Found> found = drawings();
    std::optional<QString> taken;
    // Later drawings lie on top and are asked first; every drawing is asked, so those the pointer
    // is not on lose their marks.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        Element& element = m_elements[keyOf(*it->data)];
        // hit() has to stand on the left: it also clears marks, and with the operands swapped it
        // would be skipped once a drawing is taken.
        if (hit(*it, element, position) && !taken)
            taken = it->data->id;
    }
    return taken;
}

// A toggle for the given drawing, but the others are always deselected, so at most one id stays
// selected.
void DrawingToolLayer::select(DrawingData& data) {
    data.isSelected = !data.isSelected;
    for (const Found& other : drawings())
        if (other.data->id != data.id)
            other.data->isSelected = false;
}

void DrawingToolLayer::mousePressEvent(QMouseEvent* event) {
    const std::optional<QString> id = drawingAt(event->position());
    if (!id) {
        update();
        // An ignored press goes on to the parent, which can use it for the chart itself.
        event->ignore();
        return;
    }
    for (const Found& drawing : drawings()) {
        if (drawing.data->id != *id)
            continue;
        Element& element = m_elements[keyOf(*drawing.data)];
        if (!drawing.data->isSelected)
            select(*drawing.data); // a mouse press selects and never deselects
        // The hit test just above has set the over flags. A press on a handle makes that handle
        // the dragged one; a press elsewhere on the figure leaves all three unset, and dragStep
        // then moves the whole drawing.
        element.start = element.start.copyWith(element.overStart);
        element.middle = element.middle.copyWith(element.overMiddle);
        element.end = element.end.copyWith(element.overEnd);
        element.pressed = true;
        m_isDrawingMoved = true;
        m_pressedKey = keyOf(*drawing.data);
        m_lastPosition = event->position();
        break;
    }
    update();
    event->accept();
}

void DrawingToolLayer::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressedKey.isEmpty()) {
        const QPointF delta = event->position() - m_lastPosition;
        // Each step starts from the last position, not from the press, because the handles already
        // contain the earlier steps.
        m_lastPosition = event->position();
        // The key is rebuilt with the current granularity; if that changed since the press,
        // nothing matches and the step moves nothing.
        for (const Found& drawing : drawings())
            if (keyOf(*drawing.data) == m_pressedKey)
                dragStep(drawing, m_elements[m_pressedKey], delta);
        update();
        event->accept();
        return;
    }
    // Hover: the drawing under the mouse is marked, the others are not.
    const std::optional<QString> id = drawingAt(event->position());
    for (const Found& drawing : drawings())
        drawing.data->isHovered = !m_isDrawingMoved && id && drawing.data->id == *id;
    update();
    event->ignore();
}

void DrawingToolLayer::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedKey.isEmpty()) {
        event->ignore();
        return;
    }
    Element& element = m_elements[m_pressedKey];
    element.pressed = false;
    element.start = element.start.copyWith(false);
    element.middle = element.middle.copyWith(false);
    element.end = element.end.copyWith(false);
    // Has to run before m_pressedKey is cleared, as it finds the drawing by that key. The
    // selection stays, and a waiting write-back keeps its own timer.
    for (const Found& drawing : drawings())
        if (keyOf(*drawing.data) == m_pressedKey)
            drawing.data->isHovered = false;
    m_pressedKey.clear();
    m_isDrawingMoved = false;
    update();
    event->accept();
}

void DrawingToolLayer::leaveEvent(QEvent*) {
    // During a press the drag goes on outside the widget, so the marks are left to the release.
    if (!m_pressedKey.isEmpty())
        return;
    for (const Found& drawing : drawings())
        drawing.data->isHovered = false;
    update();
}

void DrawingToolLayer::dragStep(const Found& drawing, Element& element, const QPointF& delta) {
    if (!drawing.data->isSelected || !drawing.data->isDrawingFinished || !m_inputs.xAxis)
        return;
    XAxisModel* axis = m_inputs.xAxis;
    const auto epochToX = [axis](Epoch epoch) { return axis->xFromEpoch(epoch); };
    const auto epochFromX = [axis](double x) { return axis->epochFromX(x); };
    element.drawingDragged = !delta.isNull();
    DraggableEdgePoint* handles[3] = {&element.start, &element.middle, &element.end};
    for (int i = 0; i < 3; ++i) {
        // The modulo picks the two other handles: for i = 2 they are 0 and 1. If start is dragged,
        // middle and end see that and stay; if none is dragged, all three move by delta.
        const bool otherDragged = handles[(i + 1) % 3]->isDragged || handles[(i + 2) % 3]->isDragged;
        // The empty first argument keeps isDragged, which the remaining rounds of the loop still
        // read.
        DraggableEdgePoint moved = handles[i]->copyWith(std::nullopt, element.drawingDragged);
        moved.updatePositionWithLocalPositions(delta, epochToX, epochFromX, m_inputs.quoteFromY, m_inputs.quoteToY,
                                               otherDragged);
        *handles[i] = moved;
    }
    // Called after the loop so that the anchors it copies are the moved ones.
    scheduleWriteBack(drawing, element);
}

void DrawingToolLayer::scheduleWriteBack(const Found& drawing, const Element& element) {
    // Everything the write-back needs travels with it by value, the store behind a guard: it runs
    // a second after the last step whether or not this layer or the drawing is still there.
    QPointer<DrawingToolRepository> store(m_inputs.store);
    const QString id = drawing.data->id;
    // The order is start, middle, end. The middle handle counts as an anchor only if the configId
    // contains "Channel"; other drawings write two points.
    std::vector<EdgePoint> anchors{element.start.getEdgePoint()};
    if (drawing.config->configId && drawing.config->configId->contains(QStringLiteral("Channel")))
        anchors.push_back(element.middle.getEdgePoint());
    anchors.push_back(element.end.getEdgePoint());
    m_debounce.run([store, id, anchors] {
        if (!store)
            return;
        const auto& items = store->items();
        // The index is looked up when the write runs, since items may have been added or removed
        // during the delay. If the id is gone, nothing is written.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] && items[i]->configId && *items[i]->configId == id) {
                store->updateAt(static_cast<std::int64_t>(i), items[i]->copyWith(std::nullopt, std::nullopt, anchors));
                // Stops at the first match, the same configuration that drawings() picks, and
                // leaves the list alone after the update.
                return;
            }
        }
    });
}

} // namespace brakenvale::chart
