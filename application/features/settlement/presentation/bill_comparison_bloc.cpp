/*
 * Drives the bill comparison screen: it loads the closed settlement periods, picks one, then reads
 * that period's rows page by page into the state. The initial event and a reset queue a load event
 * once a period is selected, whereas selecting a period by hand changes just the selection. Loads
 * and resets each begin a new ticket on the rows query, which makes older row reads stale. The
 * rows revision goes up whenever the rows change, and page merging relies on it to know whether
 * its index of profiles still fits the list.
 */
#include "features/settlement/presentation/bill_comparison_bloc.h"

#include "core/state/read_into_state.h"

namespace brakenvale {

namespace {

// The revision moves only if there was something to clear, so clearing an empty list does not look
// like a change. With hasNextPage false, a load-more event does nothing until a first page has
// arrived.
void billClearRows(BillComparisonState& s) {
    if (!s.comparisonData.isEmpty() || !s.mergedPage.isEmpty())
        ++s.rowsRevision;
    s.comparisonData.clear();
    s.mergedPage.clear();
    s.totalRecordCount = 0;
    s.pageNumber = 0;
    s.hasNextPage = false;
}

} // namespace

std::optional<SettlementPeriod> BillComparisonState::selectedPeriod() const {
    return periodWithId(periods, selectedPeriodId);
}

BillComparisonBloc::BillComparisonBloc(std::shared_ptr<GetBillComparisonData> getData,
                                       std::shared_ptr<GetSettlementPeriodsUseCase> getPeriods, QObject* parent)
    : Bloc(BillComparisonState{}, parent), m_getData(std::move(getData)), m_getPeriods(std::move(getPeriods)) {
    on<LoadBillComparisonInitialEvent>(
        [this](LoadBillComparisonInitialEvent, Emit emit) { return onInitial(std::move(emit)); });
    // The rows on screen stay those of the former period until a load event is handled.
    on<SelectBillComparisonPeriodEvent>([](SelectBillComparisonPeriodEvent event, Emit emit) {
        emit.update([&](BillComparisonState s) {
            s.selectedPeriodId = event.periodId;
            s.error.reset();
            return s;
        });
    });
    on<LoadBillComparisonDataEvent>([this](LoadBillComparisonDataEvent, Emit emit) { return onLoad(std::move(emit)); });
    on<LoadMoreBillComparisonEvent>(
        [this](LoadMoreBillComparisonEvent, Emit emit) { return onLoadMore(std::move(emit)); });
    on<ResetBillComparisonFiltersEvent>([this](ResetBillComparisonFiltersEvent, Emit emit) {
        m_rowsQuery.begin(); // rows still on their way belong to the filters being reset
        emit.update([](BillComparisonState s) {
            // The list is kept newest first, so this returns to the newest closed period, or to
            // none when the list is empty.
            s.selectedPeriodId = firstPeriodId(s.periods);
            billClearRows(s);
            s.isLoadingData = false;
            s.isLoadingMore = false;
            s.error.reset();
            return s;
        });
        if (emit.isActive() && state().selectedPeriodId)
            add(LoadBillComparisonDataEvent{});
    });
}

QCoro::Task<> BillComparisonBloc::onInitial(Emit emit) {
    auto reading = readIntoState(
        emit,
        StateReadFields<BillComparisonState>{&BillComparisonState::isLoadingPeriods, &BillComparisonState::error,
                                             "Failed to load settlement periods."},
        m_periodsQuery.begin(), [this] { return (*m_getPeriods)(NoParams{}); },
        [](BillComparisonState& s, const QList<SettlementPeriod>& periods) {
            s.periods = closedPeriodsNewestFirst(periods);
            if (!s.periods.isEmpty())
                s.selectedPeriodId = s.periods.first().settlementPeriodId;
        });
    if (co_await reading == StateRead::dropped)
        co_return;
    if (emit.isActive() && state().selectedPeriodId)
        add(LoadBillComparisonDataEvent{});
}

QCoro::Task<> BillComparisonBloc::onLoad(Emit emit) {
    // Taken before the period check, so that a load without a period also outdates a read still
    // under way.
    const RequestTicket ticket = m_rowsQuery.begin();
    const std::optional<qint64> period = state().selectedPeriodId;
    if (!period) {
        emit.update([](BillComparisonState s) {
            s.error = QStringLiteral("Please select a settlement period.");
            billClearRows(s);
            return s;
        });
        co_return;
    }
    emit.update([](BillComparisonState s) {
        s.isLoadingData = true;
        // A load-more read in progress has just become stale, so its flag is lowered here rather
        // than left to that read.
        s.isLoadingMore = false;
        s.error.reset();
        billClearRows(s);
        return s;
    });
    GetBillComparisonDataParams params{*period, 1, 100};
    auto pending = (*m_getData)(params);
    const Result<BillComparisonPageData> page = co_await pending;
    // While this was waiting, a newer load or a reset may have begun its own ticket; writing now
    // would put the old period's rows over the new state.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    emit.update([&](BillComparisonState s) {
        s.isLoadingData = false;
        if (!page) {
            billClearRows(s);
            s.error = messageOr(page.failure(), "Failed to load bill comparison.");
            return s;
        }
        s.comparisonData = page.value().rows;
        // The whole list was replaced, so no merged page describes the change, and the new
        // revision forces the next merge to rebuild its index.
        s.mergedPage.clear();
        ++s.rowsRevision;
        s.totalRecordCount = page.value().totalRecordCount;
        s.pageNumber = page.value().pageNumber;
        s.hasNextPage = page.value().hasNextPage;
        return s;
    });
}

