/*
 * Connects a drawing-tool controller to its behaviour and finds the list entry nearest to an
 * epoch. The behaviour installs itself as the controller's add-tool callback on construction and
 * removes it on destruction, so without one addTool returns an error value instead of calling an
 * empty function. The nearest-entry overloads share one binary search.
 */
#include "chart/interaction/interactive_layer.h"

namespace brakenvale::chart {

ChartResult<bool> InteractiveLayerController::addTool(const DrawingToolConfig& config) const {
    if (!m_addTool)
        return ChartError{ChartError::Kind::invalidArgument, QStringLiteral("No interaction behaviour is installed.")};
    return m_addTool(config);
}

InteractiveLayerBehaviour::InteractiveLayerBehaviour(InteractiveLayerController* controller)
    : m_controller(controller) {
    m_controller->setCurrentState(std::make_shared<InteractiveNormalState>(this));
    // Calls made later go through the virtual function, so an override in a derived behaviour is
    // reached.
    m_controller->setAddToolCallback([this](const DrawingToolConfig& config) { return startAddingTool(config); });
}

InteractiveLayerBehaviour::~InteractiveLayerBehaviour() {
    if (m_controller)
        m_controller->setAddToolCallback({});
}

ChartResult<bool> InteractiveLayerBehaviour::startAddingTool(const DrawingToolConfig&) {
    if (!m_layer)
        return ChartError{ChartError::Kind::invalidArgument,
                          QStringLiteral("The interactive layer was never set: tools cannot be added here.")};
    return true;
}

QString crosshairVariantText(CrosshairVariant variant) {
    switch (variant) {
    case CrosshairVariant::smallScreen:
        return QStringLiteral("CrosshairVariant.smallScreen");
    }
    return {};
}

namespace {

template <class List>
std::size_t closestIndex(Epoch epoch, const List* ticks) {
    if (!ticks || ticks->empty())
        return 0;
    const auto& t = *ticks;
    const auto n = static_cast<std::int64_t>(t.size());
    // Also keeps lo inside the list: without this return, an epoch past the end would finish the
    // search with lo equal to n.
    if (t.back().epoch < epoch)
        return static_cast<std::size_t>(n - 1);
    std::int64_t lo = 0;
    std::int64_t hi = n - 1;
    while (lo <= hi) {
        const std::int64_t mid = (lo + hi) / 2;
        const Epoch at = t[static_cast<std::size_t>(mid)].epoch;
        if (epoch < at)
            hi = mid - 1;
        else if (epoch > at)
            lo = mid + 1;
        else
            return static_cast<std::size_t>(mid);
    }
    if (hi < 0)
        return static_cast<std::size_t>(lo);
    // Here lo is hi + 1. For epochs 10, 20, 30 and a wanted 24, the search ends with hi 1 and lo
    // 2, at distances 4 and 6, and returns 1; 25 is a tie and also returns 1.
    const Epoch toLo = t[static_cast<std::size_t>(lo)].epoch - epoch;
    const Epoch toHi = epoch - t[static_cast<std::size_t>(hi)].epoch;
    return static_cast<std::size_t>(toLo < toHi ? lo : hi);
}

} // namespace

std::size_t findClosestIndexBinarySearch(Epoch epoch, const std::vector<Tick>* ticks) {
    return closestIndex(epoch, ticks);
}

std::size_t findClosestIndexBinarySearch(Epoch epoch, const TickList* ticks) {
    return closestIndex(epoch, ticks);
}

std::size_t findClosestIndexBinarySearch(Epoch epoch, const CandleList* candles) {
    return closestIndex(epoch, candles);
}

} // namespace brakenvale::chart
