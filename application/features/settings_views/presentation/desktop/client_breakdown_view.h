#pragma once

#include "features/settings_views/presentation/client_breakdown_bloc.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brakenvale {
class ExportFileSaver;
}

namespace brakenvale::settings_views {

// The breakdown as an A4 portrait PDF with 32 pt margins: the title, the broker and client bar,
// one bordered table per section (a total row where it has a footer) and the grand total; the
// pages break where the next block no longer fits. Open Sans when installed, else the default
// sans.
QByteArray clientBreakdownPdf(const ClientBreakdown& breakdown);

// Writes the PDF through the export file saver ("Save Client Breakdown PDF"), opening it; a
// cancelled save and a failure end the export without a word.
QCoro::Task<> exportClientBreakdownPdf(std::shared_ptr<ExportFileSaver> saver, std::function<qint64()> nowMs,
                                       ClientBreakdown breakdown);

// Opens "Detailed Client Breakdown" for one client of a broker, loading it for the period given
// (none when none was chosen); a breakdown of another client replaces an open one.
void showClientBreakdownDialog(QWidget* context, std::shared_ptr<ClientBreakdownBloc> bloc, qint64 brokerId,
                               const QString& clientName, qint64 clientId, std::optional<qint64> settlementPeriodId);

} // namespace brakenvale::settings_views
