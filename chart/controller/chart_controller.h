#pragma once

#include "chart/models/chart_models.h"

#include <functional>
#include <optional>

namespace brakenvale::chart {

// The handle through which the chart's owner drives it: the main chart fills the ten slots when it
// starts (a later chart with the same controller overwrites them); every method is a no-op while
// its slot is empty. The owner keeps the controller; the chart never owns it.
class ChartController {
public:
    std::function<void(bool animate)> scrollToLastTickHandler;
    std::function<void()> completeTickAnimationHandler;
    std::function<std::optional<double>(double scale, std::optional<double> localFocalX)> scaleHandler;
    std::function<void(double value)> scaleYHandler;
    std::function<void(bool enableDataFit)> dataFitHandler;
    std::function<std::optional<double>(Epoch epoch)> xFromEpochHandler;
    std::function<std::optional<double>(double quote)> yFromQuoteHandler;
    std::function<std::optional<Epoch>(double x)> epochFromXHandler;
    std::function<std::optional<double>(double y)> quoteFromYHandler;
    std::function<std::optional<double>()> msPerPxHandler;

    void scrollToLastTick(bool animate = false) {
        if (scrollToLastTickHandler)
            scrollToLastTickHandler(animate);
    }
    // Above 1 zooms in (wider candles); nothing when no chart is attached.
    std::optional<double> scale(double scale, std::optional<double> localFocalX = std::nullopt) {
        if (!scaleHandler)
            return std::nullopt;
        return scaleHandler(scale, localFocalX);
    }
    // Positive values compress the price range, negative ones spread it.
    void scaleY(double value) {
        if (scaleYHandler)
            scaleYHandler(value);
    }
};

} // namespace brakenvale::chart
