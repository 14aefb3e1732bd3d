/*
 * Reads stored notifications page by page and publishes the list built so far as a state. A load
 * starts again at page 1 with an empty list; a load-more copies the current state and appends one
 * page to it. Both wait for the page request and then compare m_generation with the number they
 * noted before it. Only a load raises that number, so a reply overtaken by a newer load is
 * dropped.
 */
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_bloc.h"

namespace brakenvale {

MarketWatchNotificationBloc::MarketWatchNotificationBloc(GetMarketWatchNotificationsUseCase getPage, QObject* parent)
    : Bloc(MarketWatchNotificationState{.status = LoadStatus::loading}, parent), m_getPage(std::move(getPage)) {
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
    // Raised before the wait: if loads 1 and 2 overlap, the reply to load 1 finds 2 here and is
    // dropped, whichever comes back first.
    const quint64 generation = ++m_generation;
    emit(MarketWatchNotificationState{.status = LoadStatus::loading});
    auto request = m_getPage(GetMarketWatchNotificationsParams{1, kMarketWatchNotificationsPageSize});
    Result<MarketWatchNotificationsPage> page = co_await request;
    if (!emit.isActive() || generation != m_generation)
        co_return;
    if (page.isFailure()) {
        emit(MarketWatchNotificationState{.status = LoadStatus::failure, .errorMessage = page.failure().message()});
        co_return;
    }
    emit(MarketWatchNotificationState{.status = LoadStatus::loaded,
                                      .notifications = page.value().notifications,
                                      .pageNumber = page.value().pageNumber,
                                      .hasNextPage = page.value().hasNextPage});
}

QCoro::Task<> MarketWatchNotificationBloc::loadMore(Emitter<MarketWatchNotificationState> emit) {
    const MarketWatchNotificationState& current = state();
    if (current.status != LoadStatus::loaded || !current.hasNextPage || current.isLoadingMore)
        co_return;
    // Noted without raising it, so a load-more does not make a running load void.
    const quint64 generation = m_generation;
    const int nextPage = current.pageNumber + 1;
    MarketWatchNotificationState loading = current;
    loading.isLoadingMore = true;
    emit(loading);
    auto request = m_getPage(GetMarketWatchNotificationsParams{nextPage, kMarketWatchNotificationsPageSize});
    Result<MarketWatchNotificationsPage> page = co_await request;
    // A reload since then makes this page void.
    if (!emit.isActive() || generation != m_generation)
        co_return;
    if (state().status != LoadStatus::loaded)
        co_return;
    // Read again after the wait, so the page joins the list as it stands now. On failure
    // pageNumber stays: with 2 held and page 3 failing, the next load-more asks for 3 again.
    MarketWatchNotificationState next = state();
    next.isLoadingMore = false;
    if (page.isOk()) {
        next.notifications.append(page.value().notifications);
        next.pageNumber = page.value().pageNumber;
        next.hasNextPage = page.value().hasNextPage;
    }
    emit(next);
}

} // namespace brakenvale
