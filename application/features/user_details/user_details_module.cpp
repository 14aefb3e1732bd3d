/*
 * Opens the user details dialog and supplies everything it depends on. The module registers an
 * opener for the session; on each opening it gathers a bundle of closures, tab builders and cache
 * hooks from the service registry and hands it to the dialog. Tab builders run later, with the
 * dialog's context, and resolve their bloc or services at that point. Optional services are
 * checked for registration first, and the hooks that depend on them stay unset when they are
 * absent. Many closures hold services weakly, so an action on a service that has gone does nothing
 * or returns a failure.
 */
#include "features/user_details/user_details_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/errors/failure.h"
#include "core/export/table_export_service.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/auth/domain/password_reset_opener.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/order_books/domain/pending_order_details_opener.h"
#include "features/orders/domain/orders_repository.h"
#include "features/positions/domain/open_position_dialog_opener.h"
#include "features/positions/domain/position_actions_opener.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/trading_chart/domain/chart_live_feed.h"
#include "features/user_activity/domain/user_details_filter_caches.h"
#include "features/user_activity/domain/user_order_tabs.h"
#include "features/user_activity/user_activity_services.h"
#include "features/user_activity/user_activity_tabs.h"
#include "features/user_details/presentation/desktop/user_action_dialogs.h"
#include "features/user_details/presentation/desktop/user_brokerage_tab.h"
#include "features/user_details/presentation/desktop/user_details_dialog.h"
#include "features/user_details/presentation/desktop/user_equity_tab.h"
#include "features/user_details/presentation/desktop/user_quantity_settings_tab.h"
#include "features/user_details/presentation/desktop/user_settings_tab_screens.h"
#include "features/user_details/presentation/desktop/user_trade_margin_tab.h"
#include "features/user_details/user_details_equity_wiring.h"
#include "features/user_details/user_trades_export_wiring.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/user_directory/user_hierarchy_dialog.h"
#include "features/users/domain/user_details_read_cache.h"
#include "features/users/domain/user_hierarchy_offline_cache.h"

namespace brakenvale {

namespace {

// Gives no value when the shell services are not registered, when they carry no session, or when
// nobody is signed in. Callers in the activity tabs turn that into an empty role with value_or,
// while the dialog's dependencies keep the difference.
std::optional<QString> detailsSessionRole(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    ShellSession* session = shell ? shell->session : nullptr;
    if (!session)
        return std::nullopt;
    // One copy of the view is read, so the signed-in flag and the role come from the same moment.
    const ShellSessionView view = session->view();
    if (!view.signedIn)
        return std::nullopt;
    return view.role;
}

// The screens of the settings tabs, each with a new state holder from the registry.
QHash<QString, UserDetailsTabBuilder> userDetailsSettingsTabs(ServiceRegistry& sl) {
    // The builders run after this function has returned, so they carry a pointer to the registry,
    // which must outlive them.
    ServiceRegistry* registry = &sl;
    QHash<QString, UserDetailsTabBuilder> out;
    out.insert(user_details_tabs::groupSettings, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserGroupSettingsTab(registry->get<UserGroupSettingsBloc>(), context.user, context.onViewSettings);
    });
    out.insert(user_details_tabs::sharingDetails, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserSharingDetailsTab(registry->get<UserSharingBloc>(), context.user);
    });
    out.insert(user_details_tabs::quantitySettings, [registry](const UserDetailsTabContext& context) -> QWidget* {
        // The screen needs the dialog's group selection itself, so without one the builder returns
        // null instead of a widget.
        if (!context.groupSelection)
            return nullptr;
        return new UserQuantitySettingsTab(registry->get<UserQuantitySettingsBloc>(), context.user,
                                           *context.groupSelection);
    });
    // Export is optional: without the service the tab receives a null exporter and is still built.
    out.insert(user_details_tabs::tradeMargin, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserTradeMarginTab(registry->get<UserTradeMarginBloc>(), context.user,
                                      registry->isRegistered<TableExportService>() ? registry->get<TableExportService>()
                                                                                   : nullptr);
    });
    out.insert(user_details_tabs::brokerage, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserBrokerageTab(registry->get<UserBrokerageBloc>(), context.user);
    });
    out.insert(user_details_tabs::equity, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserEquityTab(registry->get<UserEquityBloc>(), context.user);
    });
    return out;
}