QCoro::Task<> BillComparisonBloc::onLoadMore(Emit emit) {
    const BillComparisonState current = state();
    // Allows one rows read at a time: a second request before the first page number has moved on
    // would ask for the same page again.
    if (!current.selectedPeriodId || !current.hasNextPage || current.isLoadingMore || current.isLoadingData)
        co_return;
    // Counts on from the page the server last reported: after page 1 it asks for page 2. The size
    // must equal that of the first load, or pages would overlap or leave gaps.
    const GetBillComparisonDataParams params{*current.selectedPeriodId, int(current.pageNumber + 1), 100};
    auto reading = readIntoState(
        emit,
        StateReadFields<BillComparisonState>{&BillComparisonState::isLoadingMore, &BillComparisonState::error,
                                             "Failed to load more records."},
        m_rowsQuery.latest(), [this, params] { return (*m_getData)(params); },
        [this](BillComparisonState& s, const BillComparisonPageData& page) {
            // A page that repeats a user already shown replaces that row instead of adding a twin.
            if (!page.rows.isEmpty())
                mergePage(s, page.rows);
            // Taken over from an empty page too, so a last page without rows can still end the
            // paging.
            s.totalRecordCount = page.totalRecordCount;
            s.pageNumber = page.pageNumber;
            s.hasNextPage = page.hasNextPage;
        });
    co_await reading;
}

// Adds a page to the rows through a map from profile id to row index. With profiles 7 and 9 shown,
// a page of 9, 12, 12 replaces row 1, appends 12 as row 2, then replaces row 2 with the second 12.
void BillComparisonBloc::mergePage(BillComparisonState& s, const QList<BillComparisonEntry>& page) {
    // Differing revisions mean the rows changed outside this method, so the stored indexes may
    // point at the wrong rows.
    if (m_indexedRevision != s.rowsRevision) {
        m_rowOfProfile.clear();
        m_rowOfProfile.reserve(s.comparisonData.size() + page.size());
        for (qsizetype i = 0; i < s.comparisonData.size(); ++i)
            if (const qint64 id = s.comparisonData[i].profileId; id > 0 && !m_rowOfProfile.contains(id))
                m_rowOfProfile.insert(id, i); // the first row of a profile is the one replaced
    }
    s.comparisonData.reserve(s.comparisonData.size() + page.size());
    for (const BillComparisonEntry& e : page) {
        // Rows without a positive id cannot be matched and are always appended.
        if (e.profileId > 0) {
            const auto at = m_rowOfProfile.constFind(e.profileId);
            if (at != m_rowOfProfile.cend()) {
                // Replacing in place keeps every row's position, so the other indexes stay valid.
                s.comparisonData[*at] = e;
                continue;
            }
            // The size before the append is the index the new row is about to get.
            m_rowOfProfile.insert(e.profileId, s.comparisonData.size());
        }
        s.comparisonData.append(e);
    }
    s.mergedPage = page;
    ++s.rowsRevision;
    // Has to come after the increment: the index now matches the list, and the next merge can skip
    // the rebuild.
    m_indexedRevision = s.rowsRevision;
}

} // namespace brakenvale
