#pragma once

#include "core/export/table_export_service.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"

#include <QPointer>

#include <memory>

namespace brakenvale {

class ListScreenCore;

// The frame of a report route page: the Report section of the top bar (its tab for the role:
// 3 for a client, 4 otherwise), the page title in the open-pages strip, the report body under a
// `HeaderFilterScope` (its filter bar knows it sits under the top bar) and the top bar's PDF and
// spreadsheet buttons running the report's own exports. The report offers no second export
// control in its body.
//
// Exports: without actions of its own, the buttons run the export of the report's list screen
// (the body itself, or the first `ListScreenCore` inside it): `exportReport` of a
// `ReportScreen`, else `exportAs`; nothing happens while there is none (a refused session, a
// page not built yet).
class ReportPageWrapper final : public GatedSectionFrame {
    Q_OBJECT
public:
    struct Fields {
        QString title{};
        std::function<QWidget*(QWidget* parent)> body{};
        AccessRule access{}; // none: every signed-in session
        std::function<QCoro::Task<void>()> onExportPdf{};
        std::function<QCoro::Task<void>()> onExportExcel{};
    };

    ReportPageWrapper(Fields fields, SectionFrameServices services, QWidget* parent = nullptr);

    // The report as its builder made it (inside the scope); none while the page is refused.
    QWidget* report() const { return m_report->data(); }
    // The list screen whose exports the top bar runs (none when the report has none).
    ListScreenCore* reportScreen() const;

    // Runs the export of `frame`'s report screen; nothing when the frame or its screen is gone.
    static QCoro::Task<void> exportReport(QPointer<ReportPageWrapper> frame, TableExportService::Format format);

private:
    ReportPageWrapper(Fields fields, SectionFrameServices services, std::shared_ptr<QPointer<QWidget>> report,
                      std::shared_ptr<QPointer<ReportPageWrapper>> self, QWidget* parent);
    static GatedSectionFrame::Fields frameFields(Fields fields, std::shared_ptr<QPointer<QWidget>> report,
                                                 std::shared_ptr<QPointer<ReportPageWrapper>> self);

    std::shared_ptr<QPointer<QWidget>> m_report;
};

} // namespace brakenvale
