// The dialogs a person opens from the pages at a broker's size: the sandbox holds the broker seed,
// and each role of it (the super administrator, the administrator with the big downline, the big
// master) opens each dialog it may open, one at a time, under the 50 ms watch of the UI thread,
// waiting for its first rows (or its empty state), and closes it again under the same watch. A
// dialog whose own work holds the thread past the budget fails, named; each dialog's longest
// stretch of the program's own work is kept as a property of the run.
#include "tests/journeys/journey_harness.h"

#include "core/network/request_layer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "sandbox/large_seed.h"
#include "tests/journeys/journey_stall_watch.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

#ifdef BRAKENVALE_SANITIZED
// Sanitized builds run far slower, so they get ten times the wait, 600 s against 60 s. This
// stretches only the waits for a state; the 50 ms stall budget set in the fixture's constructor is
// the same in both builds.
constexpr auto kLongWait = 600s;
#else
constexpr auto kLongWait = 60s;
#endif

// How a dialog's opening went: shown, not offered to the role (its menu entry, page or button is
// not there for it), or failed.
struct Opening {
    // `shown` is the default, so an empty `Opening` means success and `why` is filled only for the
    // other two outcomes.
    enum Kind { shown, notOffered, failed } kind = shown;
    std::string why{};
};
Opening shownNow() {
    return {};
}
// For a dialog the role does not have: the test prints the reason and goes on without failing, so
// use it only where the absence is legitimate.
Opening notOffered(std::string why) {
    return {Opening::notOffered, std::move(why)};
}
// For a dialog that should have opened and did not: `why` becomes the text of the failed
// expectation, and the remaining dialogs of the shard still run.
Opening failedWith(std::string why) {
    return {Opening::failed, std::move(why)};
}

// Declared ahead because `Opener` takes the fixture by reference, while the fixture's test walks a
// table made of openers.
class BrokerSizeDialogsJourney;
using Opener = std::function<Opening(BrokerSizeDialogsJourney&)>;

// A dialog of the table: its name in the run's log and how a person opens it from the market watch.
struct DialogCase {
    // Also the name of the step, the start of the recorded property's key and, through `m_case`,
    // part of the names of sub-steps. The pointer is kept rather than copied, so it must be a
    // string that outlives the run, as the literals in the table do.
    const char* name;
    Opener open;
};

// Defined below the class, since the lambdas in the table call its members and need the complete
// type.
const std::vector<DialogCase>& dialogCases();

// The table is walked in shards, each every `kShards`-th dialog from its own start, so that one
// test stays short on a busy machine.
constexpr int kShards = 4;

using DialogsParam = std::tuple<const char*, int>;

// The parameter is the account to sign in as and the index of the first dialog to walk. The
// helpers are public because the openers in `dialogCases()` are plain lambdas, not members.
class BrokerSizeDialogsJourney : public JourneyTest, public ::testing::WithParamInterface<DialogsParam> {
public:
    BrokerSizeDialogsJourney() { setStallBudget(50ms, 50ms); }

    QString account() const { return QString::fromLatin1(std::get<0>(GetParam())); }
    // The big master takes other paths: it opens the details of one of its clients instead of its
    // own, and it is not offered the edit wizard of a master.
    bool isMaster() const { return account() == u"lgmaster"; }
    void beginStep(const QString& name) { JourneyTest::beginStep(name); }

