#include "features/settlement_reports/presentation/settlement_sharing_bloc.h"

namespace brakenvale {

namespace {

SettlementSharingReportState sharingState(LoadStatus status) {
    SettlementSharingReportState s;
    s.status = status;
    return s;
}

SettlementSharingReportState sharingLoaded(const SettlementSharingReport& report,
                                           const LoadSettlementSharingReport& e) {
    SettlementSharingReportState s = sharingState(LoadStatus::loaded);
    s.report = report;
    s.period = e.period;
    s.userId = e.userId;
    return s;
}

SettlementSharingReportState sharingError(const QString& message) {
    SettlementSharingReportState s = sharingState(LoadStatus::failure);
    s.message = message;
    return s;
}

} // namespace

SettlementSharingReportBloc::SettlementSharingReportBloc(std::shared_ptr<SettlementSharingUseCase> load,
                                                         QObject* parent)
    : Bloc(SettlementSharingReportState{}, parent), m_load(std::move(load)) {
    on<LoadSettlementSharingReport>(
        [this](LoadSettlementSharingReport event, Emitter<SettlementSharingReportState> emit) {
            return onLoad(std::move(event), std::move(emit));
        });
}

QCoro::Task<> SettlementSharingReportBloc::onLoad(LoadSettlementSharingReport event,
                                                  Emitter<SettlementSharingReportState> emit) {
    const int generation = ++m_generation;
    emit(sharingState(LoadStatus::loading));
    auto pending = (*m_load)(GetSettlementSharingReportParams{event.period, event.userId});
    const Result<SettlementSharingReport> report = co_await pending;
    if (!emit.isActive() || generation != m_generation)
        co_return;
    if (report)
        emit(sharingLoaded(report.value(), event));
    else
        emit(sharingError(report.failure().message()));
}

} // namespace brakenvale