// A free coroutine with parameters taken by value, so both live in the coroutine's frame. The
// closure that starts it may be destroyed while the read is still waiting.
QCoro::Task<Result<QList<UserPendingOrder>>> readUserPendingOrders(std::weak_ptr<GetUserPendingOrders> read,
                                                                   QString userId) {
    // The strong reference stays in the frame across the await, so the use case cannot vanish in
    // the middle of a read.
    std::shared_ptr<GetUserPendingOrders> held = read.lock();
    if (!held)
        co_return ServerFailure(QStringLiteral("Orders are not available."));
    // The parameters are a named local, so they also last until the read has finished, even if the
    // call keeps a reference to them.
    GetUserPendingOrdersParams params{userId};
    auto reading = (*held)(params);
    const Result<QList<UserPendingOrder>> orders = co_await reading;
    co_return orders;
}

// The activity tabs through their factory: a fresh state holder each, live through the account
// stream's page slots and broadcasts when that module is mounted.
void addUserDetailsActivityTabs(ServiceRegistry& sl, QHash<QString, UserDetailsTabBuilder>& out) {
    ServiceRegistry* registry = &sl;
    // Called each time an activity tab is built, not once per dialog, so a tab sees the services
    // registered and the role signed in at that moment. It captures only the registry pointer,
    // which lets the builders below keep their own copies of it.
    const auto services = [registry] {
        UserActivityTabServices s;
        addUserActivityTabHolders(*registry, s);
        // Stored as a raw pointer, as are the position openers and the broadcasts below. The tab
        // owns none of them, so the registry has to keep these instances while the tab uses them.
        if (registry->isRegistered<PositionQuoteSource>())
            s.quotes = registry->get<PositionQuoteSource>().get();
        if (registry->isRegistered<OpenPositionDialogOpener>())
            s.openPositions = registry->get<OpenPositionDialogOpener>().get();
        if (registry->isRegistered<PositionActionsOpener>())
            s.positionActions = registry->get<PositionActionsOpener>().get();
        if (registry->isRegistered<LiveQuoteHolds>()) {
            // Hold and release are set together or not at all, so a tab never has one without the
            // other. Held weakly, they turn into no-ops once the holds are gone, for example when
            // a tab releases its symbols during shutdown.
            std::weak_ptr<LiveQuoteHolds> holds = registry->get<LiveQuoteHolds>();
            s.holdQuotes = [holds](const QStringList& symbols) {
                if (std::shared_ptr<LiveQuoteHolds> h = holds.lock())
                    h->hold(symbols);
            };
            s.releaseQuotes = [holds](const QStringList& symbols) {
                if (std::shared_ptr<LiveQuoteHolds> h = holds.lock())
                    h->release(symbols);
            };
        }
        if (registry->isRegistered<OrdersStreamPageRegistry>())
            s.pages = registry->get<OrdersStreamPageRegistry>();
        if (registry->isRegistered<AccountStreamBroadcasts>())
            s.broadcasts = registry->get<AccountStreamBroadcasts>().get();
        if (registry->isRegistered<TableExportService>())
            s.exporter = registry->get<TableExportService>();
        if (registry->isRegistered<OrdersRepository>()) {
            std::weak_ptr<OrdersRepository> orders = registry->get<OrdersRepository>();
            // The captured weak pointer is read before the first suspension, and from then on only
            // the frame's strong reference is used. The cancel thus runs to its end even if the
            // tab and this closure are destroyed meanwhile.
            s.cancelOrders = [orders](QList<qint64> ids) -> QCoro::Task<Result<QJsonObject>> {
                std::shared_ptr<OrdersRepository> repository = orders.lock();
                if (!repository)
                    co_return ServerFailure(QStringLiteral("Orders are not available."));
                auto call = repository->cancelOrdersBulk(std::move(ids));
                co_return co_await call;
            };
        }
        if (registry->isRegistered<SessionTriggerSettingsStore>()) {
            // One settings object is shared by both predicates below. They ask it at each call,
            // whereas the role is fixed when the tab is built.
            auto triggers = std::make_shared<SessionTriggerSettings>(registry->get<SessionTriggerSettingsStore>());
            const QString role = detailsSessionRole(*registry).value_or(QString());
            // Unlike the credit check below, this passes an empty role on. With no session read,
            // the settings still decide about cancelling, while adding credit is refused without
            // asking them.
            s.mayCancel = [triggers, role] { return triggers->showCancelOrderActions(role); };
            // No entries when the session cannot be read.
            s.mayAddCredit = [triggers, role] { return !role.isEmpty() && triggers->showCreditDebitAddActions(role); };
        }
        // A position row's pending orders: read through the user's order tabs, opened with the
        // order books' details.
        if (registry->isRegistered<GetUserPendingOrders>() && registry->isRegistered<PendingOrderDetailsOpener>()) {
            // Reading and opening are offered as a pair: with either service unregistered, neither
            // callback is set.
            std::weak_ptr<GetUserPendingOrders> read = registry->get<GetUserPendingOrders>();
            // Only starts the free coroutine above; as a plain lambda it leaves no captures for a
            // suspended read to depend on.
            s.readPendingOrders = [read](QString userId) { return readUserPendingOrders(read, std::move(userId)); };
            std::weak_ptr<PendingOrderDetailsOpener> opener = registry->get<PendingOrderDetailsOpener>();
            s.openPendingOrder = [opener](QWidget* context, const UserPendingOrder& order,
                                          const UserDetailsStreamUser& user, std::function<void()> done) {
                // The order is converted to the order books' type, with the user's name supplied
                // from the tab's user. If the opener has gone, nothing opens and done is not
                // called.
                if (std::shared_ptr<PendingOrderDetailsOpener> open = opener.lock())
                    open->open(context, UserPendingOrderMapper::toPendingOrder(order, user.userName), std::move(done));
            };
        }
        // A plain value computed once per tab. Without a signed-in session the check is made on an
        // empty role.
        s.enforceCreditLimit = UserRoles::isMasterSessionRole(detailsSessionRole(*registry).value_or(QString()));
        return s;
    };
    // This helper captures by reference and is used only inside this function. The builder it
    // stores outlives the function, so that one copies the services closure and the tab kind.
    const auto add = [&](const QString& text, UserActivityTab tab) {
        out.insert(text, [services, tab](const UserDetailsTabContext& context) -> QWidget* {
            // The dialog's auth id wins, then the user's own, else it is empty. With none in the
            // context and "A7" on the user the result is "A7"; with both set, the context's is
            // used. The other activity builders below follow the same order.
            const UserDetailsStreamUser user{context.user.id,
                                             context.authId.value_or(context.user.authId.value_or(QString())),
                                             context.user.userName};
            return createUserActivityTab(tab, user, services());
        });
    };
    // Built apart from the generic tabs because it also needs to know whether the viewed user is a
    // client, which is judged by that user's type and not by the session's role.
    out.insert(user_details_tabs::position, [services](const UserDetailsTabContext& context) -> QWidget* {
        const UserDetailsStreamUser user{
            context.user.id, context.authId.value_or(context.user.authId.value_or(QString())), context.user.userName};
        return createUserPositionsTab(user, UserRoles::kindOf(context.user.type) == UserRoleKind::client, services());
    });
    // An administrator's session may upload trades for a client.
    out.insert(user_details_tabs::trades, [services, registry](const UserDetailsTabContext& context) -> QWidget* {
        const UserDetailsStreamUser user{
            context.user.id, context.authId.value_or(context.user.authId.value_or(QString())), context.user.userName};
        // A bundle made for this tab alone, so the trade-specific fields set below do not reach
        // the other tabs.
        UserActivityTabServices s = services();
        if (registry->isRegistered<FilePickerDialog>())
            s.filePicker = registry->get<FilePickerDialog>().get();
        // Client status and role are read when the tab is built and copied into the predicates. A
        // later change of session does not alter the answers of a tab already open.
        const bool client = UserRoles::kindOf(context.user.type) == UserRoleKind::client;
        const QString role = detailsSessionRole(*registry).value_or(QString());
        // Both conditions must hold: an administrator viewing a master gets false here, and so
        // does a master viewing a client.
        s.mayUploadTrades = [client, role] { return client && UserRoles::isAdminOrSuperAdminSessionRole(role); };
        // Depends on the session alone, so an administrator viewing a master still counts as an
        // admin session although uploading is refused.
        const bool admin = UserRoles::isAdminOrSuperAdminSessionRole(role);
        s.adminSession = [admin] { return admin; };
        s.exportTrades = userTradesServerExportOf(*registry);
        return createUserActivityTab(UserActivityTab::trades, user, s);
    });
    out.insert(user_details_tabs::accounting, [services](const UserDetailsTabContext& context) -> QWidget* {
        const UserDetailsStreamUser user{
            context.user.id, context.authId.value_or(context.user.authId.value_or(QString())), context.user.userName};
        return createUserAccountingTab(user, services());
    });
    out.insert(user_details_tabs::credit, [services](const UserDetailsTabContext& context) -> QWidget* {
        const UserDetailsStreamUser user{
            context.user.id, context.authId.value_or(context.user.authId.value_or(QString())), context.user.userName};
        return createUserCreditTab(user, services());
    });
    // Tabs are keyed by their text, and inserting into a QHash replaces the value under an equal
    // key. A text shared with an earlier tab would silently drop that tab's builder.
    add(user_details_tabs::pendingOrders, UserActivityTab::pendingOrders);
    add(user_details_tabs::rejectionLog, UserActivityTab::rejectionLog);
}