    // Nothing the program asked of the sandbox is in flight, no list is loading and no worker is
    // busy, a few looks in a row: the dialog on top has read what it asked for.
    void waitForFirstRows() {
        // Qt makes each reply a child of the manager that sent it, so this one object is enough to
        // find the requests still in flight.
        QNetworkAccessManager& network =
            accessManager(m_host.host->mainEngine().registry().get<RequestLayer>()->network());
        // Only replies to the sandbox's port count as busy, so traffic to another port cannot hold
        // up the wait.
        const int server = sandbox().port();
        int quietLooks = 0;
        waitUntil(
            [&] {
                bool busy = false;
                // A finished reply stays a child of the manager until it is deleted, hence the
                // check of `isRunning()` and not of mere presence.
                for (QNetworkReply* reply : network.findChildren<QNetworkReply*>())
                    busy = busy || (reply->isRunning() && reply->url().port() == server);
                // Lists hidden behind the current page are passed over; one of them still loading
                // does not concern the dialog on top.
                for (ListScreenCore* screen : window().findChildren<ListScreenCore*>())
                    busy = busy || (screen->isVisible() && screen->loadStatus().loading);
                busy = busy || QThreadPool::globalInstance()->activeThreadCount() > 0;
                // One busy look starts the count again: quiet, quiet, busy, quiet, quiet, quiet
                // ends at the sixth look. This bridges the short gap between one answer arriving
                // and the next request or worker that it sets off.
                quietLooks = busy ? 0 : quietLooks + 1;
                return quietLooks >= 3;
            },
            kLongWait);
        // The method returns nothing, so a caller that needs a certain row count or widget has to
        // check for it afterwards.
        waitForStill();
    }

    // The dropdown `field` opened by a click, once its list holds rows (or its empty state).
    Opening openDropdown(QWidget* field, const char* what) {
        // `field` may be the dropdown itself or a widget that holds one. Null is accepted too and
        // ends as "no ...", so callers can hand over the result of a lookup unchecked.
        auto* dropdown = qobject_cast<AppDropdown*>(field);
        if (!dropdown && field)
            dropdown = field->findChild<AppDropdown*>();
        if (!dropdown)
            return failedWith(std::string("no ") + what);
        // A disabled widget takes no mouse clicks in Qt, so the click has to wait until the field
        // is enabled.
        if (!waitUntil([&] { return dropdown->isEnabled(); }, kLongWait))
            return failedWith(std::string(what) + " stayed disabled");
        if (auto clicked = clickAt(dropdown, dropdown->rect().center()); !clicked)
            return failedWith(clicked.message());
        // The card and the list inside it are tested separately, since the card may be there
        // before its list.
        if (!waitUntil([&] { return dropdown->card() && dropdown->card()->list(); }, kLongWait))
            return failedWith(std::string(what) + "'s list did not open");
        waitForFirstRows();
        return shownNow();
    }

    // Search User opened from the menu, with its rows on screen.
    Opening openSearchUser() {
        if (!openMenu({QStringLiteral("User"), QStringLiteral("Search User")}))
            return failedWith("no Search User entry");
        // The cast of a null widget gives null, so a missing view and a view of the wrong class
        // both end in the failure below.
        auto* rows =
            qobject_cast<QAbstractItemView*>(waitForNamed(QStringLiteral("search_user_rows"), nullptr, kLongWait));
        // The model is tested on each look because the view can be on screen before a model is set
        // on it.
        if (!rows || !waitUntil([&] { return rows->model() && rows->model()->rowCount() > 0; }, kLongWait))
            return failedWith("Search User listed nobody");
        return shownNow();
    }

