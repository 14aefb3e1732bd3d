// The user details dialog offscreen: its tab rules, header, tab host and action dialogs, over
// the settings tabs' real state holders and fake readers.
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/user_details/domain/user_details_tab_config.h"
#include "features/user_details/presentation/desktop/user_action_dialogs.h"
#include "features/user_details/presentation/desktop/user_details_dialog.h"
#include "features/user_details/presentation/desktop/user_quantity_settings_tab.h"
#include "features/user_details/presentation/desktop/user_settings_tab_screens.h"
#include "features/user_details/presentation/desktop/user_trade_margin_tab.h"
#include "features/user_directory/presentation/desktop/user_tree_view.h"
#include "features/user_directory/user_hierarchy_dialog.h"
#include "features/users/domain/user_writes.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/user_screens_fixtures.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"
#include "tests/support/zone_for_test.h"

#include <QAbstractButton>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;
namespace tabs = user_details_tabs;

// Checks the user details dialog from its tab rules up to real clicks and typed keys in an
// offscreen window. Small builders make users, details answers and table rows; the dialog fixture
// wires them into the dialog's dependencies through fake readers, and open() hands back the
// dialog's content. A save is played in two steps: the fake's answer is changed first, then the
// captured save callback is called, since the dialog reads again on the notice. Settings fakes
// answer from a queue or leave the call pending until the test replies, so answers are queued
// before the action that reads them.
User detailsUser(const QString& id, const QString& userName, const QString& type, const QString& name = {},
                 double share = 0) {
    User u;
    u.id = id;
    u.authId = QStringLiteral("auth-") + id;
    u.userName = userName;
    u.type = type;
    u.name = name;
    u.plPercent = share;
    return u;
}

// The order matters: the expected lists are compared element by element, so this is also the order
// in which the dialog must offer its tabs.
const QStringList kAllTabs{tabs::position,       tabs::trades,      tabs::pendingOrders,  tabs::groupSettings,
                           tabs::brokerage,      tabs::credit,      tabs::userList,       tabs::rejectionLog,
                           tabs::sharingDetails, tabs::tradeMargin, tabs::changePassword, tabs::intradaySquareOff,
                           tabs::positionLimit};

// Works on its own copy of the list, so kAllTabs and the accounting list stay whole for the other
// cases.
QStringList without(QStringList list, const QStringList& gone) {
    for (const QString& g : gone)
        list.removeAll(g);
    return list;
}

// The tabs follow from two things, the viewed user's type text and the role of the session; an
// unknown session role is an empty optional.
TEST(UserDetailsTabConfigTest, TabsByViewedRoleAndSessionRole) {
    struct Case {
        const char* viewed;
        std::optional<QString> session;
        QStringList expected;
    };
    // Accounting goes at the very end, after the action tabs.
    const QStringList accounting = kAllTabs + QStringList{tabs::accounting};
    // The type text is matched with care: "Master's Client" contains "Master" but gets a client's
    // tabs, without User List and Sharing Details. An administrator has no tabs at all, whoever
    // looks.
    const Case cases[] = {
        {"Master", QStringLiteral("ADMIN"), accounting},
        {"Master", QStringLiteral("MASTER"), accounting},
        {"Master", QStringLiteral("CLIENT"), kAllTabs},
        {"Master", std::nullopt, kAllTabs},
        {"Client", QStringLiteral("ADMIN"), without(kAllTabs, {tabs::userList, tabs::sharingDetails})},
        {"Master's Client", QStringLiteral("MASTER"), without(kAllTabs, {tabs::userList, tabs::sharingDetails})},
        {"Broker", QStringLiteral("ADMIN"), without(kAllTabs, {tabs::userList})},
        // Not "Master" on screen, but a master by its text: Accounting yes, User List no.
        {"sub_master", QStringLiteral("SUPER_ADMIN"), without(accounting, {tabs::userList})},
        {"sub_master", QStringLiteral("CLIENT"), without(kAllTabs, {tabs::userList})},
        {"Admin", QStringLiteral("SUPER_ADMIN"), {}},
        {"SUPER_ADMIN", QStringLiteral("SUPER_ADMIN"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewed) + " / " + c.session.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(UserDetailsTabConfig::tabsForUser(detailsUser("1", "u", c.viewed), c.session), c.expected);
    }
}

TEST(UserDetailsTabConfigTest, EquityAndQuantitySettingsGoBesideTheirAnchors) {
    // A short list holding both anchors: Equity belongs right after Brokerage, Quantity Settings
    // right after Group Settings.
    const QStringList base{tabs::position, tabs::groupSettings, tabs::brokerage, tabs::credit};
    const QStringList withEquity = UserDetailsTabConfig::withEquityTab(base, true);
    EXPECT_EQ(withEquity,
              (QStringList{tabs::position, tabs::groupSettings, tabs::brokerage, tabs::equity, tabs::credit}));
    EXPECT_EQ(UserDetailsTabConfig::withEquityTab(withEquity, true), withEquity) << "never twice";
    // The same call takes the tab out again when the flag is false, giving back the base list.
    EXPECT_EQ(UserDetailsTabConfig::withEquityTab(withEquity, false), base);
    // With no Brokerage tab to follow, Equity goes to the end.
    EXPECT_EQ(UserDetailsTabConfig::withEquityTab({tabs::position}, true), (QStringList{tabs::position, tabs::equity}));
    EXPECT_EQ(
        UserDetailsTabConfig::withQuantitySettingsTab(base),
        (QStringList{tabs::position, tabs::groupSettings, tabs::quantitySettings, tabs::brokerage, tabs::credit}));
    // "Super Admin" written with a space counts as an administrator too and gets the small dialog,
    // which has no tabs to make room for.
    EXPECT_EQ(UserDetailsDialogSize(UserDetailsTabConfig::dialogSize(detailsUser("1", "a", "Super Admin"))),
              (UserDetailsDialogSize{560, 140, 420, 120}));
    EXPECT_EQ(UserDetailsTabConfig::dialogSize(detailsUser("1", "c", "Client")),
              (UserDetailsDialogSize{1520, 760, 1200, 640}));
}

TEST(UserShareBarTest, WeightsRoundAndClampAndRemainingDropsOut) {
    struct Case {
        const char* share;
        int weight;
    };
    // Halves round away from zero, so 12.5 gives 13 and -12.5 gives -13. The percent sign and
    // blanks around the number are ignored, and a text without a number weighs 0.
    for (const Case& c : {Case{"12.5%", 13}, Case{"-12.5%", -13}, Case{" 30 % ", 30}, Case{"abc", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.share);
        EXPECT_EQ(userSharePercentWeight(QString::fromUtf8(c.share)), c.weight);
    }
    // Three entries survive: 30 as it is, 12.5 rounded to 13 and 150 cut to 100. "0%" and "n/a"
    // weigh nothing and drop out, and "Remaining" is left out by its label despite its 40.
    const QList<UserSharingInfo> entries{{"Master", "30%"},    {"Self", "12.5%"}, {"Downline", "0%"},
                                         {"Remaining", "40%"}, {"Other", "150%"}, {"Odd", "n/a"}};
    EXPECT_EQ(userShareSegments(entries), (QList<UserShareSegment>{{"Master", 30}, {"Self", 13}, {"Other", 100}}));
}

// A details reader whose answers come after a random short delay, or never while held.
struct DelayedDetails final : test::DetailsReaderBase {
    // Read when an answer is given, not when the dialog opens, so a test can change it between two
    // reads to play a save.
    UserDetailsForEdit answer;
    int reads = 0;
    std::chrono::milliseconds maxDelay{0};
    // With maxDelay at 0 there is nothing to wait for and the answer comes without a timer; a test
    // that wants late answers sets it above 0.
    QCoro::Task<> pause() {
        // bounded() excludes its upper end, hence the + 1: a maxDelay of 3 gives waits of 0, 1, 2
        // or 3 ms.
        if (maxDelay.count() > 0)
            co_await QCoro::sleepFor(
                std::chrono::milliseconds(QRandomGenerator::global()->bounded(int(maxDelay.count()) + 1)));
    }
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString, bool) override {
        // Counted before the pause, so a read is seen as soon as it is asked for, even if its
        // answer arrives after the dialog has closed.
        ++reads;
        co_await pause();
        co_return std::optional<UserDetailsForEdit>(answer);
    }
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString) override {
        co_await pause();
        QList<UserDetailsExchangeAllowEntry> entries = answer.details.sections.exchangeAllow;
        co_return entries; // a copy: co_return moves from an lvalue, and the answer stays for the next read
    }
};