// Builds the dialog's dependencies afresh for each opening, so that the session's role is the
// one signed in now.
class RegistryUserDetailsOpener final : public UserDetailsDialogOpener {
public:
    // Stores only the reference and resolves nothing, so creating the opener does not require the
    // other services to be ready.
    explicit RegistryUserDetailsOpener(ServiceRegistry& sl) : m_sl(sl) {}

    // The user is copied into the request, so the caller's object need not outlive the call. The
    // dependencies are gathered before the dialog is shown.
    void open(QWidget* context, const User& user, bool isMainMaster, UserDetailsDialogActions actions) override {
        UserDetailsDialogRequest request;
        request.user = user;
        request.actions = std::move(actions);
        request.isMainMaster = isMainMaster;
        UserDetailsDialog::show(context, deps(), std::move(request));
    }

private:
    // Returns a shared pointer to const: closures in the dialog can share the bundle, but nothing
    // changes it after this point.
    std::shared_ptr<const UserDetailsDialogDeps> deps() {
        ServiceRegistry& sl = m_sl;
        auto d = std::make_shared<UserDetailsDialogDeps>();
        d->details = sl.get<UserDetailsRepository>();
        // The equity check reads through the same details repository as the dialog itself; the
        // call that follows adds the exchange lookups to the same struct.
        d->equity.details = d->details;
        wireUserDetailsEquityExchanges(sl, d->equity);
        // Without a read cache the three hooks stay unset. With one, they hold it weakly, so an
        // open dialog does not keep the cache alive and a late call does nothing.
        if (sl.isRegistered<UserDetailsReadCache>()) {
            std::weak_ptr<UserDetailsReadCache> source = sl.get<UserDetailsReadCache>();
            d->caches.preloadDetails = [source](const QString& userId) {
                if (auto s = source.lock())
                    s->preloadDetails(userId);
            };
            d->caches.clearDetails = [source](const QString& userId) {
                if (auto s = source.lock())
                    s->clearDetailsCache(userId);
            };
            d->caches.watchSaves = [source](QObject* receiver, std::function<void(const QString&)> saved) {
                // Nothing is watched for a null receiver or an expired cache, and the callback is
                // then dropped without being called.
                if (auto s = source.lock(); s && receiver)
                    s->watchSaves(receiver, std::move(saved));
            };
        }
        // The same pattern as the read cache: hooks are set only if the service is registered, and
        // a call after it has gone has no effect.
        if (sl.isRegistered<UserDetailsFilterCaches>()) {
            std::weak_ptr<UserDetailsFilterCaches> filters = sl.get<UserDetailsFilterCaches>();
            d->caches.preloadFilterOptions = [filters](const QString& userId) {
                if (auto f = filters.lock())
                    f->preloadFilterOptions(userId);
            };
            d->caches.clearFilterOptions = [filters](const QString& userId) {
                if (auto f = filters.lock())
                    f->clearFilterCache(userId);
            };
        }
        // The role of this opening, with no value when nobody is signed in. The activity tabs read
        // the role again when they are built.
        d->sessionRole = detailsSessionRole(sl);
        ServiceRegistry* registry = &sl;
        // The settings tabs create the map, and the activity tabs are then added to the same one.
        d->tabs = userDetailsSettingsTabs(*registry);
        addUserDetailsActivityTabs(*registry, d->tabs);
        // The bloc is resolved when the action is used, not when the dialog opens. It comes from a
        // factory, so each opening of the square-off dialog starts with fresh state; position
        // limits below work alike.
        d->openIntradaySquareOff = [registry](QWidget* context, const User& user) {
            UserIntradaySquareOffDialog::show(context, registry->get<UserIntradayBloc>(), user);
        };
        d->openPositionLimits = [registry](QWidget* context, const User& user) {
            UserPositionLimitDialog::show(context, registry->get<UserExchangeWisePositionLimitBloc>(), user);
        };
        // Password reset is offered only if its opener is registered; otherwise the hook stays
        // unset.
        if (registry->isRegistered<PasswordResetOpener>()) {
            std::weak_ptr<PasswordResetOpener> reset = registry->get<PasswordResetOpener>();
            d->openPasswordReset = [reset](QWidget* context, const QString& userName, const QString& authId,
                                           bool showPasswordType) {
                if (std::shared_ptr<PasswordResetOpener> opener = reset.lock())
                    opener->open(context, userName, authId, showPasswordType);
            };
        }
        // Asked for here and not in the constructor, where the registry would still be in the
        // middle of building this very object. The strong pointer ends with this function, and
        // only the weak one goes into the closures.
        std::shared_ptr<UserDetailsDialogOpener> self = registry->get<UserDetailsDialogOpener>();
        std::weak_ptr<UserDetailsDialogOpener> opener = self;
        // Details and hierarchy can open each other repeatedly: the hierarchy's details action
        // goes back through open(), which gathers a new bundle each time.
        d->openHierarchy = [registry, opener](QWidget* context, const User& user, UserDetailsDialogActions actions) {
            UserHierarchyDialogDeps hierarchy;
            // Runs per hierarchy dialog and gives it sole ownership of a new bloc. The offline
            // cache may be null, but the hierarchy use case and the session scope are fetched
            // without a check and must be registered.
            hierarchy.makeBloc = [registry] {
                auto bloc = std::make_unique<SearchUserBloc>(registry->get<GetUserHierarchy>(),
                                                             registry->isRegistered<UserHierarchyOfflineCache>()
                                                                 ? registry->get<UserHierarchyOfflineCache>()
                                                                 : nullptr,
                                                             registry->get<SessionUserScope>());
                // The master's downline as it is after any save of a user or a user created.
                if (registry->isRegistered<UserWrites>())
                    bloc->followWrites(*registry->get<UserWrites>());
                return bloc;
            };
            // Left empty when the opener is not registered. An empty weak pointer locks to null
            // just as an expired one does, so the receiving code has one case to handle for both.
            std::weak_ptr<UserUpdateAccessOpener> access;
            if (registry->isRegistered<UserUpdateAccessOpener>())
                access = registry->get<UserUpdateAccessOpener>();
            std::weak_ptr<UserEditFlowOpener> edit;
            if (registry->isRegistered<UserEditFlowOpener>())
                edit = registry->get<UserEditFlowOpener>();
            // The user picked in the hierarchy is opened with the main master flag off, and with
            // actions built for that user. The saved callback travels into those actions.
            hierarchy.openDetails = [opener, access, edit](QWidget* at, const User& picked,
                                                           std::function<void()> saved) {
                if (std::shared_ptr<UserDetailsDialogOpener> o = opener.lock())
                    o->open(at, picked, false, userDetailsDialogActions(at, picked, access, edit, std::move(saved)));
            };
            std::weak_ptr<SessionUserScope> scope = registry->get<SessionUserScope>();
            // Once the scope has gone the answer is false, so no user is then taken for the
            // signed-in one.
            hierarchy.isSignedInUser = [scope](const User& user) {
                std::shared_ptr<SessionUserScope> s = scope.lock();
                return s && s->matchesUser(user);
            };
            // The hierarchy opens on the user it was called for, with the actions handed over by
            // the dialog. Both structs are moved, so they are not used after this line.
            UserHierarchyDialog::show(context, std::move(hierarchy), user, std::move(actions));
        };
        return d;
    }

