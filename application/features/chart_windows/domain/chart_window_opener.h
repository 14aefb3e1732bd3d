#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// Opens a symbol's chart in a window of its own, one window per symbol and login: asked again
// for the same symbol, the window comes forward. `onFailure` is the caller's fallback (a chart
// inside the calling window), run when no window could be opened. Registered in the main
// engine's registry by the chart windows; absent in window engines.
class ChartWindowOpener {
public:
    virtual ~ChartWindowOpener() = default;
    virtual QCoro::Task<> open(std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                               std::function<void()> onFailure) = 0;
};

// Opens a symbol's binary-trading window, one per symbol and login like the chart windows, with
// the same session stamps and the same closing at every session end. `onFailure` runs when no
// window could be opened. Registered beside `ChartWindowOpener` in the main engine only.
class BinaryTradeWindowOpener {
public:
    virtual ~BinaryTradeWindowOpener() = default;
    virtual QCoro::Task<> openBinaryTrade(std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                                          std::function<void()> onFailure) = 0;
};

} // namespace brakenvale
