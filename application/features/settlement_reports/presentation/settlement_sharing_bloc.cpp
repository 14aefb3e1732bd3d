/*
 * Loads a settlement sharing report and, if a reader for them was supplied, the weeks offered by
 * the period chooser. One event drives it all: onLoad emits a loading state, awaits the report,
 * then the weeks, and emits a single loaded or failure state. Each state is built from scratch by
 * the helpers, so whatever must survive from one to the next, such as the weeks, has to be passed
 * in. m_generation is tested after each wait so that an older load cannot overwrite a newer one.
 */
#include "features/settlement_reports/presentation/settlement_sharing_bloc.h"

#include <algorithm>

namespace brakenvale {

namespace {

// Fields not set here keep their defaults, so a loading or failure state carries no report from an
// earlier load.
SettlementSharingReportState sharingState(LoadStatus status, QList<SettlementPeriod> weeks = {}) {
    SettlementSharingReportState s;
    s.status = status;
    s.weeks = std::move(weeks);
    return s;
}

// Period and user come from the event that was answered, so the report is always labelled with the
// request it belongs to.
SettlementSharingReportState sharingLoaded(const SettlementSharingReport& report, const LoadSettlementSharingReport& e,
                                           QList<SettlementPeriod> weeks) {
    SettlementSharingReportState s = sharingState(LoadStatus::loaded, std::move(weeks));
    s.report = report;
    s.period = e.period;
    s.userId = e.userId;
    return s;
}

SettlementSharingReportState sharingError(const QString& message, const LoadSettlementSharingReport& e,
                                          QList<SettlementPeriod> weeks) {
    SettlementSharingReportState s = sharingState(LoadStatus::failure, std::move(weeks));
    s.message = message;
    s.period = e.period;
    s.userId = e.userId;
    return s;
}

} // namespace

SettlementSharingReportBloc::SettlementSharingReportBloc(std::shared_ptr<SettlementSharingUseCase> load,
                                                         std::shared_ptr<SettlementPeriodsUseCase> weeks,
                                                         QObject* parent)
    : Bloc(SettlementSharingReportState{}, parent), m_load(std::move(load)), m_weeks(std::move(weeks)) {
    on<LoadSettlementSharingReport>(
        [this](LoadSettlementSharingReport event, Emitter<SettlementSharingReportState> emit) {
            return onLoad(std::move(event), std::move(emit));
        });
}

QCoro::Task<> SettlementSharingReportBloc::onLoad(LoadSettlementSharingReport event,
                                                  Emitter<SettlementSharingReportState> emit) {
    const int generation = ++m_generation;
    // The loading state names the period asked for, so the chooser reads it at once.
    SettlementSharingReportState loading = sharingState(LoadStatus::loading, state().weeks);
    loading.period = event.period;
    loading.userId = event.userId;
    emit(loading);
    auto pending = (*m_load)(GetSettlementSharingReportParams{event.period, event.userId});
    const Result<SettlementSharingReport> report = co_await pending;
    if (!emit.isActive() || generation != m_generation)
        co_return;
    // Starts from the weeks already known; they stay in place without a reader or when the read
    // below fails.
    QList<SettlementPeriod> weeks = state().weeks;
    // The weeks are read even if the report failed, so the chooser can still offer another period
    // next to the error message.
    if (m_weeks) {
        auto reading = (*m_weeks)(NoParams{});
        const Result<QList<SettlementPeriod>> read = co_await reading;
        // A newer load may have begun during this second wait, so the test is repeated; the report
        // in hand is then dropped as well.
        if (!emit.isActive() || generation != m_generation)
            co_return;
        if (read)
            weeks = chooserWeeks(read.value());
    }
    if (report)
        emit(sharingLoaded(report.value(), event, std::move(weeks)));
    else
        emit(sharingError(report.failure().message(), event, std::move(weeks)));
}

// Periods that are neither open nor closed are left out. Open 8, closed 9 and closed 7 give 9, 8,
// 7: unlike in the statement's list, an open week gets no precedence.
QList<SettlementPeriod> SettlementSharingReportBloc::chooserWeeks(const QList<SettlementPeriod>& periods) {
    QList<SettlementPeriod> out;
    for (const SettlementPeriod& p : periods)
        if (p.isOpen() || p.isClosed())
            out.append(p);
    std::stable_sort(out.begin(), out.end(), [](const SettlementPeriod& a, const SettlementPeriod& b) {
        return a.settlementPeriodId > b.settlementPeriodId;
    });
    return out;
}

} // namespace brakenvale
