#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/settlement/domain/settlement_progress_repository.h"
#include "features/settlement/domain/settlement_root_summary.h"

#include <memory>
#include <optional>

namespace brakenvale {

// One choice of the "Main Master" filter.
struct MainMasterFilterOption {
    qint64 rootMasterProfileId = 0;
    QString label{};
    bool operator==(const MainMasterFilterOption&) const = default;
};

struct OperationsAccountingState {
    QList<SettlementPeriod> periods{}; // closed ones, newest first
    std::optional<qint64> selectedPeriodId{};
    QString remark{};
    QString search{}; // always empty: no control edits it
    std::optional<qint64> selectedMainMasterProfileId{};
    QList<MainMasterFilterOption> mainMasterOptions{}; // sorted by label ignoring case; they only grow
    QList<SettlementRootSummaryModel> rows{};
    SettlementRootSummaryTotals totals{}; // read, not shown
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 0;
    bool hasNextPage = false;
    std::optional<QString> recognizeMessage{};
    // The books told recognized were recognized by an earlier press (the server gave its answer again).
    bool recognizedByEarlierPress = false;
    bool isLoadingPeriods = false;
    bool isRecognizing = false;
    bool isLoadingData = false;
    bool isLoadingMore = false;
    std::optional<QString> error{};

    std::optional<SettlementPeriod> selectedPeriod() const;
    std::optional<QString> selectedMainMasterLabel() const;
    bool operator==(const OperationsAccountingState&) const = default;
};

struct LoadOperationsAccountingInitialEvent {};
struct SelectOperationsAccountingPeriodEvent {
    std::optional<qint64> periodId{};
};
struct UpdateOperationsAccountingRemarkEvent {
    QString remark{};
};
struct SelectOperationsAccountingMainMasterEvent {
    std::optional<qint64> rootMasterProfileId{};
};
struct SubmitRecognizeSettlementEvent {};
struct LoadOperationsAccountingSummaryEvent {};
struct ReloadOperationsAccountingSummaryEvent {};
struct LoadMoreOperationsAccountingEvent {};
struct ResetOperationsAccountingFiltersEvent {};

// The options merged with the root masters of `rows` (ids above 0; a later row's name wins),
// sorted by label ignoring case.
QList<MainMasterFilterOption> mergeMainMasterOptions(const QList<MainMasterFilterOption>& options,
                                                     const QList<SettlementRootSummaryModel>& rows);

// The operations "Accounting" screen: the closed periods (newest chosen, with the comment
// proposal "recognize-<id>"), the root masters' settlement summaries 50 a page, the "Main Master"
// filter, and recognizing a period's settlement cash books.
//
// One generation covers the summary rows: a new first page, a period or filter change and a reset
// void the pages still on their way, so an answer for an earlier filter never lands. Recognize is
// not idempotent, so a submit while one runs is dropped here, not only by the button.
class OperationsAccountingBloc final
    : public Bloc<OperationsAccountingState, LoadOperationsAccountingInitialEvent,
                  SelectOperationsAccountingPeriodEvent, UpdateOperationsAccountingRemarkEvent,
                  SelectOperationsAccountingMainMasterEvent, SubmitRecognizeSettlementEvent,
                  LoadOperationsAccountingSummaryEvent, ReloadOperationsAccountingSummaryEvent,
                  LoadMoreOperationsAccountingEvent, ResetOperationsAccountingFiltersEvent> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    OperationsAccountingBloc(std::shared_ptr<GetSettlementPeriodsUseCase> getPeriods,
                             std::shared_ptr<RecognizeSettlementBooks> recognize,
                             std::shared_ptr<GetSettlementRootSummaries> getSummaries, QObject* parent = nullptr);

private:
    using Emit = Emitter<OperationsAccountingState>;
    QCoro::Task<> onInitial(Emit emit);
    QCoro::Task<> onLoadSummary(Emit emit);
    QCoro::Task<> onLoadMore(Emit emit);
    QCoro::Task<> onSubmit(Emit emit);
    QCoro::Task<> fetchSummary(Emit emit, bool append, int page, RequestTicket ticket);

    std::shared_ptr<GetSettlementPeriodsUseCase> m_getPeriods;
    std::shared_ptr<RecognizeSettlementBooks> m_recognize;
    std::shared_ptr<GetSettlementRootSummaries> m_getSummaries;
    RequestGeneration m_periodsQuery{this};
    RequestGeneration m_rowsQuery{this};
};

} // namespace brakenvale