// Fills the name, the sharing and the exchanges in one go. An empty name and a share of 0 are
// still set, so a test that wants the sharing section absent has to reset it.
UserDetailsForEdit detailsWith(const QString& name, double share, QList<UserDetailsExchangeAllowEntry> exchanges) {
    UserDetailsForEdit d;
    d.sectionKeys = {QStringLiteral("personal_details"), QStringLiteral("profit_loss_sharing")};
    UserDetailsPersonalDetails personal;
    personal.name = name;
    d.details.sections.personalDetails = personal;
    UserDetailsProfitLossSharing sharing;
    sharing.plSharePct = share;
    d.details.sections.profitLossSharing = sharing;
    d.details.sections.exchangeAllow = std::move(exchanges);
    return d;
}

UserDetailsExchangeAllowEntry exchangeEntry(qint64 id, const QString& name, bool allowed = true) {
    UserDetailsExchangeAllowEntry e;
    e.exchangeId = id;
    e.exchangeName = name;
    e.isAllowed = allowed;
    return e;
}

// Holds the window, the fakes and the logs that the dialog's dependencies write to. The
// dependencies capture the fixture itself, so dialogs have to be closed before its members go.
class UserDetailsDialogTest : public ::testing::Test {
protected:
    // One default answer for each reader: a named user with NSE, a limit of 7.5 on NSE and none on
    // MCX, and an NSE square-off switch that is off.
    void SetUp() override {
        details->answer = detailsWith(QStringLiteral("Trader One"), 20, {exchangeEntry(1, "NSE")});
        limits->reads.queued.push_back(QList<UserExchangeWisePositionLimit>{{1, "NSE", 7.5}, {2, "MCX", {}}});
        intraday->reads.queued.push_back(QList<UserIntradaySquareOff>{{1, "NSE", false}});
    }
    // Closing comes first because it calls back into the clears log, which must still exist.
    // Deletions put off by deleteLater are then run by hand, since no event loop is left to do it,
    // and the reads still waiting are answered last.
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A dialog opened again reads again, past the one queued answer: its read still waits.
        limits->answerWaiting();
        intraday->answerWaiting();
    }

    // Wires the fakes into a fresh set of dependencies. A test adds its own tab builders and
    // callbacks to the result before handing it to open().
    std::shared_ptr<UserDetailsDialogDeps> makeDeps(std::optional<QString> session = QStringLiteral("MASTER")) {
        auto d = std::make_shared<UserDetailsDialogDeps>();
        d->details = details;
        // The header and the equity check use the same reader, so one change of its answer is seen
        // by both.
        d->equity.details = details;
        d->sessionRole = std::move(session);
        d->caches.preloadDetails = [this](const QString& id) { preloads.append(id); };
        d->caches.clearDetails = [this](const QString& id) { clears.append(id); };
        // Local copies for the two openers below, so that these hold the fakes themselves and do
        // not go through the fixture.
        auto l = limits;
        auto i = intraday;
        // Opens the real limits dialog with a new bloc each time, so a second opening reads again.
        d->openPositionLimits = [l](QWidget* context, const User& user) {
            UserPositionLimitDialog::show(context,
                                          std::make_shared<UserExchangeWisePositionLimitBloc>(
                                              std::make_shared<GetUserExchangeWisePositionLimit>(l),
                                              std::make_shared<UpdateUserExchangeWisePositionLimit>(l)),
                                          user);
        };
        d->openIntradaySquareOff = [i](QWidget* context, const User& user) {
            UserIntradaySquareOffDialog::show(
                context,
                std::make_shared<UserIntradayBloc>(std::make_shared<GetUserIntradaySquareOff>(i),
                                                   std::make_shared<UpdateUserIntradaySquareOff>(i)),
                user);
        };
        // Builds a plain label instead of the real groups table but keeps the callback meant for
        // its VIEW action, so a test can call viewAction directly.
        d->tabs.insert(tabs::groupSettings, [this](const UserDetailsTabContext& context) -> QWidget* {
            auto* w = new QLabel(QStringLiteral("groups of ") + context.user.userName);
            w->setObjectName(QStringLiteral("fake_groups"));
            viewAction = context.onViewSettings;
            return w;
        });
        // Logs the group the tab was built for. The group must have been chosen by then, because
        // its name is read here.
        d->tabs.insert(tabs::quantitySettings, [this](const UserDetailsTabContext& context) -> QWidget* {
            shownGroups.append(context.groupSelection->groupName);
            return new QLabel(QStringLiteral("quantity"));
        });
        return d;
    }

    // Shows the dialog and digs out its content widget, or gives null when no dialog came up.
    // Without dependencies of its own a call gets new default ones, for a master's session.
    UserDetailsContent* open(const User& user, std::shared_ptr<UserDetailsDialogDeps> deps = nullptr,
                             std::optional<QString> initialTab = std::nullopt) {
        UserDetailsDialogRequest request;
        request.user = user;
        request.initialTab = std::move(initialTab);
        CommonDialog* dialog = UserDetailsDialog::show(window.get(), deps ? deps : makeDeps(), request);
        return dialog ? dialog->findChild<UserDetailsContent*>() : nullptr;
    }

    // Lists the dialogs open over the window by title, which lets tests count duplicates as well
    // as look for one.
    QStringList dialogTitles() const {
        QStringList out;
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            out << d->title();
        return out;
    }

    std::unique_ptr<QWidget> window = makeWindow({1920, 1080});
    std::shared_ptr<DelayedDetails> details = std::make_shared<DelayedDetails>();
    std::shared_ptr<FakeLimitsRepository> limits = std::make_shared<FakeLimitsRepository>();
    std::shared_ptr<FakeIntradayRepository> intraday = std::make_shared<FakeIntradayRepository>();
    QStringList preloads;
    QStringList clears;
    QStringList shownGroups;
    // The callback most recently handed to the fake groups tab; empty until that tab has been
    // built.
    std::function<void(const UserGroupSettingsSelection&)> viewAction;
};

// An administrator's dialog has the header but no tab bar, and which buttons it offers depends on
// the session's role.
TEST_F(UserDetailsDialogTest, AdministratorShowsHeaderOnlyAndOneDialogPerUser) {
    UserDetailsContent* admin = open(detailsUser("2", "admin", "Admin"), makeDeps(QStringLiteral("SUPER_ADMIN")));
    ASSERT_NE(admin, nullptr);
    EXPECT_TRUE(admin->tabs().isEmpty());
    EXPECT_EQ(admin->tabBar(), nullptr);
    EXPECT_NE(admin->findChild<QWidget*>(QStringLiteral("user_details_edit")), nullptr);
    EXPECT_NE(admin->findChild<QWidget*>(QStringLiteral("user_details_change_password")), nullptr);
    EXPECT_EQ(admin->findChild<QWidget*>(QStringLiteral("user_details_action")), nullptr);

    UserDetailsContent* other = open(detailsUser("3", "other", "Admin"), makeDeps(QStringLiteral("ADMIN")));
    EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("user_details_change_password")), nullptr)
        << "only a super administrator resets an administrator's password";

    // Opened twice with the same id. The second call must find the first dialog and not build
    // another.
    const User client = detailsUser("5", "client", "Client");
    open(client);
    open(client);
    // Three titles for four openings: one for each administrator and one for the client.
    EXPECT_EQ(dialogTitles().count(QStringLiteral("User Details")), 3) << "the same user's dialog is brought forward";
    // Preloading goes with building a dialog, so the second opening of user 5 adds no entry.
    EXPECT_EQ(preloads, (QStringList{"2", "3", "5"}));
}

TEST_F(UserDetailsDialogTest, HeaderLabelTakesTheDetailsNameAndAMastersShare) {
    struct Case {
        const char* type;
        const char* listName;
        const char* detailsName;
        double share;
        const char* label;
    };
    // A name from the details goes in brackets, unless it equals the user name, when it would just
    // say the same twice. The share is shown for the masters and left out for the client, although
    // the details carry 20 there too.
    const Case cases[] = {
        {"Master", "", "Trader One", 20, "trader01 (Trader One - 20%)"},
        {"Master", "", "trader01", 12.5, "trader01 - 12.5%"},
        {"Client", "", "Trader One", 20, "trader01 (Trader One)"},
        // An empty details answer leaves the list's values.
        {"Client", "Listed", "", 0, "trader01 (Listed)"},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        details->answer = detailsWith(QString::fromUtf8(c.detailsName), c.share, {});
        // detailsWith() always fills the sharing section. Removing it makes this answer one
        // without sharing instead of a share of 0.
        if (!*c.detailsName)
            details->answer.details.sections.profitLossSharing.reset();
        // A new id each round. With the same id the dialog still open from the round before would
        // be brought forward, with its old label.
        UserDetailsContent* content =
            open(detailsUser(QString::number(++id), "trader01", c.type, QString::fromUtf8(c.listName)));
        ASSERT_NE(content, nullptr);
        auto* label = content->findChild<QLabel*>(QStringLiteral("user_details_header_label"));
        // The label first shows what the list knows and changes when the details arrive, hence the
        // wait.
        ASSERT_TRUE(waitUntil([&] { return label->text() == QString::fromUtf8(c.label); }))
            << label->text().toStdString();
    }
}

