/*
 * Wires the scripted export doubles into a service registry: the table exporter is registered at
 * once, while the administrator's export launcher is assembled on first request from the
 * registry's own network, token store and session hub, and saves through the scripted saver.
 */
#include "tests/journeys/journey_files.h"

#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/network_byte_downloader.h"
#include "core/network/api_root.h"
#include "core/network/request_layer.h"
#include "core/network/session_value_store.h"
#include "core/session/session_hub.h"

#include <memory>

namespace brakenvale::test {

namespace {

// Members are destroyed in reverse order, launcher first, so none outlives the object it was built
// from.
struct ServerExports {
    std::unique_ptr<NetworkByteDownloader> downloader;
    std::unique_ptr<AdminTradingExportService> service;
    std::unique_ptr<AdminTradingExportLauncher> launcher;
};

} // namespace

void registerScriptedExports(ServiceRegistry& sl, ScriptedTableExports& exports) {
    // The empty owner makes this pointer non-owning: `exports` must outlive every use through the
    // registry.
    sl.registerInstance<TableExportService>(
        std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &exports.exporter));
    ServiceRegistry* registry = &sl;
    ExportFileSaver* saver = &exports.saver;
    // Lazy, so the services looked up inside may be registered after this call.
    sl.registerLazySingleton<AdminTradingExportLauncher>([registry, saver] {
        auto all = std::make_shared<ServerExports>();
        std::shared_ptr<RequestLayer> layer = registry->get<RequestLayer>();
        std::shared_ptr<SessionValueStore> store = registry->get<SessionValueStore>();
        // The token is read from the store whenever the downloader asks, not fixed here.
        all->downloader = std::make_unique<NetworkByteDownloader>(
            layer->network(), [store] { return store->read(SessionKeys::authToken).value_or(QString()); });
        all->service = std::make_unique<AdminTradingExportService>(*all->downloader, *saver,
                                                                   [layer] { return apiRoot(layer->api()); });
        // Held weakly, so the launcher does not keep the session hub alive; a hub that is gone
        // yields default roles.
        std::weak_ptr<SessionHub> hub = registry->get<SessionHub>();
        all->launcher = std::make_unique<AdminTradingExportLauncher>(
            *all->service,
            [hub] {
                std::shared_ptr<SessionHub> held = hub.lock();
                if (!held || !held->current())
                    return ExportSessionRoles{};
                const SignedInSession& s = *held->current();
                return ExportSessionRoles::ofSession(true, s.role, s.isAdmin, s.isSuperadmin);
            },
            [](bool, const QString&) {});
        // Points at the launcher but shares ownership of the whole bundle, keeping the service and
        // downloader alive with it.
        return std::shared_ptr<AdminTradingExportLauncher>(all, all->launcher.get());
    });
}

} // namespace brakenvale::test
