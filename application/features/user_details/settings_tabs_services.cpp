/*
 * Registers what the user settings tabs need in three tiers: repositories, use cases over them,
 * and blocs over the use cases. The builders resolve their inputs from the registry when they run,
 * so a tab that asks for a bloc pulls in its use cases, and through them the repository and the
 * request layer. Repositories are registered as singletons and blocs as factories, so tabs share
 * the data side while each keeps its own screen state. The exchange symbol reader defined here
 * holds the request layer weakly and answers with a failure once the layer is gone.
 */
#include "features/user_details/settings_tabs_services.h"

#include "core/di/service_registry.h"
#include "core/di/use_cases_over.h"
#include "core/network/held_with_layer.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "features/user_details/data/user_brokerage_setting_repository_impl.h"
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_exchange_symbols.h"
#include "features/user_details/data/user_trade_margin_repository_impl.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"
#include "features/user_details/presentation/user_equity_bloc.h"
#include "features/user_details/presentation/user_exchange_wise_position_limit_bloc.h"
#include "features/user_details/presentation/user_group_settings_bloc.h"
#include "features/user_details/presentation/user_intraday_bloc.h"
#include "features/user_details/presentation/user_quantity_settings_bloc.h"
#include "features/user_details/presentation/user_sharing_bloc.h"
#include "features/user_details/presentation/user_trade_margin_bloc.h"
#include "features/users/domain/user_details_repository.h"

#include <functional>

namespace brakenvale {

namespace {

// An exchange's symbols through the request layer while it lives, page by page while the caller
// still wants them.
UserBrokerageExchangeSymbols settingsExchangeSymbols(const std::shared_ptr<RequestLayer>& layer) {
    // Only a weak reference goes into the returned function, so a bloc or repository that keeps
    // the function does not keep the request layer alive.
    std::weak_ptr<RequestLayer> weakLayer = layer;
    // The second argument is part of the expected signature but is ignored; the exchange id alone
    // picks the symbols.
    return [weakLayer](qint64 exchangeId, QString,
                       std::function<bool()> stillWanted) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
        // The lock is taken before the first suspension and kept in the coroutine's frame. The
        // layer therefore stays alive until the whole read has ended, and the captured pointer is
        // not touched again after the coroutine suspends.
        std::shared_ptr<RequestLayer> held = weakLayer.lock();
        // With the layer gone the caller gets a server failure with an empty message, not an empty
        // list, so it can tell "could not read" from "no symbols".
        if (!held)
            co_return Failure(FailureKind::server, QString());
        auto reading =
            fetchUserSettingsExchangeSymbols(held->apiType(), held->api(), exchangeId, std::move(stillWanted));
        co_return co_await reading;
    };
}

} // namespace

