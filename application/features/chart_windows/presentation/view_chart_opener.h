#pragma once

#include "features/market_watch/domain/market_watch_openers.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace brakenvale {

class ChartWindowOpener;
class ServiceRegistry;

// "View Chart" of the market watch: the symbol's chart window (asked again, it comes forward);
// when no window can be opened, the chart in a dialog inside the calling window.
class ViewChartOpener final : public MarketWatchChartOpener {
public:
    ViewChartOpener(std::shared_ptr<ChartWindowOpener> windows, ServiceRegistry& services);
    void open(QWidget* context, const MarketWatchSymbolRef& symbol) override;

    // The in-window chart dialog (the fallback).
    static void showChartDialog(ServiceRegistry& services, QWidget* context, const QString& symbol,
                                const QString& title);

private:
    std::shared_ptr<ChartWindowOpener> m_windows;
    ServiceRegistry& m_services;
};

} // namespace brakenvale
