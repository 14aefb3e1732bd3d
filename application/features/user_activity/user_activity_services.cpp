/*
 * Registers the services behind the user activity tabs and makes the filter caches their dialog
 * warms and drops. Data flows from a request layer, PositionReads or OrdersRepository through a
 * lazily made repository to its use cases, and from those into a state holder that a factory
 * builds on demand. The exchange and symbol filter use cases stand on the position repository, yet
 * the pending orders, trades and rejection holders take them too. They therefore share one
 * UserPositionDataSourceImpl, the same object the filter caches point at weakly.
 */
#include "features/user_activity/user_activity_services.h"

#include "core/di/service_registry.h"
#include "core/di/use_cases_over.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/orders/domain/orders_repository.h"
#include "features/positions/domain/position_reads.h"
#include "features/user_activity/data/user_accounting_remote_data_source.h"
#include "features/user_activity/data/user_credit_data_source.h"
#include "features/user_activity/data/user_order_tabs_data_source.h"
#include "features/user_activity/data/user_position_data_source.h"
#include "features/user_activity/data/user_rejection_log_data_source.h"
#include "features/user_activity/domain/user_details_filter_caches.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/users/domain/user_details_repository.h"

namespace brakenvale {

namespace {

// The positions, trades, pending orders and rejection tabs: one shared data source each (the
// positions' filter option caches serve every dialog of the run) and a fresh state holder for
// every tab that asks. The filter options come from the account stream's filter reads when that
// module is mounted.
void registerUserOrderActivityServices(ServiceRegistry& sl) {
    // The concrete type is registered as well as the repository interface, because
    // makeUserActivityFilterCaches asks for it by this type. The lambda captures the registry by
    // reference, so the registry has to stay at its address while the lambda can still run.
    sl.registerLazySingleton<UserPositionDataSourceImpl>([&sl] {
        std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
        std::shared_ptr<PositionReads> positions = sl.get<PositionReads>();
        UserPositionFilterSources sources;
        // The check runs when the source is built, not when it is registered, so the filter reads
        // may be registered later than this as long as they are there by then. Without them both
        // functions in sources stay empty.
        if (sl.isRegistered<ExchangeSymbolFilterReads>()) {
            std::shared_ptr<ExchangeSymbolFilterReads> reads = sl.get<ExchangeSymbolFilterReads>();
            // Each lambda holds its own shared_ptr to the reads, so they live as long as either
            // function does, past the end of this scope.
            sources.visibleExchanges = [reads] { return reads->visibleExchanges(); };
            sources.symbolLabels = [reads](QString exchange) { return reads->symbolLabels(std::move(exchange)); };
        }
        // The constructor gets a dereferenced positions and what layer hands out, not the shared
        // pointers themselves. Those go into heldWith beside the source, and layer has to be read
        // before it is moved from there.
        auto source = std::make_shared<UserPositionDataSourceImpl>(*positions, layer->apiType(), layer->api(), sources);
        return heldWith<UserPositionDataSourceImpl>(std::move(source), std::move(positions), std::move(layer));
    });
    // Hands out the singleton above under its interface. Making a second source here would give
    // the use cases a different cache from the one the dialog preloads and clears.
    sl.registerLazySingleton<UserPositionRepository>(
        [&sl]() -> std::shared_ptr<UserPositionRepository> { return sl.get<UserPositionDataSourceImpl>(); });
    registerUseCasesOver<UserPositionRepository, GetUserPositions, GetUserPositionFilterExchanges,
                         GetUserPositionFilterSymbols, ImportUserPositions>(sl);
    sl.registerFactory<UserPositionBloc>([&sl] {
        return std::make_shared<UserPositionBloc>(sl.get<GetUserPositions>(), sl.get<GetUserPositionFilterExchanges>(),
                                                  sl.get<GetUserPositionFilterSymbols>(),
                                                  sl.get<ImportUserPositions>());
    });

    sl.registerLazySingleton<UserOrderTabsRepository>([&sl]() -> std::shared_ptr<UserOrderTabsRepository> {
        std::shared_ptr<OrdersRepository> orders = sl.get<OrdersRepository>();
        auto source = std::make_shared<UserOrderTabsDataSourceImpl>(*orders);
        return heldWith<UserOrderTabsRepository>(std::move(source), std::move(orders));
    });
    registerUseCasesOver<UserOrderTabsRepository, GetUserPendingOrders, GetUserTrades>(sl);
    sl.registerFactory<UserPendingOrderBloc>([&sl] {
        return std::make_shared<UserPendingOrderBloc>(sl.get<GetUserPendingOrders>(),
                                                      sl.get<GetUserPositionFilterExchanges>(),
                                                      sl.get<GetUserPositionFilterSymbols>());
    });
    // Needs the position registrations above as well as the trades use case: the two filter use
    // cases are resolved on each call of this factory.
    sl.registerFactory<UserTradesBloc>([&sl] {
        return std::make_shared<UserTradesBloc>(sl.get<GetUserTrades>(), sl.get<GetUserPositionFilterExchanges>(),
                                                sl.get<GetUserPositionFilterSymbols>());
    });

    sl.registerLazySingleton<UserRejectionLogRepository>([&sl]() -> std::shared_ptr<UserRejectionLogRepository> {
        return makeOverLayer<UserRejectionLogRepository, UserRejectionLogDataSourceImpl>(sl.get<RequestLayer>());
    });
    registerUseCasesOver<UserRejectionLogRepository, GetUserRejectionLog>(sl);
    sl.registerFactory<UserRejectionLogBloc>([&sl] {
        return std::make_shared<UserRejectionLogBloc>(sl.get<GetUserRejectionLog>(),
                                                      sl.get<GetUserPositionFilterExchanges>(),
                                                      sl.get<GetUserPositionFilterSymbols>());
    });
}

// The activity tabs' data: settlement payments and the credit wallet, and a fresh accounting
// state holder for every tab that asks.
} // namespace

void registerUserActivityServices(ServiceRegistry& sl) {
    sl.registerLazySingleton<UserAccountingRepository>([&sl]() -> std::shared_ptr<UserAccountingRepository> {
        return std::make_shared<UserAccountingRepositoryImpl>(
            makeOverLayer<UserAccountingRemoteDataSourceImpl>(sl.get<RequestLayer>()));
    });
    registerUseCasesOver<UserAccountingRepository, GetSettlementPayments, SubmitSettlementPayment,
                         ModifySettlementPayment, VoidSettlementPayment>(sl);
    // GetSettlementRootSummaries is not registered in this function, so it must be in the registry
    // before the first accounting holder is asked for.
    sl.registerFactory<UserAccountingBloc>([&sl] {
        return std::make_shared<UserAccountingBloc>(sl.get<GetSettlementPayments>(), sl.get<SubmitSettlementPayment>(),
                                                    sl.get<ModifySettlementPayment>(),
                                                    sl.get<GetSettlementRootSummaries>());
    });
    sl.registerLazySingleton<UserCreditRepository>([&sl]() -> std::shared_ptr<UserCreditRepository> {
        return std::make_shared<UserCreditDataSourceImpl>(
            makeOverLayer<UserWalletRemoteDataSourceImpl>(sl.get<RequestLayer>()));
    });
    registerUseCasesOver<UserCreditRepository, GetUserCredit, SubmitUserCredit>(sl);
    // GetUserDetailsForEdit, like the root summaries above, has to come from another registration
    // before a credit holder is made.
    sl.registerFactory<UserCreditBloc>([&sl] {
        return std::make_shared<UserCreditBloc>(sl.get<GetUserCredit>(), sl.get<SubmitUserCredit>(),
                                                sl.get<GetUserDetailsForEdit>());
    });
    registerUserOrderActivityServices(sl);
}

namespace {

// The activity tabs' filter option caches, warmed and dropped by the dialog.
class PositionSourceFilterCaches final : public UserDetailsFilterCaches {
public:
    explicit PositionSourceFilterCaches(std::weak_ptr<UserPositionDataSourceImpl> source)
        : m_source(std::move(source)) {}
    void preloadFilterOptions(const QString& userId) override {
        // lock() gives a strong pointer for the length of the call, so the source cannot go away
        // halfway; an empty or expired pointer makes the call a no-op.
        if (std::shared_ptr<UserPositionDataSourceImpl> source = m_source.lock())
            source->preloadFilterOptions(userId);
    }
    void clearFilterCache(const QString& userId) override {
        if (std::shared_ptr<UserPositionDataSourceImpl> source = m_source.lock())
            source->clearFilterCache(userId);
    }

private:
    std::weak_ptr<UserPositionDataSourceImpl> m_source;
};

} // namespace

std::shared_ptr<UserDetailsFilterCaches> makeUserActivityFilterCaches(ServiceRegistry& sl) {
    std::weak_ptr<UserPositionDataSourceImpl> source;
    // Asked once, here: a source registered after this call is not picked up, and the returned
    // caches then stay without effect for their whole life. The caller gets an object in either
    // case and needs no null test.
    if (sl.isRegistered<UserPositionDataSourceImpl>())
        source = sl.get<UserPositionDataSourceImpl>();
    return std::make_shared<PositionSourceFilterCaches>(std::move(source));
}

} // namespace brakenvale