// The builders below capture the registry by reference, so it must outlive every call of them.
// RequestLayer, UserDetailsRepository and the trade settings use cases are resolved but not
// registered here, so they have to be in the registry by the time a builder runs.
void registerUserSettingsTabsServices(ServiceRegistry& sl) {
    // Each repository lives no longer than the request layer it speaks through.
    sl.registerLazySingleton<UserExchangeWisePositionLimitRepository>(
        [&sl]() -> std::shared_ptr<UserExchangeWisePositionLimitRepository> {
            return std::make_shared<UserExchangeWisePositionLimitRepositoryImpl>(
                makeOverLayer<UserExchangeWisePositionLimitDataSource>(sl.get<RequestLayer>()),
                sl.get<UserDetailsRepository>());
        });
    sl.registerLazySingleton<UserIntradaySquareOffRepository>(
        [&sl]() -> std::shared_ptr<UserIntradaySquareOffRepository> {
            return std::make_shared<UserIntradaySquareOffRepositoryImpl>(
                makeOverLayer<UserIntradaySquareOffDataSource>(sl.get<RequestLayer>()),
                sl.get<UserDetailsRepository>());
        });
    sl.registerLazySingleton<UserQuantitySettingsRepository>(
        [&sl]() -> std::shared_ptr<UserQuantitySettingsRepository> {
            return makeOverLayer<UserQuantitySettingsRepository, UserQuantitySettingsRepositoryImpl>(
                sl.get<RequestLayer>(), sl.get<UserDetailsRepository>());
        });
    sl.registerLazySingleton<UserTradeMarginRepository>([&sl]() -> std::shared_ptr<UserTradeMarginRepository> {
        // Kept in a local because the layer is needed twice: by the symbol reader, which takes a
        // weak reference, and by the holder returned at the end.
        std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
        auto repository = std::make_shared<UserTradeMarginRepositoryImpl>(sl.get<UserDetailsRepository>(),
                                                                          sl.get<trade_settings::GetTradeSettings>(),
                                                                          settingsExchangeSymbols(layer));
        // The layer is moved away only now, after the symbol reader has taken its weak reference
        // from it. Moving it earlier would hand that reader an empty pointer, and its reads would
        // all fail.
        return heldWithLayer<UserTradeMarginRepository>(std::move(repository), std::move(layer));
    });

    registerUseCasesOver<UserExchangeWisePositionLimitRepository, GetUserExchangeWisePositionLimit,
                         UpdateUserExchangeWisePositionLimit>(sl);
    registerUseCasesOver<UserIntradaySquareOffRepository, GetUserIntradaySquareOff, UpdateUserIntradaySquareOff>(sl);
    registerUseCasesOver<UserQuantitySettingsRepository, GetUserQuantitySettings, UpdateUserQuantitySettings>(sl);
    // Group settings and sharing have no repository of their own; their use cases read straight
    // from the shared details repository.
    registerUseCasesOver<UserDetailsRepository, GetUserGroupSettings, GetUserSharingDetails>(sl);
    // Takes no request layer directly: it is built from the details repository and the trade
    // settings use case.
    sl.registerLazySingleton<UserBrokerageSettingRepository>([&sl] {
        return std::make_shared<UserBrokerageSettingRepositoryImpl>(sl.get<UserDetailsRepository>(),
                                                                    sl.get<trade_settings::GetTradeSettings>());
    });
    registerUseCasesOver<UserBrokerageSettingRepository, GetUserBrokerageSettings, UpdateBrokerageSettings>(sl);
    registerUseCasesOver<UserTradeMarginRepository, GetUserTradeMargin, GetUserTradeMarginMetadata,
                         UpdateUserTradeMargin>(sl);

    sl.registerFactory<UserExchangeWisePositionLimitBloc>([&sl] {
        return std::make_shared<UserExchangeWisePositionLimitBloc>(sl.get<GetUserExchangeWisePositionLimit>(),
                                                                   sl.get<UpdateUserExchangeWisePositionLimit>());
    });
    sl.registerFactory<UserIntradayBloc>([&sl] {
        return std::make_shared<UserIntradayBloc>(sl.get<GetUserIntradaySquareOff>(),
                                                  sl.get<UpdateUserIntradaySquareOff>());
    });
    sl.registerFactory<UserGroupSettingsBloc>(
        [&sl] { return std::make_shared<UserGroupSettingsBloc>(sl.get<GetUserGroupSettings>()); });
    sl.registerFactory<UserSharingBloc>(
        [&sl] { return std::make_shared<UserSharingBloc>(sl.get<GetUserSharingDetails>()); });
    // The feed is looked up at each building of the bloc. A feed source registered later is picked
    // up by the next brokerage tab, not by one that is already open.
    sl.registerFactory<UserBrokerageBloc>([&sl] {
        // Without the account stream's module the holder follows no stream.
        const BrokerageMessageFeed feed =
            sl.isRegistered<BrokerageFeedSource>() ? sl.get<BrokerageFeedSource>()->feed : BrokerageMessageFeed();
        // The symbol function may outlast the request layer while the tab is open; a read then
        // returns a failure.
        return std::make_shared<UserBrokerageBloc>(sl.get<GetUserBrokerageSettings>(),
                                                   sl.get<UpdateBrokerageSettings>(),
                                                   settingsExchangeSymbols(sl.get<RequestLayer>()), feed);
    });
    sl.registerFactory<UserEquityBloc>([&sl] {
        // Held strongly, unlike the layer in the symbol reader above: the closure below shares
        // ownership, so the use case lives at least as long as the closure does.
        std::shared_ptr<trade_settings::GetAllTradeSettingsSymbols> all =
            sl.get<trade_settings::GetAllTradeSettingsSymbols>();
        return std::make_shared<UserEquityBloc>(
            [all](qint64 exchangeId, std::function<bool()> stillWanted) {
                return all->read(int(exchangeId), std::move(stillWanted));
            },
            sl.get<GetUserBrokerageSettings>(), sl.get<GetUserDetailsForEdit>(),
            sl.get<UpdateUserDetailsBrokerageSettings>(), sl.get<UpdateUserDetailsSection>());
    });
    // A factory, because the bloc keeps the edit baselines and request generations of one user's
    // tab. Sharing one instance between two tabs would measure one user's edits against the
    // other's values and let one tab's load void the other's replies.
    sl.registerFactory<UserTradeMarginBloc>([&sl] {
        return std::make_shared<UserTradeMarginBloc>(sl.get<GetUserTradeMargin>(), sl.get<GetUserTradeMarginMetadata>(),
                                                     sl.get<UpdateUserTradeMargin>());
    });
    // As for brokerage, the feed is chosen when the bloc is built; without a source an empty feed
    // is passed.
    sl.registerFactory<UserQuantitySettingsBloc>([&sl] {
        // Without the account stream's module the holder follows no stream.
        const ScriptQuantityMessageFeed feed = sl.isRegistered<ScriptQuantityFeedSource>()
                                                   ? sl.get<ScriptQuantityFeedSource>()->feed
                                                   : ScriptQuantityMessageFeed();
        return std::make_shared<UserQuantitySettingsBloc>(sl.get<GetUserQuantitySettings>(),
                                                          sl.get<UpdateUserQuantitySettings>(), feed);
    });
}

} // namespace brakenvale
