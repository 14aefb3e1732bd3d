/*
 * Connects the trades feature to the application: its page, its services, the manual trade tool
 * and the clean-up at sign-out. TradesModule registers callbacks that go back to the service
 * registry when a page or dialog opens, and helper functions turn the registry into the callbacks
 * and pointers those screens work with. Several services are optional: they are checked first, and
 * what depends on them is left unset or given a fallback. The coroutines take their arguments by
 * value and hold or recheck the objects they use, because a service or state holder can go away
 * while they wait.
 */
#include "features/trades/trades_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/table_export_service.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/time_of_day_picker.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter_source.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/order_entry/presentation/desktop/order_result_dialogs.h"
#include "features/orders/domain/orders_repository.h"
#include "features/trades/data/manual_trade_remote_data_source.h"
#include "features/trades/domain/todays_trades_reader.h"
#include "features/trades/presentation/manual_trade_dialog.h"
#include "features/trades/presentation/manual_trade_time_picker_dialog.h"
#include "features/trades/presentation/trades_bloc.h"
#include "features/trades/presentation/trades_book.h"

namespace brakenvale {
namespace {

// The manual trade picker works on a full date and time, so the time is set on a fixed day and
// only the time part of the answer is used. When nothing is picked the result is empty.
QCoro::Task<std::optional<QTime>> pickTimeOfDayWithManualTradePicker(QWidget* context, QTime initial) {
    auto picking = ManualTradeTimePickerDialog::pick(context, QDateTime(QDate(1970, 1, 1), initial));
    const std::optional<QDateTime> picked = co_await picking;
    if (!picked)
        co_return std::nullopt;
    co_return picked->time();
}

// Gives 0 when the source is gone, the lookup fails or the name has no id, so a caller can't tell
// these three apart.
QCoro::Task<int> tradesExchangeId(std::weak_ptr<ExchangeSymbolFilterRemoteDataSource> source, QString name) {
    // Holding the shared pointer for the whole coroutine keeps the source alive across the wait.
    std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> held = source.lock();
    if (!held)
        co_return 0;
    auto resolving = held->resolveExchangeId(name);
    const Result<std::optional<qint64>> id = co_await resolving;
    // Failure is tested first, so value() is read only on a successful result.
    co_return id.isFailure() || !id.value() ? 0 : int(*id.value());
}

// Parameters are values and a shared pointer because the coroutine goes on after its caller has
// returned; references could dangle at the first wait.
QCoro::Task<AdminTradingExportParams> tradesServerParams(std::shared_ptr<AdminTradingExportFilterMapper> mapper,
                                                         ScreenFilters filters, QString format,
                                                         QList<SymbolFilterOption> symbols,
                                                         std::optional<int> profileId) {
    QList<ExportSymbolOption> options;
    // A symbol without an id is passed on with id 0.
    for (const SymbolFilterOption& o : symbols)
        options << ExportSymbolOption{o.symbol, int(o.id.value_or(0))};
    // The end of the date range is the first argument and its start only the sixth, which is easy
    // to swap by mistake.
    auto mapping = mapper->forTrades(filters.to, filters.chosen(QString::fromLatin1(book_filter::kExchange)), format,
                                     filters.chosen(QString::fromLatin1(book_filter::kOrderType)), profileId,
                                     filters.from, filters.chosen(QString::fromLatin1(book_filter::kSymbol)), options);
    AdminTradingExportParams params = co_await mapping;
    co_return params;
}

// Orders, exporter, server and filter options go into the context as raw pointers, so the
// registered services must outlive the book that uses them. Exporter, server and filter options
// stay at their defaults when not registered.
TradesBookContext tradesContextOf(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.get<ShellServices>();
    ShellSession* session = shell ? shell->session : nullptr;
    TradesBookContext context;
    context.orders = sl.get<OrdersRepository>().get();
    context.pages = sl.isRegistered<OrdersStreamPageRegistry>() ? StreamPagesHold(sl.get<OrdersStreamPageRegistry>())
                                                                : StreamPagesHold();
    // Reads the session on each call, so a change of sign-in shows at once. Without a shell
    // session nobody counts as signed in, and the role below is empty.
    context.signedIn = [session] { return session && session->view().signedIn; };
    // The trades book's days are the machine's local days, like its times.
    context.today = [] { return QDate::currentDate(); };
    context.role = [session] { return session ? session->view().role : std::nullopt; };
    // Without the settings store the watch and both permission callbacks stay unset, so a user of
    // the context has to allow for empty functions.
    if (sl.isRegistered<SessionTriggerSettingsStore>()) {
        std::shared_ptr<SessionTriggerSettingsStore> store = sl.get<SessionTriggerSettingsStore>();
        auto triggers = std::make_shared<SessionTriggerSettings>(store);
        context.watchSwitches = [store](QObject* receiver, std::function<void()> changed) {
            // The receiver is the connection's context object, so Qt drops the connection when the
            // receiver is destroyed.
            QObject::connect(store.get(), &SessionTriggerSettingsStore::changed, receiver, std::move(changed));
        };
        context.deleteAllowed = [triggers](const QString& role) { return triggers->showDeleteTradeActions(role); };
        context.rejectAllowed = [triggers](const QString& role) { return triggers->showRejectTradeActions(role); };
    }
    const BookFilterScope filters = bookFilterScopeOf(sl);
    std::function<std::optional<qint64>()> chosenProfile = filters.chosenProfileId;
    std::function<std::optional<QString>()> chosenName = filters.chosenUserName;
    // Only ids from 1 up count as a chosen profile: 7 stays 7, while 0 or a negative id becomes no
    // choice.
    context.selectedProfileId = [chosenProfile]() -> std::optional<qint64> {
        const std::optional<qint64> id = chosenProfile ? chosenProfile() : std::nullopt;
        return id && *id >= 1 ? id : std::nullopt;
    };
    context.selectedUserName = [chosenName] { return chosenName ? chosenName().value_or(QString()) : QString(); };
    if (sl.isRegistered<TableExportService>())
        context.exporter = sl.get<TableExportService>().get();
    // Needs both services, because the mapper behind the server export looks up exchange ids
    // through the symbol filter source.
    if (sl.isRegistered<AdminTradingExportLauncher>() && sl.isRegistered<ExchangeSymbolFilterRemoteDataSource>()) {
        context.server = sl.get<AdminTradingExportLauncher>().get();
        // Held weakly so the mapper doesn't prolong the source's life; once it is gone
        // tradesExchangeId answers 0.
        std::weak_ptr<ExchangeSymbolFilterRemoteDataSource> source = sl.get<ExchangeSymbolFilterRemoteDataSource>();
        auto mapper = std::make_shared<AdminTradingExportFilterMapper>(
            [source](QString name) { return tradesExchangeId(source, std::move(name)); },
            [] { return QDate::currentDate(); });
        // Takes the callback set above, so the rule that ids start at 1 holds for the export too.
        std::function<std::optional<qint64>()> profile = context.selectedProfileId;
        context.serverParams = [mapper, profile](ScreenFilters filters, QString format,
                                                 QList<SymbolFilterOption> symbols) {
            // Asked when the parameters are built, not when the context is made, so the export
            // uses the profile chosen at that moment.
            const std::optional<qint64> id = profile();
            return tradesServerParams(mapper, std::move(filters), std::move(format), std::move(symbols),
                                      id ? std::optional<int>(int(*id)) : std::nullopt);
        };
    }
    if (sl.isRegistered<BookFilterOptions>())
        context.filterOptions = sl.get<BookFilterOptions>().get();
    return context;
}

// A result of 0 means no usable lot size: the source is gone, no setting was found or its size
// isn't positive. A failed lookup is handed on as a failure instead, so callers can tell it from
// 0. A stored size of 25 gives 25, and -1 gives 0.
QCoro::Task<Result<qint64>> manualTradeLotSize(std::weak_ptr<SymbolSettingsDatasource> source, QString exchange,
                                               std::optional<qint64> exchangeId, QString symbol, qint64 symbolId) {
    std::shared_ptr<SymbolSettingsDatasource> held = source.lock();
    if (!held)
        co_return qint64(0);
    auto finding = held->findSymbolSetting(exchange, exchangeId, symbol, symbolId);
    const Result<std::optional<SymbolSetting>> found = co_await finding;
    if (found.isFailure())
        co_return found.failure();
    co_return found.value() && found.value()->lotSize > 0 ? qint64(found.value()->lotSize) : qint64(0);
}

// A new state holder's collaborators for every opening of the manual trade dialog.
ManualTradeBloc::Deps manualTradeDepsOf(ServiceRegistry& sl, std::shared_ptr<ManualTradeRemoteDataSource> placer) {
    ManualTradeBloc::Deps deps;
    std::shared_ptr<GetUserHierarchy> hierarchy =
        sl.isRegistered<GetUserHierarchy>() ? sl.get<GetUserHierarchy>() : nullptr;
    // Not a coroutine itself: it returns a task on both paths, and a missing hierarchy service
    // becomes a failed result. The inner coroutine captures nothing, because its closure is gone
    // once the call returns while the task may still run.
    deps.hierarchy = [hierarchy]() -> QCoro::Task<Result<UserHierarchyTreeResult>> {
        if (!hierarchy)
            return []() -> QCoro::Task<Result<UserHierarchyTreeResult>> {
                co_return Failure(ServerFailure(QStringLiteral("No hierarchy.")));
            }();
        return (*hierarchy)(GetUserHierarchyParams{});
    };
    std::shared_ptr<SessionUserScope> scope =
        sl.isRegistered<SessionUserScope>() ? sl.get<SessionUserScope>() : nullptr;
    // Without a session scope no user is taken for the signed-in one.
    deps.isSessionUser = [scope](const User& user) { return scope && scope->matchesUser(user); };
    // Fetched without a registration check, unlike the hierarchy, so this service is a
    // requirement. The three callbacks below share ownership of it.
    std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> filters = sl.get<ExchangeSymbolFilterRemoteDataSource>();
    deps.exchanges = [filters] { return filters->getExchanges(true); };
    deps.symbols = [filters](QString exchange) { return filters->getSymbols(std::move(exchange)); };
    deps.exchangeId = [filters](QString exchange) { return filters->resolveExchangeId(std::move(exchange)); };
    // Stays empty when the service isn't registered; manualTradeLotSize then fails to lock it and
    // answers 0.
    std::weak_ptr<SymbolSettingsDatasource> settings;
    if (sl.isRegistered<SymbolSettingsDatasource>())
        settings = sl.get<SymbolSettingsDatasource>();
    deps.lotSize = [settings](QString exchange, std::optional<qint64> exchangeId, QString symbol, qint64 symbolId) {
        return manualTradeLotSize(settings, std::move(exchange), exchangeId, std::move(symbol), symbolId);
    };
    std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
    deps.placer = placer.get();
    // The body doesn't use placer, but capturing it keeps the object behind the raw deps.placer
    // alive as long as this callback. Dropping the capture would remove that hold.
    deps.deviceId = [layer, placer]() -> QCoro::Task<QString> {
        // The layer is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while captures would vanish with this temporary closure.
        return [](std::shared_ptr<RequestLayer> held) -> QCoro::Task<QString> {
            auto resolving = held->deviceIdentity().resolveLoginDeviceInfo();
            const LoginDeviceDetails device = co_await resolving;
            co_return QString(device.deviceId);
        }(layer);
    };
    deps.localIp = [layer] { return layer->deviceIdentity().resolveLocalIpAddress(); };
    return deps;
}

// Loads through the state holder and returns a copy of its filtered trades. The holder is checked
// before and after the wait, since it can be destroyed during the load; either way the result is a
// failure.
QCoro::Task<Result<QList<Trade>>> readTodaysTrades(QPointer<TradesBloc> bloc, TodaysTradesQuery query) {
    if (!bloc)
        co_return Result<QList<Trade>>(ServerFailure(QStringLiteral("closed")));
    TradesFilters filters; // today to today
    filters.exchange = query.exchange;
    filters.symbol = query.symbol;
    filters.client = query.client;
    auto loading = bloc->applyFilters(std::move(filters));
    co_await loading;
    if (!bloc)
        co_return Result<QList<Trade>>(ServerFailure(QStringLiteral("closed")));
    // Taken only after the load has finished and the holder is known to exist, because the
    // reference points into it.
    const TradesState& state = bloc->state();
    if (state.status == LoadStatus::failure)
        co_return Result<QList<Trade>>(ServerFailure(state.errorMessage));
    // Copies the trades out, so the caller's list doesn't depend on the holder's later state.
    co_return Result<QList<Trade>>(QList<Trade>(state.filteredTrades.begin(), state.filteredTrades.end()));
}

// A trades state holder of its own over the orders list.
class BlocTodaysTradesReader final : public TodaysTradesReader {
public:
    // Keeps only the raw pointer, so the repository must outlive this reader; the factory in
    // registerServices hands both over together.
    explicit BlocTodaysTradesReader(OrdersRepository* orders) {
        if (orders)
            m_bloc = std::make_unique<TradesBloc>(TradesBloc::Deps{.orders = orders});
    }

