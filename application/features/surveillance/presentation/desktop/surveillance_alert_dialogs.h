#pragma once

#include "features/surveillance/domain/surveillance_alert.h"

#include <functional>

class QWidget;

namespace brakenvale {
class CommonDialog;
class TableExportService;
} // namespace brakenvale

namespace brakenvale::surveillance {

// "Investigate Alert #<id>": the status (preset to the alert's when it is one of the four,
// else "NEW") and a comment; "Update Investigation" hands both (the comment trimmed) to
// `onSubmit` and closes at once; a blank comment keeps it open with its message.
CommonDialog* showSurveillanceInvestigateDialog(QWidget* context, const SurveillanceAlert& alert,
                                                std::function<void(QString status, QString comment)> onSubmit);

// "Trades — Alert #<id>": the alert's trades as they were when opened, with the PDF and
// spreadsheet exports of the twelve columns ("No data to export" without trades).
CommonDialog* showSurveillanceTradesDialog(QWidget* context, const SurveillanceAlert& alert,
                                           TableExportService* exporter);

} // namespace brakenvale::surveillance
