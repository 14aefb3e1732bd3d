#pragma once

#include "features/chart_windows/domain/chart_window_args.h"
#include "features/trading_chart/domain/chart_order_guides.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class CalyxoChartPanel;
class PageRegistry;
class ServiceRegistry;

// The chart of the chart window and of the market watch's chart dialog: the panel in the pro
// trading layout with 5-minute candles, back, BUY and SELL, the order-entry guide and the
// pending-order guides.
struct CorvantisChartSurfaceOptions {
    QString symbol{};
    QString title{};
    std::function<void()> onBack;
    std::function<void(double)> onBuy;
    std::function<void(double)> onSell;
    std::optional<double> orderGuidePrice{};
    std::optional<ChartOrderGuideKind> orderGuideKind{};
    std::optional<bool> orderGuideIsSell{};
    QList<ChartPendingOrderGuide> pendingOrderGuides{};
};
CalyxoChartPanel* createCorvantisChartSurface(ServiceRegistry& services, CorvantisChartSurfaceOptions options,
                                              QWidget* parent);

// The chart page's panel: the plain layout with 5-minute candles, timeframe bar, zoom controls
// and crosshair target; "DEMO" draws demo candles.
CalyxoChartPanel* createCalyxoChartPage(ServiceRegistry& services, const QString& symbol, QWidget* parent);

struct OrderTicketSnapshot;

// The guide line of the order being entered in the ticket: a limit order ("LIMIT") or a stop
// ("STOP" or "STOPLOSS", blanks ignored) with a positive price while the ticket is open.
struct ChartWindowOrderGuide {
    double price = 0;
    ChartOrderGuideKind kind = ChartOrderGuideKind::limit;
    bool isSell = false;
    bool operator==(const ChartWindowOrderGuide&) const = default;
};
std::optional<ChartWindowOrderGuide> chartWindowOrderGuideFor(const OrderTicketSnapshot& ticket);

using ChartWindowSurfaceFactory =
    std::function<QWidget*(const ChartWindowArgs& args, std::function<void()> onBack, QWidget* parent)>;

// The chart a chart window shows for its arguments; BUY and SELL open the order ticket in the
// window (a price that is not positive counts as none).
ChartWindowSurfaceFactory makeChartWindowSurfaceFactory(ServiceRegistry& services);

// The order ticket's chart: the plain layout with 5-minute candles, legend and timeframe bar,
// no price chips; back and a tap on the symbol return to the market watch.
CalyxoChartPanel* createOrderTicketChart(ServiceRegistry& services, const QString& symbol, const QString& title,
                                         std::function<void()> onBack, QWidget* parent);

// The page of "/calyxo-chart": the chart of the route's symbol, "DEMO" without one.
void registerChartSurfacePages(PageRegistry& pages, ServiceRegistry& services);

} // namespace brakenvale