    // Without the orders list nothing is read: the read fails as if its reader had gone.
    QCoro::Task<Result<QList<Trade>>> read(TodaysTradesQuery query) override {
        // The guarded pointer turns null when this reader and its state holder are destroyed, so a
        // read still under way ends as a failure.
        return readTodaysTrades(QPointer<TradesBloc>(m_bloc.get()), std::move(query));
    }

private:
    std::unique_ptr<TradesBloc> m_bloc;
};

class TradesModule final : public FeatureModule {
public:
    // The registry is kept by reference and the root as a plain pointer, so both have to outlive
    // the module's use of them.
    explicit TradesModule(const ModuleMount& mount) : m_sl(mount.services), m_root(mount.root) {}

    // The manual trade's reader and the trades' readers are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void subscribeSession(SessionHub& hub) override {
        // The manual trade holds the ending session's clients and the reason dialogs its
        // trades: none of them stays open for the next user.
        QPointer<QWidget> root(m_root);
        // The callback holds the root through a guarded pointer and does nothing once that widget
        // is gone.
        hub.onSigningOut(m_root, SignOutStep::tradesCache, [root] {
            if (!root)
                return;
            // Dialogs are recognised by title alone, so these texts must match the titles exactly;
            // a dialog renamed elsewhere but not here would stay open after sign-out.
            static const QStringList titles{QStringLiteral("Manual Trade"),  QStringLiteral("Confirm Order"),
                                            QStringLiteral("Delete Trade"),  QStringLiteral("Reject Trade"),
                                            QStringLiteral("Delete Trades"), QStringLiteral("Reject Trades")};
            // The matches are gathered first and closed together afterwards, so closing can't
            // disturb the list being walked. Guarded pointers allow for one dialog taking another
            // with it.
            QList<QPointer<CommonDialog>> open;
            for (CommonDialog* dialog : CommonDialog::openDialogs(root))
                if (titles.contains(dialog->title()))
                    open << QPointer<CommonDialog>(dialog);
            CommonDialog::closeDialogs(open);
        });
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // The context is built anew for each opening of the page, so the book gets the services
        // registered at that time.
        pages.registerBody(QStringLiteral("/trades"), [sl](const PageRequest& request) -> QWidget* {
            return new TradesBook(tradesContextOf(*sl), request.parent);
        });
    }

