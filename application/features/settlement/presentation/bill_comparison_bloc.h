#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/settlement/domain/bill_comparison_records.h"
#include "features/settlement/domain/settlement_progress_repository.h"

#include <QHash>

#include <memory>
#include <optional>

namespace brakenvale {

struct BillComparisonState {
    QList<SettlementPeriod> periods{}; // closed ones, newest first
    std::optional<qint64> selectedPeriodId{};
    QList<BillComparisonEntry> comparisonData{};
    // Counts the changes of `comparisonData`; a change that merged one further page into the
    // rows before it leaves that page in `mergedPage` (a table that shows the rows upserts it
    // instead of taking the whole list again); any other change leaves it empty.
    quint64 rowsRevision = 0;
    QList<BillComparisonEntry> mergedPage{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 0;
    bool hasNextPage = false;
    bool isLoadingPeriods = false;
    bool isLoadingData = false;
    bool isLoadingMore = false;
    std::optional<QString> error{};

    std::optional<SettlementPeriod> selectedPeriod() const;
    bool operator==(const BillComparisonState&) const = default;
};

struct LoadBillComparisonInitialEvent {};
struct SelectBillComparisonPeriodEvent {
    std::optional<qint64> periodId{};
};
struct LoadBillComparisonDataEvent {};
struct LoadMoreBillComparisonEvent {};
struct ResetBillComparisonFiltersEvent {};

// Bill comparison of the closed periods: the latest is chosen and loaded at once, rows come 100
// a page and further pages merge by profile id. One generation covers the period list and one
// the rows: a newer load voids the pages of older ones, so an answer for an earlier period or
// an earlier load never lands.
class BillComparisonBloc final
    : public Bloc<BillComparisonState, LoadBillComparisonInitialEvent, SelectBillComparisonPeriodEvent,
                  LoadBillComparisonDataEvent, LoadMoreBillComparisonEvent, ResetBillComparisonFiltersEvent> {
    Q_OBJECT
public:
    BillComparisonBloc(std::shared_ptr<GetBillComparisonData> getData,
                       std::shared_ptr<GetSettlementPeriodsUseCase> getPeriods, QObject* parent = nullptr);

private:
    using Emit = Emitter<BillComparisonState>;
    QCoro::Task<> onInitial(Emit emit);
    QCoro::Task<> onLoad(Emit emit);
    QCoro::Task<> onLoadMore(Emit emit);

    // Merges a further page into `s` by profile id: a repeated user's row is replaced where it
    // stands, new users and rows without an id are appended.
    void mergePage(BillComparisonState& s, const QList<BillComparisonEntry>& page);

    std::shared_ptr<GetBillComparisonData> m_getData;
    std::shared_ptr<GetSettlementPeriodsUseCase> m_getPeriods;
    RequestGeneration m_periodsQuery{this};
    RequestGeneration m_rowsQuery{this};
    // Where each profile stands in the rows of revision `m_indexedRevision`, so that a further
    // page looks its users up instead of gathering every held key again.
    QHash<qint64, qsizetype> m_rowOfProfile;
    std::optional<quint64> m_indexedRevision;
};

} // namespace brakenvale