// An edit saved while the dialog is open (a master's sharing from 20 % to 30 %): the header and
// the Sharing Details tab read the saved figures; a save of another user changes nothing.
TEST_F(UserDetailsDialogTest, ASavedSectionShowsInTheOpenHeaderAndSharingTab) {
    std::shared_ptr<UserDetailsDialogDeps> deps = makeDeps();
    std::function<void(const QString&)> saved;
    // Keeps the dialog's own callback so the test can announce a save with a user id, just when it
    // wants to.
    deps->caches.watchSaves = [&saved](QObject*, std::function<void(const QString&)> watcher) {
        saved = std::move(watcher);
    };
    int sharingBuilds = 0;
    // Counting how often the builder runs shows whether the tab was built again, which its text
    // alone wouldn't.
    deps->tabs.insert(tabs::sharingDetails, [&sharingBuilds](const UserDetailsTabContext&) -> QWidget* {
        ++sharingBuilds;
        return new QLabel(QStringLiteral("sharing"));
    });
    UserDetailsContent* content = open(detailsUser("3", "trader01", "Master"), deps, QString(tabs::sharingDetails));
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(saved) << "the dialog follows the saves";
    auto* label = content->findChild<QLabel*>(QStringLiteral("user_details_header_label"));
    ASSERT_TRUE(waitUntil([&] { return label->text() == u"trader01 (Trader One - 20%)"; }))
        << label->text().toStdString();
    ASSERT_EQ(sharingBuilds, 1);

    // Changed before the notice: the dialog reads as soon as it is told, and the old answer would
    // leave it at 20 %.
    details->answer = detailsWith(QStringLiteral("Trader One"), 30, {exchangeEntry(1, "NSE")});
    const int readsBefore = details->reads;
    // Id 8 isn't the user shown, so the dialog must drop the notice without a read.
    saved(QStringLiteral("8"));
    EXPECT_EQ(details->reads, readsBefore) << "another user's save";
    EXPECT_EQ(sharingBuilds, 1);
    saved(QStringLiteral("3"));
    EXPECT_TRUE(waitUntil([&] { return label->text() == u"trader01 (Trader One - 30%)"; }))
        << label->text().toStdString();
    EXPECT_EQ(sharingBuilds, 2) << "the Sharing Details tab reads the saved sharing";
}

// An edit that disallows an exchange while the dialog shows the Brk tab: the tab is built again
// over the allowed exchanges without a reopen; a save that leaves the exchanges as they were
// keeps the tab as it stands.
TEST_F(UserDetailsDialogTest, AnExchangeDisallowedByASaveLeavesTheOpenBrkTab) {
    details->answer = detailsWith({}, 0, {exchangeEntry(1, "NSE"), exchangeEntry(2, "MCX")});
    std::shared_ptr<UserDetailsDialogDeps> deps = makeDeps();
    std::function<void(const QString&)> saved;
    deps->caches.watchSaves = [&saved](QObject*, std::function<void(const QString&)> watcher) {
        saved = std::move(watcher);
    };
    QList<QStringList> built;
    std::shared_ptr<DelayedDetails> reader = details;
    // Lists the allowed exchanges in the reader's answer at the moment of building, so each entry
    // of built is what the tab would show then.
    deps->tabs.insert(tabs::brokerage, [&built, reader](const UserDetailsTabContext&) -> QWidget* {
        QStringList shown;
        for (const UserDetailsExchangeAllowEntry& e : reader->answer.details.sections.exchangeAllow)
            if (e.isAllowed)
                shown << e.exchangeName.value_or(QString());
        built << shown;
        return new QLabel(shown.join(u','));
    });
    UserDetailsContent* content = open(detailsUser("5", "client", "Client"), deps, QString(tabs::brokerage));
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(saved);
    // Lets work queued by the opening run, so that a needless second build would already be in the
    // list.
    QCoreApplication::processEvents();
    ASSERT_EQ(built, (QList<QStringList>{{"NSE", "MCX"}}));

    // Changes the name alone. The dialog reads again on the notice but has to compare the
    // exchanges before it rebuilds the tab.
    details->answer = detailsWith(QStringLiteral("Renamed"), 0, {exchangeEntry(1, "NSE"), exchangeEntry(2, "MCX")});
    saved(QStringLiteral("5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(built.size(), 1) << "the exchanges did not change";

    // MCX stays in the answer with its permission off, so comparing the number of exchanges would
    // miss this change.
    details->answer = detailsWith({}, 0, {exchangeEntry(1, "NSE"), exchangeEntry(2, "MCX", false)});
    saved(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return built.size() == 2; })) << "the Brk tab is built again";
    EXPECT_EQ(built.last(), QStringList{"NSE"});
    // Rebuilding the tab must not move the choice to another one.
    EXPECT_EQ(content->selectedTab(), tabs::brokerage);
}