    // Registers creators, not objects: they run on demand and look up what they need then. The
    // time picker is added only when none is registered yet, so an earlier one stays in place.
    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<ManualTradeRemoteDataSource>([&sl] {
            return makeOverLayer<ManualTradeRemoteDataSource, ManualTradeRemoteDataSourceImpl>(sl.get<RequestLayer>());
        });
        // A new reader of today's trades for each screen that lists them beside the book.
        ServiceRegistry* registry = &sl;
        sl.registerFactory<TodaysTradesReader>([registry]() -> std::shared_ptr<TodaysTradesReader> {
            // An unregistered repository gives null, and the reader made from it then fails each
            // read instead of failing here.
            std::shared_ptr<OrdersRepository> orders =
                registry->isRegistered<OrdersRepository>() ? registry->get<OrdersRepository>() : nullptr;
            auto reader = std::make_shared<BlocTodaysTradesReader>(orders.get());
            // The reader stores just a raw pointer to the repository, so the shared one is passed
            // along with it. The raw pointer was taken in the statement before, ahead of this
            // move.
            return heldWith<TodaysTradesReader>(std::move(reader), std::move(orders));
        });
        // The manual trade's time picker serves every form that picks a time of day.
        if (!sl.isRegistered<TimeOfDayPicker>())
            sl.registerLazySingleton<TimeOfDayPicker>([] {
                auto picker = std::make_shared<TimeOfDayPicker>();
                picker->pick = pickTimeOfDayWithManualTradePicker;
                return picker;
            });
    }

    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* sl = &m_sl;
        tools.registerTool(MarketWatchToolsDialog::manualTrade, [sl](QWidget* context) {
            ManualTradeDialogServices services;
            std::shared_ptr<ManualTradeRemoteDataSource> placer = sl->get<ManualTradeRemoteDataSource>();
            // Each call builds a fresh set of collaborators around the one placer fetched for this
            // opening of the dialog.
            services.deps = [sl, placer] { return manualTradeDepsOf(*sl, placer); };
            services.showError = [](QWidget* where, QString client, QString message) {
                OrderResultDialog::showError(where, client, message);
            };
            services.showSuccess = [](QWidget* where, ManualTradeSuccess success) {
                OrderSuccessDetails details;
                details.clientName = success.clientName;
                details.exchange = success.exchange;
                // The two types state the side in opposite senses, so the flag is inverted: a buy
                // gives isSell false.
                details.isSell = !success.isBuy;
                details.price = success.price;
                details.quantity = success.quantity;
                details.symbol = success.symbol;
                details.earlier = success.earlier;
                OrderResultDialog::showSuccess(where, details);
            };
            ManualTradeDialog::show(context, std::move(services));
        });
    }

private:
    // The page and tool callbacks keep this registry's address, so it must still exist when they
    // are called, even if the module doesn't.
    ServiceRegistry& m_sl;
    QWidget* m_root = nullptr;
};

} // namespace

// The only way in from outside, as the class itself is local to this source; the caller owns the
// module.
std::unique_ptr<FeatureModule> makeTradesModule(const ModuleMount& mount) {
    return std::make_unique<TradesModule>(mount);
}

} // namespace brakenvale
