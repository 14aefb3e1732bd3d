/*
 * Wires the symbol settings into the application: their Operations pages, one dialog tool and the
 * services behind both. The services are registered as functions that look up what they need when
 * they run, so one may name a service registered further down. Replies come in through the request
 * layer to one shared `SymbolMasterSource`, which the state holders, use cases and date repository
 * draw on. Page builders likewise resolve their state holders when a page is built, not when it is
 * registered. Builders and service functions keep only a pointer or reference to the registry, so
 * it has to outlive them.
 */
#include "features/symbol_settings/symbol_settings_module.h"

#include "core/di/service_registry.h"
#include "core/di/use_cases_over.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/state/page_choices.h"
#include "core/storage/hive_storage.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/frames/operations_page_body.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/market_watch/market_watch_symbol_sources.h"
#include "features/symbol_settings/data/date_settings_repository_impl.h"
#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"
#include "features/symbol_settings/domain/get_symbols_for_exchange.h"
#include "features/symbol_settings/domain/script_settings_use_cases.h"
#include "features/symbol_settings/presentation/date_settings_bloc.h"
#include "features/symbol_settings/presentation/desktop/date_settings_page.h"
#include "features/symbol_settings/presentation/desktop/indian_token_update_dialog.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_page.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"
#include "features/symbol_settings/presentation/symbol_settings_bloc.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QObject>
#include <QPointer>

namespace brakenvale {

namespace {

using namespace symbol_settings;

// Holds no state but the registry reference. What it registers captures the registry and not the
// module, so the page builders and factories never reach back into this object.
class SymbolSettingsModule final : public FeatureModule {
public:
    // Only the registry is taken from the mount, and by reference: the mount may end after
    // construction, the registry may not.
    explicit SymbolSettingsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The symbol readers, their looked-up symbols and the pages' holders are the signed-in
    // session's; the picture cache is the engine's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerPages(PageRegistry& pages) override {
        // A pointer copy is captured below in place of `this`, so the builder depends on the
        // registry's lifetime and not on the module's.
        ServiceRegistry* sl = &m_sl;
        // Each opening gets a fresh state holder, owned and closed by the page; the frame builds
        // the page only for a session that may open the Operations menu.
        registerOperationsBody(pages, sl, QStringLiteral("/symbol-settings"), QStringLiteral("Symbol Settings"),
                               [sl](QWidget* parent) -> QWidget* {
                                   // The picker is optional: where none is registered, the page
                                   // gets null. What it does get is a bare pointer, which does not
                                   // keep the picker alive.
                                   FilePickerDialog* picker = sl->isRegistered<FilePickerDialog>()
                                                                  ? sl->get<FilePickerDialog>().get()
                                                                  : nullptr;
                                   // The page gets its own state holder and, beside it, the same
                                   // `SymbolMasterSource` the holder reads from, so both work on
                                   // one source and its lookup cache.
                                   auto* page = new SymbolSettingsPage(sl->get<SymbolSettingsBloc>(),
                                                                       sl->get<SymbolMasterSource>(), picker, parent);
                                   // Asked for at each build, because the picture cache is
                                   // optional here: without one the page is still returned, just
                                   // with no cache set.
                                   if (sl->isRegistered<NetworkImageCache>())
                                       page->setImageCache(sl->get<NetworkImageCache>().get());
                                   return page;
                               });
        registerDatePage(pages);
        registerScriptPage(pages);
    }

    void registerScriptPage(PageRegistry& pages) {
        ServiceRegistry* sl = &m_sl;
        // The frame builds the page (and its state holder) only for a session that may open the
        // Operations menu; the holder is told to load once, when it is made. While the page's tab
        // stays open, every build of the page takes the same holder: the exchange and search it
        // was left with come back with it.
        registerOperationsBody(pages, sl, QStringLiteral("/script-settings"), QStringLiteral("Script Settings"),
                               [sl](QWidget* parent) -> QWidget* {
                                   // Making the holder and sending its first load belong together
                                   // in this function. Sending the load after `keptHolder` instead
                                   // would repeat it each time a kept holder is handed back to a
                                   // rebuilt page.
                                   const std::function<std::shared_ptr<ScriptSettingsBloc>()> make = [sl] {
                                       std::shared_ptr<ScriptSettingsBloc> made = sl->get<ScriptSettingsBloc>();
                                       made->add(LoadScriptSettingsEvent{});
                                       return made;
                                   };
                                   // Without `PageChoices` there is nowhere to keep a holder, so
                                   // each build makes a new one and loads again. With it, the path
                                   // is the key the holder is kept under, and it matches the path
                                   // the page is registered with.
                                   std::shared_ptr<ScriptSettingsBloc> bloc =
                                       sl->isRegistered<PageChoices>() ? sl->get<PageChoices>()->keptHolder(
                                                                             QStringLiteral("/script-settings"), make)
                                                                       : make();
                                   return new ScriptSettingsPage(bloc, parent);
                               });
    }