    // The user details of `userName`, from its row of Search User.
    Opening openDetailsOf(const QString& userName) {
        if (Opening searched = openSearchUser(); searched.kind != Opening::shown)
            return searched;
        auto* view = qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows")));
        int row = -1;
        // A row's label names the user either as "(lgmaster)" anywhere or as " - lgmaster" at its
        // end. The brackets, or the dash and the end of the label, keep lgc00001 from matching a
        // longer name such as lgc000012.
        const QString bracketed = QStringLiteral("(") + userName + QStringLiteral(")");
        const QString dashed = QStringLiteral(" - ") + userName;
        // Stops at the first match and looks at no more than the first 2,000 rows, so the scan
        // stays short on a huge list. A user further down counts as not found, and a null `view`
        // leaves `row` at -1 as well.
        for (int r = 0; view && r < std::min(view->model()->rowCount(), 2'000) && row < 0; ++r) {
            const QString label = view->model()->index(r, 0).data().toString();
            if (label.contains(bracketed, Qt::CaseInsensitive) || label.endsWith(dashed, Qt::CaseInsensitive))
                row = r;
        }
        if (row < 0)
            return failedWith("no Search User row of " + userName.toStdString());
        // From here the work counts for the details and no longer for the search. The opener that
        // calls this reports under the very same text, so the two strings must be changed
        // together.
        beginStep(QString::fromLatin1(m_case) + QStringLiteral(" (the details)"));
        if (auto clicked = clickIndex(view, view->model()->index(row, 0)); !clicked)
            return failedWith(clicked.message());
        if (!waitForDialog(QStringLiteral("User Details"), kLongWait))
            return failedWith("no User Details");
        return shownNow();
    }

    // The details' tabs, each chosen in turn as its own step.
    Opening walkDetailsTabs() {
        QWidget* details = dialogTitled(QStringLiteral("User Details"));
        auto* tabs = qobject_cast<AppTabBar*>(waitForNamed(QStringLiteral("user_details_tabs"), details));
        if (!tabs)
            return failedWith("no tabs");
        waitForFirstRows();
        QStringList titles;
        // The titles are gathered before the walk, up to the first empty one, so the loop's length
        // does not depend on what the tabs do when chosen.
        for (int i = 0; !tabs->tabText(i).isEmpty(); ++i)
            titles << tabs->tabText(i);
        // Starts at the second tab: the first is not clicked here, and the caller has already
        // reported the step in which the details opened.
        for (int i = 1; i < titles.size(); ++i) {
            // `tabs` lives inside the details dialog, so it must not be touched once that dialog
            // is gone. The walk then ends early and still counts as shown.
            if (!dialogTitled(QStringLiteral("User Details")))
                break;
            beginStep(QString::fromLatin1(m_case) + QStringLiteral(": ") + titles.at(i));
            if (auto clicked = clickTabOf(tabs, i); !clicked)
                return failedWith(clicked.message());
            waitForFirstRows();
            // Read before any extra dialog is closed, so the work of closing it stays out of the
            // printed figure.
            report(QString::fromLatin1(m_case) + QStringLiteral(": ") + titles.at(i));
            // A tab that opens its own dialog (the intraday square-off) is closed again.
            while (topDialog() && topDialog() != dialogTitled(QStringLiteral("User Details")))
                if (!closeTopDialog())
                    break;
        }
        return shownNow();
    }

    // The create-user wizard of `kind` opened from User → Create User.
    Opening openCreateWizard(const QString& kind) {
        // A missing menu entry or tile is taken as the role's limit and gives `notOffered`; once
        // the tile has been clicked, a missing wizard is a failure.
        if (!openMenu({QStringLiteral("User"), QStringLiteral("Create User")}))
            return notOffered("no Create User entry");
        QPushButton* tile = nullptr;
        // The outcome of the wait is read from `tile`, which stays null when no visible tile
        // carries the wanted `kind` property.
        waitUntil([&] {
            for (auto* button : window().findChildren<QPushButton*>(QStringLiteral("user_type_tile")))
                if (button->isVisible() && button->property("kind").toString() == kind)
                    tile = button;
            return tile != nullptr;
        });
        if (!tile)
            return notOffered("no " + kind.toStdString() + " tile");
        click(tile);
        click(visibleNamed(QStringLiteral("user_type_create")));
        if (!waitForNamed(QStringLiteral("user_form_wizard"), nullptr, kLongWait))
            return failedWith("no wizard");
        waitForFirstRows();
        return shownNow();
    }

    // The edit wizard of `userName` (of `userType`) from its details in the user list, Next pressed
    // on to its fourth page.
    Opening openEditOf(const QString& userType, const QString& userName) {
        // The page is reached through In-Active User, but its status filter is set to Active
        // below, which is how it comes to list a user who is in use.
        if (!openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}))
            return failedWith("no user list");
        QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
        if (!page || !waitForNamed(QStringLiteral("inactive_user_table"), page))
            return failedWith("no user list");
        // The filters are chosen from left to right and the first that cannot be set ends the
        // attempt, so View is never pressed on a half-set filter.
        if (!chooseFromDropdown(visibleNamed(QStringLiteral("filter_userType"), page), userType) ||
            !chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")) ||
            !chooseFromDropdown(visibleNamed(QStringLiteral("filter_user"), page), userName, userName))
            return failedWith("the filters");
        if (!clickButton(QStringLiteral("View"), page))
            return failedWith("no View");
        int row = -1;
        // The lambda stores the index while it waits, so `row` is valid as soon as the wait
        // succeeds; a negative index means the row is not in the table yet.
        if (!waitUntil([&] { return (row = findRow(pageTable(), {userName})) >= 0; }, kLongWait))
            return failedWith("no row of " + userName.toStdString());
        beginStep(QString::fromLatin1(m_case) + QStringLiteral(" (the details)"));
        if (!clickLinkCell(pageTable(), row, QStringLiteral("USER NAME"),
                           [&] { return showsText(QStringLiteral("Edit")); }))
            return failedWith("no details");
        waitForFirstRows();
        report(QString::fromLatin1(m_case) + QStringLiteral(" (the details)"));
        // Back to the dialog's own name, so that the wizard's work is what the test reports. The
        // name now stands twice among the steps, and `report` takes the later one.
        beginStep(QString::fromLatin1(m_case));
        if (!clickButton(QStringLiteral("Edit")) ||
            !waitForNamed(QStringLiteral("user_form_wizard"), nullptr, kLongWait))
            return failedWith("no edit wizard");
        // Guarded pointers, because the wizard can be destroyed while the waits below let the
        // program run; they then turn null instead of dangling.
        const QPointer<QWidget> wizard = visibleNamed(QStringLiteral("user_form_wizard"));
        const QPointer<WizardStepper> stepper =
            qobject_cast<WizardStepper*>(waitForNamed(QStringLiteral("wizard_stepper"), wizard));
        if (!waitUntil([&] { return stepper && stepper->count() >= 4; }))
            return failedWith("no fourth page");
        // The page on which Next was last clicked, so that each page gets one click however often
        // the condition is looked at. On page 0 it goes from -1 to 0, further looks at page 0
        // click nothing, and the next click waits for page 1.
        int pressedOn = -1;
        waitUntil(
            [&] {
                // Steps count from 0, so 3 is the fourth page. A vanished wizard ends the wait as
                // well, and the check after it tells the two apart.
                if (!wizard || !stepper || stepper->currentStep() == 3)
                    return true;
                auto* next = qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("wizard_next"), wizard));
                // Next is clicked only while its `pressable` property is true; until then the loop
                // just looks again.
                if (pressedOn != stepper->currentStep() && next && next->property("pressable").toBool()) {
                    pressedOn = stepper->currentStep();
                    click(next);
                }
                return false;
            },
            kLongWait);
        if (!stepper || stepper->currentStep() != 3)
            return failedWith("the wizard stayed before its fourth page");
        waitForFirstRows();
        return shownNow();
    }

    // The market watch's filter field under the label `label`.
    static AppDropdown* marketFilter(const QString& label) {
        // Looks the field up anew on each call and gives null while the bar or the field is
        // absent, so it can serve as a wait condition and no pointer is held while the filters
        // change.
        QWidget* bar = visibleNamed(QStringLiteral("MarketFilters"));
        if (!bar)
            return nullptr;
        for (AppDropdown* field : bar->findChildren<AppDropdown*>())
            if (field->isVisible() && field->options().label == label)
                return field;
        return nullptr;
    }

    // The market watch's Symbol picker for MCX, opened.
    Opening openMarketSymbolPicker() {
        if (!waitUntil([&] { return marketFilter(QStringLiteral("Exchange")) != nullptr; }, kLongWait))
            return failedWith("no market filters");
        // The exchange comes first, as the Symbol field is waited for only after MCX is chosen.
        if (!chooseFromDropdown(marketFilter(QStringLiteral("Exchange")), QStringLiteral("MCX")))
            return failedWith("no MCX");
        if (!waitUntil([&] { return marketFilter(QStringLiteral("Symbol")) != nullptr; }, kLongWait))
            return failedWith("no Symbol picker");
        waitForFirstRows();
        return openDropdown(marketFilter(QStringLiteral("Symbol")), "Symbol picker");
    }

    // The first row of the market watch, its order ticket opened by F1.
    Opening openOrderTicket(Qt::Key key) {
        QAbstractItemView* table = nullptr;
        // An empty market watch counts as not offered, not as a failure, so this wait is 20 s and
        // not `kLongWait`. The table is looked up on every look because it may not exist at first.
        if (!waitUntil([&] { return (table = marketWatchTable()) && table->model()->rowCount() > 0; }, 20s))
            return notOffered("the market watch has no row");
        // The click on row 0 has to come before the key, which carries no row of its own.
        if (auto clicked = clickCell(table, 0, QStringLiteral("SYMBOL")); !clicked)
            return failedWith(clicked.message());
        pressKey(key);
        QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"), nullptr, kLongWait);
        if (!ticket)
            return failedWith("no order ticket");
        waitForFirstRows();
        // Staff place orders for their clients: the ticket's Client Name offers every client below
        // them, the big master's 50,000 among them.
        if (QWidget* picker = visibleNamed(QStringLiteral("order_client_picker"), ticket)) {
            auto* names = picker->findChild<AppDropdown*>();
            // The expected number comes from a default-built `LargeSeedSize`, and `seedSandbox`
            // passes no size of its own. If the seeding is ever given another size, this number
            // and the one in the Square Off case must follow it.
            const int clients = sandbox::LargeSeedSize{}.clientsOfOneMaster;
            // At least that many, not exactly, since a role may have further clients below it. A
            // ticket without the picker skips this check.
            if (!names || !waitUntil([&] { return names->options().items.size() >= clients; }, kLongWait))
                return failedWith("Client Name offers " + std::to_string(names ? names->options().items.size() : 0) +
                                  " clients");
        }
        return shownNow();
    }

    // The page `menu` leads to, once its first rows are in.
    Opening openPage(const QStringList& menu) {
        // The path is joined for the log, for example "no View → Trades".
        if (!openMenu(menu))
            return notOffered("no " + menu.join(QStringLiteral(" → ")).toStdString());
        waitForFirstRows();
        return shownNow();
    }

    // The longest stretch of the program's own work in the step `name`, printed and kept.
    void report(const QString& name) {
        // Without a watch there is nothing to measure, and the step passes unreported.
        const JourneyStallWatch* watch = stallWatch();
        if (!watch)
            return;
        // Searched from the newest step back, because a name can occur more than once: the test
        // begins a step, and an opener may begin it again after the page has loaded so that only
        // the dialog itself is measured.
        for (auto it = watch->steps().rbegin(); it != watch->steps().rend(); ++it) {
            if (it->name != name)
                continue;
            const double ms = double(it->longestOwnNs) / 1e6;
            QString key = name;
            // Each run of other characters becomes one underscore: "User Details (the details)"
            // gives "User_Details_the_details_".
            key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
            // The property drops the fraction, so 16.9 ms is kept as 16, while the printed line
            // shows one decimal.
            RecordProperty("dialog_" + key.toStdString() + "_longest_ui_slice_ms", int(ms));
            // The frame mark is only a remark in the log; nothing fails here.
            std::printf("[ dialogs ] %s %s: longest %.1f ms%s, %s\n", qPrintable(account()), qPrintable(name), ms,
                        ms > double(JourneyStallWatch::kFrameNs) / 1e6 ? " (over a frame)" : "", qPrintable(it->where));
            // Flushed at once, so the line is out even if a later dialog hangs or ends the
            // process.
            std::fflush(stdout);
            return;
        }
    }

    // The name of the dialog being opened, set by the test before it calls the opener. The openers
    // build their step names from it.
    const char* m_case = "";

