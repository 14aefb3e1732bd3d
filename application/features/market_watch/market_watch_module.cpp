#include "features/market_watch/market_watch_module.h"

#include "core/di/service_registry.h"
#include "core/socket/market_data_repository.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <memory>

namespace brakenvale::market_watch_module {

void registerServices(ServiceRegistry& registry, bool isChartWindowEngine) {
    registry.registerFactory<MarketWatchBloc>([&registry, isChartWindowEngine] {
        std::shared_ptr<MarketPriceConnection> connection = registry.get<MarketPriceConnection>();
        std::shared_ptr<MarketDataRepository> marketData = registry.get<MarketDataRepository>();
        std::shared_ptr<HiveStorage> storage = registry.get<HiveStorage>();
        std::shared_ptr<SymbolSettingsDatasource> settings;
        if (registry.isRegistered<SymbolSettingsDatasource>())
            settings = registry.get<SymbolSettingsDatasource>();
        MarketWatchBloc::Options options;
        options.isChartWindowEngine = isChartWindowEngine;
        std::weak_ptr<HiveStorage> weakStorage = storage;
        options.hasActiveAuthSession = [weakStorage] {
            const std::shared_ptr<HiveStorage> hive = weakStorage.lock();
            return hive && hive->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false);
        };
        auto* bloc = new MarketWatchBloc(*connection, *marketData, settings.get(), std::move(options));
        // The holder keeps what it was built from for its life.
        return std::shared_ptr<MarketWatchBloc>(bloc, [connection, marketData, storage, settings](MarketWatchBloc* b) { delete b; });
    });
}

void onSignedIn(MarketWatchBloc& bloc) {
    bloc.add(StartWebSocketConnectionEvent{false});
}

void onSignedOut(MarketWatchBloc& bloc) {
    bloc.add(ResetMarketWatchSessionEvent{});
}

} // namespace brakenvale::market_watch_module
