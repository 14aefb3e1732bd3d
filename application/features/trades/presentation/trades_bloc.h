#pragma once

#include "core/state/cubit.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/orders/domain/orders_repository.h"
#include "features/trades/domain/trade.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

enum class TradesMarketTab { futures, equity };

// The filters of one trades query, as the filter bar chose them.
struct TradesFilters {
    QDate startDate{};
    QDate endDate{};
    std::optional<QString> client{};
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    std::optional<QString> orderType{};
    bool operator==(const TradesFilters&) const = default;
};

struct TradesState {
    // Where the first load stands: initial, loaded or failure; a reload keeps the rows shown
    // and sets `isLoading`.
    LoadStatus status = LoadStatus::initial;
    QString errorMessage{};
    QList<Trade> trades{};         // every row loaded, in server order
    QList<Trade> filteredTrades{}; // those through the local filter
    int totalRecords = 0;
    int pageNumber = 1;
    bool hasNextPage = false;
    bool isLoading = false;
    TradesFilters filters{};
    QStringList clients{};
    QSet<QString> selectedTradeIds{};
    std::optional<QString> actioningTradeId{};
    TradesMarketTab marketTab = TradesMarketTab::futures;
    // One-shot notice of the last action ("Order deleted." and the like), and whether it failed.
    QString notice{};
    bool noticeIsError = false;
    quint64 noticeNumber = 0;

    // The rows of the current market tab.
    QList<Trade> visibleTrades() const;
    bool operator==(const TradesState&) const = default;
};

// The executed trades of the signed-in user's scope: page 1 per query (the latest query wins),
// live order events spliced in by id, and the delete and reject actions, single or bulk.
class TradesBloc final : public Cubit<TradesState> {
    Q_OBJECT
public:
    struct Deps {
        OrdersRepository* orders = nullptr;
        // True while a user is chosen in the shared user filter (the client test is skipped).
        std::function<bool()> profileScoped = [] { return false; };
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        // The clock of the gap-recovery throttle.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    explicit TradesBloc(Deps deps, QObject* parent = nullptr);

    // Page 1 of executed trades with these filters (dates default to today).
    QCoro::Task<> applyFilters(TradesFilters filters);
    // The account stream lost events: page 1 again with the current filters, the rows staying
    // on screen while it loads; at most one refresh per five seconds.
    QCoro::Task<> handleGapRecovery();
    // A live order: a filled one joins or replaces its row when it passes the filters; any
    // other status takes its row out.
    void handleOrderRecord(const OrderRecord& record);
    QCoro::Task<> deleteTrade(QString tradeId, QString reason);
    QCoro::Task<> rejectTrade(QString tradeId, QString reason);

    void changeMarketTab(TradesMarketTab tab);
    void toggleTradeSelection(const QString& tradeId);
    void selectAllTrades(bool select);

    // The local filter of the current query.
    bool passesFilters(const Trade& trade, const TradesFilters& filters) const;

private:
    enum class TradesActionKind { remove, reject };
    QCoro::Task<> loadPageOne(TradesFilters filters, bool silent);
    QCoro::Task<> runSingleAction(TradesActionKind kind, QString tradeId, QString reason);

    Deps m_deps;
    RequestGeneration m_pageOneLoads;
    std::optional<QDateTime> m_lastGapRefresh;
};

} // namespace brakenvale
