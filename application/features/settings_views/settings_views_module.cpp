/*
 * Wires the settings view screens into the application: repositories, dialog holders and blocs go
 * into the service registry, screens into the page registry and one dialog into the tool registry.
 * Registration stores closures; the objects are built when a page, a tool or another service first
 * asks for them. Services of other features are looked up as optional, and a missing one turns
 * into a null pointer, an unset callback or an empty answer. Pages take a new bloc from its
 * factory and close it when their widget is destroyed, while repositories and dialog holders are
 * shared. Objects that receive raw pointers are returned through heldWith together with the owners
 * of those pointers.
 */
#include "features/settings_views/settings_views_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_storage.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/account_stream/domain/session_exchange_scope.h"
#include "features/market_watch/domain/market_watch_exchange_filter.h"
#include "features/order_entry/domain/order_entry_repositories.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/settings_views/data/broker_remote_data_source.h"
#include "features/settings_views/data/brokerage_margin_remote_data_source.h"
#include "features/settings_views/data/client_breakdown_remote_data_source.h"
#include "features/settings_views/data/script_master_remote_data_source.h"
#include "features/settings_views/data/script_quantity_remote_data_source.h"
#include "features/settings_views/data/settings_views_endpoints.h"
#include "features/settings_views/presentation/broker_list_bloc.h"
#include "features/settings_views/presentation/brokerage_bloc.h"
#include "features/settings_views/presentation/client_breakdown_bloc.h"
#include "features/settings_views/presentation/desktop/broker_list_view.h"
#include "features/settings_views/presentation/desktop/brokerage_margin_view.h"
#include "features/settings_views/presentation/desktop/client_breakdown_view.h"
#include "features/settings_views/presentation/desktop/margin_calculator_view.h"
#include "features/settings_views/presentation/desktop/script_master_view.h"
#include "features/settings_views/presentation/desktop/script_quantity_view.h"
#include "features/settings_views/presentation/script_master_bloc.h"
#include "features/settings_views/presentation/script_quantity_bloc.h"
#include "features/settings_views/presentation/trade_margin_bloc.h"
#include "features/settlement/domain/settlement_progress_repository.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trading_chart/domain/chart_live_feed.h"

#include <QDateTime>
#include <QObject>