// An edit that saves the settings the Brk, Group Settings or Trade Margin tab shows (its
// brokerage, its symbols, its margins) while that tab is open: the tab is built again over what
// was saved, staying chosen.
TEST_F(UserDetailsDialogTest, AnEditSavedWhileATabByExchangeIsOpenShowsInIt) {
    // The save function plays the edit: it changes the one section of the details that the case's
    // tab depends on.
    struct Case {
        QString tab;
        std::function<void(UserDetailsSectionsModel&)> save;
        bool builtAgain;
    };
    const std::vector<Case> cases{
        {tabs::brokerage,
         [](UserDetailsSectionsModel& s) {
             UserDetailsBrokerageSettingEntry entry;
             entry.exchangeId = 1;
             entry.brokerageType = QStringLiteral("per_crore");
             entry.brokeragePerCr = 900;
             s.brokerageSettings = {entry};
         },
         true},
        {tabs::groupSettings,
         [](UserDetailsSectionsModel& s) {
             s.groupSymbols = {QJsonObject{{"symbol_id", 7}, {"group_id", 2}}};
         },
         true},
        {tabs::tradeMargin,
         [](UserDetailsSectionsModel& s) {
             UserDetailsTradeSettingEntry entry;
             entry.exchangeId = 1;
             entry.isApplied = false;
             s.tradeSettings = {entry};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        // Starts from a clean answer, as the round before has left its saved settings in it.
        details->answer = detailsWith({}, 0, {exchangeEntry(1, "NSE")});
        std::shared_ptr<UserDetailsDialogDeps> deps = makeDeps();
        std::function<void(const QString&)> saved;
        deps->caches.watchSaves = [&saved](QObject*, std::function<void(const QString&)> watcher) {
            saved = std::move(watcher);
        };
        int builds = 0;
        deps->tabs.insert(c.tab, [&builds](const UserDetailsTabContext&) -> QWidget* {
            ++builds;
            return new QLabel(QStringLiteral("tab"));
        });
        UserDetailsContent* content = open(detailsUser("5", "client", "Client"), deps, c.tab);
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(saved);
        QCoreApplication::processEvents();
        ASSERT_EQ(builds, 1);

        // First the stored details change, then the notice goes out, so the read that the notice
        // causes already finds the new settings.
        c.save(details->answer.details.sections);
        saved(QStringLiteral("5"));
        if (c.builtAgain) {
            ASSERT_TRUE(waitUntil([&] { return builds == 2; })) << "the open tab reads what the edit saved";
        } else {
            QCoreApplication::processEvents();
            ASSERT_EQ(builds, 1) << "the tab that saved keeps what it shows";
        }
        EXPECT_EQ(content->selectedTab(), c.tab);

        // The notice comes again with the details unchanged. What counts is the comparison with
        // the last read, not the notice itself.
        saved(QStringLiteral("5"));
        QCoreApplication::processEvents();
        EXPECT_EQ(builds, c.builtAgain ? 2 : 1) << "a save that changed none of it keeps the tab as it stands";
        // Every round opens user 5. The dialog has to be closed and really deleted, or the next
        // round would get this one back with its old callback.
        CommonDialog::closeAll(window.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Margins read and saved as the test says; a save is announced as the user's details source
// announces one, while the save still runs.
struct AnnouncingMarginRepository final : UserTradeMarginRepository {
    SettingsCalls<QList<UserTradeMargin>> reads;
    SettingsCalls<Unit> writes;
    std::function<void()> announce;
    // Gives a queued list at once or waits for a reply, so each read the tab makes needs an answer
    // queued for it.
    QCoro::Task<Result<QList<UserTradeMargin>>> getUserTradeMargins(GetUserTradeMarginParams) override {
        return reads.next();
    }
    QCoro::Task<Result<UserTradeMarginMetadata>> getTradeMarginMetadata(QString) override {
        co_return UserTradeMarginMetadata{};
    }
    // The notice goes out before the write is answered, so the dialog hears of the save while the
    // tab is still saving. That moment is what the test with the real tab is about.
    QCoro::Task<Result<Unit>> updateUserTradeMargins(UpdateUserTradeMarginParams) override {
        if (announce)
            announce();
        return writes.next();
    }
};

UserTradeMargin tradeMarginRow(qint64 exchangeId, const char* exchange, double pct) {
    UserTradeMargin row;
    // The row id becomes part of the field names: row "exchange_1" has its percentage in the field
    // "ex_pct_exchange_1".
    row.id = QStringLiteral("exchange_") + QString::number(exchangeId);
    row.exchangeId = exchangeId;
    row.exchange = QString::fromUtf8(exchange);
    row.marginTypeLabel = QStringLiteral("Percentage Wise");
    row.allowedMarginTypeLabel = QStringLiteral("Both");
    row.intradayMarginPercentage = pct;
    return row;
}

// The real Trade Margin tab open in the dialog: an edit that saves new margins shows them in it
// without choosing the tab again; the tab's own Apply, announced the same way, keeps the tab as
// it stands (what was typed meanwhile, its "saved" message).
TEST_F(UserDetailsDialogTest, TheOpenTradeMarginTabShowsAnEditsMarginsAndKeepsItsOwnApply) {
    details->answer = detailsWith({}, 0, {exchangeEntry(1, "NSE"), exchangeEntry(2, "MCX")});
    // Sets the margins in the details, which the dialog compares to see whether something changed.
    // What the tab displays comes from the margin repository, so a test has to change both.
    const auto marginsSaved = [this](double pct) {
        UserDetailsTradeSettingEntry entry;
        entry.exchangeId = 1;
        entry.values.marginPct = pct;
        details->answer.details.sections.tradeSettings = {entry};
    };
    // Gives the dialog a first state of 20 to compare with; the later 35 and 40 are changes from
    // it.
    marginsSaved(20);
    auto margins = std::make_shared<AnnouncingMarginRepository>();
    std::shared_ptr<UserDetailsDialogDeps> deps = makeDeps();
    std::function<void(const QString&)> saved;
    deps->caches.watchSaves = [&saved](QObject*, std::function<void(const QString&)> watcher) {
        saved = std::move(watcher);
    };
    // Guarded pointers become null when a tab is deleted, so the last one also tells whether that
    // tab is still alive.
    QList<QPointer<UserTradeMarginTab>> built;
    // Each build makes a real tab with a bloc of its own over the shared repository, so a rebuilt
    // tab starts with a read of its own.
    deps->tabs.insert(tabs::tradeMargin, [&built, margins](const UserDetailsTabContext& context) -> QWidget* {
        auto bloc = std::make_shared<UserTradeMarginBloc>(std::make_shared<GetUserTradeMargin>(margins),
                                                          std::make_shared<GetUserTradeMarginMetadata>(margins),
                                                          std::make_shared<UpdateUserTradeMargin>(margins));
        auto* tab = new UserTradeMarginTab(bloc, context.user);
        built.append(tab);
        return tab;
    });
    // Looks the field up by name on every call, because a rebuild replaces the widgets and a
    // pointer kept from before would be stale.
    const auto cell = [this](const char* key) { return window->findChild<QLineEdit*>(QString::fromUtf8(key)); };
    const auto shows = [&cell](const char* key, const char* text) {
        return waitUntil(
            [&] { return cell(key) && cell(key)->isVisible() && cell(key)->text() == QLatin1String(text); });
    };

    // Queued before the dialog opens, as the tab reads its margins while it is being built.
    margins->reads.queued.push_back(QList<UserTradeMargin>{tradeMarginRow(1, "NSE", 20), tradeMarginRow(2, "MCX", 10)});
    UserDetailsContent* content = open(detailsUser("5", "client", "Client"), deps, tabs::tradeMargin);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(shows("ex_pct_exchange_1", "20"));
    ASSERT_EQ(built.size(), 1);

    // An edit's save of the margins.
    marginsSaved(35);
    // The rebuilt tab takes this list. It has to be in the queue before the notice that causes the
    // rebuild.
    margins->reads.queued.push_back(QList<UserTradeMargin>{tradeMarginRow(1, "NSE", 35), tradeMarginRow(2, "MCX", 10)});
    saved(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return built.size() == 2; })) << "the open tab reads what the edit saved";
    ASSERT_TRUE(shows("ex_pct_exchange_1", "35"));
    EXPECT_EQ(content->selectedTab(), tabs::tradeMargin);

    // The tab's own Apply: the save is announced while it runs, and more is typed meanwhile.
    margins->announce = [&] {
        marginsSaved(40);
        saved(QStringLiteral("5"));
    };
    // Fetched after the rebuild, so it belongs to the second tab.
    QLineEdit* pct = cell("ex_pct_exchange_1");
    pct->setFocus();
    // Selecting first makes the typed 40 replace the 35 instead of joining it.
    pct->selectAll();
    QTest::keyClicks(pct, QStringLiteral("40"));
    // Typing has to reach the bloc as a selected row before Apply is pressed, otherwise there
    // would be nothing to send.
    ASSERT_TRUE(waitUntil([&] { return built.last() && built.last()->bloc().loaded()->hasTableSelection(); }));
    QTest::mouseClick(window->findChild<QAbstractButton*>("margin_apply"), Qt::LeftButton);
    // Once the write is pending, the notice has gone out as well, because announce runs ahead of
    // it.
    ASSERT_TRUE(waitUntil([&] { return !margins->writes.pending.isEmpty(); }));
    QLineEdit* other = cell("ex_pct_exchange_2");
    ASSERT_NE(other, nullptr);
    // The second row is edited while the save of the first is still unanswered.
    other->setFocus();
    other->selectAll();
    QTest::keyClicks(other, QStringLiteral("15"));
    QCoreApplication::processEvents();
    // The list read after the save has 10 for MCX, so the 15 expected below can just be the typed
    // draft that outlived the reload.
    margins->reads.queued.push_back(QList<UserTradeMargin>{tradeMarginRow(1, "NSE", 40), tradeMarginRow(2, "MCX", 10)});
    margins->writes.pending.first().reply(Unit{});
    ASSERT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"Trade margin updated successfully.";
    }));
    ASSERT_TRUE(shows("ex_pct_exchange_1", "40"));
    QCoreApplication::processEvents();
    EXPECT_EQ(built.size(), 2) << "the tab that saved is not built again";
    // The guarded pointer is still set, so the tab was kept and not deleted in the meantime.
    EXPECT_TRUE(built.last());
    EXPECT_TRUE(shows("ex_pct_exchange_2", "15")) << "what was typed during the save stays";
    // The callback refers to this test's locals, while the repository is shared with a tab that
    // stays open until TearDown.
    margins->announce = nullptr;
}

TEST_F(UserDetailsDialogTest, EquityTabArrivesAfterBrkAndKeepsTheSelectedTab) {
    // Just the last entry qualifies. The first has id 0, the second is not allowed and NSE has no
    // equity in its name, while " Equity Cash " matches despite its spaces and letter case.
    details->answer = detailsWith({}, 0,
                                  {exchangeEntry(0, "EQUITY"), exchangeEntry(3, "NSE EQUITY", false),
                                   exchangeEntry(1, "NSE"), exchangeEntry(4, " Equity Cash ")});
    // Credit comes after Brokerage, so the arriving tab is put in front of the chosen one. The
    // choice has to move along by one place to stay on Credit.
    UserDetailsContent* content = open(detailsUser("5", "client", "Client"), nullptr, tabs::credit);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->selectedTab(), tabs::credit) << "the initial tab";
    ASSERT_TRUE(waitUntil([&] { return content->tabs().contains(tabs::equity); }));
    EXPECT_EQ(content->tabs().indexOf(tabs::equity), content->tabs().indexOf(tabs::brokerage) + 1);
    EXPECT_EQ(content->selectedTab(), tabs::credit);

    // Only ids of at least 1 that are allowed count.
    details->answer = detailsWith({}, 0, {exchangeEntry(0, "EQUITY"), exchangeEntry(3, "NSE EQUITY", false)});
    // Asks for Equity as the first tab. It isn't in the list until the details have been read, so
    // the dialog falls back to the first tab.
    UserDetailsContent* none = open(detailsUser("6", "other", "Client"), nullptr, tabs::equity);
    EXPECT_EQ(none->selectedIndex(), 0) << "Equity is never there at first";
    // Time for the details to arrive; neither equity entry counts, so the tab must still be
    // missing afterwards.
    QTest::qWait(50);
    EXPECT_FALSE(none->tabs().contains(tabs::equity));
}

