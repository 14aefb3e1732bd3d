#pragma once

#include "features/chart_windows/domain/chart_window_args.h"

#include <QWidget>

#include <functional>

namespace brakenvale {

class PageRegistry;
class ServiceRegistry;

using ChartWindowSurfaceFactory =
    std::function<QWidget*(const ChartWindowArgs& args, std::function<void()> onBack, QWidget* parent)>;

// The chart a chart window shows for its arguments.
ChartWindowSurfaceFactory makeChartWindowSurfaceFactory(ServiceRegistry& services);

// The chart pages of the named routes ("/calyxo-chart").
void registerChartSurfacePages(PageRegistry& pages, ServiceRegistry& services);

} // namespace brakenvale
