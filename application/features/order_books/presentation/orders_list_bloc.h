#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/orders/domain/orders_repository.h"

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

struct OrdersListState {
    LoadStatus status = LoadStatus::initial;
    QList<OrderRecord> orders{};
    std::optional<QString> errorMessage{};
    int pageNumber = 1;
    bool hasNextPage = false;
    bool isLoadingMore = false;
    bool isRefreshing = false;
    QDate startDate{};
    QDate endDate{};
    std::optional<QString> selectedExchange{};
    QStringList exchanges{}; // "All" first once read
    int totalRecords = 0;
    bool operator==(const OrdersListState&) const = default;
};

struct LoadOrdersListEvent {};
struct RefreshOrdersListEvent {};
struct LoadMoreOrdersListEvent {};
struct ApplyOrdersListFiltersEvent {
    std::optional<QDate> startDate{};
    std::optional<QDate> endDate{};
    std::optional<QString> exchange{};
};
struct ResetOrdersListFiltersEvent {};
struct RemoveOrdersListItemEvent {
    qint64 orderId = 0;
};
struct HandleOrderStreamMessageEvent {
    OrderStreamMessage message{};
};
struct ClearOrdersListSessionEvent {};

// The phone layout's orders list of one tab ("PENDING" or "FILLED"): pages of 100 of the
// signed-in scope's orders narrowed by a date range and an exchange, kept live from the
// account stream. Orders removed here or closed live are remembered, so a later page or event
// does not bring them back until the filters change. The latest first page wins; a refresh or
// load-more that arrives while one runs is dropped; a gap in the stream refreshes at most once
// in five seconds. No window of this client shows it yet.
class OrdersListBloc final
    : public Bloc<OrdersListState, LoadOrdersListEvent, RefreshOrdersListEvent, LoadMoreOrdersListEvent,
                  ApplyOrdersListFiltersEvent, ResetOrdersListFiltersEvent, RemoveOrdersListItemEvent,
                  HandleOrderStreamMessageEvent, ClearOrdersListSessionEvent> {
    Q_OBJECT
public:
    struct Deps {
        OrdersRepository* orders = nullptr;
        // The exchange names the user may filter by.
        std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
        std::function<QDate()> today{};
        // The clock of the gap-recovery throttle.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    OrdersListBloc(QString statusTab, Deps deps, QObject* parent = nullptr);

    const QString& statusTab() const { return m_tab; }
    // The filters of the rows, on the state current now.
    bool passesExchange(const OrderRecord& record) const;
    bool passesDates(const OrderRecord& record) const;
    bool passesStatus(const OrderRecord& record) const;

private:
    QCoro::Task<> loadExchanges(Emitter<OrdersListState> emit);
    QCoro::Task<> fetchPage(int page, bool loadMore, Emitter<OrdersListState> emit);
    QCoro::Task<> exchangesThenFirstPage(Emitter<OrdersListState> emit);
    QCoro::Task<> refresh(Emitter<OrdersListState> emit);
    void onStream(const OrderStreamMessage& message, Emitter<OrdersListState>& emit);
    void applyPendingRecord(const OrderRecord& record, OrderStreamEventKind kind, Emitter<OrdersListState>& emit);
    void applyFilledRecord(const OrderRecord& record, OrderStreamEventKind kind, Emitter<OrdersListState>& emit);
    // Drops the row of `id`; emits only when the count changed.
    void dropRow(qint64 id, Emitter<OrdersListState>& emit);
    QDate today() const;

    QString m_tab;
    Deps m_deps;
    QSet<qint64> m_suppressed;
    std::optional<QDateTime> m_lastGapRefresh;
    RequestGeneration m_pages;
};

} // namespace brakenvale