    void registerDatePage(PageRegistry& pages) {
        ServiceRegistry* sl = &m_sl;
        registerOperationsBody(
            pages, sl, QStringLiteral("/date-settings"), QStringLiteral("Date Settings"),
            [sl](QWidget* parent) -> QWidget* {
                FilePickerDialog* picker =
                    sl->isRegistered<FilePickerDialog>() ? sl->get<FilePickerDialog>().get() : nullptr;
                // Unlike the script settings, this state holder is asked for anew at every build,
                // so a rebuilt page does not take over the earlier one's state.
                return new DateSettingsPage(sl->get<DateSettingsBloc>(), sl->get<SymbolMasterSource>(), picker, parent);
            });
    }

    // The Operations menu's "Indian Token Update"; the menu shows it only to the sessions allowed.
    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* sl = &m_sl;
        // The dialog is handed a way to get the data source and not the source itself, so
        // registering the tool creates nothing and the lookup waits until the dialog asks.
        tools.registerInPlaceDialog(InPlaceDialog::indianTokenUpdate, [sl](QWidget* context) {
            IndianTokenUpdateDialog::show(context, [sl] { return sl->get<IndianMarketSessionRemoteDataSource>(); });
        });
    }

    void registerServices(ServiceRegistry& sl) override {
        // `SymbolMasterSource` stands for the whole set: once it is registered, a second call
        // returns here and leaves every registration below untouched. A service added to this
        // method is therefore also skipped in that case.
        if (sl.isRegistered<SymbolMasterSource>())
            return;
        // The engine's one picture cache, over its request layer's network (kept alive with it).
        if (!sl.isRegistered<NetworkImageCache>())
            sl.registerApplicationLazySingleton<NetworkImageCache>([&sl]() -> std::shared_ptr<NetworkImageCache> {
                // The cache is built on a bare pointer to the layer's network, so the deleter
                // holds a share of the layer. That share lasts exactly as long as the cache does.
                std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
                return std::shared_ptr<NetworkImageCache>(new NetworkImageCache(&layer->network()),
                                                          [layer](NetworkImageCache* cache) mutable {
                                                              // The order matters: the cache goes first, while the
                                                              // network it points to still exists, and only then
                                                              // is the layer let go. The lambda is `mutable`
                                                              // because `reset` changes its captured copy.
                                                              delete cache;
                                                              layer.reset();
                                                          });
            });
        // One instance serves every lookup made through the source below. A factory here would
        // give each caller an empty cache of its own.
        sl.registerLazySingleton<SymbolLookupCache>([] { return std::make_shared<SymbolLookupCache>(); });
        // Over the engine's request layer, which it keeps alive while it lives.
        sl.registerLazySingleton<SymbolMasterSource>([&sl]() -> std::shared_ptr<SymbolMasterSource> {
            return makeOverLayer<SymbolMasterSource, SymbolSettingsDatasourceImpl>(sl.get<RequestLayer>(),
                                                                                   sl.get<SymbolLookupCache>());
        });
        // A second name for the same object: the pointer is converted, not a new source built, so
        // callers of either interface share requests and looked-up symbols.
        sl.registerLazySingleton<SymbolSettingsDatasource>(
            [&sl]() -> std::shared_ptr<SymbolSettingsDatasource> { return sl.get<SymbolMasterSource>(); });
        sl.registerFactory<SymbolSettingsBloc>([&sl] {
            // Two repositories of the same name meet in this factory: the one from
            // `trade_settings` reads the exchanges for the list, the one from `exchange_settings`
            // only announces writes. Swapping the namespaces would change which service is asked
            // for.
            auto bloc = std::make_shared<SymbolSettingsBloc>(sl.get<SymbolMasterSource>(),
                                                             sl.get<trade_settings::ExchangeSettingsRepository>());
            // A symbol created or deleted, an exchange changed, on the exchange settings page: the
            // list and its exchanges are read again under the exchange and search shown.
            if (sl.isRegistered<exchange_settings::ExchangeSettingsRepository>())
                sl.get<exchange_settings::ExchangeSettingsRepository>()->watchWrites(
                    bloc.get(), [held = QPointer<SymbolSettingsBloc>(bloc.get())] {
                        // The callback holds a `QPointer`, which turns null when the state holder
                        // is destroyed. A shared pointer here would let the callback keep a closed
                        // page's holder alive.
                        if (held)
                            held->reloadShown();
                    });
            return bloc;
        });
        // The active exchanges' names, read in pages of 50 (bounded).
        sl.registerFactory<DateSettingsBloc>([&sl] {
            std::shared_ptr<trade_settings::ExchangeSettingsRepository> exchanges =
                sl.get<trade_settings::ExchangeSettingsRepository>();
            // Collects the names page by page for the date settings. With 120 exchanges it reads
            // 50, 50 and 20, and stops after the third page; 20 pages limit the read to 1000
            // records.
            auto names = [exchanges]() -> QCoro::Task<Result<QStringList>> {
                QStringList out;
                for (int page = 1; page <= 20; ++page) {
                    const Result<QList<ExchangeModel>> read =
                        co_await exchanges->getExchangeSettings(page, 50, QString());
                    // One failed page fails the whole read: the names gathered so far are dropped,
                    // so a partial list is not mistaken for the full one.
                    if (read.isFailure())
                        co_return read.failure();
                    // Names are what the caller gets, so they are kept unique by exact text, in
                    // the order they were read. Two exchanges that share a name give one entry.
                    for (const ExchangeModel& exchange : read.value())
                        if (exchange.isActive && !exchange.isDeleted && !out.contains(exchange.name))
                            out.append(exchange.name);
                    // Tests the page as it was read, before the filter above. A page of 50 with 10
                    // inactive exchanges still counts as full, and the next one is asked for.
                    if (read.value().size() < 50)
                        break;
                }
                co_return out;
            };
            return std::make_shared<DateSettingsBloc>(sl.get<DateSettingsRepository>(), names);
        });
        // Brings together the administrator's symbols and the market watch's catalogue reader,
        // which is made from the registry when this use case is first built.
        sl.registerLazySingleton<GetSymbolsForExchange>([&sl] {
            return std::make_shared<GetSymbolsForExchange>(sl.get<SymbolMasterSource>(),
                                                           market_watch_module::catalogSymbolsReader(sl));
        });
        // Registers the `ScriptSettingsUseCases` that the state holder below is built with.
        registerUseCasesOver<SymbolMasterSource, ScriptSettingsUseCases>(sl);
        // The exchange list through the trade settings' reader, and the signed-in user's profile
        // id read afresh from the session store at every master ban.
        sl.registerFactory<ScriptSettingsBloc>([&sl] {
            std::shared_ptr<trade_settings::GetTradeSettings> trades =
                sl.isRegistered<trade_settings::GetTradeSettings>() ? sl.get<trade_settings::GetTradeSettings>()
                                                                    : nullptr;
            // Stays empty when the trade settings' reader is not registered; the state holder is
            // then built with no way to read exchanges.
            ScriptSettingsBloc::ExchangePage exchanges;
            if (trades)
                exchanges = [trades](int page) -> QCoro::Task<Result<QList<trade_settings::TradeSetting>>> {
                    // The parameters live in the coroutine's own frame, so they last until the
                    // awaited read has finished. The page size comes from the state holder, which
                    // keeps the request in step with the size it declares.
                    trade_settings::GetTradeSettingsParams params;
                    params.pageNumber = page;
                    params.pageSize = ScriptSettingsBloc::kExchangePageSize;
                    auto reading = (*trades)(params);
                    co_return co_await reading;
                };
            // Held weakly, so a state holder that lives on does not keep the session store open.
            std::weak_ptr<HiveStorage> hive =
                sl.isRegistered<HiveStorage>() ? sl.get<HiveStorage>() : std::shared_ptr<HiveStorage>();
            auto profileId = [hive]() -> QString {
                // Locking takes a share for the length of the read. A store that is gone and a
                // store without the id both give an empty id, so the caller has one case to
                // handle.
                std::shared_ptr<HiveStorage> store = hive.lock();
                return store ? store->read<QString>(QStringLiteral("brakenvale_profile_id")).value_or(QString())
                             : QString();
            };
            return std::make_shared<ScriptSettingsBloc>(sl.get<ScriptSettingsUseCases>(), exchanges, profileId);
        });
        sl.registerLazySingleton<IndianMarketSessionRemoteDataSource>(
            [&sl]() -> std::shared_ptr<IndianMarketSessionRemoteDataSource> {
                return makeOverLayer<IndianMarketSessionRemoteDataSource, IndianMarketSessionRemoteDataSourceImpl>(
                    sl.get<RequestLayer>());
            });
        // Built over both the request layer and the shared symbol source, so the date settings see
        // the same symbols as the other pages.
        sl.registerLazySingleton<DateSettingsRepository>([&sl]() -> std::shared_ptr<DateSettingsRepository> {
            return makeOverLayer<DateSettingsRepository, DateSettingsRepositoryImpl>(sl.get<RequestLayer>(),
                                                                                     sl.get<SymbolMasterSource>());
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

// The caller owns the module. Nothing is registered yet: that happens when `registerServices`,
// `registerPages` and `registerTools` are called.
std::unique_ptr<FeatureModule> makeSymbolSettingsModule(const ModuleMount& mount) {
    return std::make_unique<SymbolSettingsModule>(mount);
}

} // namespace brakenvale
