#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/user_activity/domain/user_order_tabs.h"
#include "features/user_activity/domain/user_positions.h"
#include "features/user_activity/presentation/gap_reload_guard.h"

#include <optional>

namespace brakenvale {

struct LoadUserPendingOrders {
    GetUserPendingOrdersParams params{};
    bool silent = false;
    bool fromGapRecovery = false; // set by the holder itself for a stream's refresh
};
struct FilterUserPendingOrders {
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    std::optional<QString> selectedOrderType{};
    bool clearSelectedSymbol = false;
};
struct HandleUserPendingOrderStreamMessageEvent {
    OrderStreamMessage message{};
    QString authId{};
    QString userName{};
};

struct UserPendingOrderMetadata {
    QStringList exchangeOptions{};
    QStringList symbolOptions{};
    QStringList orderTypes{};
    bool operator==(const UserPendingOrderMetadata&) const = default;
};

struct UserPendingOrderState {
    LoadStatus status = LoadStatus::initial;
    QString profileId{};
    QList<UserPendingOrder> orders{};
    QList<UserPendingOrder> filteredOrders{};
    UserPendingOrderMetadata metadata{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    std::optional<QString> selectedOrderType{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserPendingOrderState&) const = default;
};

// The pending orders tab of one user: every order still waiting, filtered by exchange, symbol and
// order type, kept current from the user's live orders (a closing one leaves). A gap recovery
// that asks for a refresh reloads quietly; while that reload runs, a repeated recovery (each
// message comes twice) is dropped. A newer load supersedes an older one.
class UserPendingOrderBloc : public Bloc<UserPendingOrderState, LoadUserPendingOrders, FilterUserPendingOrders,
                                         HandleUserPendingOrderStreamMessageEvent> {
    Q_OBJECT
public:
    UserPendingOrderBloc(std::shared_ptr<GetUserPendingOrders> getOrders,
                         std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                         std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent = nullptr);

    static QStringList orderTypes();
    static QList<UserPendingOrder> filterOrders(const QList<UserPendingOrder>& orders,
                                                const std::optional<QString>& exchange,
                                                const std::optional<QString>& symbol,
                                                const std::optional<QString>& orderType);

private:
    QCoro::Task<> onLoad(LoadUserPendingOrders event, Emitter<UserPendingOrderState> emit);
    QCoro::Task<> onFilter(FilterUserPendingOrders event, Emitter<UserPendingOrderState> emit);
    void onStream(const HandleUserPendingOrderStreamMessageEvent& event, const Emitter<UserPendingOrderState>& emit);

    std::shared_ptr<GetUserPendingOrders> m_getOrders;
    std::shared_ptr<GetUserPositionFilterExchanges> m_getExchanges;
    std::shared_ptr<GetUserPositionFilterSymbols> m_getSymbols;
    RequestGeneration m_loads{this};
    GapReloadGuard m_gapReload;
};

} // namespace brakenvale
