#include "features/users/user_details_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "features/auth/domain/password_reset_opener.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/domain/user_details_filter_caches.h"
#include "features/users/domain/user_dialog_openers.h"
#include "features/users/domain/user_hierarchy_offline_cache.h"
#include "features/users/presentation/desktop/details/user_action_dialogs.h"
#include "features/users/presentation/desktop/details/user_details_dialog.h"
#include "features/users/presentation/desktop/details/user_equity_tab.h"
#include "features/users/presentation/desktop/details/user_hierarchy_dialog.h"
#include "features/users/presentation/desktop/details/user_margin_brokerage_tabs.h"
#include "features/users/presentation/desktop/details/user_quantity_settings_tab.h"
#include "features/users/presentation/desktop/details/user_settings_tab_screens.h"

namespace brakenvale {

namespace {

std::optional<QString> detailsSessionRole(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    ShellSession* session = shell ? shell->session : nullptr;
    if (!session)
        return std::nullopt;
    const ShellSessionView view = session->view();
    if (!view.signedIn)
        return std::nullopt;
    return view.role;
}

// The screens of the settings tabs, each with a new state holder from the registry.
QHash<QString, UserDetailsTabBuilder> userDetailsSettingsTabs(ServiceRegistry& sl) {
    ServiceRegistry* registry = &sl;
    QHash<QString, UserDetailsTabBuilder> out;
    out.insert(user_details_tabs::groupSettings, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserGroupSettingsTab(registry->get<UserGroupSettingsBloc>(), context.user, context.onViewSettings);
    });
    out.insert(user_details_tabs::sharingDetails, [registry](const UserDetailsTabContext& context) -> QWidget* {
        return new UserSharingDetailsTab(registry->get<UserSharingBloc>(), context.user);
    });
    out.insert(user_details_tabs::quantitySettings, [registry](const UserDetailsTabContext& context) -> QWidget* {
        if (!context.groupSelection)
            return nullptr;
        return new UserQuantitySettingsTab(registry->get<UserQuantitySettingsBloc>(), context.user,
                                           *context.groupSelection);
    });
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

// Builds the dialog's dependencies afresh for each opening, so that the session's role is the
// one signed in now.
class RegistryUserDetailsOpener final : public UserDetailsDialogOpener {
public:
    explicit RegistryUserDetailsOpener(ServiceRegistry& sl) : m_sl(sl) {}

    void open(QWidget* context, const User& user, bool isMainMaster, UserDetailsDialogActions actions) override {
        UserDetailsDialogRequest request;
        request.user = user;
        request.actions = std::move(actions);
        request.isMainMaster = isMainMaster;
        UserDetailsDialog::show(context, deps(), std::move(request));
    }

private:
    std::shared_ptr<const UserDetailsDialogDeps> deps() {
        ServiceRegistry& sl = m_sl;
        auto d = std::make_shared<UserDetailsDialogDeps>();
        d->details = sl.get<UserDetailsRepository>();
        d->equity.details = d->details;
        // The equity check reads the names of the user's own exchange permissions; the filter
        // lists' lookups by id stay unwired until the account stream offers them through its
        // domain.
        if (sl.isRegistered<UserDetailsRemoteDataSource>()) {
            std::weak_ptr<UserDetailsRemoteDataSource> source = sl.get<UserDetailsRemoteDataSource>();
            d->caches.preloadDetails = [source](const QString& userId) {
                if (auto s = source.lock())
                    s->preloadDetails(userId);
            };
            d->caches.clearDetails = [source](const QString& userId) {
                if (auto s = source.lock())
                    s->clearDetailsCache(userId);
            };
        }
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
        d->sessionRole = detailsSessionRole(sl);
        ServiceRegistry* registry = &sl;
        d->tabs = userDetailsSettingsTabs(*registry);
        d->openIntradaySquareOff = [registry](QWidget* context, const User& user) {
            UserIntradaySquareOffDialog::show(context, registry->get<UserIntradayBloc>(), user);
        };
        d->openPositionLimits = [registry](QWidget* context, const User& user) {
            UserPositionLimitDialog::show(context, registry->get<UserExchangeWisePositionLimitBloc>(), user);
        };
        if (registry->isRegistered<PasswordResetOpener>()) {
            std::weak_ptr<PasswordResetOpener> reset = registry->get<PasswordResetOpener>();
            d->openPasswordReset = [reset](QWidget* context, const QString& userName, const QString& authId,
                                           bool showPasswordType) {
                if (std::shared_ptr<PasswordResetOpener> opener = reset.lock())
                    opener->open(context, userName, authId, showPasswordType);
            };
        }
        std::shared_ptr<UserDetailsDialogOpener> self = registry->get<UserDetailsDialogOpener>();
        std::weak_ptr<UserDetailsDialogOpener> opener = self;
        d->openHierarchy = [registry, opener](QWidget* context, const User& user, UserDetailsDialogActions actions) {
            UserHierarchyDialogDeps hierarchy;
            hierarchy.makeBloc = [registry] {
                return std::make_unique<SearchUserBloc>(registry->get<GetUserHierarchy>(),
                                                        registry->isRegistered<UserHierarchyOfflineCache>()
                                                            ? registry->get<UserHierarchyOfflineCache>()
                                                            : nullptr,
                                                        registry->get<SessionUserScope>());
            };
            hierarchy.openDetails = [opener](QWidget* at, const User& picked, UserDetailsDialogActions pickedActions) {
                if (std::shared_ptr<UserDetailsDialogOpener> o = opener.lock())
                    o->open(at, picked, false, std::move(pickedActions));
            };
            UserHierarchyDialog::show(context, std::move(hierarchy), user, std::move(actions));
        };
        return d;
    }

    ServiceRegistry& m_sl;
};

class UserDetailsModule final : public FeatureModule {
public:
    explicit UserDetailsModule(const ModuleMount&) {}

    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<UserDetailsDialogOpener>(
            [&sl] { return std::make_shared<RegistryUserDetailsOpener>(sl); });
    }
};

} // namespace

std::unique_ptr<FeatureModule> makeUserDetailsModule(const ModuleMount& mount) {
    return std::make_unique<UserDetailsModule>(mount);
}

} // namespace brakenvale
