#pragma once

#include "core/errors/result.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/domain/user_details_tab_config.h"
#include "features/user_details/domain/user_group_settings.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/users/domain/user_details.h"
#include "features/users/domain/user_details_repository.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QAbstractButton;
class QVBoxLayout;

namespace brakenvale {

class AppTabBar;
class CommonDialog;

// What a hosted tab screen is built with: the viewed user, and for the group tabs the group the
// Quantity Settings tab shows and the view action that opens it.
struct UserDetailsTabContext {
    User user{};
    std::optional<QString> authId{};
    std::optional<UserGroupSettingsSelection> groupSelection{};
    std::function<void(const UserGroupSettingsSelection&)> onViewSettings;
};

// The screen builders of the tabs, by tab text. A tab without a builder shows the placeholder.
using UserDetailsTabBuilder = std::function<QWidget*(const UserDetailsTabContext& context)>;

// Whether a user may trade on an equity exchange: the first allowed entry (id of at least 1)
// whose name, or the name the filter lists give for its id, reads "EQUITY" or is known as an
// equity exchange. Any failure answers false.
struct UserDetailsEquityAccess {
    std::shared_ptr<UserDetailsRepository> details{};
    std::function<QCoro::Task<std::optional<QString>>(qint64 exchangeId)> exchangeNameForId;
    std::function<QCoro::Task<Result<bool>>(QString exchangeName)> isEquityExchange;

    QCoro::Task<bool> hasAllowedEquityExchange(QString userId) const;
};

// Warms and clears what the tabs of one user read: the shared details request and the filter
// option lists of the activity tabs. Either half may be missing.
struct UserDetailsCaches {
    std::function<void(const QString& userId)> preloadDetails;
    std::function<void(const QString& userId)> clearDetails;
    std::function<void(const QString& userId)> preloadFilterOptions;
    std::function<void(const QString& userId)> clearFilterOptions;
    // Calls `saved` with the user's id after each saved section, while `receiver` lives.
    std::function<void(QObject* receiver, std::function<void(const QString& userId)> saved)> watchSaves;
};

// Opens the change-password dialog in its reset form: no current password, the given id.
using UserPasswordResetOpener =
    std::function<void(QWidget* context, const QString& userName, const QString& authId, bool showPasswordType)>;

struct UserDetailsDialogDeps {
    std::shared_ptr<UserDetailsRepository> details{};
    UserDetailsEquityAccess equity{};
    UserDetailsCaches caches{};
    std::optional<QString> sessionRole{};
    bool sessionSuperAdminFlag = false;
    QHash<QString, UserDetailsTabBuilder> tabs{};
    // The action dialogs of the action tabs; a missing one leaves its tab without effect.
    std::function<void(QWidget* context, const User& user)> openIntradaySquareOff;
    std::function<void(QWidget* context, const User& user)> openPositionLimits;
    std::function<void(QWidget* context, const User& user, UserDetailsDialogActions actions)> openHierarchy;
    UserPasswordResetOpener openPasswordReset{};
};

struct UserDetailsDialogRequest {
    User user{};
    UserDetailsDialogActions actions{};
    std::optional<QString> authId{};
    std::optional<QString> initialTab{};
    bool isMainMaster = false;
};

// The dialog's body: the header line, the tab row and the one screen of the selected tab. A tab
// screen lives only while its tab is selected (the old one is deleted when another is chosen).
// The header's name load and the equity check apply only while this body exists.
class UserDetailsContent final : public QWidget {
    Q_OBJECT
public:
    UserDetailsContent(std::shared_ptr<const UserDetailsDialogDeps> deps, UserDetailsDialogRequest request,
                       QWidget* parent = nullptr);
    ~UserDetailsContent() override;

    const QStringList& tabs() const { return m_tabs; }
    int selectedIndex() const { return m_selected; }
    QString selectedTab() const { return m_selected < m_tabs.size() ? m_tabs.at(m_selected) : QString(); }
    QWidget* hostedScreen() const { return m_hosted; }
    QString headerLabel() const;
    const std::optional<UserGroupSettingsSelection>& groupSelection() const { return m_groupSelection; }
    AppTabBar* tabBar() const { return m_tabBar; }

    void chooseTab(int index);
    void viewSettings(const UserGroupSettingsSelection& selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> loadHeader();
    QCoro::Task<> syncEquityTab();
    // Reads the exchanges the user is allowed and its settings sections; when the exchanges
    // differ from the last read, the tab shown builds again if its rows are by allowed exchange,
    // and the Equity tab follows; when only the settings differ, the Brk or Group Settings tab
    // shown builds again, and so does the Trade Margin tab shown for a change of the margins
    // unless `ownMarginSave` (its own Apply, which reads back what it saved).
    QCoro::Task<> followAllowedExchanges(bool ownMarginSave = false);
    void buildHeader(QVBoxLayout* layout);
    void setTabs(QStringList tabs, int selected);
    void hostSelected();
    void openExclusive(const QString& key, const std::function<void()>& open);
    void resetAdminPassword();
    QString effectiveAuthId() const;

    std::shared_ptr<const UserDetailsDialogDeps> m_deps;
    UserDetailsDialogRequest m_request;
    QStringList m_tabs;
    int m_selected = 0;
    // The action tab (one that opens a dialog and is never selected) chosen last, while no other
    // tab has been selected since: the tab row's arrows go on from it.
    std::optional<int> m_actionTab;
    bool m_initialised = false;
    std::optional<UserGroupSettingsSelection> m_groupSelection;
    std::optional<QString> m_personalName;
    std::optional<QList<qint64>> m_allowedExchanges;            // as last read, in order
    std::optional<UserDetailsSectionsModel> m_settingsSections; // as last read, less name and sharing
    std::optional<double> m_sharePercent;
    QLabel* m_headerLabel = nullptr;
    QVBoxLayout* m_body = nullptr;
    AppTabBar* m_tabBar = nullptr;
    QPointer<QWidget> m_hosted;
    QString m_hostedTab;
};

// "User Details", one per user (key "user_details_<id>"; asking again brings it to the front).
// Closing it clears the user's caches so that the next opening reads afresh.
struct UserDetailsDialog {
    static QString duplicateKey(const User& user) { return QStringLiteral("user_details_") + user.id; }
    static CommonDialog* show(QWidget* context, std::shared_ptr<const UserDetailsDialogDeps> deps,
                              UserDetailsDialogRequest request);
};

// Shown for a tab that no screen is registered for.
class UserPlaceholderTab final : public QWidget {
    Q_OBJECT
public:
    explicit UserPlaceholderTab(const QString& tab, QWidget* parent = nullptr);
};

} // namespace brakenvale