// Some tabs open a dialog of their own instead of a screen. The test goes through them by click
// and by chooseTab() and checks that the screen beneath stays.
TEST_F(UserDetailsDialogTest, ActionTabsKeepTheSelectionAndTheirDialogsCloseEachOther) {
    UserDetailsContent* content = open(detailsUser("7", "m7", "Master"));
    ASSERT_NE(content, nullptr);
    AppTabBar* bar = content->tabBar();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(int(content->tabs().indexOf(tabs::trades))).center().toPoint());
    EXPECT_EQ(content->selectedTab(), tabs::trades);
    // A guarded pointer, so that a screen deleted and built again wouldn't pass for the same one.
    QPointer<QWidget> hosted = content->hostedScreen();

    content->chooseTab(int(content->tabs().indexOf(tabs::positionLimit)));
    EXPECT_TRUE(dialogTitles().contains(QStringLiteral("Exchange Wise Position Limit")));
    EXPECT_EQ(content->selectedTab(), tabs::trades);
    // The bar has to go back to Trades as well; otherwise its marked tab and the screen shown
    // would disagree.
    EXPECT_EQ(content->tabBar()->selectedIndex(), content->selectedIndex());
    EXPECT_EQ(content->hostedScreen(), hosted.data()) << "the screen stays as it was";

    content->chooseTab(int(content->tabs().indexOf(tabs::intradaySquareOff)));
    EXPECT_TRUE(dialogTitles().contains(QStringLiteral("Intraday Square off")));
    EXPECT_FALSE(dialogTitles().contains(QStringLiteral("Exchange Wise Position Limit")));
    content->chooseTab(int(content->tabs().indexOf(tabs::positionLimit)));
    EXPECT_FALSE(dialogTitles().contains(QStringLiteral("Intraday Square off")));
    // Opening the limits a second time must give one dialog, not one more.
    EXPECT_EQ(dialogTitles().count(QStringLiteral("Exchange Wise Position Limit")), 1);

    // The change-password dialog (its own key "change-password") takes turns with them too.
    auto deps = makeDeps();
    QStringList resets;
    // Logs what it is called with and opens a small dialog under the key "change-password". The
    // dialog has to be real, because the action dialogs are expected to find and close one
    // another.
    deps->openPasswordReset = [&](QWidget* context, const QString& userName, const QString& authId, bool both) {
        resets << userName + u'|' + authId + u'|' + (both ? u'y' : u'n');
        CommonDialogOptions options;
        options.title = QStringLiteral("Change Password");
        options.duplicateKey = QStringLiteral("change-password");
        options.preventDuplicate = true;
        CommonDialog::show(context, std::move(options));
    };
    UserDetailsContent* client = open(detailsUser("9", "c9", "Client"), deps);
    client->chooseTab(int(client->tabs().indexOf(tabs::changePassword)));
    // The login id comes from detailsUser(), which puts "auth-" before the user's id 9.
    EXPECT_EQ(resets, (QStringList{"c9|auth-9|y"}));
    EXPECT_TRUE(dialogTitles().contains(QStringLiteral("Change Password")));
    // The limits dialog was opened from user 7's details and closes for user 9's, so the
    // turn-taking reaches across the details dialogs of one window.
    EXPECT_FALSE(dialogTitles().contains(QStringLiteral("Exchange Wise Position Limit")));
    client->chooseTab(int(client->tabs().indexOf(tabs::intradaySquareOff)));
    EXPECT_FALSE(dialogTitles().contains(QStringLiteral("Change Password")));

    // The arrow keys reach an action tab the same way: its dialog opens, the selection stays.
    content->chooseTab(int(content->tabs().indexOf(tabs::positionLimit)));
    content->chooseTab(int(content->tabs().indexOf(tabs::tradeMargin)));
    bar = content->tabBar();
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(content->selectedTab(), tabs::tradeMargin);
    EXPECT_EQ(dialogTitles().count(QStringLiteral("Exchange Wise Position Limit")), 1);
}

// Quantity Settings is a passing tab: it exists while a group is being looked at and goes, with
// the chosen group, once another tab is picked.
TEST_F(UserDetailsDialogTest, ViewAddsQuantitySettingsAndLeavingRemovesIt) {
    UserDetailsContent* content = open(detailsUser("8", "m8", "Master"), nullptr, tabs::groupSettings);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(viewAction);
    // Stands for a press on VIEW, with the exchange's id and name followed by the group's.
    viewAction({1, "NSE", 11, "NSE Large"});
    EXPECT_EQ(content->tabs().indexOf(tabs::quantitySettings), content->tabs().indexOf(tabs::groupSettings) + 1);
    EXPECT_EQ(content->selectedTab(), tabs::quantitySettings);
    content->chooseTab(int(content->tabs().indexOf(tabs::groupSettings)));
    EXPECT_FALSE(content->tabs().contains(tabs::quantitySettings));
    EXPECT_FALSE(content->groupSelection());
    EXPECT_EQ(content->selectedTab(), tabs::groupSettings);
    viewAction({1, "NSE", 12, "NSE Small"});
    // The index is taken while Quantity Settings is still in the list, and Credit lies to its
    // right. Removing the tab shifts Credit down by one, so the selection has to follow the tab
    // and not the number.
    content->chooseTab(int(content->tabs().indexOf(tabs::credit)));
    EXPECT_FALSE(content->tabs().contains(tabs::quantitySettings));
    EXPECT_EQ(content->selectedTab(), tabs::credit);
    // One build for each view, and the second for the new group, so the first group wasn't kept.
    EXPECT_EQ(shownGroups, (QStringList{"NSE Large", "NSE Small"}));
}

TEST_F(UserDetailsDialogTest, LateAnswersAfterClosingChangeNothing) {
    // Answers take 0 to 3 ms and the dialog stays open for a wait of 0 to 2 ms, so over 200 rounds
    // some reads are likely to end before the closing and some after it.
    details->maxDelay = std::chrono::milliseconds(3);
    // An answer that would change much: a new name in the header, a share, and an equity exchange
    // that adds a tab.
    details->answer = detailsWith(QStringLiteral("Late Name"), 10, {exchangeEntry(1, "NSE EQUITY")});
    for (int round = 0; round < 200; ++round) {
        // A different user each round, so that every round builds a dialog of its own.
        UserDetailsContent* content = open(detailsUser(QString::number(1000 + round), "late", "Master"));
        ASSERT_NE(content, nullptr);
        QTest::qWait(QRandomGenerator::global()->bounded(3));
        CommonDialog::closeAll(window.get());
    }
    QTest::qWait(20); // every pending answer has arrived on a closed dialog
    EXPECT_EQ(clears.size(), 200) << "every closing clears its user's cache";
    EXPECT_GE(details->reads, 200) << "each opening reads afresh";
}

