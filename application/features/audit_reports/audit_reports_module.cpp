/*
 * Ties the audit reports into the application: factories for their data sources go into the
 * service registry, and their pages and tools are registered with a reference to the registry they
 * read from. Each factory looks up its dependencies when it runs, not when it is registered. The
 * shared exchange and user filter is optional to them, while the request layer must be there by
 * then.
 */
#include "features/audit_reports/audit_reports_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/audit_reports/activity_reports_registration.h"
#include "features/audit_reports/data/activity_log_data_source.h"
#include "features/audit_reports/data/banned_scripts_data_source.h"
#include "features/audit_reports/data/credit_history_data_source.h"
#include "features/audit_reports/data/expiry_report_data_source.h"
#include "features/audit_reports/data/spread_report_data_source.h"
#include "features/audit_reports/data/trade_logs_data_source.h"
#include "features/audit_reports/presentation/activity_log_bloc.h"
#include "features/audit_reports/presentation/desktop/banned_scripts_page.h"
#include "features/audit_reports/presentation/desktop/credit_history_page.h"
#include "features/audit_reports/presentation/desktop/expiry_report_page.h"
#include "features/audit_reports/presentation/desktop/spread_report_page.h"
#include "features/audit_reports/presentation/desktop/trade_logs_page.h"

namespace brakenvale {

namespace {

// The activity log's pages from the server, narrowed to the profile of the shared user filter as
// it is at each request.
void registerActivityLogSource(ServiceRegistry& sl) {
    // The factory outlives this call and keeps a plain pointer, so the registry must still exist
    // whenever the factory runs.
    ServiceRegistry* registry = &sl;
    sl.registerLazySingleton<ActivityReportRepository>([registry] {
        // Without the filter reads the log is still served, just not narrowed to a profile.
        std::shared_ptr<ExchangeSymbolFilterReads> reads =
            registry->isRegistered<ExchangeSymbolFilterReads>() ? registry->get<ExchangeSymbolFilterReads>() : nullptr;
        // Holds the reads by shared pointer, so they live as long as the data source that calls
        // this. Both tests run again at each call, so a `chosenProfileId` set later is picked up.
        auto chosen = [reads]() -> std::optional<qint64> {
            return reads && reads->chosenProfileId ? reads->chosenProfileId() : std::nullopt;
        };
        // The request layer is fetched with no isRegistered test, here and in the other factories,
        // so it has to be registered before a repository is first asked for.
        return makeOverLayer<ActivityReportRepository, ActivityReportRemoteDataSource>(registry->get<RequestLayer>(),
                                                                                       chosen);
    });
}

// The trade logs' pages from the server; an exchange chosen by name is sent by its id.
void registerTradeLogSource(ServiceRegistry& sl) {
    ServiceRegistry* registry = &sl;
    sl.registerLazySingleton<TradeLogRepository>([registry] {
        std::shared_ptr<ExchangeSymbolFilterReads> reads =
            registry->isRegistered<ExchangeSymbolFilterReads>() ? registry->get<ExchangeSymbolFilterReads>() : nullptr;
        // Stays empty when there are no reads or they have no `exchangeId`. Unlike the activity
        // log's profile callback, the lookup is copied once, when the repository is made: one
        // assigned to the reads afterwards is not seen.
        TradeLogRemoteDataSource::ExchangeIdLookup lookup;
        if (reads && reads->exchangeId)
            lookup = reads->exchangeId;
        return makeOverLayer<TradeLogRepository, TradeLogRemoteDataSource>(registry->get<RequestLayer>(),
                                                                           std::move(lookup));
    });
}

// The expiry report's pages from the symbol master (an exchange chosen by name is sent by its
// id), the spread report's, the banned scripts' and the credit movements from the server.
void registerReportSources(ServiceRegistry& sl) {
    ServiceRegistry* registry = &sl;
    sl.registerLazySingleton<ExpiryReportRepository>([registry] {
        std::shared_ptr<ExchangeSymbolFilterReads> reads =
            registry->isRegistered<ExchangeSymbolFilterReads>() ? registry->get<ExchangeSymbolFilterReads>() : nullptr;
        // Same rule as for the trade logs: the lookup is taken once and may be empty.
        ExpiryReportRemoteDataSource::ExchangeIdLookup lookup;
        if (reads && reads->exchangeId)
            lookup = reads->exchangeId;
        return makeOverLayer<ExpiryReportRepository, ExpiryReportRemoteDataSource>(registry->get<RequestLayer>(),
                                                                                   std::move(lookup));
    });
    // This source and the two below take no filter callback, so the request layer is their only
    // dependency.
    sl.registerLazySingleton<SpraedReportRepository>([registry] {
        return makeOverLayer<SpraedReportRepository, SpraedReportRemoteDataSource>(registry->get<RequestLayer>());
    });
    sl.registerLazySingleton<BanScriptRepository>([registry] {
        return makeOverLayer<BanScriptRepository, BanScriptRemoteDataSource>(registry->get<RequestLayer>());
    });
    sl.registerLazySingleton<CreditHistoryRepository>([registry] {
        return makeOverLayer<CreditHistoryRepository, CreditHistoryRemoteDataSource>(registry->get<RequestLayer>());
    });
}

} // namespace

// The module itself holds no report state, only the registry reference that it passes to the pages
// and tools.
class AuditReportsModule final : public FeatureModule {
public:
    // The mount is read only here; what is kept is a reference to its registry, which must outlive
    // the module.
    explicit AuditReportsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The activity reports' readers are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // Everything here goes into the registry given as the argument, not into `m_sl`, which is the
    // one the pages and tools read.
    void registerServices(ServiceRegistry& sl) override {
        registerActivityLogSource(sl);
        registerTradeLogSource(sl);
        registerReportSources(sl);
        registerActivityLogServices(sl);
    }

    // A new group of pages has to be added here to be reachable. The activity report pages resolve
    // their services from `m_sl` each time a page body is built, so registering them does not need
    // those services to exist yet.
    void registerPages(PageRegistry& pages) override {
        registerBannedScriptsPages(pages, m_sl);
        registerCreditHistoryPages(pages, m_sl);
        registerTradeLogsPages(pages, m_sl);
        registerExpiryReportPages(pages, m_sl);
        registerSpreadReportPages(pages, m_sl);
        registerActivityReportPages(pages, m_sl);
    }

    void registerTools(ToolRegistry& tools) override { registerCreditHistoryTools(tools, m_sl); }

private:
    ServiceRegistry& m_sl;
};

std::unique_ptr<FeatureModule> makeAuditReportsModule(const ModuleMount& mount) {
    return std::make_unique<AuditReportsModule>(mount);
}

} // namespace brakenvale
