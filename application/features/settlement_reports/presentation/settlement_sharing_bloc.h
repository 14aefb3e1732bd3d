#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"

#include <memory>
#include <optional>

namespace brakenvale {

struct SettlementSharingReportState {
    LoadStatus status = LoadStatus::initial;
    SettlementSharingReport report;
    QString period;
    std::optional<QString> userId;
    QString message;
    bool operator==(const SettlementSharingReportState&) const = default;
};

struct LoadSettlementSharingReport {
    QString period;
    std::optional<QString> userId;
};

// Every load passes through loading; only the latest load's answer is shown.
class SettlementSharingReportBloc final : public Bloc<SettlementSharingReportState, LoadSettlementSharingReport> {
    Q_OBJECT
public:
    explicit SettlementSharingReportBloc(std::shared_ptr<SettlementSharingUseCase> load, QObject* parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadSettlementSharingReport event, Emitter<SettlementSharingReportState> emit);

    std::shared_ptr<SettlementSharingUseCase> m_load;
    int m_generation = 0;
};

} // namespace brakenvale
