#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/usecases/use_case.h"
#include "features/settlement/domain/settlement_records.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"

#include <memory>
#include <optional>

namespace brakenvale {

// The settled and open weeks the chooser names.
using SettlementPeriodsUseCase = UseCase<QList<SettlementPeriod>, NoParams>;

struct SettlementSharingReportState {
    LoadStatus status = LoadStatus::initial;
    SettlementSharingReport report{};
    SettlementSharingPeriod period{};
    std::optional<QString> userId{};
    QString message{};
    // The settlement weeks the chooser offers (open and closed, newest first), read with each
    // load and kept through the loads after it.
    QList<SettlementPeriod> weeks{};
    bool operator==(const SettlementSharingReportState&) const = default;
};

struct LoadSettlementSharingReport {
    SettlementSharingPeriod period{};
    std::optional<QString> userId{};
};

// Every load passes through loading; only the latest load's answer is shown. With a reader of the
// settlement periods, each load also rereads the weeks the chooser offers (a failed read keeps
// the weeks it had).
class SettlementSharingReportBloc final : public Bloc<SettlementSharingReportState, LoadSettlementSharingReport> {
    Q_OBJECT
public:
    explicit SettlementSharingReportBloc(std::shared_ptr<SettlementSharingUseCase> load,
                                         std::shared_ptr<SettlementPeriodsUseCase> weeks = nullptr,
                                         QObject* parent = nullptr);

    // The open and closed weeks of `periods`, the newest (highest id) first.
    static QList<SettlementPeriod> chooserWeeks(const QList<SettlementPeriod>& periods);

private:
    QCoro::Task<> onLoad(LoadSettlementSharingReport event, Emitter<SettlementSharingReportState> emit);

    std::shared_ptr<SettlementSharingUseCase> m_load;
    std::shared_ptr<SettlementPeriodsUseCase> m_weeks;
    int m_generation = 0;
};

} // namespace brakenvale
