/*
 * Builds the chart panels of the chart window, the chart page and the order ticket: each builder
 * fills a set of panel options, adds the services it finds in the registry and returns a named
 * panel. The factory for chart windows goes further. It creates the surface first, then attaches
 * the buy and sell actions, the pending-order guides and the guide of the ticket being edited,
 * since all of these need the finished widget. From then on signals drive the guides: a sign-in or
 * a placed order reloads the pending ones, and a ticket change redraws or clears the ticket's own.
 */
#include "features/chart_windows/presentation/chart_window_surfaces.h"

#include "core/di/service_registry.h"
#include "core/router/desktop_routes.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "features/chart_windows/domain/chart_windows_logging.h"
#include "features/chart_windows/presentation/calyxo_chart_panel.h"
#include "features/chart_windows/presentation/chart_pending_guides.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/order_entry/domain/order_ticket_activity.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/orders/domain/orders_repository.h"
#include "features/trading_chart/domain/chart_live_feed.h"
#include "features/trading_chart/domain/trading_chart_services.h"

#include <QPointer>

namespace brakenvale {
namespace {

// In milliseconds, as the panel options expect: 5 × 60 × 1000 = 300,000.
constexpr qint64 kFiveMinutes = 300'000;

// Null when the service is not registered, so a caller can treat it as optional. The pointer
// carries no ownership: it stays valid only while something else, normally the registry, keeps the
// instance alive.
template <class T>
T* optionalRaw(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>().get() : nullptr;
}

// The chart services are fetched without a registration check, so they must be registered before
// any panel is built. Market watch and quote holds may be missing and are then passed as null. The
// holds go in as a shared pointer, so the panel shares their ownership; the other two are
// borrowed.
CalyxoChartPanel::Services panelServices(ServiceRegistry& sl) {
    std::shared_ptr<LiveQuoteHolds> holds = sl.isRegistered<LiveQuoteHolds>() ? sl.get<LiveQuoteHolds>() : nullptr;
    return CalyxoChartPanel::Services{
        .charts = sl.get<TradingChartServices>().get(),
        .marketWatch = optionalRaw<OrderMarketFeed>(sl),
        .holds = holds,
    };
}

} // namespace

// The type is compared in upper case without spaces: " Stop Loss " becomes "STOPLOSS" and yields a
// stop-loss guide, while "MARKET" matches nothing and yields no guide. The match is on the whole
// word, so a combined type such as "STOP LIMIT" gives none either.
std::optional<ChartWindowOrderGuide> chartWindowOrderGuideFor(const OrderTicketSnapshot& ticket) {
    QString type = ticket.orderType.trimmed().toUpper();
    type.remove(QLatin1Char(' '));
    std::optional<ChartOrderGuideKind> kind;
    if (type == QLatin1String("LIMIT"))
        kind = ChartOrderGuideKind::limit;
    else if (type == QLatin1String("STOP") || type == QLatin1String("STOPLOSS") || type == QLatin1String("SL"))
        kind = ChartOrderGuideKind::stopLoss;
    // Written as a negated comparison so that a NaN price is rejected along with zero and negative
    // ones.
    if (!ticket.open || !kind || !(ticket.price > 0))
        return std::nullopt;
    return ChartWindowOrderGuide{ticket.price, *kind, ticket.isSell};
}

// Options left unset by the caller stay empty here, and callbacks may be supplied afterwards, as
// the chart window does for buy and sell. Unlike the two plain charts, this one neither sets the
// dark flag nor follows the window's theme.
CalyxoChartPanel* createCorvantisChartSurface(ServiceRegistry& services, CorvantisChartSurfaceOptions options,
                                              QWidget* parent) {
    CalyxoChartPanel::Options panel;
    panel.symbol = options.symbol;
    panel.title = options.title;
    panel.initialTimeframeMs = kFiveMinutes;
    panel.proTradingChrome = true;
    panel.showTimeframeBar = true;
    panel.showZoomControls = true;
    panel.showCrosshairTarget = true;
    panel.showMovingAverage = false;
    panel.onBack = std::move(options.onBack);
    panel.onBuy = std::move(options.onBuy);
    panel.onSell = std::move(options.onSell);
    panel.orderGuidePrice = options.orderGuidePrice;
    panel.orderGuideKind = options.orderGuideKind;
    panel.orderGuideIsSell = options.orderGuideIsSell;
    panel.pendingOrderGuides = std::move(options.pendingOrderGuides);
    auto* surface = new CalyxoChartPanel(std::move(panel), panelServices(services), parent);
    surface->setObjectName(QStringLiteral("corvantis_chart_surface"));
    return surface;
}

namespace {

// The theme can flip while a chart is open, and a chart is often built before it reaches its
// window: it follows the theme of the window that holds it.
void followWindowTheme(CalyxoChartPanel* chart) {
    // The callback needs the follower that is still being constructed, so it reads it through a
    // shared slot filled once the constructor returns. A call made before that finds the slot
    // empty and does nothing. The slot holds a QPointer, not an owner, so follower and callback do
    // not keep each other alive.
    auto follower = std::make_shared<QPointer<ThemeFollower>>();
    *follower = new ThemeFollower(chart, [chart, follower] {
        if (*follower)
            chart->setAppDark((*follower)->palette() == ThemePalette(true));
    });
}

} // namespace

CalyxoChartPanel* createCalyxoChartPage(ServiceRegistry& services, const QString& symbol, QWidget* parent) {
    CalyxoChartPanel::Options panel;
    panel.symbol = symbol;
    panel.initialTimeframeMs = kFiveMinutes;
    panel.proTradingChrome = false;
    panel.showTimeframeBar = true;
    panel.showZoomControls = true;
    panel.showCrosshairTarget = true;
    // Only a first value, taken from the parent at build time; the follower installed below
    // corrects it when the palette changes.
    panel.appDark = ThemePalette::of(parent) == ThemePalette(true);
    auto* page = new CalyxoChartPanel(std::move(panel), panelServices(services), parent);
    page->setObjectName(QStringLiteral("calyxo_chart_page"));
    followWindowTheme(page);
    return page;
}

CalyxoChartPanel* createOrderTicketChart(ServiceRegistry& services, const QString& symbol, const QString& title,
                                         std::function<void()> onBack, QWidget* parent) {
    CalyxoChartPanel::Options panel;
    panel.symbol = symbol;
    panel.title = title;
    panel.initialTimeframeMs = kFiveMinutes;
    panel.showTimeframeBar = true;
    panel.showLegend = true;
    panel.showBuySellOverlay = false;
    panel.showZoomControls = true;
    panel.showCrosshairTarget = true;
    // Copied here and moved only in the next assignment; the other way round the back action could
    // be left empty.
    panel.onBack = onBack;
    panel.onSymbolTap = std::move(onBack);
    panel.appDark = ThemePalette::of(parent) == ThemePalette(true);
    auto* chart = new CalyxoChartPanel(std::move(panel), panelServices(services), parent);
    chart->setObjectName(QStringLiteral("order_ticket_chart"));
    // The ticket is often built before it reaches the window.
    followWindowTheme(chart);
    return chart;
}

ChartWindowSurfaceFactory makeChartWindowSurfaceFactory(ServiceRegistry& services) {
    ServiceRegistry* sl = &services;
    // The factory keeps a plain pointer to the registry, and so do the callbacks it hands out. The
    // registry must therefore outlive the factory and every surface made by it.
    return [sl](const ChartWindowArgs& args, std::function<void()> onBack, QWidget* parent) -> QWidget* {
        const QString symbol = args.symbol.trimmed();
        const QString exchange = args.exchange.value_or(QString()).trimmed();
        // Symbol, exchange and label are captured by value because the arguments are only a
        // reference for the duration of this call, while the action runs at a later click.
        auto openOrder = [sl, symbol, exchange, label = args.symbolLabel()](bool isSell, double price,
                                                                            QWidget* context) {
            // The launcher is looked up at the click, not when the window is built. Without a
            // symbol or a launcher the click does nothing.
            if (symbol.isEmpty() || !sl->isRegistered<OrderTicketLauncher>())
                return;
            OrderTicketTarget target;
            target.exchange = exchange;
            target.symbol = symbol;
            target.symbolTitle = label;
            // A price of 0 or below leaves the target's price untouched instead of passing it on
            // as a real one.
            if (price > 0)
                target.price = price;
            target.preferMarketDepthTarget = false;
            chartWindowLog(QStringLiteral("ChartWindow._openOrder isSell=%1 symbol=%2 passed=%3 exchange=%4")
                               .arg(isSell ? QStringLiteral("true") : QStringLiteral("false"), symbol)
                               .arg(price)
                               .arg(exchange));
            std::shared_ptr<OrderTicketLauncher> launcher = sl->get<OrderTicketLauncher>();
            if (isSell)
                launcher->showSellOrder(context, target);
            else
                launcher->showBuyOrder(context, target);
        };
        CorvantisChartSurfaceOptions options;
        options.symbol = symbol;
        options.title = args.symbolLabel();
        options.onBack = std::move(onBack);
        auto* surface = createCorvantisChartSurface(*sl, options, parent);
        // The actions are stored in the surface itself, so they watch it through a QPointer, which
        // reads as null once the widget is gone.
        QPointer<QWidget> context(surface);
        // The actions need the surface as their context; set once it exists.
        surface->setTradeActions([openOrder, context](double price) { openOrder(false, price, context.data()); },
                                 [openOrder, context](double price) { openOrder(true, price, context.data()); });
        // The symbol's pending orders as guide lines: loaded at once, at every sign-in of the window.
        if (sl->isRegistered<OrdersRepository>()) {
            // The repository is passed as a lookup rather than an instance, so it is resolved when
            // the guides ask for it. A blank exchange is turned into no value, keeping "not given"
            // distinct from an empty name.
            auto* guides =
                new ChartPendingGuides([sl] { return sl->get<OrdersRepository>(); }, symbol, args.symbolLabel(),
                                       [exchange]() -> std::optional<QString> {
                                           if (exchange.isEmpty())
                                               return std::nullopt;
                                           return exchange;
                                       },
                                       surface);
            QPointer<CalyxoChartPanel> panel(surface);
            QObject::connect(guides, &ChartPendingGuides::guidesChanged, surface, [panel, guides] {
                if (panel)
                    panel->setPendingOrderGuides(guides->guides());
            });
            if (sl->isRegistered<SessionHub>())
                sl->get<SessionHub>()->onSignedIn(guides, [guides](const SignedInSession&) { guides->scheduleLoad(); });
            // Covers a window that is already signed in, for which the sign-in callback above
            // might have nothing to report.
            guides->scheduleLoad();
            // An order placed from this window shows among the guides.
            if (sl->isRegistered<OrderTicketActivity>())
                QObject::connect(sl->get<OrderTicketActivity>().get(), &OrderTicketActivity::orderPlaced, guides,
                                 &ChartPendingGuides::scheduleLoad);
        }
        // The order being entered in the ticket is a guide line of its own.
        if (sl->isRegistered<OrderTicketActivity>()) {
            std::shared_ptr<OrderTicketActivity> ticket = sl->get<OrderTicketActivity>();
            QPointer<CalyxoChartPanel> panel(surface);
            // The connection stores this function for as long as both ends exist. A shared pointer
            // in it would let the ticket activity keep itself alive through its own connection, so
            // it is held weakly and locked for each update.
            auto follow = [panel, weak = std::weak_ptr<OrderTicketActivity>(ticket)] {
                std::shared_ptr<OrderTicketActivity> held = weak.lock();
                if (!panel || !held)
                    return;
                const std::optional<ChartWindowOrderGuide> guide = chartWindowOrderGuideFor(held->current());
                // Three empty values clear the line, for example when the ticket closes or its
                // type changes to one without a guide.
                if (guide)
                    panel->setOrderGuide(guide->price, guide->kind, guide->isSell);
                else
                    panel->setOrderGuide(std::nullopt, std::nullopt, std::nullopt);
            };
            QObject::connect(ticket.get(), &OrderTicketActivity::changed, surface, follow);
            // Run once by hand, because a ticket that is already open would otherwise show no line
            // until its next change.
            follow();
        }
        return surface;
    };
}

void registerChartSurfacePages(PageRegistry& pages, ServiceRegistry& services) {
    ServiceRegistry* sl = &services;
    pages.registerBody(QStringLiteral("/calyxo-chart"), [sl](const PageRequest& request) -> QWidget* {
        const QString symbol = DesktopRoutes::symbolFromRouteArgs(request.argument).value_or(QStringLiteral("DEMO"));
        return createCalyxoChartPage(*sl, symbol, request.parent);
    });
}

} // namespace brakenvale
