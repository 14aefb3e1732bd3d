/*
 * Collects the services and session facts that audit report pages need, and registers those pages
 * with the router. A registered page looks the services up when it is opened, so it sees the
 * session of that moment and not the one at registration. The services other than the request
 * layer are optional and stay null or empty when not registered. A separate coroutine fills a
 * view's exchange filter after the view exists, and tolerates the view closing while it waits.
 */
#include "features/audit_reports/presentation/desktop/audit_page_services.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/audit_reports/domain/banned_scripts_repository.h"
#include "features/audit_reports/domain/credit_history_repository.h"
#include "features/audit_reports/domain/expiry_report_repository.h"
#include "features/audit_reports/domain/spread_report_repository.h"
#include "features/audit_reports/domain/trade_log_repository.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

namespace brakenvale {
namespace {

// Asks before getting, so that a service which is not registered gives null here and the caller
// can leave its field unset.
template <class T>
std::shared_ptr<T> auditOptional(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// Reads one page of at most 100 settings and reduces each row to its exchange name and id. The use
// case is taken by value to keep it alive during the wait. Rows are not merged, so an exchange
// found in two settings appears twice.
QCoro::Task<Result<QList<QPair<QString, qint64>>>>
auditTradeSettingExchanges(std::shared_ptr<trade_settings::GetTradeSettings> pages, int page) {
    auto read = (*pages)(trade_settings::GetTradeSettingsParams{.pageNumber = page, .pageSize = 100, .search = {}});
    const Result<QList<trade_settings::TradeSetting>> rows = co_await read;
    if (rows.isFailure())
        co_return rows.failure();
    QList<QPair<QString, qint64>> out;
    for (const trade_settings::TradeSetting& row : rows.value())
        out.append({row.exchange, row.exchangeId});
    co_return out;
}

} // namespace

// Both role checks rely on the trimmed, lower-case role stored by auditPageServices; when signed
// out they test an empty string.
bool AuditPageServices::isClient() const {
    return UserRoles::isClientSessionRole(role);
}

bool AuditPageServices::isMaster() const {
    return UserRoles::isMasterSessionRole(role);
}

// Makes a snapshot: role and profile id do not follow later changes of the session, so a caller
// that needs current values must call this again.
AuditPageServices auditPageServices(ServiceRegistry& sl) {
    AuditPageServices out;
    out.layer = sl.get<RequestLayer>();
    // These two point into the request layer, which the shared pointer in the same struct keeps
    // alive.
    out.api = &out.layer->apiType();
    out.endpoints = &out.layer->api();
    out.exchanges = auditOptional<ExchangeSymbolFilterReads>(sl);
    out.tradeLogs = auditOptional<TradeLogRepository>(sl);
    out.expiryReports = auditOptional<ExpiryReportRepository>(sl);
    out.spreadReports = auditOptional<SpraedReportRepository>(sl);
    out.banScripts = auditOptional<BanScriptRepository>(sl);
    out.creditHistory = auditOptional<CreditHistoryRepository>(sl);
    // The struct keeps a bare pointer, so it does not extend the exporter's life. The same holds
    // for the filter options and broadcasts below.
    if (auto exporter = auditOptional<TableExportService>(sl))
        out.exporter = exporter.get();
    if (auto options = auditOptional<BookFilterOptions>(sl))
        out.filterOptions = options.get();
    if (auto pages = auditOptional<OrdersStreamPageRegistry>(sl))
        out.streamPages = pages;
    if (auto broadcasts = auditOptional<AccountStreamBroadcasts>(sl))
        out.broadcasts = broadcasts.get();
    // The function is left unset without the feature, so callers must test it before calling.
    if (auto pages = auditOptional<trade_settings::GetTradeSettings>(sl))
        out.tradeSettingExchanges = [pages](int page) { return auditTradeSettingExchanges(pages, page); };
    if (auto frame = auditOptional<SectionFrameServices>(sl))
        out.frame = *frame;
    if (auto shell = auditOptional<ShellServices>(sl); shell && shell->session) {
        const ShellSessionView view = shell->session->view();
        // When signed out, the role stays "" and the profile id stays empty.
        if (view.signedIn) {
            out.role = view.role.value_or(QString()).trimmed().toLower();
            bool ok = false;
            const qint64 id = view.userId.value_or(QString()).trimmed().toLongLong(&ok);
            // Accepts positive whole numbers: " 17 " gives 17, while "0", "-3" and "abc" give no
            // profile.
            if (ok && id > 0)
                out.profileId = id;
        }
    }
    return out;
}

void registerAuditReportPage(PageRegistry& pages, ServiceRegistry& sl, QString route, QString title,
                             std::function<QWidget*(AuditPageServices services, QWidget* parent)> body,
                             GatedSectionFrame::AccessRule access) {
    // The page builder runs long after this call returns and keeps this pointer, so the registry
    // must outlive the registered page.
    ServiceRegistry* registry = &sl;
    pages.registerBody(route, [registry, title, body, access](const PageRequest& request) -> QWidget* {
        // This first reading supplies the frame; the body reads the services again when the
        // wrapper builds it, so it gets the role and profile of that moment.
        AuditPageServices services = auditPageServices(*registry);
        ReportPageWrapper::Fields fields;
        fields.title = title;
        fields.access = access;
        fields.body = [registry, body](QWidget* parent) -> QWidget* {
            return body(auditPageServices(*registry), parent);
        };
        return new ReportPageWrapper(std::move(fields), services.frame, request.parent);
    });
}

// Parameters are by value because the coroutine outlives the call. The function `otherwise` thus
// stays alive, with its captures, while its own task runs.
QCoro::Task<void> fillExchangeField(QPointer<ListScreenCore> view, std::shared_ptr<ExchangeSymbolFilterReads> exchanges,
                                    QString fieldId, std::function<QCoro::Task<QStringList>()> otherwise) {
    QStringList names;
    if (exchanges && exchanges->visibleExchanges) {
        auto read = exchanges->visibleExchanges();
        const Result<QStringList> visible = co_await read;
        if (visible.isOk())
            names = visible.value();
    }
    // A failed read and an empty one both arrive here with no names. The view is checked first to
    // spare a second request for a page already closed.
    if (names.isEmpty() && otherwise && view) {
        auto read = otherwise();
        names = co_await read;
    }
    // Checked again because the view may have closed during either wait. With no names the field
    // keeps the items it had.
    if (!view || !view->filterBar() || names.isEmpty())
        co_return;
    view->filterBar()->setItems(fieldId, names);
}

} // namespace brakenvale
