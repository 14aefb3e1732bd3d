#include "features/market_watch/presentation/desktop/panels/market_watch_notification_bloc.h"

namespace brakenvale {

MarketWatchNotificationBloc::MarketWatchNotificationBloc(GetMarketWatchNotificationsUseCase getPage, QObject* parent)
    : Bloc(MarketWatchNotificationLoading{}, parent), m_getPage(std::move(getPage)) {
    on<LoadMarketWatchNotifications>([this](LoadMarketWatchNotifications, Emitter<MarketWatchNotificationState> emit) {
        return load(std::move(emit));
    });
    on<LoadMoreMarketWatchNotifications>(
        [this](LoadMoreMarketWatchNotifications, Emitter<MarketWatchNotificationState> emit) {
            return loadMore(std::move(emit));
        });
}

MarketWatchNotificationBloc::~MarketWatchNotificationBloc() = default;

QCoro::Task<> MarketWatchNotificationBloc::load(Emitter<MarketWatchNotificationState> emit) {
    const quint64 generation = ++m_generation;
    emit(MarketWatchNotificationLoading{});
    auto request = m_getPage(GetMarketWatchNotificationsParams{1, kMarketWatchNotificationsPageSize});
    Result<MarketWatchNotificationsPage> page = co_await request;
    if (!emit.isActive() || generation != m_generation)
        co_return;
    if (page.isFailure()) {
        emit(MarketWatchNotificationError{page.failure().message()});
        co_return;
    }
    emit(MarketWatchNotificationLoaded{page.value().notifications, page.value().pageNumber, page.value().hasNextPage,
                                       false});
}

QCoro::Task<> MarketWatchNotificationBloc::loadMore(Emitter<MarketWatchNotificationState> emit) {
    const auto* current = std::get_if<MarketWatchNotificationLoaded>(&state());
    if (!current || !current->hasNextPage || current->isLoadingMore)
        co_return;
    const quint64 generation = m_generation;
    const int nextPage = current->pageNumber + 1;
    MarketWatchNotificationLoaded loading = *current;
    loading.isLoadingMore = true;
    emit(loading);
    auto request = m_getPage(GetMarketWatchNotificationsParams{nextPage, kMarketWatchNotificationsPageSize});
    Result<MarketWatchNotificationsPage> page = co_await request;
    // A reload since then makes this page void.
    if (!emit.isActive() || generation != m_generation)
        co_return;
    const auto* now = std::get_if<MarketWatchNotificationLoaded>(&state());
    if (!now)
        co_return;
    MarketWatchNotificationLoaded next = *now;
    next.isLoadingMore = false;
    if (page.isOk()) {
        next.notifications.append(page.value().notifications);
        next.pageNumber = page.value().pageNumber;
        next.hasNextPage = page.value().hasNextPage;
    }
    emit(next);
}

} // namespace brakenvale
