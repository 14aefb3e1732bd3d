#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/market_watch/domain/market_watch_side_services.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

struct MarketWatchNotificationState {
    LoadStatus status = LoadStatus::initial;
    QList<MarketWatchNotification> notifications{}; // pages appended in the order received
    int pageNumber = 1;
    bool hasNextPage = false;
    bool isLoadingMore = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const MarketWatchNotificationState&) const = default;
};

struct LoadMarketWatchNotifications {
    bool operator==(const LoadMarketWatchNotifications&) const = default;
};
struct LoadMoreMarketWatchNotifications {
    bool operator==(const LoadMoreMarketWatchNotifications&) const = default;
};

struct GetMarketWatchNotificationsParams {
    int pageNumber = 1;
    int pageSize = kMarketWatchNotificationsPageSize;
};
// One page of the stored notifications.
using GetMarketWatchNotificationsUseCase =
    std::function<QCoro::Task<Result<MarketWatchNotificationsPage>>(GetMarketWatchNotificationsParams)>;

// The notifications dialog's list: page 1 on a load, the next page on a load-more (only with a
// next page and none loading). A failed further page only clears the loading flag. A reload
// makes the replies of earlier loads void.
class MarketWatchNotificationBloc final
    : public Bloc<MarketWatchNotificationState, LoadMarketWatchNotifications, LoadMoreMarketWatchNotifications> {
    Q_OBJECT
public:
    explicit MarketWatchNotificationBloc(GetMarketWatchNotificationsUseCase getPage, QObject* parent = nullptr);
    ~MarketWatchNotificationBloc() override;

private:
    QCoro::Task<> load(Emitter<MarketWatchNotificationState> emit);
    QCoro::Task<> loadMore(Emitter<MarketWatchNotificationState> emit);

    GetMarketWatchNotificationsUseCase m_getPage;
    quint64 m_generation = 0;
};

} // namespace brakenvale
