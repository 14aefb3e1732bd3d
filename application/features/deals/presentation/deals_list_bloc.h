#pragma once

#include "core/state/cubit.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/deals/domain/deals_book_rules.h"
#include "features/deals/domain/deals_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brakenvale {

struct DealsListState {
    LoadStatus status = LoadStatus::initial;
    QList<Deal> deals{}; // already narrowed to the chosen exchange
    std::optional<QString> errorMessage{};
    int pageNumber = 1;
    bool hasNextPage = false;
    bool isLoadingMore = false;
    bool isRefreshing = false;
    QDate startDate{};
    QDate endDate{};
    std::optional<QString> selectedExchange{};
    QStringList exchanges{}; // "All" first once read
    bool isClient = false;
    int totalRecords = 0;
    bool operator==(const DealsListState&) const = default;
};

// The compact deals list (a date range and an exchange, pull to refresh), kept live from the
// account stream like the deals book: each deal message applied once, then one silent reload
// of page 1 1,200 ms after the last of a burst, deferred while a page loads. No window of this
// client shows it yet.
class DealsListBloc final : public Cubit<DealsListState> {
    Q_OBJECT
public:
    struct Deps {
        DealsRepository* deals = nullptr;
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        std::unique_ptr<DebounceTimer> resyncTimer = makeQtDebounceTimer();
    };

    explicit DealsListBloc(Deps deps, QObject* parent = nullptr);
    ~DealsListBloc() override;

    QCoro::Task<> load(bool isClient);
    // Ignored while a refresh runs.
    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();
    QCoro::Task<> applyFilters(std::optional<QDate> start, std::optional<QDate> end, std::optional<QString> exchange);
    QCoro::Task<> resetFilters();
    // A new session: today, no exchange, the resync cancelled, page 1 again.
    QCoro::Task<> clearSession(bool isClient);
    void handleDealMessage(const DealStreamMessage& message);
    QCoro::Task<> syncFromStream();

    const DealsResyncTimer& resync() const { return m_resync; }

private:
    QCoro::Task<> ensureExchanges();
    QCoro::Task<> readFirstPage(bool withExchanges);
    QCoro::Task<> fetchPage(bool append, int page);
    GetDealsPageParams params(int page) const;
    QList<Deal> byExchange(const QList<Deal>& deals) const;

    Deps m_deps;
    RequestGeneration m_replacing;
    DealStreamDeduper m_seen;
    DealsResyncTimer m_resync;
    DealsLiveReads m_reads; // the resync's page in flight
};

} // namespace brakenvale
