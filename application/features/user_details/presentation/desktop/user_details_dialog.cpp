/*
 * Builds the user details dialog's body: a header, a tab row and one hosted screen beneath them.
 * Tab choices go through chooseTab, which either opens an action dialog or selects a tab; setTabs
 * replaces the row and hostSelected swaps the screen, doing nothing when the tab text equals
 * m_hostedTab. Code that wants a fresh screen for the same tab therefore clears m_hostedTab first.
 * Reads run as coroutines that hold a QPointer to the body and check it after waiting, before
 * touching members. A save reported by the caches re-reads the header and compares exchanges and
 * settings with the last read to decide what to rebuild.
 */
#include "features/user_details/presentation/desktop/user_details_dialog.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/user_details/presentation/desktop/user_trade_margin_tab.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {

namespace tabs = user_details_tabs;

namespace {

// The keys by which the three action dialogs close each other.
const QString kIntradayKey = QStringLiteral("Intraday Square off");
const QString kPositionLimitKey = QStringLiteral("Exchange Wise Position Limit");
// Used by both the header's button and the Change Password tab, so openExclusive treats the two
// routes as one dialog.
const QString kChangePasswordKey = QStringLiteral("change-password");

} // namespace

// Walks the entries in order and stops at the first match, so later entries cost no lookups. The
// id is taken by value because the coroutine outlives the caller's argument once it waits.
QCoro::Task<bool> UserDetailsEquityAccess::hasAllowedEquityExchange(QString userId) const {
    if (!details)
        co_return false;
    // Copies: the access may go while the reads run.
    auto nameForId = exchangeNameForId;
    auto isEquity = isEquityExchange;
    std::shared_ptr<UserDetailsRepository> repository = details;
    const Result<QList<UserDetailsExchangeAllowEntry>> entries = co_await repository->getExchangeAllow(userId);
    if (entries.isFailure())
        co_return false;
    for (const UserDetailsExchangeAllowEntry& entry : entries.value()) {
        // An entry that is allowed but has id 0 is passed over, even when its own name reads as
        // equity.
        if (!entry.isAllowed || entry.exchangeId < 1)
            continue;
        QString name = entry.exchangeName.value_or(QString()).trimmed();
        // The lookup runs only for a blank name; one made of spaces counts as blank after the
        // trim. An id that the lookup doesn't know leaves the name empty and the entry is skipped.
        if (name.isEmpty() && nameForId) {
            const std::optional<QString> found = co_await nameForId(entry.exchangeId);
            name = found.value_or(QString()).trimmed();
        }
        if (name.isEmpty())
            continue;
        // Upper-cased first, so "Equity Cash" matches without asking isEquityExchange.
        if (name.toUpper().contains(u"EQUITY"))
            co_return true;
        if (isEquity) {
            // A failed answer here rules out this entry only and the loop goes on, whereas a
            // failed getExchangeAllow ends the whole check with false.
            const Result<bool> equity = co_await isEquity(name);
            if (equity.isOk() && equity.value())
                co_return true;
        }
    }
    co_return false;
}

// hostSelected falls back to this when it ends up with no screen. The stretches above and below
// keep the text vertically centred.
UserPlaceholderTab::UserPlaceholderTab(const QString& tab, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("user_details_placeholder"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tab + QStringLiteral(" Tab Under Construction"), this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(ThemePalette::of(this).role(VisualRole::muted).name()));
    layout->addStretch();
    layout->addWidget(text);
    layout->addStretch();
}

