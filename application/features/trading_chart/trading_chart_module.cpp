#include "features/trading_chart/trading_chart_module.h"

#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "core/socket/market_data_repository.h"
#include "core/socket/socket_bootstrap.h"
#include "core/storage/box_file.h"
#include "core/storage/hive_storage.h"
#include "core/storage/shared_box_opener.h"
#include "core/ws_service/ws_service.h"
#include "features/trading_chart/data/chart_history_data_service.h"
#include "features/trading_chart/data/market_chart_price_feed.h"
#include "features/trading_chart/data/trading_chart_logging.h"
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/domain/trading_chart_services.h"

#include <QObject>

namespace brakenvale {

namespace {

// The candle box of the engine, which the candle caches of every session share.
class ChartCandleBox final : public SharedBoxOpener {
public:
    using SharedBoxOpener::SharedBoxOpener;
};

// A session's charts: the holders it makes point at its history, cache and feed, and use none of
// them once the session (and so this) has gone.
class TradingChartServicesImpl final : public TradingChartServices {
public:
    TradingChartServicesImpl(std::shared_ptr<ChartHistoryDataService> history, std::shared_ptr<ChartCandleCache> cache,
                             std::shared_ptr<ChartPriceFeed> feed)
        : m_history(std::move(history)), m_cache(std::move(cache)), m_feed(std::move(feed)) {}

    std::unique_ptr<TradingChartCubit> createCubit(const QString& symbol, qint64 timeframeMs,
                                                   QObject* parent) override {
        TradingChartCubit::Dependencies deps;
        if (isLiveChartSymbol(symbol)) {
            deps.source = m_history.get();
            deps.resolver = m_history.get();
        } else {
            deps.source = &m_demo;
        }
        deps.cache = m_cache.get();
        deps.feed = m_feed.get();
        deps.servicesAlive = [alive = std::weak_ptr<const bool>(m_alive)] { return !alive.expired(); };
        return std::make_unique<TradingChartCubit>(std::move(deps), symbol, timeframeMs, parent);
    }

private:
    std::shared_ptr<ChartHistoryDataService> m_history;
    std::shared_ptr<ChartCandleCache> m_cache;
    std::shared_ptr<ChartPriceFeed> m_feed;
    ChartDataServiceImpl m_demo;
    // Gone first when the services go.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

class TradingChartModule final : public FeatureModule {
public:
    explicit TradingChartModule(const ModuleMount& mount)
        : m_sl(mount.services), m_isChartWindowEngine(mount.engine.isChartWindowEngine()) {}

    // The candles, the resolved symbols and the live holds are the signed-in session's; the box
    // on disk is the engine's (emptied by the session's clearing step).
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<ChartCandleCache>())
            return;
        ServiceRegistry* registry = &sl;
        const bool windowEngine = m_isChartWindowEngine;
        // A window engine keeps candles in memory only: the main engine owns the box.
        if (!windowEngine && sl.isRegistered<HiveStorage>())
            sl.registerApplicationLazySingleton<ChartCandleBox>([registry] {
                return std::make_shared<ChartCandleBox>(openerOfHiveBox(
                    registry->get<HiveStorage>(), QLatin1String(ChartCandleCache::kBoxName),
                    [](const Failure& failure) {
                        tradingChartLog(QStringLiteral("ChartCandleCache open failed: ") + failure.message());
                    }));
            });
        sl.registerLazySingleton<ChartCandleCache>([registry, windowEngine] {
            ChartCandleCache::BoxOpener opener;
            if (registry->isRegistered<ChartCandleBox>()) {
                std::weak_ptr<ChartCandleBox> box = registry->get<ChartCandleBox>();
                opener = [box]() -> QCoro::Task<std::shared_ptr<BoxFile>> {
                    if (std::shared_ptr<ChartCandleBox> held = box.lock())
                        return held->box();
                    return []() -> QCoro::Task<std::shared_ptr<BoxFile>> { co_return std::shared_ptr<BoxFile>(); }();
                };
            }
            auto cache = std::make_shared<ChartCandleCache>(opener);
            cache->setDiskEnabled(!windowEngine);
            return cache;
        });
        sl.registerLazySingleton<ChartHistoryDataService>([registry] {
            std::shared_ptr<RequestLayer> layer = registry->get<RequestLayer>();
            std::shared_ptr<ChartCandleCache> cache = registry->get<ChartCandleCache>();
            RequestLayer* raw = layer.get();
            ChartGet get = [raw](QString url) { return raw->apiType().getApi(std::move(url)); };
            auto service = std::make_shared<ChartHistoryDataService>(get, raw->api(), cache.get());
            // The service keeps the request layer it talks through and its cache alive.
            return std::shared_ptr<ChartHistoryDataService>(service.get(), [service, layer, cache](auto*) mutable {
                service.reset();
                layer.reset();
                cache.reset();
            });
        });
        sl.registerLazySingleton<ChartPriceFeed>([registry]() -> std::shared_ptr<ChartPriceFeed> {
            auto market = registry->isRegistered<MarketDataRepository>() ? registry->get<MarketDataRepository>()
                                                                         : std::shared_ptr<MarketDataRepository>();
            auto bootstrap = registry->isRegistered<SocketBootstrap>() ? registry->get<SocketBootstrap>()
                                                                       : std::shared_ptr<SocketBootstrap>();
            auto connection = registry->isRegistered<WSService>() ? registry->get<WSService>(QStringLiteral("market"))
                                                                  : std::shared_ptr<WSService>();
            auto holds = registry->isRegistered<LiveQuoteHolds>() ? registry->get<LiveQuoteHolds>()
                                                                  : std::shared_ptr<LiveQuoteHolds>();
            return std::make_shared<MarketChartPriceFeed>(market, bootstrap, connection, holds);
        });
        sl.registerLazySingleton<TradingChartServices>([registry] {
            return std::make_shared<TradingChartServicesImpl>(registry->get<ChartHistoryDataService>(),
                                                              registry->get<ChartCandleCache>(),
                                                              registry->get<ChartPriceFeed>());
        });
    }

    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        hub.onSigningOut(
            &m_owner, SignOutStep::chartCandleCache, [sl] { return clearChartBox(sl); },
            std::chrono::milliseconds(5000));
    }

private:
    // The next user finds none of this session's candles on disk (the memory tier and the
    // resolved symbols go with the session). The cache is made when it was not yet: the box
    // may still hold candles of an earlier run.
    static QCoro::Task<> clearChartBox(ServiceRegistry* sl) {
        if (!sl->isRegistered<ChartCandleCache>())
            co_return;
        std::shared_ptr<ChartCandleCache> cache = sl->get<ChartCandleCache>();
        auto clearing = cache->clear();
        co_await clearing;
    }

    ServiceRegistry& m_sl;
    bool m_isChartWindowEngine;
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makeTradingChartModule(const ModuleMount& mount) {
    return std::make_unique<TradingChartModule>(mount);
}

} // namespace brakenvale
