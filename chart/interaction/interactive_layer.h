#pragma once

#include "chart/helpers/value_notifier.h"
#include "chart/models/chart_models.h"
#include "chart/models/entry_list.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

namespace brakenvale::chart {

class DrawingToolConfig;
class InteractiveLayerBehaviour;

// The interface of an interactive layer; no layer implements it in this chart.
class InteractiveLayerBase {
public:
    virtual ~InteractiveLayerBase() = default;
};

class InteractiveState {
public:
    virtual ~InteractiveState() = default;
};

// The hover trait states take on.
class InteractiveHoverState {
public:
    virtual ~InteractiveHoverState() = default;
};

class InteractiveNormalState : public InteractiveState, public InteractiveHoverState {
public:
    explicit InteractiveNormalState(InteractiveLayerBehaviour* behaviour) : m_behaviour(behaviour) {}
    InteractiveLayerBehaviour* behaviour() const { return m_behaviour; }

private:
    InteractiveLayerBehaviour* m_behaviour;
};

// Carries the interaction state; every assignment notifies.
class InteractiveLayerController : public QObject {
    Q_OBJECT
public:
    using AddToolCallback = std::function<ChartResult<bool>(const DrawingToolConfig&)>;
    using QObject::QObject;

    const InteractiveState* currentState() const { return m_state.get(); }
    void setCurrentState(std::shared_ptr<InteractiveState> state) {
        m_state = std::move(state);
        Q_EMIT stateChanged();
    }
    void setAddToolCallback(AddToolCallback callback) { m_addTool = std::move(callback); }
    // Adding a tool through the interaction layer: a failure value while no layer is attached.
    ChartResult<bool> addTool(const DrawingToolConfig& config) const;

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<InteractiveState> m_state;
    AddToolCallback m_addTool;
};

class InteractiveLayerBehaviour {
public:
    // Keeps the controller, sets its state to a normal state holding this behaviour and installs
    // the add-tool callback. The controller must outlive the behaviour.
    explicit InteractiveLayerBehaviour(InteractiveLayerController* controller);
    virtual ~InteractiveLayerBehaviour();

    InteractiveLayerController* controller() const { return m_controller; }
    InteractiveLayerBase* interactiveLayer() const { return m_layer; }
    void setInteractiveLayer(InteractiveLayerBase* layer) { m_layer = layer; }
    // Fails, without throwing, while no interactive layer is attached (never, in this chart).
    virtual ChartResult<bool> startAddingTool(const DrawingToolConfig& config);

private:
    InteractiveLayerController* m_controller;
    InteractiveLayerBase* m_layer = nullptr;
};

// The touch behaviour: the only kind that is made.
class InteractiveLayerMobileBehaviour : public InteractiveLayerBehaviour {
public:
    using InteractiveLayerBehaviour::InteractiveLayerBehaviour;
};

enum class CrosshairVariant { smallScreen };
QString crosshairVariantText(CrosshairVariant variant);

struct CrosshairState {
    QPointF position;
    bool firstFlag = false;
    bool secondFlag = true;
    bool operator==(const CrosshairState&) const = default;
};

class CrosshairController : public ValueNotifier<CrosshairState> {
public:
    using ValueNotifier::ValueNotifier;
};

// The index of the tick nearest to `epoch` in a list sorted by ascending epoch (0 for none); on
// a tie the earlier tick wins.
std::size_t findClosestIndexBinarySearch(Epoch epoch, const std::vector<Tick>* ticks);
std::size_t findClosestIndexBinarySearch(Epoch epoch, const TickList* ticks);
std::size_t findClosestIndexBinarySearch(Epoch epoch, const CandleList* candles);

} // namespace brakenvale::chart