protected:
    void seedSandbox(sandbox::SandboxServer& server) override { m_seed = sandbox::seedLarge(server); }

    sandbox::LargeSeed m_seed;
};

// Built once, on the first call, and shared by all shards. The position decides the shard: a new
// entry in the middle moves those after it to other shards.
const std::vector<DialogCase>& dialogCases() {
    static const std::vector<DialogCase> cases{
        {"Search User", [](BrokerSizeDialogsJourney& j) { return j.openSearchUser(); }},
        {"User Details",
         [](BrokerSizeDialogsJourney& j) {
             // Each role opens somebody below it: the big master one of its clients, the other two
             // the big master.
             Opening opened = j.openDetailsOf(j.isMaster() ? QStringLiteral("lgc00001") : QStringLiteral("lgmaster"));
             if (opened.kind != Opening::shown)
                 return opened;
             j.waitForFirstRows();
             // Reported here because the walk begins a new step for each tab. The plain "User
             // Details" step, which the test reports at the end, covers the way there through
             // Search User.
             j.report(QString::fromLatin1(j.m_case) + QStringLiteral(" (the details)"));
             return j.walkDetailsTabs();
         }},
        {"Create Master wizard",
         [](BrokerSizeDialogsJourney& j) { return j.openCreateWizard(QStringLiteral("Master")); }},
        {"Create Client wizard's master picker",
         [](BrokerSizeDialogsJourney& j) {
             Opening opened = j.openCreateWizard(QStringLiteral("Master's Client"));
             if (opened.kind != Opening::shown)
                 opened = j.openCreateWizard(QStringLiteral("Client"));
             // The second tile is tried after any outcome other than shown, and its outcome is the
             // one that is kept.
             if (opened.kind != Opening::shown)
                 return opened;
             // Where the wizard asks for a server, the first one offered is taken before the
             // master picker is looked for; a wizard without that field goes straight on.
             if (auto* server = qobject_cast<AppDropdown*>(j.visibleNamed(QStringLiteral("server_choice")))) {
                 waitUntil([&] { return !server->options().items.isEmpty(); }, kLongWait);
                 if (!server->options().items.isEmpty())
                     j.chooseFromDropdown(server, server->options().items.first());
             }
             // Only 5 s, because a missing picker is a valid answer for some roles and would
             // otherwise cost the full `kLongWait`.
             QWidget* master = j.waitForNamed(QStringLiteral("master_choice"), nullptr, 5s);
             if (!master)
                 return shownNow(); // the wizard of this role has no master to pick
             j.waitForFirstRows();
             return j.openDropdown(master, "master picker");
         }},
        {"Edit wizard of the big master",
         [](BrokerSizeDialogsJourney& j) {
             if (j.isMaster())
                 return notOffered("a master edits no master");
             return j.openEditOf(QStringLiteral("Master"), QStringLiteral("lgmaster"));
         }},
        {"market watch Symbol picker", [](BrokerSizeDialogsJourney& j) { return j.openMarketSymbolPicker(); }},
        {"order ticket", [](BrokerSizeDialogsJourney& j) { return j.openOrderTicket(Qt::Key_F1); }},
        {"Net Position Square Off",
         [](BrokerSizeDialogsJourney& j) {
             if (Opening page = j.openPage({QStringLiteral("View"), QStringLiteral("Net Position")});
                 page.kind != Opening::shown)
                 return page;
             // Begins the step again under the same name, so that loading the page does not count
             // towards the dialog's figure. The cases below that start from a page do the same.
             j.beginStep(QString::fromLatin1(j.m_case));
             if (!j.clickButton(QStringLiteral("Square Off"),
                                j.visibleNamed(QStringLiteral("netPositionMarginFooter"))))
                 return notOffered("no Square Off");
             // If no Select User dialog appears, the case ends as shown, without the check on the
             // number of users.
             if (!j.waitForDialog(QStringLiteral("Select User"), kLongWait))
                 return shownNow();
             j.waitForFirstRows();
             auto* users = qobject_cast<AppDropdown*>(j.waitForNamed(QStringLiteral("selectUserDropdown")));
             // Every user of the shared filter is offered, the big master's 50,000 clients among them.
             const int clients = sandbox::LargeSeedSize{}.clientsOfOneMaster;
             if (!users || !waitUntil([&] { return users->options().items.size() >= clients; }, kLongWait))
                 return failedWith("Select User offers " + std::to_string(users ? users->options().items.size() : 0) +
                                   " users");
             return j.openDropdown(users, "user choice");
         }},
        {"Settlement Master % Sharing Assign master",
         [](BrokerSizeDialogsJourney& j) {
             if (Opening page =
                     j.openPage({QStringLiteral("Operations"), QStringLiteral("Settlement Master % Sharing")});
                 page.kind != Opening::shown)
                 return page;
             QAbstractItemView* table = j.pageTable();
             // With no row there is no ACTION link to click, so an empty table counts as not
             // offered.
             if (!table || table->model()->rowCount() == 0)
                 return notOffered("no third party");
             j.beginStep(QString::fromLatin1(j.m_case));
             if (!j.clickLinkCell(table, 0, QStringLiteral("ACTION"),
                                  [&] { return j.dialogTitled(QStringLiteral("Assign master")) != nullptr; }))
                 return failedWith("no Assign master");
             j.waitForFirstRows();
             // Row 0 was clicked, and the picker is the one named for row 0; if it is missing,
             // `openDropdown` reports the failure.
             return j.openDropdown(j.visibleNamed(QStringLiteral("assignMasterRow0")), "master choice");
         }},
        {"user list's user chooser",
         [](BrokerSizeDialogsJourney& j) {
             if (Opening page = j.openPage({QStringLiteral("User"), QStringLiteral("In-Active User")});
                 page.kind != Opening::shown)
                 return page;
             QWidget* page = j.waitForNamed(QStringLiteral("inactive_user_list_page"));
             j.beginStep(QString::fromLatin1(j.m_case));
             return j.openDropdown(j.visibleNamed(QStringLiteral("filter_user"), page), "user chooser");
         }},
        {"Trades symbol chooser",
         [](BrokerSizeDialogsJourney& j) {
             if (Opening page = j.openPage({QStringLiteral("View"), QStringLiteral("Trades")});
                 page.kind != Opening::shown)
                 return page;
             // A role whose filter offers no MCX keeps the exchange it shows.
             if (QWidget* exchange = j.visibleNamed(QStringLiteral("filter_exchange"));
                 exchange && !j.chooseFromDropdown(exchange, QStringLiteral("MCX"))) {
                 // The failed choice may have left the exchange list open. It is closed, and its
                 // barrier given up to 3 s to go, before the symbol field is clicked.
                 j.pressKey(Qt::Key_Escape);
                 waitUntil([&] { return !j.visibleNamed(QStringLiteral("AppDropdown-barrier")); }, 3s);
             }
             j.waitForFirstRows();
             j.beginStep(QString::fromLatin1(j.m_case));
             QWidget* symbol = j.visibleNamed(QStringLiteral("filter_symbol"));
             if (!symbol)
                 return notOffered("no symbol chooser");
             return j.openDropdown(symbol, "symbol chooser");
         }},
        {"Trades user chooser",
         [](BrokerSizeDialogsJourney& j) {
             if (Opening page = j.openPage({QStringLiteral("View"), QStringLiteral("Trades")});
                 page.kind != Opening::shown)
                 return page;
             j.beginStep(QString::fromLatin1(j.m_case));
             QWidget* user = j.visibleNamed(QStringLiteral("filter_user"));
             if (!user)
                 return notOffered("no user chooser");
             return j.openDropdown(user, "user chooser");
         }},
    };
    return cases;
}