// The order matters: the header label must exist before loadHeader can write to it, and the
// preloads start before setTabs builds the first screen, which may read the same data.
UserDetailsContent::UserDetailsContent(std::shared_ptr<const UserDetailsDialogDeps> deps,
                                       UserDetailsDialogRequest request, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_request(std::move(request)) {
    setObjectName(QStringLiteral("user_details_content"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(12, 8, 12, 8);
    m_body->setSpacing(8);
    buildHeader(m_body);

    const QString userId = m_request.user.id;
    if (m_deps->caches.preloadDetails)
        m_deps->caches.preloadDetails(userId);
    if (m_deps->caches.preloadFilterOptions)
        m_deps->caches.preloadFilterOptions(userId);
    loadHeader();
    // An edit saved while the dialog is open: the header's name and share and the sharing tab
    // show what was saved, and a change of the allowed exchanges reaches the tabs listed by them.
    // The other tabs save their own sections and keep their own state.
    if (m_deps->caches.watchSaves) {
        QPointer<UserDetailsContent> self = this;
        // The body is passed as the receiver, which bounds the subscription to its life; the
        // QPointer is checked as well before any member is used.
        m_deps->caches.watchSaves(this, [self](const QString& savedId) {
            // Saves are reported for other users too; ids are compared trimmed, so stray spaces
            // don't hide a match.
            if (!self || savedId.trimmed() != self->m_request.user.id.trimmed())
                return;
            self->loadHeader();
            // The Sharing tab is rebuilt at once, without comparing what changed;
            // followAllowedExchanges leaves the sharing section out of its own comparison.
            if (self->m_hosted && self->m_hostedTab == tabs::sharingDetails) {
                self->m_hostedTab.clear();
                self->hostSelected();
            }
            // The Trade Margin tab's own Apply is told here while it still runs: the tab reads
            // back what it saved itself. Any other save of its margins reaches it.
            auto* margins = qobject_cast<UserTradeMarginTab*>(self->m_hosted.data());
            // Taken now, not after the reads: by the time followAllowedExchanges has its answers
            // the tab's update may have ended and isUpdating would no longer tell whose save it
            // was.
            const bool ownMarginSave =
                margins && self->m_hostedTab == tabs::tradeMargin && margins->bloc().state().isUpdating;
            self->followAllowedExchanges(ownMarginSave);
        });
    }

    // An admin-only user gets no tab row. m_initialised stays false, which is what stops a later
    // syncEquityTab from adding one.
    if (UserDetailsTabConfig::isAdminOnlyDetails(m_request.user))
        return;
    QStringList list = UserDetailsTabConfig::tabsForUser(m_request.user, m_deps->sessionRole);
    int selected = 0;
    if (m_request.initialTab && !list.isEmpty())
        selected = UserDetailsTabConfig::indexOrFirst(list, *m_request.initialTab);
    setTabs(std::move(list), selected);
    // Set before syncEquityTab because that coroutine starts at once and can finish without
    // waiting, for example when there is no details repository; it would otherwise give up on this
    // flag.
    m_initialised = true;
    syncEquityTab();
    // The first call finds nothing stored to compare with, so it records the starting exchanges
    // and settings and rebuilds nothing.
    followAllowedExchanges();
}

// The hosted screen is deleted by hand so that it goes while the members are intact and before the
// caches are cleared; left to QWidget's destructor, it would go after both.
UserDetailsContent::~UserDetailsContent() {
    delete m_hosted.data();
    const QString userId = m_request.user.id;
    if (m_deps->caches.clearDetails)
        m_deps->caches.clearDetails(userId);
    if (m_deps->caches.clearFilterOptions)
        m_deps->caches.clearFilterOptions(userId);
}

QString UserDetailsContent::effectiveAuthId() const {
    // An id present in the request wins even if it is an empty string; the user's own is read only
    // when the request holds none.
    return m_request.authId.value_or(m_request.user.authId.value_or(QString()));
}

QString UserDetailsContent::headerLabel() const {
    // Both overrides are unset until loadHeader has stored something, so the first label is made
    // from the user alone.
    return m_request.user.detailsHeaderLabelWith(m_personalName, m_sharePercent);
}

void UserDetailsContent::buildHeader(QVBoxLayout* layout) {
    const User& user = m_request.user;
    const ThemePalette palette = ThemePalette::of(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const QString role = user.type.trimmed();
    // The first letter of the trimmed type: " master" gives "M", and a blank type gives "?".
    auto* badge = new QLabel(role.isEmpty() ? QStringLiteral("?") : role.left(1).toUpper(), this);
    badge->setObjectName(QStringLiteral("user_details_badge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(22, 22);
    // The radius of 11 is half of the fixed 22 by 22 size, which makes the badge a circle; change
    // them together.
    badge->setStyleSheet(
        QStringLiteral("background:%1;color:%2;border-radius:11px;font-weight:bold;")
            .arg(palette.role(VisualRole::negativeFill).name(), palette.color(ColorRole::onAccent).name()));
    row->addWidget(badge);
    m_headerLabel = new QLabel(headerLabel(), this);
    m_headerLabel->setObjectName(QStringLiteral("user_details_header_label"));
    m_headerLabel->setTextFormat(Qt::PlainText);
    m_headerLabel->setStyleSheet(QStringLiteral("font-weight:600;font-size:14px;"));
    setTextRole(m_headerLabel, VisualRole::title);
    row->addWidget(m_headerLabel);
    row->addStretch();

    const bool adminOnly = UserDetailsTabConfig::isAdminOnlyDetails(user);
    auto* edit = new CustomOutlinedActionButton({.text = QStringLiteral("Edit"), .width = 90, .height = 32}, this);
    edit->setObjectName(QStringLiteral("user_details_edit"));
    connect(edit, &QAbstractButton::clicked, this, [this] {
        if (m_request.actions.onEdit)
            m_request.actions.onEdit();
    });
    row->addWidget(edit);
    const std::optional<QString>& session = m_deps->sessionRole;
    // Needs both an admin-only user being viewed and a super admin session. An absent session role
    // is passed on as an empty string, with the flag still considered.
    if (adminOnly && UserRoles::isSuperAdminSessionRole(session.value_or(QString()), m_deps->sessionSuperAdminFlag)) {
        auto* reset = new CustomOutlinedActionButton(
            {.text = QStringLiteral("Change Password"), .width = 150, .height = 32}, this);
        reset->setObjectName(QStringLiteral("user_details_change_password"));
        connect(reset, &QAbstractButton::clicked, this, [this] { resetAdminPassword(); });
        row->addWidget(reset);
    }
    if (!adminOnly) {
        auto* action = new CustomActionButton({.text = QStringLiteral("Action"), .width = 90, .height = 32}, this);
        action->setObjectName(QStringLiteral("user_details_action"));
        connect(action, &QAbstractButton::clicked, this, [this] {
            if (m_request.actions.onAction)
                m_request.actions.onAction();
        });
        row->addWidget(action);
    }
    layout->addLayout(row);
    // With no tab row or screen below it, the stretch takes the spare height and keeps the header
    // at the top.
    if (adminOnly)
        layout->addStretch();
}

// Takes the first id that is not blank after trimming: an auth id of "  " falls through to the
// user's id, and the warning shows only when both are blank.
void UserDetailsContent::resetAdminPassword() {
    QString id = effectiveAuthId().trimmed();
    if (id.isEmpty())
        id = m_request.user.id.trimmed();
    if (id.isEmpty()) {
        AppToast::show(this, {.message = QStringLiteral("Unable to change password: user id is missing."),
                              .tone = SnackBarTone::warning});
        return;
    }
    // Tested after the id, so a missing id is reported even where no opener is set.
    if (!m_deps->openPasswordReset)
        return;
    const User user = m_request.user;
    const bool both = UserDetailsTabConfig::showsBothPasswordTypes(user.type);
    QPointer<UserDetailsContent> self = this;
    openExclusive(kChangePasswordKey, [self, user, id, both] {
        if (self)
            self->m_deps->openPasswordReset(self, user.userName, id, both);
    });
}

// Fills in the label from the saved details. A failed or empty read leaves the label as it was,
// and a blank name keeps the one loaded earlier.
QCoro::Task<> UserDetailsContent::loadHeader() {
    QPointer<UserDetailsContent> self = this;
    std::shared_ptr<UserDetailsRepository> details = m_deps->details;
    if (!details)
        co_return;
    // Read before waiting, since afterwards the body may be gone and only self may be asked.
    const bool master = m_request.user.isMaster();
    const Result<std::optional<UserDetailsForEdit>> read =
        co_await details->getUserDetailsForEdit(m_request.user.id, false);
    if (!self || read.isFailure() || !read.value())
        co_return;
    const UserDetailsSectionsModel& model = read.value()->details.sections;
    const QString name = model.personalDetails ? model.personalDetails->name.value_or(QString()).trimmed() : QString();
    const std::optional<double> share =
        model.profitLossSharing ? std::optional<double>(model.profitLossSharing->plSharePct) : std::nullopt;
    if (name.isEmpty() && !share)
        co_return;
    if (!name.isEmpty())
        self->m_personalName = name;
    // The share is stored for a master only; for other users the label changes by name alone.
    if (share && master)
        self->m_sharePercent = share;
    self->m_headerLabel->setText(self->headerLabel());
}

// Adds or drops the Equity tab after the access check, keeping the user's selection by name
// because positions can shift.
QCoro::Task<> UserDetailsContent::syncEquityTab() {
    QPointer<UserDetailsContent> self = this;
    // A copy held by this coroutine, so the access object outlives the wait even if the body and
    // its deps go.
    const UserDetailsEquityAccess access = m_deps->equity;
    const bool allowed = co_await access.hasAllowedEquityExchange(m_request.user.id);
    if (!self || !self->m_initialised)
        co_return;
    const QString remembered = self->selectedTab();
    const QStringList next = UserDetailsTabConfig::withEquityTab(self->m_tabs, allowed);
    // An unchanged list stops here; going on would replace the tab bar and forget m_actionTab for
    // nothing.
    if (next.join(u'|') == self->m_tabs.join(u'|'))
        co_return;
    // Used when the selected tab itself has gone; setTabs clamps it, so index 2 in a list cut to
    // two tabs becomes 1. When the tab remains, hostSelected keeps its screen and what was typed
    // there.
    int selected = self->m_selected;
    if (!remembered.isEmpty() && next.contains(remembered))
        selected = int(next.indexOf(remembered));
    self->setTabs(next, selected);
}

QCoro::Task<> UserDetailsContent::followAllowedExchanges(bool ownMarginSave) {
    QPointer<UserDetailsContent> self = this;
    // A shared reference of its own keeps the repository alive for both reads, whatever happens to
    // the body between them.
    std::shared_ptr<UserDetailsRepository> details = m_deps->details;
    if (!details)
        co_return;
    const QString userId = m_request.user.id;
    auto reading = details->getExchangeAllow(userId);
    const Result<QList<UserDetailsExchangeAllowEntry>> read = co_await reading;
    if (!self || read.isFailure())
        co_return;
    QList<qint64> allowed;
    for (const UserDetailsExchangeAllowEntry& entry : read.value())
        if (entry.isAllowed)
            allowed << entry.exchangeId;
    // Sorted so that order alone is no change: 3, 1 and 1, 3 compare equal.
    std::sort(allowed.begin(), allowed.end());
    const bool changed = self->m_allowedExchanges && *self->m_allowedExchanges != allowed;
    // Stored before the second read, so an overlapping call compares with the newest list. The
    // outcome for this call is already held in `changed`.
    self->m_allowedExchanges = allowed;
    // The settings sections the tabs by exchange show (brokerage, exchange and symbol settings):
    // an edit saved from elsewhere reaches the tab shown. The name and the sharing are the
    // header's and the Sharing tab's.
    auto detailing = details->getUserDetailsForEdit(userId, false);
    const Result<std::optional<UserDetailsForEdit>> full = co_await detailing;
    if (!self)
        co_return;
    bool settingsChanged = false;
    bool marginsChanged = false;
    // If this read fails, both flags stay false and the old sections remain as the baseline, while
    // a change of exchanges found above still takes effect.
    if (full.isOk() && full.value()) {
        UserDetailsSectionsModel settings = full.value()->details.sections;
        // Cleared before both comparing and storing, so a new name or share alone leaves the
        // sections equal.
        settings.personalDetails.reset();
        settings.profitLossSharing.reset();
        settingsChanged = self->m_settingsSections && *self->m_settingsSections != settings;
        marginsChanged = self->m_settingsSections && self->m_settingsSections->tradeSettings != settings.tradeSettings;
        // Must follow both comparisons, which need the previous sections.
        self->m_settingsSections = std::move(settings);
    }
    // The tabs whose rows are one per allowed exchange, and those of them that take a settings
    // save from elsewhere by being built again. The Trade Margin tab's own Apply is told here
    // as any save is, and the tab reads back what it saved itself, keeping its open exchange and
    // what was typed meanwhile; another save of the margins (an edit's) builds it again.
    static const QStringList byExchange{tabs::brokerage, tabs::tradeMargin, tabs::groupSettings};
    static const QStringList followSettings{tabs::brokerage, tabs::groupSettings};
    // A change of exchanges passes this test whatever the tab or the source of the save. A
    // settings change alone passes with Brk shown, but not with Trade Margin shown unless the
    // margins differ and the save came from elsewhere.
    const bool rebuild = changed || (settingsChanged && followSettings.contains(self->m_hostedTab)) ||
                         (marginsChanged && !ownMarginSave && self->m_hostedTab == tabs::tradeMargin);
    if (!rebuild)
        co_return;
    // With another kind of tab shown, a change of exchanges leaves its screen alone and goes
    // straight on to the Equity check.
    if (self->m_hosted && byExchange.contains(self->m_hostedTab)) {
        self->m_hostedTab.clear();
        self->hostSelected();
    }
    if (changed)
        self->syncEquityTab();
}

// Replaces the list and the whole bar. The hosted screen is rebuilt only if the selected tab's
// text differs from m_hostedTab, so adding or removing other tabs doesn't disturb it.
void UserDetailsContent::setTabs(QStringList list, int selected) {
    m_tabs = std::move(list);
    // An empty list is handled apart because clamping to an upper bound of -1 is not valid. With
    // three tabs, a request for 5 gives 2.
    m_selected = m_tabs.isEmpty() ? 0 : std::clamp(selected, 0, int(m_tabs.size()) - 1);
    // It is an index into the old list and would point at the wrong tab in the new one.
    m_actionTab.reset();
    if (m_tabBar) {
        m_body->removeWidget(m_tabBar);
        // Deferred because chooseTab can get here from this bar's own tabChanged signal. It leaves
        // the layout and is hidden at once, so the two bars don't show together.
        m_tabBar->deleteLater();
        m_tabBar->hide();
        m_tabBar = nullptr;
    }
    // hostSelected still runs, to take down a screen left from the previous list.
    if (m_tabs.isEmpty()) {
        hostSelected();
        return;
    }
    m_tabBar = new AppTabBar(m_tabs, m_selected,
                             {.style = AppTabBarStyle::underline, .enableKeyboard = true, .compact = true}, this);
    // Compact: thirteen or more tabs share one row of a dialog as wide as a laptop's window.
    m_tabBar->setObjectName(QStringLiteral("user_details_tabs"));
    m_tabBar->setFocusPolicy(Qt::StrongFocus);
    connect(m_tabBar, &AppTabBar::tabChanged, this, &UserDetailsContent::chooseTab);
    // Installed for every new bar, as the filter went with the old one.
    m_tabBar->installEventFilter(this);
    // Position 1 lies just under the header row, which is item 0, and above a hosted screen that
    // stayed.
    m_body->insertWidget(1, m_tabBar);
    hostSelected();
}

void UserDetailsContent::openExclusive(const QString& key, const std::function<void()>& open) {
    // Closing comes before opening; the dialog under the given key is spared, and what to do with
    // it is left to `open`.
    CommonDialog::closeByDuplicateKeysExcept(this, key);
    open();
}

// Action tabs open their dialog and leave m_selected as it was; the last branch handles the tabs
// that host a screen. An index outside the list is ignored.
void UserDetailsContent::chooseTab(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    const QString chosen = m_tabs.at(index);
    const User user = m_request.user;
    QPointer<UserDetailsContent> self = this;
    if (chosen == tabs::changePassword) {
        if (m_deps->openPasswordReset) {
            const QString id = effectiveAuthId();
            const bool both = UserDetailsTabConfig::showsBothPasswordTypes(user.type);
            openExclusive(kChangePasswordKey, [self, user, id, both] {
                if (self)
                    self->m_deps->openPasswordReset(self, user.userName, id, both);
            });
        }
    } else if (chosen == tabs::intradaySquareOff) {
        if (m_deps->openIntradaySquareOff)
            openExclusive(kIntradayKey, [self, user] {
                if (self)
                    self->m_deps->openIntradaySquareOff(self, user);
            });
    } else if (chosen == tabs::positionLimit) {
        if (m_deps->openPositionLimits)
            openExclusive(kPositionLimitKey, [self, user] {
                if (self)
                    self->m_deps->openPositionLimits(self, user);
            });
    } else if (chosen == tabs::userList) {
        // Opened without openExclusive, so choosing this tab doesn't close an action dialog that
        // is up.
        if (m_deps->openHierarchy)
            m_deps->openHierarchy(this, user, m_request.actions);
    } else {
        QStringList list = m_tabs;
        int selected = index;
        // The Quantity Settings tab lasts only while it is selected: choosing another hosted tab
        // removes it and forgets its group. The index is looked up again by name, since removing a
        // tab at 3 moves the one at 4 to 3.
        if (chosen != tabs::quantitySettings && list.contains(tabs::quantitySettings)) {
            list.removeAll(tabs::quantitySettings);
            m_groupSelection.reset();
            selected = UserDetailsTabConfig::indexOrFirst(list, chosen);
        }
        // setTabs does the selecting and hosting for a shortened list, so the steps below are only
        // for an unchanged one.
        if (list != m_tabs) {
            setTabs(std::move(list), selected);
            return;
        }
        m_selected = selected;
        m_actionTab.reset();
        if (m_tabBar)
            m_tabBar->setSelectedIndex(m_selected);
        hostSelected();
        return;
    }
    // An action tab never becomes the selection: the bar goes back to the selected tab, and its
    // arrows go on from the action tab, so that the tabs past it are reached by the keys too.
    m_actionTab = index;
    if (m_tabBar)
        m_tabBar->setSelectedIndex(m_selected);
}

bool UserDetailsContent::eventFilter(QObject* watched, QEvent* event) {
    // Steps in only while an action tab was chosen last; otherwise the keys pass to the bar, which
    // moves from its selected tab.
    if (watched == m_tabBar && event->type() == QEvent::KeyPress && m_actionTab && !m_tabs.isEmpty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool right = key->key() == Qt::Key_Right;
        // The keypad flag is ignored because arrow keys can carry it on some platforms. Repeats
        // from a held key are not taken here, so holding an arrow doesn't open one dialog after
        // another through this path.
        if ((right || key->key() == Qt::Key_Left) && !key->isAutoRepeat() &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const int n = int(m_tabs.size());
            // Wraps both ways: with 5 tabs, Right from 4 gives (4 + 1) % 5 = 0 and Left from 0
            // gives (0 + 4) % 5 = 4. Adding n - 1 instead of subtracting 1 avoids a negative
            // remainder.
            chooseTab((std::clamp(*m_actionTab, 0, n - 1) + (right ? 1 : n - 1)) % n);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UserDetailsContent::viewSettings(const UserGroupSettingsSelection& selection) {
    // Stored before setTabs, because hostSelected shows a blank screen for Quantity Settings while
    // no group is held.
    m_groupSelection = selection;
    QStringList list = UserDetailsTabConfig::withQuantitySettingsTab(m_tabs);
    const int selected = int(list.indexOf(tabs::quantitySettings));
    // Hosting anew even when the tab was there: the selection changed.
    m_hostedTab.clear();
    setTabs(std::move(list), selected);
}

void UserDetailsContent::hostSelected() {
    const QString tab = selectedTab();
    // Lets setTabs be called freely: a screen whose tab is still selected keeps its state.
    if (m_hosted && tab == m_hostedTab)
        return;
    if (m_hosted) {
        // Later: the old screen may be the one whose click (a VIEW) got here.
        m_body->removeWidget(m_hosted);
        m_hosted->hide();
        m_hosted->deleteLater();
        // Cleared by hand, as the deferred deletion leaves the pointer set until the event loop
        // runs.
        m_hosted.clear();
    }
    m_hostedTab = tab;
    if (tab.isEmpty())
        return;
    QWidget* screen = nullptr;
    // An action tab can still be the selected index, for instance as the first in the list; it
    // gets an empty screen, not the placeholder.
    if (UserDetailsTabConfig::isActionTab(tab)) {
        screen = new QWidget;
    } else if (tab == tabs::quantitySettings && !m_groupSelection) {
        screen = new QWidget;
    } else if (const auto it = m_deps->tabs.constFind(tab); it != m_deps->tabs.constEnd() && *it) {
        UserDetailsTabContext context;
        context.user = m_request.user;
        context.authId = m_request.authId;
        context.groupSelection = m_groupSelection;
        QPointer<UserDetailsContent> self = this;
        context.onViewSettings = [self](const UserGroupSettingsSelection& selection) {
            // The screen may call this from its own click, and viewSettings then replaces that
            // screen; the deferred deletion above lets the click finish.
            if (self)
                self->viewSettings(selection);
        };
        screen = (*it)(context);
    }
    // Covers both a tab with no builder and a builder that returned null.
    if (!screen)
        screen = new UserPlaceholderTab(tab);
    screen->setParent(this);
    m_hosted = screen;
    m_body->addWidget(screen, 1);
    // Needed because changing a widget's parent hides it.
    screen->show();
}

// Returns null without a context or deps. The size and the duplicate key are taken from the
// request before it is moved away.
CommonDialog* UserDetailsDialog::show(QWidget* context, std::shared_ptr<const UserDetailsDialogDeps> deps,
                                      UserDetailsDialogRequest request) {
    if (!context || !deps)
        return nullptr;
    const UserDetailsDialogSize size = UserDetailsTabConfig::dialogSize(request.user);
    CommonDialogOptions options;
    options.title = QStringLiteral("User Details");
    options.width = size.width;
    options.height = size.height;
    options.minWidth = size.minWidth;
    options.minHeight = size.minHeight;
    options.showButtons = false;
    options.scrollable = false;
    // The body sets its own margins, so the dialog adds none.
    options.contentPadding = QMargins(0, 0, 0, 0);
    options.duplicateKey = UserDetailsDialog::duplicateKey(request.user);
    options.preventDuplicate = true;
    // Held through a shared pointer because a std::function must be copyable; the builder then
    // moves the request out, so it carries the data for one build.
    auto shared = std::make_shared<UserDetailsDialogRequest>(std::move(request));
    options.contentBuilder = [deps, shared](std::function<void()>) -> QWidget* {
        return new UserDetailsContent(deps, std::move(*shared));
    };
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
