/*
 * Wires exchange administration into a session's service registry and its page into the page
 * registry. Opening the page resolves a bloc, which resolves the repository, which is built over
 * the request layer, so none of them exists before it is first asked for. Services have to be
 * registered before a page is opened, since the page builder takes its bloc from the same
 * registry.
 */
#include "features/exchange_settings/exchange_settings_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/widgets/frames/operations_page_body.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/exchange_settings/domain/symbol_lookup_cache.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

namespace brakenvale {

namespace {

using namespace exchange_settings;

// The symbol administration's lookup cache, emptied after this page's symbol writes.
class SymbolMasterCacheClearer final : public SymbolLookupCacheClearer {
public:
    explicit SymbolMasterCacheClearer(std::shared_ptr<symbol_settings::SymbolMasterSource> source)
        : m_source(std::move(source)) {}
    void clearSymbolLookupCache() override { m_source->clearLookupCache(); }

private:
    // Shared ownership: the source stays alive as long as a bloc still holds this clearer.
    std::shared_ptr<symbol_settings::SymbolMasterSource> m_source;
};

class ExchangeSettingsModule final : public FeatureModule {
public:
    explicit ExchangeSettingsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The exchange settings reader and its holders are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerPages(PageRegistry& pages) override {
        // The page builder captures this pointer and not the module, so it is the registry that
        // must still exist when a page is opened.
        ServiceRegistry* sl = &m_sl;
        // Each opening gets a fresh state holder, owned and closed by the page, which starts with
        // the whole exchange list; the frame builds the page only for an Operations session.
        registerOperationsBody(pages, sl, QStringLiteral("/exchange-settings"), QStringLiteral("Exchange Settings"),
                               [sl](QWidget* parent) -> QWidget* {
                                   std::shared_ptr<ExchangeSettingsBloc> bloc = sl->get<ExchangeSettingsBloc>();
                                   // The first read is queued before the page takes the bloc over,
                                   // so the page needs no load call of its own.
                                   bloc->add(LoadExchangeSettingsEvent{QString(), 100});
                                   return new ExchangeSettingsPage(std::move(bloc), parent);
                               });
    }

    void registerServices(ServiceRegistry& sl) override {
        // A repository that is already registered is kept. The bloc factory below is then skipped
        // as well, so whoever registers a repository first also has to provide the bloc.
        if (sl.isRegistered<ExchangeSettingsRepository>())
            return;
        sl.registerLazySingleton<ExchangeSettingsRepository>([&sl]() -> std::shared_ptr<ExchangeSettingsRepository> {
            // The repository keeps the request layer alive while it lives.
            return makeOverLayer<ExchangeSettingsRepository, ExchangeSettingsRepositoryImpl>(sl.get<RequestLayer>());
        });
        sl.registerFactory<ExchangeSettingsBloc>([&sl] {
            std::shared_ptr<SymbolLookupCacheClearer> cache;
            std::shared_ptr<symbol_settings::SymbolMasterSource> symbols;
            // The symbol source is optional. Without it the bloc is built with a null source.
            if (sl.isRegistered<symbol_settings::SymbolMasterSource>())
                symbols = sl.get<symbol_settings::SymbolMasterSource>();
            // A registered clearer wins. Otherwise the symbol source is wrapped in one, and with
            // neither of them the bloc receives a null cache.
            if (sl.isRegistered<SymbolLookupCacheClearer>())
                cache = sl.get<SymbolLookupCacheClearer>();
            else if (symbols)
                cache = std::make_shared<SymbolMasterCacheClearer>(symbols);
            return std::make_shared<ExchangeSettingsBloc>(sl.get<ExchangeSettingsRepository>(), cache, symbols);
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeExchangeSettingsModule(const ModuleMount& mount) {
    return std::make_unique<ExchangeSettingsModule>(mount);
}

} // namespace brakenvale
