/*
 * Loads one client's breakdown, emitting a loading state and then a loaded or failed one, and
 * passes a finished breakdown to an injected exporter.
 */
#include "features/settings_views/presentation/client_breakdown_bloc.h"

namespace brakenvale::settings_views {

ClientBreakdownBloc::ClientBreakdownBloc(std::shared_ptr<ClientBreakdownRepository> repository, PdfExport exportPdf,
                                         QObject* parent)
    : Bloc(ClientBreakdownState{}, parent), m_repository(std::move(repository)), m_exportPdf(std::move(exportPdf)) {
    // Restartable, so choosing another period during a load replaces that load.
    on<LoadClientBreakdownEvent>(
        [this](LoadClientBreakdownEvent e, Emit emit) { return onLoad(std::move(e), std::move(emit)); },
        EventRule::restartable);
    on<ExportClientBreakdownPdfEvent>(
        [this](ExportClientBreakdownPdfEvent e, Emit) { return onExport(std::move(e.breakdown)); },
        EventRule::droppable);
}

QCoro::Task<> ClientBreakdownBloc::onLoad(LoadClientBreakdownEvent event, Emit emit) {
    // Each state is built afresh, so the former breakdown, period and error are gone while the new
    // load runs.
    emit(ClientBreakdownState{.status = LoadStatus::loading});
    auto request = m_repository->getClientBreakdown(event.brokerId, event.clientId, event.settlementPeriodId);
    const Result<ClientBreakdown> read = co_await request;
    if (read.isFailure()) {
        emit(ClientBreakdownState{.status = LoadStatus::failure, .errorMessage = read.failure().message()});
        co_return;
    }
    // The period is the one asked for, and stays empty when the event named none.
    emit(ClientBreakdownState{
        .status = LoadStatus::loaded, .breakdown = read.value(), .settlementPeriodId = event.settlementPeriodId});
}

QCoro::Task<> ClientBreakdownBloc::onExport(ClientBreakdown breakdown) {
    // With no exporter given, the event ends without doing anything.
    if (!m_exportPdf)
        co_return;
    auto exporting = m_exportPdf(std::move(breakdown));
    co_await exporting;
}

} // namespace brakenvale::settings_views