    // Not owned. The closures made in deps() keep the registry's address too, so it must outlive
    // the opener and any dialog still open.
    ServiceRegistry& m_sl;
};

// Connects this feature to the application. Its registrations are tied to the session scope, so
// nothing built from them should be kept for use in a later session.
class UserDetailsModule final : public FeatureModule {
public:
    explicit UserDetailsModule(const ModuleMount&) {}

    // The details dialog's openers and filter caches are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // The builders capture the registry by reference and resolve other services only when they run
    // or when a dialog opens.
    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<UserDetailsDialogOpener>(
            [&sl] { return std::make_shared<RegistryUserDetailsOpener>(sl); });
        // An existing registration of the filter caches is left in place; this one fills in only
        // when there is none, so both users of the caches share one set.
        if (!sl.isRegistered<UserDetailsFilterCaches>())
            sl.registerLazySingleton<UserDetailsFilterCaches>([&sl] { return makeUserActivityFilterCaches(sl); });
    }
};

} // namespace

// The entry point for mounting the feature. It returns the module through its base type, which
// keeps the concrete class private to this source.
std::unique_ptr<FeatureModule> makeUserDetailsModule(const ModuleMount& mount) {
    return std::make_unique<UserDetailsModule>(mount);
}

} // namespace brakenvale
