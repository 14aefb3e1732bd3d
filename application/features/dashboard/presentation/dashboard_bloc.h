#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/dashboard/domain/dashboard_repository.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The three cards, each with its own filters; the selections are ordered sets of exchange names.
struct DashboardState {
    LoadStatus status = LoadStatus::initial;

    QList<TradeReportData> tradeReports{};
    std::optional<QString> tradeReportClientId{};
    QString tradeReportPeriod = QStringLiteral("Day");
    QStringList tradeReportSelectedExchanges{};
    bool tradeReportsLoading = true;

    QList<SymbolReportData> symbolReports{};
    std::optional<QString> symbolReportClientId{};
    QString symbolReportPeriod = QStringLiteral("Day");
    QStringList symbolReportSelectedExchanges{};
    int symbolReportTopCount = 10;
    bool symbolReportsLoading = true;

    QList<WeeklyProgressData> weeklyProgress{};
    std::optional<QString> weeklyProgressClientId{};
    QString weeklyProgressPeriod = QStringLiteral("This Week");
    QStringList weeklyProgressSelectedExchanges{};
    bool weeklyProgressLoading = true;

    QStringList clientOptions{};
    QHash<QString, qint64> profileIdByUserName{};
    QStringList exchangeOptions{};
    std::optional<QString> cardErrorMessage{}; // the latest card read's failure, while loaded
    std::optional<QString> errorMessage{};     // set only with LoadStatus::failure

    bool operator==(const DashboardState&) const = default;
};

struct LoadDashboardEvent {};
struct RefreshDashboardEvent {};
// A client filter: the user name (none for all) and the profile id the card found for it.
struct FilterTradeReportsByClientEvent {
    std::optional<QString> clientId{};
    std::optional<qint64> profileId{};
};
struct FilterTradeReportsByPeriodEvent {
    QString period{};
};
struct ToggleTradeReportExchangeEvent {
    QString exchange{};
};
struct FilterSymbolReportsByClientEvent {
    std::optional<QString> clientId{};
    std::optional<qint64> profileId{};
};
struct FilterSymbolReportsByPeriodEvent {
    QString period{};
};
struct ToggleSymbolReportExchangeEvent {
    QString exchange{};
};
struct ChangeSymbolReportTopCountEvent {
    int topCount = 10;
};
struct FilterWeeklyProgressByClientEvent {
    std::optional<QString> clientId{};
    std::optional<qint64> profileId{};
};
struct FilterWeeklyProgressByPeriodEvent {
    QString period{};
};
struct ToggleWeeklyProgressExchangeEvent {
    QString exchange{};
};

enum class DashboardCard { tradeReports, symbolReports, weeklyProgress };

// The dashboard's state holder. A load reads the exchanges, then the clients from the user
// hierarchy (without the signed-in user; gathered and sorted on a worker, a broker's tree holding
// 100,000 users), then fetches the three cards at once. A card's filter
// event refetches only that card. Each card keeps its own request generation: a reply that is
// not the card's latest request is dropped, so two quick toggles never leave the older reply on
// screen; a reply is merged into the state current on arrival, so other cards' changes survive.
class DashboardBloc
    : public Bloc<DashboardState, LoadDashboardEvent, RefreshDashboardEvent, FilterTradeReportsByClientEvent,
                  FilterTradeReportsByPeriodEvent, ToggleTradeReportExchangeEvent, FilterSymbolReportsByClientEvent,
                  FilterSymbolReportsByPeriodEvent, ToggleSymbolReportExchangeEvent, ChangeSymbolReportTopCountEvent,
                  FilterWeeklyProgressByClientEvent, FilterWeeklyProgressByPeriodEvent,
                  ToggleWeeklyProgressExchangeEvent> {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<UseCase<QList<DashboardExchange>, NoParams>> getExchanges{};
        std::shared_ptr<UseCase<QList<DashboardSymbolRecord>, GetDashboardSymbolReportParams>> getSymbolReport{};
        std::shared_ptr<UseCase<WeeklyProgressSummary, GetDashboardWeeklyProgressParams>> getWeeklyProgress{};
        std::shared_ptr<UseCase<OrderStatusSummary, GetOrderStatusSummaryParams>> getOrderStatusSummary{};
        std::shared_ptr<UseCase<UserHierarchyTreeResult, GetUserHierarchyParams>> getUserHierarchy{};
        // Whether a user of the tree is the signed-in user (kept out of the client choices).
        std::function<bool(const User&)> isSignedInUser;
        // The local date, for the weekly progress ranges.
        std::function<QDate()> today;
        // The signed-in user's identifiers read once, as a test any thread may call (the clients
        // of a large tree are gathered off the UI thread); `isSignedInUser` without it.
        std::function<std::function<bool(const User&)>()> signedInUserSnapshot{};
    };

    explicit DashboardBloc(Dependencies dependencies, QObject* parent = nullptr);

    // The client choices and profile ids of a tree, the signed-in user left out.
    static void clientsFromHierarchy(const QList<UserHierarchyNode>& roots,
                                     const std::function<bool(const User&)>& isSignedInUser, QStringList& clientOptions,
                                     QHash<QString, qint64>& profileIdByUserName);

private:
    QCoro::Task<> onLoad(Emitter<DashboardState> emit);
    QCoro::Task<> fetchCard(DashboardCard card, DashboardState from, Emitter<DashboardState> emit);
    QCoro::Task<> fetchAll(DashboardState from, Emitter<DashboardState> emit);
    // The loaded state with `change` applied, the card loading and the card message cleared; none
    // unless loaded (filter events before the first load change nothing).
    std::optional<DashboardState> prepared(const std::function<void(DashboardState&)>& change,
                                           DashboardCard card) const;
    // Emits `next` and fetches the card from it.
    QCoro::Task<> runCard(DashboardCard card, std::optional<DashboardState> next, Emitter<DashboardState> emit);
    QCoro::Task<> changeClient(DashboardCard card, std::optional<QString> clientId, std::optional<qint64> profileId,
                               Emitter<DashboardState> emit);
    QCoro::Task<> toggleExchange(DashboardCard card, QString exchange, Emitter<DashboardState> emit);
    RequestGeneration& generationOf(DashboardCard card);

    Dependencies m_deps;
    QList<DashboardExchange> m_exchanges;
    RequestGeneration m_loads;
    RequestGeneration m_tradeRequests;
    RequestGeneration m_symbolRequests;
    RequestGeneration m_weeklyRequests;
};

} // namespace brakenvale
