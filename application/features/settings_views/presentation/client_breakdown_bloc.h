#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/settings_views/domain/client_breakdown.h"

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::settings_views {

struct ClientBreakdownState {
    LoadStatus status = LoadStatus::initial;
    ClientBreakdown breakdown{};
    std::optional<qint64> settlementPeriodId{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ClientBreakdownState&) const = default;
};

struct LoadClientBreakdownEvent {
    qint64 brokerId = 0;
    qint64 clientId = 0;
    std::optional<qint64> settlementPeriodId{};
};
struct ExportClientBreakdownPdfEvent {
    ClientBreakdown breakdown{};
};

// The state holder of one breakdown dialog: its load, and the PDF export, which changes no
// state and reports nothing (a second press while one export runs does nothing).
class ClientBreakdownBloc final
    : public Bloc<ClientBreakdownState, LoadClientBreakdownEvent, ExportClientBreakdownPdfEvent> {
public:
    using PdfExport = std::function<QCoro::Task<>(ClientBreakdown)>;

    ClientBreakdownBloc(std::shared_ptr<ClientBreakdownRepository> repository, PdfExport exportPdf,
                        QObject* parent = nullptr);

private:
    using Emit = Emitter<ClientBreakdownState>;
    QCoro::Task<> onLoad(LoadClientBreakdownEvent event, Emit emit);
    QCoro::Task<> onExport(ClientBreakdown breakdown);

    std::shared_ptr<ClientBreakdownRepository> m_repository;
    PdfExport m_exportPdf;
};

} // namespace brakenvale::settings_views