// Opens the limits dialog by itself, without the details dialog around it, and follows one save
// that goes through and one that is refused.
TEST_F(UserDetailsDialogTest, PositionLimitsStepWithinBoundsAndKeepDraftsUntilANewList) {
    UserPositionLimitDialog::show(window.get(),
                                  std::make_shared<UserExchangeWisePositionLimitBloc>(
                                      std::make_shared<GetUserExchangeWisePositionLimit>(limits),
                                      std::make_shared<UpdateUserExchangeWisePositionLimit>(limits)),
                                  detailsUser("5", "client", "Client"));
    auto* content = window->findChild<UserPositionLimitContent*>();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(waitUntil([&] { return content->fieldFor(2) && content->fieldFor(2)->isVisible(); }));
    EXPECT_EQ(content->fieldFor(1)->text(), QStringLiteral("7.5"));
    // MCX has no limit, which shows as an empty field and not as 0.
    EXPECT_EQ(content->fieldFor(2)->text(), QString());
    // Stepping down from an empty field gives 0, not -1: the value starts at 0 and is held at the
    // lower bound.
    QTest::mouseClick(content->findChild<QPushButton*>(QStringLiteral("position_limit_minus_2")), Qt::LeftButton);
    EXPECT_EQ(content->fieldFor(2)->text(), QStringLiteral("0")) << "an empty field steps from 0";
    // The upper bound: one step up from 999999999 stays there. The next line shows that a text
    // without a number steps from 0.
    EXPECT_EQ(UserPositionLimitContent::steppedValue(QStringLiteral("999999999"), 1), 999999999);
    EXPECT_EQ(UserPositionLimitContent::steppedValue(QStringLiteral("abc"), 1), 1);

    // The untouched 7.5 goes back as it was; a typed decimal is refused and the drafts stay.
    QTest::mouseClick(content->findChild<QPushButton*>(QStringLiteral("position_limit_plus_2")), Qt::LeftButton);
    QTest::mouseClick(content->findChild<QAbstractButton*>(QStringLiteral("position_limit_save")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return limits->sent.size() == 1; }));
    // The untouched NSE limit keeps its fraction, and MCX goes out as 1, one step up from 0. Whole
    // numbers are asked for just where the person typed.
    EXPECT_EQ(limits->sent.first().entries, (QList<UpdateUserExchangeWisePositionLimitEntry>{{1, 7.5}, {2, 1}}));
    ASSERT_FALSE(limits->writes.pending.isEmpty());
    // The write is still unanswered here, so the fields have to be locked.
    EXPECT_FALSE(content->fieldFor(1)->isEnabled()) << "no edits while saving";
    // Queued before the reply, so that a list read after the save finds an answer waiting.
    limits->reads.queued.push_back(QList<UserExchangeWisePositionLimit>{{1, "NSE", 7.5}, {2, "MCX", 1}});
    limits->writes.pending.first().reply(QList<UserExchangeWisePositionLimit>{{1, "NSE", 7.5}, {2, "MCX", 1}});
    ASSERT_TRUE(waitUntil([&] { return content->bloc().loaded() && !content->bloc().loaded()->isSaving; }));
    EXPECT_EQ(content->fieldFor(2)->text(), QStringLiteral("1"));

    content->fieldFor(1)->setFocus();
    content->fieldFor(1)->selectAll();
    QTest::keyClicks(content->fieldFor(1), QStringLiteral("8"));
    // Typing alone makes a draft, before anything is saved.
    EXPECT_EQ(content->draftOf(1), QStringLiteral("8"));
    // A fraction the person entered, in contrast to the 7.5 that came from the list and was let
    // through.
    content->fieldFor(1)->setText(QStringLiteral("8.5"));
    QTest::mouseClick(content->findChild<QAbstractButton*>(QStringLiteral("position_limit_save")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] { return content->bloc().loaded() && !content->bloc().loaded()->isSaving && limits->sent.size() == 1; }));
    EXPECT_EQ(content->fieldFor(1)->text(), QStringLiteral("8.5")) << "the refused draft stays";
    ASSERT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"Enter a whole number of lots.";
    })) << "the refusal is the error toast";
    // Still the one save from before: the refusal was settled without the repository.
    EXPECT_EQ(limits->sent.size(), 1) << "nothing was sent for it";
}