TEST_P(BrokerSizeDialogsJourney, EveryDialogTheRoleMayOpenShowsItsFirstRowsWithinTheBudget) {
    // Fails at once when the seed made no users; otherwise the dialogs would be measured against
    // an empty sandbox.
    ASSERT_GT(m_seed.users, 0);
    ASSERT_TRUE(signIn(account()));
    waitForStill();
    Navigator* nav = m_root ? m_root->findChild<Navigator*>() : nullptr;
    ASSERT_NE(nav, nullptr);
    const std::vector<DialogCase>& cases = dialogCases();
    // Shard 1 walks entries 1, 5, 9 and so on; together the starts 0 to 3 cover each entry exactly
    // once.
    for (std::size_t at = std::size_t(std::get<1>(GetParam())); at < cases.size(); at += kShards) {
        const DialogCase& c = cases.at(at);
        m_case = c.name;
        SCOPED_TRACE(account().toStdString() + " " + c.name);
        const QString name = QString::fromLatin1(c.name);
        beginStep(name);
        const Opening opened = c.open(*this);
        if (opened.kind == Opening::notOffered) {
            std::printf("[ dialogs ] %s %s: not offered (%s)\n", qPrintable(account()), c.name, opened.why.c_str());
        } else {
            // An expectation and not an assertion, so that one failed dialog does not keep the
            // rest of the shard from running or the clean-up below from being done.
            EXPECT_EQ(opened.kind, Opening::shown) << opened.why;
            waitForFirstRows();
            report(name);
        }
        const QString closing = name + QStringLiteral(" closed");
        // Closing is a step of its own, so its cost is not mixed with the opening. It also runs
        // after `notOffered`, since the opener may already have left the market watch for another
        // page.
        beginStep(closing);
        // Escape closes an open list, and then the wizard that holds it.
        pressKey(Qt::Key_Escape);
        settle();
        // At most three presses, each given up to 3 s: one may be spent on a list still open
        // inside the wizard. The bound keeps a wizard that will not close from looping for ever.
        for (int press = 0; press < 3 && visibleNamed(QStringLiteral("user_form_wizard")); ++press) {
            pressKey(Qt::Key_Escape);
            waitUntil([&] { return !visibleNamed(QStringLiteral("user_form_wizard")); }, 3s);
        }
        CommonDialog::closeAll(&window());
        settle();
        // Drops the pages the opener went through and returns to the market watch, the place from
        // which each opener starts.
        nav->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
        settle();
        waitForStill();
        report(closing);
    }
}

// Gives names such as "lgadmin_shard2". GoogleTest accepts only letters, digits and underscores
// here and wants each name unique, which a new account name must respect.
std::string dialogsName(const ::testing::TestParamInfo<DialogsParam>& info) {
    return std::string(std::get<0>(info.param)) + "_shard" + std::to_string(std::get<1>(info.param));
}

// Three accounts by four shards make twelve tests. The range takes its end from `kShards`, so
// changing that constant keeps the whole table covered.
INSTANTIATE_TEST_SUITE_P(EveryRoleAndShard, BrokerSizeDialogsJourney,
                         ::testing::Combine(::testing::Values("superadmin", "lgadmin", "lgmaster"),
                                            ::testing::Range(0, kShards)),
                         dialogsName);

} // namespace
} // namespace brakenvale::test