namespace brakenvale {

namespace {

using namespace settings_views;

// Gives null for a type that is not registered, so each caller has to test the result or pass on
// something that copes with its absence.
template <class T>
std::shared_ptr<T> svOptional(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// A page of the view section titled `title`, in the frame that gates it by the session; `body`
// builds what the frame shows, with the frame's session (absent in a run without one).
using SvPageBody = std::function<QWidget*(QWidget* parent, const std::function<SectionSessionView()>& session)>;
// `access` is the frame's rule (none: every signed-in session); a session it refuses lands on the
// market watch instead of on a request the server refuses.
void svRegisterViewPage(PageRegistry& pages, ServiceRegistry* sl, const QString& path, const QString& title,
                        SvPageBody body, GatedSectionFrame::AccessRule access = {}) {
    // The closure keeps the registry's address, so the registry must outlive the page
    // registration. Services are looked up on each request for the page, so one registered after
    // this call is still found.
    pages.registerBody(path, [sl, title, body, access](const PageRequest& request) -> QWidget* {
        // Without registered frame services a default set is used, and the page is still built.
        SectionFrameServices frame =
            svOptional<SectionFrameServices>(*sl) ? *sl->get<SectionFrameServices>() : SectionFrameServices{};
        GatedSectionFrame::Fields fields;
        fields.section = AppSection::view;
        fields.title = title;
        // The body closure gets its own copy of the session callable, because it runs later, when
        // the frame asks for its content, and this function's locals are gone by then.
        std::function<SectionSessionView()> session = frame.session;
        fields.body = [body, session](QWidget* parent) -> QWidget* { return body(parent, session); };
        fields.access = access;
        return new GatedSectionFrame(std::move(fields), frame, request.parent);
    });
}

// The back office, whom alone the server answers the broker list (the View menu offers it to
// masters and brokers); a client reaching it lands on the market watch.
bool svBackOffice(const SectionSessionView& session) {
    // The sign-in test comes first, so a role left in a signed-out view does not open the page.
    return session.signedIn && UserRoles::isBackOfficeKind(UserRoles::kindOf(session.role));
}

// A missing session callable counts as "not a client". The role is read once per call, so a caller
// that stores the answer does not follow later role changes.
bool svIsClient(const std::function<SectionSessionView()>& session) {
    return session && UserRoles::isClientSessionRole(session().role);
}

// Serves both the brokerage and the margin source; `margin` picks the endpoint. The coroutine
// holds the layer by raw pointer across the wait, so whoever calls it has to keep the layer alive
// until the task ends. The reply's body is handed on unparsed.
QCoro::Task<QJsonValue> svSettingsBody(RequestLayer* requests, bool margin, std::optional<qint64> exchangeId,
                                       std::optional<qint64> profileId) {
    const QString url =
        margin ? SettingsViewsEndpoints(requests->api()).usersMeMarginSettingsQuery(exchangeId, profileId)
               : SettingsViewsEndpoints(requests->api()).usersMeBrokerageSettingsQuery(exchangeId, profileId);
    auto request = requests->apiType().getApi(url);
    const ApiResponse reply = co_await request;
    co_return QJsonValue(reply.data);
}

// A missing scope or callable gives an empty map as a success, whereas a failed read is passed on
// as a failure, so the caller can tell the two apart. The scope is taken by value, which keeps it
// alive in the coroutine frame during the wait.
QCoro::Task<Result<QHash<qint64, QString>>> svExchangeNames(std::shared_ptr<SessionExchangeScope> scope) {
    if (!scope || !scope->exchangeNames)
        co_return QHash<qint64, QString>();
    auto request = scope->exchangeNames();
    const Result<QList<QPair<qint64, QString>>> pairs = co_await request;
    if (pairs.isFailure())
        co_return pairs.failure();
    // A repeated id keeps its last name: the pairs (1, A) and (1, B) leave 1 mapped to B.
    QHash<qint64, QString> names;
    for (const QPair<qint64, QString>& pair : pairs.value())
        names.insert(pair.first, pair.second);
    co_return names;
}

// The exchanges of the session's scope, as script quantity lists them: a client's own, a master's
// allowed ones, every visible one for the others.
QCoro::Task<Result<QStringList>> svFilterExchanges(std::shared_ptr<ScriptQuantityRepository> quantities,
                                                   std::shared_ptr<ExchangeSymbolFilterReads> reads) {
    // The order of the tests matters, since filterContext may be looked at only after reads is
    // known to be non-null. Any missing piece gives an empty list as a success, not a failure.
    if (!quantities || !reads || !reads->filterContext)
        co_return QStringList();
    // The context is asked for on each call, so the list follows the session's current choice and
    // not the one at registration.
    auto request = quantities->getExchanges(reads->filterContext());
    const Result<QStringList> names = co_await request;
    co_return Result<QStringList>(names);
}

// The closures registered here capture the registry and not the module, so they depend on the
// registry's lifetime alone.
class SettingsViewsModule final : public FeatureModule {
public:
    explicit SettingsViewsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The settings' readers with their caches, and the dialogs' holders, are one session's:
    // each session builds its own, so no cache has to be emptied at sign-out.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // Nothing is constructed here. Each closure resolves its dependencies when it first runs, so
    // the order of the registrations below does not decide what a service finds.
    void registerServices(ServiceRegistry& sl) override {
        // The script master repository stands for the whole set: when it is present, a repeated
        // call returns before registering anything twice. A service added to this module therefore
        // has to be registered after this test.
        if (sl.isRegistered<ScriptMasterRepository>())
            return;
        registerBrokerServices(sl);
        registerScriptQuantityServices(sl);
        registerBrokerageMarginServices(sl);
        // The filter reads are copied into the repository, or replaced by an empty set when
        // absent, but the exporter goes in as a raw pointer that may be null.
        sl.registerLazySingleton<ScriptMasterRepository>([&sl]() -> std::shared_ptr<ScriptMasterRepository> {
            std::shared_ptr<ExchangeSymbolFilterReads> reads = svOptional<ExchangeSymbolFilterReads>(sl);
            std::shared_ptr<TableExportService> exporter = svOptional<TableExportService>(sl);
            auto repository = makeOverLayer<ScriptMasterRepositoryImpl>(
                sl.get<RequestLayer>(), reads ? *reads : ExchangeSymbolFilterReads{}, exporter.get(),
                [] { return QDateTime::currentMSecsSinceEpoch(); });
            // The raw exporter pointer was taken before this move; passing the owner along keeps
            // it valid for as long as the repository lives.
            return heldWith<ScriptMasterRepository>(std::move(repository), std::move(reads), std::move(exporter));
        });
        // A new holder per screen.
        sl.registerFactory<ScriptMasterBloc>([&sl] {
            // Captured by shared pointer in the ban callback below, so the source stays alive as
            // long as the bloc keeps that callback.
            std::shared_ptr<symbol_settings::SymbolMasterSource> symbols =
                svOptional<symbol_settings::SymbolMasterSource>(sl);
            std::shared_ptr<HiveStorage> hive = svOptional<HiveStorage>(sl);
            ScriptMasterBanServices bans;
            bans.bulkUpdateBans =
                [symbols](std::optional<qint64> profileId,
                          QJsonArray rows) -> QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>> {
                // The callback is set even without a symbol source, so the bloc gets a task to
                // await in both cases and sees a failed Result instead of an empty function.
                if (!symbols)
                    return failedBans();
                return symbols->bulkUpdateScriptBans(profileId, std::move(rows));
            };
            // The weak pointer keeps the callback from prolonging the storage's life; once the
            // storage is gone, or if none was registered, the profile id reads as absent.
            std::weak_ptr<HiveStorage> weakHive = hive;
            bans.storedProfileId = [weakHive]() -> std::optional<QString> {
                std::shared_ptr<HiveStorage> box = weakHive.lock();
                return box ? box->read<QString>(QStringLiteral("brakenvale_profile_id")) : std::nullopt;
            };
            return std::make_shared<ScriptMasterBloc>(sl.get<ScriptMasterRepository>(), std::move(bans));
        });
    }

    // Both repositories here work over the same request layer, resolved when each is first built.
    // The two blocs are factories, so the data they hold is not shared between two openings.
    void registerBrokerServices(ServiceRegistry& sl) {
        sl.registerLazySingleton<BrokerRepository>([&sl]() -> std::shared_ptr<BrokerRepository> {
            return makeOverLayer<BrokerRepository, BrokerRepositoryImpl>(sl.get<RequestLayer>());
        });
        sl.registerLazySingleton<ClientBreakdownRepository>([&sl]() -> std::shared_ptr<ClientBreakdownRepository> {
            return makeOverLayer<ClientBreakdownRepository, ClientBreakdownRepositoryImpl>(sl.get<RequestLayer>());
        });
        // A new holder per breakdown dialog; its PDF goes through the export file saver.
        sl.registerFactory<ClientBreakdownBloc>([&sl] {
            // The saver is locked when an export runs, not when the dialog opens. If none is
            // registered, or it is gone by then, the export function receives a null saver.
            std::weak_ptr<ExportFileSaver> saver = svOptional<ExportFileSaver>(sl);
            ClientBreakdownBloc::PdfExport pdf = [saver](ClientBreakdown breakdown) {
                std::shared_ptr<ExportFileSaver> held = saver.lock();
                return exportClientBreakdownPdf(
                    std::move(held), [] { return QDateTime::currentMSecsSinceEpoch(); }, std::move(breakdown));
            };
            return std::make_shared<ClientBreakdownBloc>(sl.get<ClientBreakdownRepository>(), std::move(pdf));
        });
        // A new holder per page; its period cache lives as long as the page.
        sl.registerFactory<BrokerListBloc>([&sl] {
            std::shared_ptr<SettlementProgressRepository> settlement = svOptional<SettlementProgressRepository>(sl);
            // Stays unset without a settlement repository, so the bloc has to test it before
            // calling. When set, the closure shares ownership of the repository.
            BrokerListBloc::PeriodsSource periods;
            if (settlement)
                periods = [settlement] { return settlement->getSettlementPeriods(); };
            return std::make_shared<BrokerListBloc>(sl.get<BrokerRepository>(), std::move(periods));
        });
    }

    // One data source for the engine; the margins' exchange trade settings are emptied at sign-out.
    void registerBrokerageMarginServices(ServiceRegistry& sl) {
        sl.registerLazySingleton<BrokerageMarginRepository>([&sl]() -> std::shared_ptr<BrokerageMarginRepository> {
            // The callbacks below use the layer through a raw pointer, which is valid only because
            // the layer itself is handed to heldWith at the end.
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            std::shared_ptr<ExchangeSymbolFilterReads> reads = svOptional<ExchangeSymbolFilterReads>(sl);
            std::shared_ptr<SessionExchangeScope> scope = svOptional<SessionExchangeScope>(sl);
            std::shared_ptr<ScriptQuantityRepository> quantities = svOptional<ScriptQuantityRepository>(sl);
            std::shared_ptr<TradeSettingsRepository> trade = svOptional<TradeSettingsRepository>(sl);
            BrokerageMarginSources sources;
            RequestLayer* requests = layer.get();
            // Evaluated on each call, so a change of role is seen without rebuilding the
            // repository. A missing scope or callable means "not an admin".
            sources.isAdmin = [scope] { return scope && scope->isAdminOrSuperAdmin && scope->isAdminOrSuperAdmin(); };
            // Without the filter reads both callables stay unset; with them the source gets its
            // own copies.
            if (reads) {
                sources.chosenProfileId = reads->chosenProfileId;
                sources.exchangeId = reads->exchangeId;
            }
            // This callback and the next differ only in the flag: false asks for the brokerage
            // settings, true for the margin settings.
            sources.brokerageBody = [requests](std::optional<qint64> exchangeId, std::optional<qint64> profileId) {
                return svSettingsBody(requests, false, exchangeId, profileId);
            };
            sources.marginBody = [requests](std::optional<qint64> exchangeId, std::optional<qint64> profileId) {
                return svSettingsBody(requests, true, exchangeId, profileId);
            };
            // The scope is captured as a shared pointer even when null, because svExchangeNames
            // answers a null scope itself with an empty map. svFilterExchanges treats its two
            // arguments the same way.
            sources.exchangeNames = [scope] { return svExchangeNames(scope); };
            sources.filterExchanges = [quantities, reads] { return svFilterExchanges(quantities, reads); };
            // Without trade settings both page callbacks stay unset. The page size is the data
            // source's own constant, so the requests made here and the paging done there cannot
            // drift apart.
            if (trade) {
                TradeSettingsRepository* settings = trade.get();
                sources.exchangeSettingsPage = [settings](int page) {
                    return settings->getTradeSettings(page, BrokerageMarginRemoteDataSourceImpl::kPageSize, QString());
                };
                sources.symbolSettingsPage = [settings](int exchangeId, int page) {
                    return settings->getTradeSettingsSymbols(exchangeId, page,
                                                             BrokerageMarginRemoteDataSourceImpl::kPageSize, QString());
                };
            }
            auto source = std::make_shared<BrokerageMarginRemoteDataSourceImpl>(std::move(sources));
            // The margins keep the exchanges' trade settings: a change of them, from whichever
            // screen, is read again at the next view.
            auto watching = std::make_shared<QObject>();
            // The subscription's context object is released with the repository, through heldWith,
            // and so is not left for the trade settings repository to manage.
            if (trade) {
                // A strong pointer would keep the data source alive as long as the trade settings
                // repository keeps this callback, possibly beyond the request layer that its raw
                // pointers rely on.
                std::weak_ptr<BrokerageMarginRemoteDataSourceImpl> kept = source;
                trade->watchWrites(watching.get(), [kept] {
                    if (std::shared_ptr<BrokerageMarginRemoteDataSourceImpl> margins = kept.lock())
                        margins->clearSessionCache();
                });
            }
            // Each owner whose raw pointer went into the callbacks, here the layer and the trade
            // settings, has to be in this list. A new callback that captures a raw pointer needs
            // its owner added as well.
            return heldWith<BrokerageMarginRepository>(std::move(source), std::move(watching), std::move(quantities),
                                                       std::move(trade), std::move(scope), std::move(reads),
                                                       std::move(layer));
        });
        // One holder shared by the brokerage pages of a session, unlike the bloc, which is new for
        // each page.
        sl.registerLazySingleton<BrokerageDialogHolder>([] { return std::make_shared<BrokerageDialogHolder>(); });
        // The calculator holds its symbol through the market watch's count and reads its quotes.
        sl.registerLazySingleton<MarginCalculatorHolder>([&sl] {
            // The services mix two kinds of access: the market feed and the wallet are raw
            // pointers whose owners are kept with the holder, while the quote holds and the
            // exchange filter are weak and locked on each call.
            MarginCalculatorServices services;
            std::shared_ptr<OrderMarketFeed> market = svOptional<OrderMarketFeed>(sl);
            services.market = market.get();
            std::weak_ptr<LiveQuoteHolds> holds = svOptional<LiveQuoteHolds>(sl);
            // Does nothing once the quote holds are gone, as does the release below, so the
            // calculator need not know whether they still exist. A symbol held here has to be
            // released with the same name to keep the count balanced.
            services.hold = [holds](const QStringList& symbols) {
                if (std::shared_ptr<LiveQuoteHolds> h = holds.lock())
                    h->hold(symbols);
            };
            services.release = [holds](const QStringList& symbols) {
                if (std::shared_ptr<LiveQuoteHolds> h = holds.lock())
                    h->release(symbols);
            };
            std::weak_ptr<MarketWatchExchangeFilter> watch = svOptional<MarketWatchExchangeFilter>(sl);
            // Acts on the market watch's own filter, so choosing an exchange in the calculator
            // also changes it there.
            services.selectExchange = [watch](const QString& exchange) {
                if (std::shared_ptr<MarketWatchExchangeFilter> filter = watch.lock())
                    filter->selectExchange(exchange);
            };
            std::shared_ptr<TradeWalletRepository> wallet = svOptional<TradeWalletRepository>(sl);
            // Inside the closure `wallet` is the raw pointer and hides the shared one, which is
            // moved away below. Without a wallet symbolContext stays unset.
            if (wallet)
                services.symbolContext = [wallet = wallet.get()](qint64 symbolId) {
                    return wallet->getSymbolTradeContext(symbolId);
                };
            auto holder = std::make_shared<MarginCalculatorHolder>(std::move(services));
            // The market and wallet owners travel with the holder, because it knows them only by
            // address.
            return heldWith<MarginCalculatorHolder>(std::move(holder), std::move(market), std::move(wallet));
        });
        // The calculator is looked up when a row asks for it, so it is not built just because the
        // margin dialog exists. As it is a lazy singleton, later rows update the same calculator.
        sl.registerLazySingleton<TradeMarginDialogHolder>([&sl] {
            ServiceRegistry* registry = &sl;
            return std::make_shared<TradeMarginDialogHolder>([registry](QWidget* context, const TradeMargin& row) {
                registry->get<MarginCalculatorHolder>()->showOrUpdate(context, row);
            });
        });
        // A new holder per page.
        sl.registerFactory<BrokerageBloc>([&sl] {
            // Weak, so a bloc that keeps the feed does not keep the account stream alive.
            std::weak_ptr<AccountStreamBroadcasts> stream = svOptional<AccountStreamBroadcasts>(sl);
            BrokerageBloc::MessageFeed feed = [stream](QObject* context,
                                                       std::function<void(const BrokerageStreamMessage&)> receive) {
                const std::shared_ptr<AccountStreamBroadcasts> broadcasts = stream.lock();
                // Without a stream the caller gets a default connection, which tests false; the
                // page then works without live messages.
                if (!broadcasts)
                    return QMetaObject::Connection();
                // Passing the context lets Qt drop the connection when that object is destroyed,
                // so `receive` is not called for a receiver that no longer exists.
                return QObject::connect(broadcasts.get(), &AccountStreamBroadcasts::brokerageMessages, context,
                                        std::move(receive));
            };
            return std::make_shared<BrokerageBloc>(sl.get<BrokerageMarginRepository>(), std::move(feed));
        });
        // Uses the same repository instance as the brokerage bloc but gets no message feed, so
        // stream messages do not reach it from here.
        sl.registerFactory<TradeMarginBloc>(
            [&sl] { return std::make_shared<TradeMarginBloc>(sl.get<BrokerageMarginRepository>()); });
    }

    // One data source for the engine: its per-profile caches are emptied at sign-in and sign-out.
    void registerScriptQuantityServices(ServiceRegistry& sl) {
        sl.registerLazySingleton<ScriptQuantityRepository>([&sl]() -> std::shared_ptr<ScriptQuantityRepository> {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            std::shared_ptr<ExchangeSymbolFilterReads> reads = svOptional<ExchangeSymbolFilterReads>(sl);
            std::shared_ptr<GetExchangeAllowOptions> allow = svOptional<GetExchangeAllowOptions>(sl);
            std::shared_ptr<trade_settings::GroupRepository> groups = svOptional<trade_settings::GroupRepository>(sl);
            ScriptQuantitySources sources;
            RequestLayer* requests = layer.get();
            // This lambda is itself a coroutine, so its capture lives in the closure and not in
            // the coroutine frame. `requests` is read before the wait and not after it; code added
            // below the co_await should not use the capture unless the closure is sure to be alive
            // still. svSettingsBody avoids this by taking the pointer as a parameter.
            sources.settingsBody = [requests](std::optional<qint64> exchangeId,
                                              std::optional<qint64> profileId) -> QCoro::Task<QJsonValue> {
                auto request = requests->apiType().getApi(
                    SettingsViewsEndpoints(requests->api()).usersMeScriptQuantitySettingsQuery(exchangeId, profileId));
                const ApiResponse reply = co_await request;
                co_return reply.data;
            };
            // Each of these groups is optional on its own: a missing service leaves just its
            // callbacks unset, and the data source is built all the same.
            if (reads) {
                sources.selectedProfileId = reads->chosenProfileId;
                sources.visibleExchanges = reads->visibleExchanges;
                sources.exchangeId = reads->exchangeId;
            }
            // The use case is an object called like a function, hence the dereference; the closure
            // shares its ownership, so it need not be listed in heldWith.
            if (allow)
                sources.exchangeAllow = [allow](QString profileId) {
                    return (*allow)(GetExchangeAllowOptionsParams{profileId});
                };
            if (groups) {
                // The unnamed int is there to fit the callback's signature and is ignored: the
                // group repository is asked by exchange id and name alone.
                sources.groups = [groups](QString exchangeId, QString exchangeName, int) {
                    return groups->getGroupsForExchange(std::move(exchangeId), std::move(exchangeName));
                };
                sources.groupSymbols = [groups](QString exchangeId, QString groupId) {
                    return groups->getGroupSymbols(std::move(exchangeId), std::move(groupId));
                };
            }
            auto source = std::make_shared<ScriptQuantityRemoteDataSourceImpl>(std::move(sources));
            // A group repository kept in the control block would outlive the session.
            return heldWith<ScriptQuantityRepository>(std::move(source), std::move(groups), std::move(layer));
        });
        sl.registerLazySingleton<ScriptQuantityDialogHolder>(
            [] { return std::make_shared<ScriptQuantityDialogHolder>(); });
        // A new holder per page, following the account stream's script quantity messages.
        sl.registerFactory<ScriptQuantityBloc>([&sl] {
            // Follows the same contract as the brokerage feed: a weak stream, locked at the moment
            // of subscribing, and a default connection when there is none.
            std::weak_ptr<AccountStreamBroadcasts> stream = svOptional<AccountStreamBroadcasts>(sl);
            ScriptQuantityBloc::MessageFeed feed =
                [stream](QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive) {
                    const std::shared_ptr<AccountStreamBroadcasts> broadcasts = stream.lock();
                    if (!broadcasts)
                        return QMetaObject::Connection();
                    return QObject::connect(broadcasts.get(), &AccountStreamBroadcasts::scriptQuantityMessages, context,
                                            std::move(receive));
                };
            return std::make_shared<ScriptQuantityBloc>(sl.get<ScriptQuantityRepository>(), std::move(feed));
        });
    }

    // Stores builders only; blocs and views come into being when a page is opened, by which time
    // registerServices must have run.
    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        svRegisterViewPage(
            pages, sl, QStringLiteral("/broker-list"), QStringLiteral("Broker List"),
            [sl](QWidget* parent, const std::function<SectionSessionView()>&) -> QWidget* {
                std::shared_ptr<BrokerListBloc> bloc = sl->get<BrokerListBloc>();
                // Each opening gets a new breakdown bloc. The opener receives the client id before
                // the name, while the dialog takes the name before the id, so the arguments change
                // places on the way.
                ClientBreakdownOpener breakdown = [sl](QWidget* context, qint64 brokerId, qint64 clientId,
                                                       QString clientName, std::optional<qint64> period) {
                    showClientBreakdownDialog(context, sl->get<ClientBreakdownBloc>(), brokerId, clientName, clientId,
                                              period);
                };
                auto* view = new BrokerListView(bloc, std::move(breakdown), parent);
                // The captured pointer keeps the bloc alive until the view is destroyed and then
                // closes it. When the frame rebuilds its body, the new view comes with a new bloc,
                // so closing the old one does not disturb it.
                QObject::connect(view, &QObject::destroyed, [bloc] { bloc->close(); });
                return view;
            },
            &svBackOffice);
        registerBrokerageMarginPages(pages);
        svRegisterViewPage(pages, sl, QStringLiteral("/script-quantity"), QStringLiteral("Script Quantity"),
                           [sl](QWidget* parent, const std::function<SectionSessionView()>& session) -> QWidget* {
                               std::shared_ptr<ExchangeSymbolFilterReads> reads =
                                   svOptional<ExchangeSymbolFilterReads>(*sl);
                               // Read once, when the body is built; the view works with this
                               // snapshot. Missing reads or a missing callable give a default
                               // context.
                               const ScriptQuantityFilterContext context = reads && reads->filterContext
                                                                               ? reads->filterContext()
                                                                               : ScriptQuantityFilterContext{};
                               std::shared_ptr<ScriptQuantityBloc> bloc = sl->get<ScriptQuantityBloc>();
                               auto* view = new ScriptQuantityView(bloc, sl->get<ScriptQuantityDialogHolder>(), context,
                                                                   svIsClient(session), parent);
                               QObject::connect(view, &QObject::destroyed, [bloc] { bloc->close(); });
                               return view;
                           });
        // Registered directly because svRegisterViewPage has no room for the export callbacks and
        // would build the bloc inside the body. No access rule is set, so sessions are not
        // narrowed by role here.
        pages.registerBody(QStringLiteral("/script-master"), [sl](const PageRequest& request) -> QWidget* {
            SectionFrameServices frame =
                svOptional<SectionFrameServices>(*sl) ? *sl->get<SectionFrameServices>() : SectionFrameServices{};
            // One holder for the frame's life: the body (rebuilt when the session changes) and
            // the top bar's exports share it.
            std::shared_ptr<ScriptMasterBloc> bloc = sl->get<ScriptMasterBloc>();
            GatedSectionFrame::Fields fields;
            fields.section = AppSection::view;
            fields.title = QStringLiteral("Script Master");
            std::function<SectionSessionView()> session = frame.session;
            // The role is worked out again on each rebuild of the body, so a new session gets the
            // right view over the same bloc. Without a session callable the view is not a
            // master's.
            fields.body = [bloc, session](QWidget* parent) -> QWidget* {
                const bool master = session && UserRoles::isMasterSessionRole(session().role);
                return new ScriptMasterView(bloc, master, ScriptMasterView::Place::page, parent);
            };
            // The task finishes as soon as the event has been added, so awaiting it does not mean
            // that the PDF exists. The Excel export below behaves the same.
            fields.onExportPdf = [bloc]() -> QCoro::Task<void> {
                bloc->add(ExportScriptMastersToPdfEvent{});
                co_return;
            };
            fields.onExportExcel = [bloc]() -> QCoro::Task<void> {
                bloc->add(ExportScriptMastersToExcelEvent{});
                co_return;
            };
            auto* page = new GatedSectionFrame(std::move(fields), frame, request.parent);
            // Tied to the frame and not to the view inside it: closing with the view would end the
            // bloc at the first rebuild, while the next view and the exports still need it.
            QObject::connect(page, &QObject::destroyed, [bloc] { bloc->close(); });
            return page;
        });
    }

    // Both pages pair a bloc of their own with a dialog holder shared across openings, and fix the
    // client flag when the body is built.
    void registerBrokerageMarginPages(PageRegistry& pages) {
        ServiceRegistry* sl = &m_sl;
        svRegisterViewPage(pages, sl, QStringLiteral("/brokerage"), QStringLiteral("Brokerage"),
                           [sl](QWidget* parent, const std::function<SectionSessionView()>& session) -> QWidget* {
                               std::shared_ptr<BrokerageBloc> bloc = sl->get<BrokerageBloc>();
                               auto* view = new BrokerageView(bloc, sl->get<BrokerageDialogHolder>(),
                                                              svIsClient(session), parent);
                               QObject::connect(view, &QObject::destroyed, [bloc] { bloc->close(); });
                               return view;
                           });
        svRegisterViewPage(pages, sl, QStringLiteral("/trade-margin"), QStringLiteral("Trade Margin"),
                           [sl](QWidget* parent, const std::function<SectionSessionView()>& session) -> QWidget* {
                               std::shared_ptr<TradeMarginBloc> bloc = sl->get<TradeMarginBloc>();
                               auto* view = new TradeMarginView(bloc, sl->get<TradeMarginDialogHolder>(),
                                                                svIsClient(session), parent);
                               QObject::connect(view, &QObject::destroyed, [bloc] { bloc->close(); });
                               return view;
                           });
    }

    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* sl = &m_sl;
        tools.registerTool(MarketWatchToolsDialog::scriptMaster, [sl](QWidget* context) {
            std::shared_ptr<ShellServices> shell = svOptional<ShellServices>(*sl);
            // A tool has no section frame to supply the session, so it comes from the shell; a
            // missing shell or session gives a default view.
            const ShellSessionView view = shell && shell->session ? shell->session->view() : ShellSessionView{};
            // The role is optional, so its presence is tested before it is dereferenced.
            const bool master = view.signedIn && view.role && UserRoles::isMasterSessionRole(*view.role);
            ScriptMasterView::showDialog(context, sl->get<ScriptMasterBloc>(), master);
        });
    }

private:
    // Wraps the failure in a coroutine so that it has the same task type as a real update. Being
    // static, it can be called from the ban callback without capturing the module.
    static QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>> failedBans() {
        co_return ServerFailure(QStringLiteral("Script bans are not available."));
    }

    // Not owned: the registry comes from the mount and has to outlive both the module and the
    // closures registered through it.
    ServiceRegistry& m_sl;
};

} // namespace

// The one way in from outside, since the module class is local to this file; callers deal with it
// through FeatureModule.
std::unique_ptr<FeatureModule> makeSettingsViewsModule(const ModuleMount& mount) {
    return std::make_unique<SettingsViewsModule>(mount);
}

} // namespace brakenvale
