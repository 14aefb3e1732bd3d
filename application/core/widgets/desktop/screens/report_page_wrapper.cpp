/*
 * Wires a report's builder and export buttons into a section frame through two shared weak
 * pointers. The body builder records the widget it made in one, and the constructor stores the
 * frame in the other once its base exists. A button press reads the frame pointer, looks up the
 * list screen in the recorded widget and awaits its export, ending quietly if either is empty.
 */
#include "core/widgets/desktop/screens/report_page_wrapper.h"

#include "core/widgets/desktop/common/header_filter_panel.h"
#include "core/widgets/desktop/screens/report_screen.h"

namespace brakenvale {

ReportPageWrapper::ReportPageWrapper(Fields fields, SectionFrameServices services, QWidget* parent)
    : ReportPageWrapper(std::move(fields), std::move(services), std::make_shared<QPointer<QWidget>>(),
                        std::make_shared<QPointer<ReportPageWrapper>>(), parent) {}

// The base is built before `m_report`, so `frameFields` gets a copy of `report` and only the
// member takes the original; moving it into the base call would leave `m_report` null.
ReportPageWrapper::ReportPageWrapper(Fields fields, SectionFrameServices services,
                                     std::shared_ptr<QPointer<QWidget>> report,
                                     std::shared_ptr<QPointer<ReportPageWrapper>> self, QWidget* parent)
    : GatedSectionFrame(frameFields(std::move(fields), report, self), std::move(services), parent),
      m_report(std::move(report)) {
    *self = this;
}

GatedSectionFrame::Fields ReportPageWrapper::frameFields(Fields fields, std::shared_ptr<QPointer<QWidget>> report,
                                                         std::shared_ptr<QPointer<ReportPageWrapper>> self) {
    GatedSectionFrame::Fields out;
    out.section = AppSection::report;
    out.title = std::move(fields.title);
    out.access = std::move(fields.access);
    std::function<QWidget*(QWidget*)> body = std::move(fields.body);
    // Each run overwrites the recorded widget, and a builder that returns null clears it, so
    // `report()` follows the latest build. The body is built without a parent and then handed to
    // the scope.
    out.body = [body, report](QWidget* parent) -> QWidget* {
        QWidget* built = body ? body(nullptr) : nullptr;
        *report = built;
        return built ? new HeaderFilterScope(built, parent) : nullptr;
    };
    // The buttons reach the frame through a weak handle: the frame is made after its fields.
    using Action = std::function<QCoro::Task<void>()>;
    out.onExportPdf = fields.onExportPdf
                          ? std::move(fields.onExportPdf)
                          : Action([self] { return exportReport(*self, TableExportService::Format::pdf); });
    out.onExportExcel = fields.onExportExcel
                            ? std::move(fields.onExportExcel)
                            : Action([self] { return exportReport(*self, TableExportService::Format::xlsx); });
    return out;
}

ListScreenCore* ReportPageWrapper::reportScreen() const {
    QWidget* built = report();
    if (!built)
        return nullptr;
    // `findChild` searches descendants only, so the body itself has to be tested first.
    if (auto* screen = qobject_cast<ListScreenCore*>(built))
        return screen;
    return built->findChild<ListScreenCore*>();
}

QCoro::Task<void> ReportPageWrapper::exportReport(QPointer<ReportPageWrapper> frame,
                                                  TableExportService::Format format) {
    ListScreenCore* screen = frame ? frame->reportScreen() : nullptr;
    if (!screen)
        co_return;
    // `ReportExports` is a separate base of the report screen, not of `ListScreenCore`, so this
    // casts across the object at run time. Its export is preferred because it runs `onExportStart`
    // before gathering the rows.
    if (auto* report = dynamic_cast<ReportExports*>(screen)) {
        auto running = report->exportReport(format);
        co_await running;
        co_return;
    }
    auto running = screen->exportAs(format);
    co_await running;
}

} // namespace brakenvale