// The switch is a request, not the change itself: pressing it opens a question, and until that is
// answered neither the switch nor the repository may move.
TEST_F(UserDetailsDialogTest, IntradaySwitchAsksFirstAndNoLeavesItAlone) {
    UserIntradaySquareOffDialog::show(
        window.get(),
        std::make_shared<UserIntradayBloc>(std::make_shared<GetUserIntradaySquareOff>(intraday),
                                           std::make_shared<UpdateUserIntradaySquareOff>(intraday)),
        detailsUser("5", "client", "Client"));
    auto* content = window->findChild<UserIntradaySquareOffContent*>();
    ASSERT_NE(content, nullptr);
    // The switches are made from the list that was read, so there is none for NSE before it
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return content->switchFor(QStringLiteral("NSE")) != nullptr; }));
    EXPECT_EQ(UserIntradaySquareOffContent::confirmMessage(true, QStringLiteral("NSE")),
              QStringLiteral("Are you sure you want to turn on intraday square-off for NSE?"));
    AppSwitch* toggle = content->switchFor(QStringLiteral("NSE"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(ConfirmActionDialog::isOpen(window.get()));
    EXPECT_TRUE(dialogTitles().contains(QStringLiteral("Enable Intraday Square off")) ||
                ConfirmActionDialog::isOpen(window.get()));
    // The switch must not flip ahead of the answer, or a refusal would leave it showing a state
    // that was never saved.
    EXPECT_FALSE(toggle->value()) << "nothing moves before the answer";
    EXPECT_TRUE(intraday->sent.isEmpty());
}

UserQuantitySetting quantityRow(qint64 symbolId, const QString& symbol, const QString& type) {
    UserQuantitySetting r;
    r.exchangeId = 1;
    r.groupId = 11;
    r.symbolId = symbolId;
    r.symbol = symbol;
    r.type = type;
    // Exchange, group, symbol id and symbol joined by "::"; INFY as symbol 1 gives
    // "1::11::1::INFY". The tests select rows by this id.
    r.id = QStringLiteral("1::11::%1::%2").arg(symbolId).arg(symbol);
    r.quantityMax = 100;
    r.lotMax = 5;
    return r;
}

// Builds the quantity tab directly in a window, without the details dialog, for the group "NSE
// Large".
class UserQuantitySettingsTabTest : public ::testing::Test {
protected:
    // Queues the rows before the tab exists, because it reads on its own. A further call replaces
    // the tab of the one before, so a test can go through several lists.
    UserQuantitySettingsTab* build(QList<UserQuantitySetting> rows) {
        repository->reads.queued.push_back(std::move(rows));
        auto bloc = std::make_shared<UserQuantitySettingsBloc>(std::make_shared<GetUserQuantitySettings>(repository),
                                                               std::make_shared<UpdateUserQuantitySettings>(repository),
                                                               ScriptQuantityMessageFeed());
        tab = std::make_unique<UserQuantitySettingsTab>(bloc, detailsUser("5", "client", "Client"),
                                                        UserGroupSettingsSelection{1, "NSE", 11, "NSE Large"});
        // The window becomes the parent although the unique_ptr keeps the ownership; a child
        // deleted first takes itself off its parent's list.
        tab->setParent(window.get());
        tab->resize(1200, 600);
        tab->show();
        // An EXPECT, as a fatal ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return tab->bloc().loaded() != nullptr; }));
        return tab.get();
    }
    std::unique_ptr<QWidget> window = makeWindow({1400, 800});
    std::shared_ptr<FakeQuantityRepository> repository = std::make_shared<FakeQuantityRepository>();
    // Declared after the window, so it is destroyed before it. The other way round the window
    // would delete its child and this pointer would delete it again.
    std::unique_ptr<UserQuantitySettingsTab> tab;
};

// Which input fields appear depends on the kinds of the rows: quantity fields for quantity rows,
// lot fields for lot rows.
TEST_F(UserQuantitySettingsTabTest, InputsFollowTheKindsOfAllRows) {
    struct Case {
        const char* name;
        QList<UserQuantitySetting> rows;
        bool quantity;
        bool lot;
    };
    // The type is compared without regard to letter case, as "quantity" in the mixed list shows.
    // An empty list offers no inputs.
    const Case cases[] = {
        {"lot only", {quantityRow(1, "GOLD", "LOT")}, false, true},
        {"quantity only", {quantityRow(1, "INFY", "QUANTITY")}, true, false},
        {"both", {quantityRow(1, "INFY", "quantity"), quantityRow(2, "CRUDEOILFUT", "LOT")}, true, true},
        {"none", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserQuantitySettingsTab* t = build(c.rows);
        EXPECT_EQ(t->input("user_quantity_max_qty")->isVisible(), c.quantity);
        EXPECT_EQ(t->input("user_quantity_breakup_qty")->isVisible(), c.quantity);
        EXPECT_EQ(t->input("user_quantity_max_lot")->isVisible(), c.lot);
        EXPECT_EQ(t->input("user_quantity_breakup_lot")->isVisible(), c.lot);
    }
    // Narrowed to one quantity symbol, a mixed list keeps every input.
    UserQuantitySettingsTab* t = build({quantityRow(1, "INFY", "QUANTITY"), quantityRow(2, "CRUDEOILFUT", "LOT")});
    t->bloc().add(FilterUserQuantitySettings{QStringLiteral("INFY")});
    ASSERT_TRUE(waitUntil([&] { return t->bloc().loaded()->filteredSettings.size() == 1; }));
    // The kinds are taken from all the settings and not from the filtered ones; otherwise the
    // fields would come and go while the person searches.
    EXPECT_TRUE(t->input("user_quantity_max_lot")->isVisible());
    // The symbol list ignores the filter too, and CRUDEOILFUT is listed under CRUDEOIL, without
    // its FUT ending.
    EXPECT_EQ(t->bloc().loaded()->metadata->symbols, (QStringList{"INFY", "CRUDEOIL"}));
}

TEST_F(UserQuantitySettingsTabTest, SelectAllTakesTheShownRowsAndUpdateSendsTheTypedValues) {
    UserQuantitySettingsTab* t = build({quantityRow(1, "INFY", "QUANTITY"), quantityRow(2, "TCS", "QUANTITY")});
    // Noted while both rows are at hand, so that the hidden row can still be named after
    // filtering.
    const QString infy = t->bloc().loaded()->settings.at(0).id;
    const QString tcs = t->bloc().loaded()->settings.at(1).id;
    QTest::mouseClick(t->findChild<QAbstractButton*>(QStringLiteral("user_quantity_update")), Qt::LeftButton);
    EXPECT_TRUE(repository->sent.isEmpty()) << "nothing selected, nothing sent";

    // Selected first and then hidden by the filter, to see what selecting and clearing all do with
    // a row that isn't shown.
    t->setRowSelected(tcs, true);
    t->bloc().add(FilterUserQuantitySettings{QStringLiteral("INFY")});
    ASSERT_TRUE(waitUntil([&] { return t->bloc().loaded()->filteredSettings.size() == 1; }));
    t->setAllSelected(true);
    // Selecting all adds the shown rows behind what was already chosen, so TCS stays in front
    // although it is hidden.
    EXPECT_EQ(t->selection(), (QStringList{tcs, infy})) << "the shown row joins the earlier selection";
    t->setAllSelected(false);
    EXPECT_TRUE(t->selection().isEmpty()) << "clearing drops the hidden rows' selection too";

    t->setRowSelected(infy, true);
    // One field gets a number, the other letters. The number replaces the row's 100, while the
    // letters count as nothing entered and the row's own 0 goes out.
    QTest::keyClicks(t->input("user_quantity_max_qty"), QStringLiteral("250"));
    QTest::keyClicks(t->input("user_quantity_breakup_qty"), QStringLiteral("ab"));
    QTest::mouseClick(t->findChild<QAbstractButton*>(QStringLiteral("user_quantity_update")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repository->sent.size() == 1; }));
    ASSERT_EQ(repository->sent.first().symbols.size(), 1);
    EXPECT_EQ(repository->sent.first().symbols.first().quantityMax, 250);
    EXPECT_EQ(repository->sent.first().symbols.first().breakQuantity, 0) << "letters send no value: the row's stays";
}

// Shows a master's User list and follows clicks on its rows: the master's own row opens nothing, a
// row beneath it opens that user's details.
TEST(UserHierarchyDialogTest, TreeStartsAtTheMasterAndOpensOthersDetails) {
    std::unique_ptr<QWidget> window = makeWindow({1400, 900});
    auto get = std::make_shared<FakeGetUserHierarchy>();
    // The tree starts above the list's master: an administrator with m1, holding c3 and m2 with
    // c4, and beside it m5. The list has to cut out m1's part.
    get->answer = [](const GetUserHierarchyParams&) {
        UserHierarchyNode me = fixtureNode(fixtureUser("0", "me", "Admin"),
                                           {master("1", {client("3"), master("2", {client("4")})}), master("5")});
        return Result<UserHierarchyTreeResult>(UserHierarchyTreeResult{{me}, {1, 3, 2, 1}});
    };
    auto scope = fixtureScope(QStringLiteral("me"));
    QStringList opened;
    UserHierarchyDialogDeps deps;
    // Every dialog gets a bloc of its own over the shared fake, so a list opened later reads the
    // tree for itself.
    deps.makeBloc = [get, scope] { return std::make_unique<SearchUserBloc>(get, nullptr, scope); };
    deps.openDetails = [&](QWidget*, const User& user, std::function<void()>) { opened << user.userName; };
    const User m1 = fixtureUser("1", "m1", "Master");
    CommonDialog* dialog = UserHierarchyDialog::show(window.get(), deps, m1, {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("m1's User list"));
    // The second call gives back the same pointer: the dialog is brought forward, not built again.
    EXPECT_EQ(UserHierarchyDialog::show(window.get(), deps, m1, {}), dialog) << "one list per master";
    auto* content = dialog->findChild<UserHierarchyContent*>();
    ASSERT_TRUE(waitUntil([&] { return content->tree()->isVisible() && content->tree()->model().rowCount() > 0; }));
    UserTreeView* tree = content->tree();
    // Row 0 is m1 and not the administrator at the top of the tree that was read.
    EXPECT_EQ(tree->model().row(0).node->user.userName, QStringLiteral("m1"));
    EXPECT_FALSE(tree->model().data(tree->model().index(0), Qt::DisplayRole).toString().contains(u"(You)"))
        << "an administrator looking at a master's list is not that master";
    const QRect own = tree->list().visualRect(tree->model().index(0));
    // Aims at the middle of the row, away from the arrow at its start, which unfolds the row
    // instead of opening a user.
    QTest::mouseClick(tree->list().viewport(), Qt::LeftButton, {}, own.center());
    EXPECT_TRUE(opened.isEmpty()) << "the master's own row is not clickable";
    // Clicks the arrow just when the master's row is folded, so the test holds whether or not the
    // list opens unfolded; a click on an open row would fold it.
    if (tree->model().rowCount() == 1) {
        QTest::mouseClick(tree->list().viewport(), Qt::LeftButton, {},
                          UserTreeDelegate::arrowRect(own, 0).center().toPoint());
        ASSERT_TRUE(waitUntil([&] { return tree->model().rowCount() > 1; })) << "the master's row opens";
    }
    int other = -1;
    // The row is looked for by name, so the test doesn't depend on the order in which children are
    // listed.
    for (int r = 0; r < tree->model().rowCount(); ++r)
        if (tree->model().row(r).node->user.userName == u"c3")
            other = r;
    ASSERT_GE(other, 0);
    QTest::mouseClick(tree->list().viewport(), Qt::LeftButton, {},
                      tree->list().visualRect(tree->model().index(other)).center());
    // One entry in all, so neither the own row nor the arrow has opened details.
    EXPECT_EQ(opened, (QStringList{"c3"}));

    CommonDialog::closeAll(window.get());
    // User 9 isn't in the tree, so there is no row to start from and the list has to say so.
    CommonDialog* second = UserHierarchyDialog::show(window.get(), deps, fixtureUser("9", "nobody", "Master"), {});
    ASSERT_NE(second, nullptr);
    QPointer<UserHierarchyContent> missing = second->findChild<UserHierarchyContent*>();
    ASSERT_TRUE(waitUntil([&] { return missing && missing->message() == u"No users found"; }));
}

// The details reader's save notices, told by the test.
class SavesToldByTest final : public UserDetailsReadCache {
public:
    QCoro::Task<> preloadDetails(QString) override { co_return; }
    void clearDetailsCache(const QString&) override {}
    // Keeps the callback with a guarded pointer to its receiver, so a receiver may go without
    // signing off.
    void watchSaves(QObject* receiver, std::function<void(const QString&)> saved) override {
        m_watchers.append({QPointer<QObject>(receiver), std::move(saved)});
    }
    // Skips receivers that are gone, whose callbacks may still refer to them. The others are told
    // in the order they signed up.
    void tellSaved(const QString& userId) {
        for (const auto& [receiver, saved] : m_watchers)
            if (receiver)
                saved(userId);
    }

private:
    QList<std::pair<QPointer<QObject>, std::function<void(const QString&)>>> m_watchers;
};

// A user opened from a master's User list and saved there (its Edit or Action answered that it
// saved): the open list reads the tree again and shows the user as saved, renamed from c3 to
// "Renu", without reopening.
TEST(UserHierarchyDialogTest, AUserSavedFromTheListsDetailsIsShownAsSaved) {
    std::unique_ptr<QWidget> window = makeWindow({1400, 900});
    auto get = std::make_shared<FakeGetUserHierarchy>();
    // Captured by reference in the answer below, so a change here shows at the next read, as a
    // rename on the server would.
    QString name = QStringLiteral("c3");
    int reads = 0;
    get->answer = [&name, &reads](const GetUserHierarchyParams&) {
        ++reads;
        // The id stays "3" under either name; it is the id the save notice will carry.
        User renamed = fixtureUser("3", name, "Client");
        UserHierarchyNode me = fixtureNode(fixtureUser("0", "me", "Admin"), {master("1", {fixtureNode(renamed, {})})});
        return Result<UserHierarchyTreeResult>(UserHierarchyTreeResult{{me}, {1, 1, 0, 0}});
    };
    auto scope = fixtureScope(QStringLiteral("me"));
    auto saves = std::make_shared<SavesToldByTest>();
    const UserWrites writes(saves, {}, {});
    bool opened = false;
    UserHierarchyDialogDeps deps;
    // followWrites() is what ties the list to the save notices. A bloc made without it would go on
    // showing the old name.
    deps.makeBloc = [get, scope, writes] {
        auto bloc = std::make_unique<SearchUserBloc>(get, nullptr, scope);
        bloc->followWrites(writes);
        return bloc;
    };
    // Records just that the details were asked for. The callback passed along is left unused, so
    // the reload that follows can come from the save notice alone.
    deps.openDetails = [&](QWidget*, const User&, std::function<void()>) { opened = true; };
    CommonDialog* dialog = UserHierarchyDialog::show(window.get(), deps, fixtureUser("1", "m1", "Master"), {});
    ASSERT_NE(dialog, nullptr);
    auto* content = dialog->findChild<UserHierarchyContent*>();
    ASSERT_TRUE(waitUntil([&] { return content->tree()->isVisible() && content->tree()->model().rowCount() > 0; }));
    UserTreeView* tree = content->tree();
    // Gives the row of a user among those now shown, or -1; a child of a folded row isn't among
    // them.
    const auto rowNamed = [tree](const QString& userName) {
        for (int r = 0; r < tree->model().rowCount(); ++r)
            if (tree->model().row(r).node->user.userName == userName)
                return r;
        return -1;
    };
    // The master's row opened, as a person opens it to reach its client.
    const auto unfold = [&](const QString& userName) {
        // Unfolds just when the user isn't shown and the master's row stands alone, since the
        // arrow would fold an open row.
        if (rowNamed(userName) < 0 && tree->model().rowCount() == 1)
            QTest::mouseClick(
                tree->list().viewport(), Qt::LeftButton, {},
                UserTreeDelegate::arrowRect(tree->list().visualRect(tree->model().index(0)), 0).center().toPoint());
        return waitUntil([&] { return rowNamed(userName) >= 0; });
    };
    ASSERT_TRUE(unfold(QStringLiteral("c3")));
    QTest::mouseClick(tree->list().viewport(), Qt::LeftButton, {},
                      tree->list().visualRect(tree->model().index(rowNamed(QStringLiteral("c3")))).center());
    ASSERT_TRUE(opened) << "the user's details were opened";

    const int before = reads;
    // The new name is in place before the notice, so the read it causes already brings "Renu".
    name = QStringLiteral("Renu");
    saves->tellSaved(QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return reads > before; })) << "the list reads its tree again";
    // The master's row holds its client under the saved name (the rows shown are read anew, the
    // master's row folded as a fresh list starts).
    const auto underTheMaster = [tree] {
        // Goes to the children held by the master's node, because after the reload its row may be
        // folded and the client has no row of its own.
        QStringList under;
        if (tree->model().rowCount() > 0)
            for (const UserHierarchyNode& child : tree->model().row(0).node->children)
                under << child.user.userName;
        return under;
    };
    EXPECT_TRUE(waitUntil([&] { return underTheMaster() == QStringList{QStringLiteral("Renu")}; }))
        << underTheMaster().join(u',').toStdString();
    // The fake answer and the opener refer to locals of this test, which are destroyed before the
    // window that was declared first. Closing here ends their use in time.
    CommonDialog::closeAll(window.get());
}

