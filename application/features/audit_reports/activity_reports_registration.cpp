#include "features/audit_reports/activity_reports_registration.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/api_root.h"
#include "core/network/api_type.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/audit_reports/data/backoffice_activity_remote_data_source.h"
#include "features/audit_reports/data/profile_activity_remote_data_source.h"
#include "features/audit_reports/presentation/desktop/activity_views_reports.h"

namespace brakenvale {

namespace {

// The engine's services the pages read, each optional; the data sources are made per page.
ActivityReportServices activityServices(ServiceRegistry& sl) {
    ActivityReportServices out;
    if (sl.isRegistered<RequestLayer>()) {
        std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
        const auto get = [layer](QString url) { return layer->apiType().getApi(std::move(url)); };
        const auto root = [layer] { return apiRoot(layer->api()); };
        std::shared_ptr<ExchangeSymbolFilterReads> reads =
            sl.isRegistered<ExchangeSymbolFilterReads>() ? sl.get<ExchangeSymbolFilterReads>() : nullptr;
        out.profile = std::make_shared<ProfileActivityRemoteDataSource>(get, root, [reads] {
            return reads && reads->chosenProfileId ? reads->chosenProfileId() : std::optional<qint64>();
        });
        out.backOffice = std::make_shared<BackOfficeActivityRemoteDataSource>(get, root);
    }
    if (sl.isRegistered<ExchangeSymbolFilterReads>()) {
        std::shared_ptr<ExchangeSymbolFilterReads> reads = sl.get<ExchangeSymbolFilterReads>();
        if (reads->visibleExchanges)
            out.exchanges = [reads] { return reads->visibleExchanges(); };
    }
    if (sl.isRegistered<TableExportService>())
        out.exporter = sl.get<TableExportService>().get();
    if (sl.isRegistered<BookFilterOptions>())
        out.filterOptions = sl.get<BookFilterOptions>().get();
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    QPointer<ShellSession> session(shell ? shell->session : nullptr);
    out.role = [session] { return session ? session->view().role.value_or(QString()) : QString(); };
    out.userId = [session] { return session ? session->view().userId.value_or(QString()) : QString(); };
    return out;
}

SectionFrameServices frameServices(ServiceRegistry& sl) {
    return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
}

} // namespace

void registerActivityReportPages(PageRegistry& pages, ServiceRegistry& services) {
    ServiceRegistry* sl = &services;
    pages.registerBody(QStringLiteral("/activity-report"), [sl](const PageRequest& request) -> QWidget* {
        ReportPageWrapper::Fields fields;
        fields.title = QStringLiteral("Activity Report");
        // The back office, whose Report menu offers it and whom alone the server answers; a client
        // reaching the route lands on the market watch.
        fields.access = [](const SectionSessionView& session) {
            return session.signedIn && UserRoles::isBackOfficeKind(UserRoles::kindOf(session.role));
        };
        fields.body = [sl](QWidget* parent) -> QWidget* {
            // The page starts with no user chosen.
            if (sl->isRegistered<BookFilterOptions>())
                sl->get<BookFilterOptions>()->resetUsers();
            return new ProfileActivityReportView(activityServices(*sl), parent);
        };
        return new ReportPageWrapper(std::move(fields), frameServices(*sl), request.parent);
    });
    // Administrators and super administrators: the roles whose Report menu offers it (a broker's
    // menu is a master's) and the only ones the server answers. Anyone else reaching the route
    // (a remembered page, a link) lands on the market watch rather than on a refused request.
    pages.registerBody(QStringLiteral("/back-office-activity-report"), [sl](const PageRequest& request) -> QWidget* {
        ReportPageWrapper::Fields fields;
        fields.title = QStringLiteral("Back Office Activity Report");
        fields.access = [](const SectionSessionView& session) {
            return session.signedIn && UserRoles::isAdminOrSuperAdminKind(UserRoles::kindOf(session.role));
        };
        fields.body = [sl](QWidget* parent) -> QWidget* {
            return new BackOfficeActivityReportView(activityServices(*sl), parent);
        };
        return new ReportPageWrapper(std::move(fields), frameServices(*sl), request.parent);
    });
}

} // namespace brakenvale
