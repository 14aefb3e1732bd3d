#pragma once

#include "core/state/bloc.h"
#include "core/usecases/use_case.h"
#include "features/settlement/domain/settlement_records.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <memory>
#include <optional>

namespace brakenvale {

using SettlementPeriodsUseCase = UseCase<QList<SettlementPeriod>, NoParams>;
using SettlementReportUseCase = UseCase<SettlementReport, GetSettlementReportParams>;

struct SettlementReportState {
    bool isLoadingPeriods = false;
    std::optional<QString> periodsError{};
    QList<SettlementPeriod> periods{}; // open first, then by id, highest first
    std::optional<qint64> selectedPeriodId{};
    bool isLoadingReport = false;
    std::optional<SettlementReport> report{};
    std::optional<QString> reportError{};
    QList<SettlementDrillLevel> drillStack{}; // the last on top

    std::optional<qint64> selectedProfileId() const;
    std::optional<QString> selectedUserName() const;
    std::optional<QString> selectedUserHeaderLabel() const;
    std::optional<SettlementPeriod> selectedPeriod() const;
    bool operator==(const SettlementReportState&) const = default;
};

struct LoadSettlementPeriods {};
struct SelectSettlementPeriod {
    std::optional<qint64> settlementPeriodId{};
};
struct LoadSettlementReport {
    std::optional<qint64> settlementPeriodId{};
    std::optional<qint64> profileId{};
    std::optional<QString> username{};
    QString userType{};
    double upperPnlSharingPct = 0;
    bool operator==(const LoadSettlementReport&) const = default;
};
struct SelectUserForDetail {
    QString profileId{};
    QString username{};
    QString userType{};
    double upperPnlSharingPct = 0;
};
struct ClearSelectedUser {};
struct ResetSettlementReport {};

// The settlement statement of one period: the periods read once (open first, then newest), the
// first chosen and its statement read at once; a drill-down stack of users, the statement always
// of the user on top. Only the reply to the latest statement request reaches the state.
class SettlementReportBloc final
    : public Bloc<SettlementReportState, LoadSettlementPeriods, SelectSettlementPeriod, LoadSettlementReport,
                  SelectUserForDetail, ClearSelectedUser, ResetSettlementReport> {
    Q_OBJECT
public:
    SettlementReportBloc(std::shared_ptr<SettlementReportUseCase> getReport,
                         std::shared_ptr<SettlementPeriodsUseCase> getPeriods, QObject* parent = nullptr);

    // Open periods first, each group by id from the highest.
    static QList<SettlementPeriod> sortedPeriods(QList<SettlementPeriod> periods);
    int requestCounter() const { return m_requestCounter; }

private:
    using Emit = Emitter<SettlementReportState>;
    QCoro::Task<> onLoadPeriods(Emit emit);
    QCoro::Task<> onLoadReport(LoadSettlementReport event, Emit emit);

    std::shared_ptr<SettlementReportUseCase> m_getReport;
    std::shared_ptr<SettlementPeriodsUseCase> m_getPeriods;
    int m_requestCounter = 0;
};

} // namespace brakenvale
