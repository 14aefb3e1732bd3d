#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/settlement_reports/domain/users_bill_summary_records.h"
#include "features/settlement_reports/presentation/settlement_report_bloc.h"

#include <memory>
#include <optional>

namespace brakenvale {

using BillSummaryUseCase = UseCase<UsersBillSummaryPage, GetBillSummaryDataParams>;

struct UsersBillSummaryState {
    QList<SettlementPeriod> periods{}; // closed ones, newest first
    std::optional<qint64> selectedPeriodId{};
    std::optional<QString> selectedUsername{};
    std::optional<qint64> selectedProfileId{};
    QList<UsersBillSummaryEntity> summaryData{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 0;
    bool hasNextPage = false;
    bool isLoadingPeriods = false;
    bool isLoadingSummary = false;
    bool isLoadingMore = false;
    std::optional<QString> error{};

    std::optional<SettlementPeriod> selectedPeriod() const;
    bool isBusy() const { return isLoadingPeriods || isLoadingSummary; }
    bool operator==(const UsersBillSummaryState&) const = default;
};

struct LoadBillSummaryInitialEvent {};
struct SelectBillSummaryPeriodEvent {
    std::optional<qint64> periodId{};
};
struct SelectBillSummaryUserEvent {
    std::optional<QString> username{};
    std::optional<qint64> profileId{};
};
struct LoadBillSummaryDataEvent {};
struct LoadMoreBillSummaryEvent {};
struct ResetBillSummaryFiltersEvent {};

// The users' bills of a closed period, 100 a page, appended as the table asks. Choosing a period
// or a client only records it; View loads page 1. A newer load voids the pages of older ones, so
// a page of a superseded load never joins the list.
class UsersBillSummaryBloc final
    : public Bloc<UsersBillSummaryState, LoadBillSummaryInitialEvent, SelectBillSummaryPeriodEvent,
                  SelectBillSummaryUserEvent, LoadBillSummaryDataEvent, LoadMoreBillSummaryEvent,
                  ResetBillSummaryFiltersEvent> {
    Q_OBJECT
public:
    UsersBillSummaryBloc(std::shared_ptr<BillSummaryUseCase> getData,
                         std::shared_ptr<SettlementPeriodsUseCase> getPeriods, QObject* parent = nullptr);

private:
    using Emit = Emitter<UsersBillSummaryState>;
    QCoro::Task<> onInitial(Emit emit);
    QCoro::Task<> onLoad(Emit emit);
    QCoro::Task<> onLoadMore(Emit emit);

    std::shared_ptr<BillSummaryUseCase> m_getData;
    std::shared_ptr<SettlementPeriodsUseCase> m_getPeriods;
    RequestGeneration m_rows{this};
};

} // namespace brakenvale
