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

struct LoadUserTrades {
    GetUserTradesParams params{};
    bool silent = false;
    bool fromGapRecovery = false; // set by the holder itself for a stream's refresh
};
struct LoadMoreUserTrades {};
struct UpdateUserTradesFilters {
    std::optional<DateRange> dateRange{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    std::optional<QString> selectedStatus{}; // the trade type
    bool clearSelectedSymbol = false;
};
struct ApplyUserTradesFilters {};
struct ResetUserTradesFilters {};
struct HandleUserTradesStreamMessageEvent {
    OrderStreamMessage message{};
    QString authId{};
    QString userName{};
};

struct UserTradesMetadata {
    QStringList exchangeOptions{};
    QStringList symbolOptions{};
    QStringList tradeTypes{};
    bool operator==(const UserTradesMetadata&) const = default;
};

struct UserTradesState {
    LoadStatus status = LoadStatus::initial;
    QString profileId{};
    QString userName{};
    QString authId{};
    QList<UserTrade> allTrades{};
    QList<UserTrade> filteredTrades{};
    int totalRecords = 0;
    int pageNumber = 1;
    int pageSize = 100;
    bool hasNextPage = false;
    bool isLoadingMore = false;
    // The range the bar shows (a pick counts once viewed), and the range the rows held were read
    // for: their next page, their live fills and a reload after a stream gap keep to the latter.
    DateRange selectedDateRange{};
    DateRange viewedDateRange{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    std::optional<QString> selectedStatus{};
    UserTradesMetadata metadata{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserTradesState&) const = default;
};

// The trades tab of one user: his filled orders of a range in pages of 100 (the next page when the
// table reaches its end, "more" decided by the server's page), filtered in memory, with his live
// fills of the range on top. Replies apply to the state current when they land; a page or load
// that a newer load superseded is dropped. A gap recovery that asks for a refresh reloads
// quietly, and a repeated one is dropped while that reload runs.
class UserTradesBloc : public Bloc<UserTradesState, LoadUserTrades, LoadMoreUserTrades, UpdateUserTradesFilters,
                                   ApplyUserTradesFilters, ResetUserTradesFilters, HandleUserTradesStreamMessageEvent> {
    Q_OBJECT
public:
    UserTradesBloc(std::shared_ptr<GetUserTrades> getTrades,
                   std::shared_ptr<GetUserPositionFilterExchanges> getExchanges,
                   std::shared_ptr<GetUserPositionFilterSymbols> getSymbols, QObject* parent = nullptr);

    static QStringList tradeTypes();
    static QList<UserTrade> filterTrades(const QList<UserTrade>& trades, const std::optional<QString>& exchange,
                                         const std::optional<QString>& symbol, const std::optional<QString>& status);
    // The total a page implies: the server's count only while that page is full and more are said
    // to follow, else the rows held.
    static int totalAfterPage(int heldRows, int pageNumber, int pageSize, int pageRows, int serverTotal);

private:
    QCoro::Task<> onLoad(LoadUserTrades event, Emitter<UserTradesState> emit);
    QCoro::Task<> onLoadMore(Emitter<UserTradesState> emit);
    QCoro::Task<> onFilters(UpdateUserTradesFilters event, Emitter<UserTradesState> emit);
    void onStream(const HandleUserTradesStreamMessageEvent& event, const Emitter<UserTradesState>& emit);
    void reloadQuietly(const UserTradesState& loaded, const DateRange& range, bool fromGapRecovery,
                       const QString& userName, const QString& authId);

    std::shared_ptr<GetUserTrades> m_getTrades;
    std::shared_ptr<GetUserPositionFilterExchanges> m_getExchanges;
    std::shared_ptr<GetUserPositionFilterSymbols> m_getSymbols;
    RequestGeneration m_loads{this};
    GapReloadGuard m_gapReload;
};

} // namespace brakenvale