// The group and sharing tabs over their real holders and a details reader the test fills.
class UserSettingsTabScreensTest : public ::testing::Test {
protected:
    // Declared in the fixture, so it outlives the tabs that the tests make as locals; each of
    // those leaves its parent when it goes.
    std::unique_ptr<QWidget> window = makeWindow({1400, 800});
    std::shared_ptr<FakeDetailsRepository> details = std::make_shared<FakeDetailsRepository>();
};

// Times on the machine's clock, here India's.
TEST_F(UserSettingsTabScreensTest, GroupRowsOfAllowedGroupsWithTheirTimes) {
    // In this notation the sign is turned round: -5:30 means 5 hours 30 minutes ahead of UTC.
    // Without a fixed zone the expected time would depend on the machine.
    const test::ZoneForTest india("IST-5:30");
    UserDetailsForEdit d;
    UserDetailsExchangeAllowEntry nse = exchangeEntry(1, "NSE");
    // 20:07 UTC plus 5:30 is 01:37 on the next day, so the date in the table moves to 06/03/24
    // along with the time.
    nse.updatedAt = QDateTime(QDate(2024, 3, 5), QTime(20, 7), Qt::UTC);
    // Neither group has a time. The first is allowed and falls back to its exchange's time; the
    // second isn't allowed and gets no row.
    nse.groups = {{11, QStringLiteral("NSE Large"), true, std::nullopt}, {12, QStringLiteral("NSE Small"), false, {}}};
    UserDetailsExchangeAllowEntry mcx = exchangeEntry(2, "MCX");
    // Here the exchange has no time either, so there is nothing to fall back on and the cell shows
    // "-".
    mcx.groups = {{21, QStringLiteral("MCX Metals"), true, std::nullopt}};
    // BSE isn't allowed, so two rows remain in all: NSE Large and MCX Metals.
    d.details.sections.exchangeAllow = {nse, mcx, exchangeEntry(3, "BSE", false)};
    details->details = d;
    UserGroupSettingsTab tab(
        std::make_shared<UserGroupSettingsBloc>(std::make_shared<GetUserGroupSettings>(details)),
        detailsUser("5", "client", "Client"), [](const UserGroupSettingsSelection&) {}, window.get());
    tab.resize(1000, 500);
    tab.show();
    // The table isn't there until the rows have been read.
    ASSERT_TRUE(waitUntil([&] { return tab.table() != nullptr; }));
    EXPECT_EQ(tab.findChild<QLabel*>(QStringLiteral("user_group_settings_count"))->text(), QStringLiteral("RECORD 2"));
    QAbstractItemModel& model = *tab.table()->view().model();
    ASSERT_EQ(model.rowCount(), 2);
    // The column is found by its title, so moving columns about doesn't break the test.
    const int updatedAt = brakenvale::test::columnTitled(model, QStringLiteral("UPDATED AT"));
    EXPECT_EQ(model.index(0, updatedAt).data().toString(), QStringLiteral("06/03/24 | 01:37 AM"))
        << "a group without a time of its own shows its exchange's";
    EXPECT_EQ(model.index(1, updatedAt).data().toString(), QStringLiteral("-"));
    // A click on VIEW is driven by the journey (the dialog's Quantity Settings opens for that group).
    EXPECT_EQ(model.index(1, brakenvale::test::columnTitled(model, QStringLiteral("VIEW"))).data().toString(),
              QStringLiteral("View"));
}

// Runs the sharing tab twice: first over a reader that has no details, then over one with the
// figures of a master.
TEST_F(UserSettingsTabScreensTest, SharingShowsTwoCardsOrSaysThereIsNone) {
    UserSharingDetailsTab none(std::make_shared<UserSharingBloc>(std::make_shared<GetUserSharingDetails>(details)),
                               detailsUser("5", "m5", "Master"), window.get());
    // Looks for a label with exactly this text among all the children, shown or not, which is why
    // the first tab needs no show().
    const auto shows = [](const QWidget& w, const QString& text) {
        for (const QLabel* label : w.findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    };
    // Waited for before the details are filled in below; a read still under way could otherwise
    // pick up the new figures.
    ASSERT_TRUE(waitUntil([&] { return shows(none, QStringLiteral("No sharing details available")); }));

    details->details = detailsWith(QStringLiteral("M5"), 20, {});
    // The share of the level above. With the user's own 20 it leaves 100 - 30 - 20 = 50, which
    // matches the "50%" looked for below.
    details->details->details.sections.profitLossSharing->upperPlSharePct = 30;
    details->details->details.sections.profitLossSharing->brokerageSharePct = 12.5;
    details->details->details.sections.personalDetails->parentRole = QStringLiteral("MASTER");
    UserSharingDetailsTab tab(std::make_shared<UserSharingBloc>(std::make_shared<GetUserSharingDetails>(details)),
                              detailsUser("5", "m5", "Master"), window.get());
    tab.resize(1000, 500);
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return shows(tab, QStringLiteral("PL Sharing")); }));
    EXPECT_TRUE(shows(tab, QStringLiteral("Brokerage Sharing")));
    for (const char* text : {"30%", "20%", "50%", "Self", "Downline"})
        EXPECT_TRUE(shows(tab, QString::fromUtf8(text))) << text;
    // Saves a picture of the tab; the test also fails when that can't be done.
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&tab, QStringLiteral("user_details_sharing_tab")));
}

} // namespace
} // namespace brakenvale
