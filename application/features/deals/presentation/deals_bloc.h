#pragma once

#include "core/export/table_export_service.h"
#include "core/state/cubit.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/deals/domain/deals_book_rules.h"
#include "features/deals/domain/deals_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

struct DealsState {
    // Moves with every change of the lists. First, so that comparing two states after a live
    // change stops here instead of walking thousands of deals (and their local times).
    quint64 revision = 0;
    LoadStatus status = LoadStatus::initial; // loaded from the first page on; a reload keeps it
    QList<Deal> deals{};                     // the loaded pages through the local filters, live changes applied
    QList<Deal> filteredDeals{};             // what the table shows (possibly sorted)
    int totalRecords = 0;
    int pageNumber = 1;
    bool hasNextPage = false;
    std::optional<QString> selectedDealId{};
    std::optional<QString> sortColumn{};
    bool sortAscending = true;
    DealsFilters filters{};
    QStringList clients{};
    QStringList exchanges{};
    QList<SymbolFilterOption> symbolOptions{};
    QStringList orderTypes{};
    QStringList statuses{};
    bool isLoading = false;
    bool isLoadingMore = false;
    bool isClient = false;
    // The message of the last replacing load that failed (cleared by the next that succeeds).
    QString loadError{};
    // One-shot notice for a toast ("Excel exported successfully", a failure) and its kind.
    QString notice{};
    bool noticeIsError = false;
    quint64 noticeNumber = 0;
    int resyncs = 0; // silent reloads run so far

    bool operator==(const DealsState&) const = default;
};

// The deals book's state: pages of 100 in a date range with the server's and the local filters,
// a column sort and a selection, the exports of what is shown, and the live deal messages of
// the account stream applied at once (each sequence number once), then a silent reload of page
// 1 1,200 ms after the last message of a burst, deferred while a load runs, that keeps the
// streamed deals the server does not list yet.
class DealsBloc final : public Cubit<DealsState> {
    Q_OBJECT
public:
    // Saves the deals shown as a spreadsheet or a PDF: true when saved, false when the save
    // dialog was cancelled.
    using Exporter = std::function<QCoro::Task<Result<bool>>(QList<Deal>, TableExportService::Format)>;

    struct Deps {
        DealsRepository* deals = nullptr;
        // True while a user is chosen in the shared user filter (the server scopes by profile).
        std::function<bool()> profileScoped = [] { return false; };
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        std::unique_ptr<DebounceTimer> resyncTimer = makeQtDebounceTimer();
        Exporter exporter{};
    };

    explicit DealsBloc(Deps deps, QObject* parent = nullptr);
    ~DealsBloc() override;

    QCoro::Task<> load(bool isClient);
    QCoro::Task<> applyFilters(DealsFilters filters);
    // Stores the choices without loading; another exchange clears the symbol and reads its
    // symbols.
    QCoro::Task<> updateFilters(DealsFilters filters);
    QCoro::Task<> resetFilters();
    QCoro::Task<> loadMore();
    void selectDeal(const QString& dealId);
    // Sorts what is shown as the book's table sorts it: by the column description's sort key
    // (deals_book_columns.h), equal values keeping their order; an unknown column changes nothing.
    void sortByColumn(const QString& column, bool ascending);
    QCoro::Task<> exportDeals(TableExportService::Format format);
    // A live deal: applied with the others of its frame (at most one copy of the list per
    // frame, however many arrive), each sequence number once; the resync timer restarts.
    void handleDealMessage(const DealStreamMessage& message);
    // Applies the live deals waiting for the frame now (the frame timer calls it).
    void flushLive();
    // The resync's silent reload of page 1 (the timer runs it).
    QCoro::Task<> syncFromStream();

    const DealsResyncTimer& resync() const { return m_resync; }

private:
    enum class PageMode { replace, append, silent };
    QCoro::Task<> fetchPage(PageMode mode, int page);
    QCoro::Task<> fetchOptions();
    bool profileScoped() const;
    void runResync();

    Deps m_deps;
    RequestGeneration m_replacing;
    QList<DealStreamMessage> m_live;
    QTimer m_frame;
    DealStreamDeduper m_seen;
    DealsResyncTimer m_resync;
    DealsLiveReads m_reads; // pages in flight
};

} // namespace brakenvale
