// The back office at a broker's size: the sandbox holds the broker seed (100,000 users below the
// super administrator, 50,000 clients of one master, 5,000 symbols on MCX, 10,000 credit
// movements of the master) under the journeys' watch of the UI thread. An administrator and a
// master go through their screens; each reads its first rows once the reply is in, and no list
// longer than a page ends without saying so.
#include "tests/journeys/journey_harness.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"
#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "sandbox/large_seed.h"
#include "sandbox/user_directory.h"
#include "tests/journeys/journey_files.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebSocket>

#include <algorithm>
#include <future>
#include <utility>

#ifdef BRAKENVALE_SANITIZED
// A broker-size journey allocates millions of blocks, and AddressSanitizer records the
// call stack that allocated each. At its default depth of 30 frames that recording took most of
// the instrumented program's time: the first journey ran out of its ten minutes, where with two
// frames it passes in under two minutes on two cores. Two frames still name the call that
// allocated a block; the stack of a fault itself is unwound whole, and ASAN_OPTIONS still wins.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}
#endif

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// How long a broker-size read may take to show: the shipped build's minute, many more in the
// sanitized build, which runs many times slower.
#ifdef BRAKENVALE_SANITIZED
constexpr auto kLongWait = 600s;
#else
constexpr auto kLongWait = 60s;
#endif

// Every screen here keeps to the program's own budget: the UI thread is never busy for more than
// 50 ms at a stretch, nor asleep by its own call (on a lock, a file, a worker) for as long; the
// allocator's give-back after a large screen closes among them.
class BrokerSizeJourney : public JourneyTest {
protected:
    BrokerSizeJourney() { setStallBudget(50ms, 50ms); }

    void registerBeforeStart(ServiceRegistry& sl) override { registerScriptedExports(sl, m_exports); }

    void seedSandbox(sandbox::SandboxServer& server) override {
        m_seed = sandbox::seedLarge(server);
        // Counted here, before the program starts: walking the 100,000 users is the journey's
        // own work, which the watch of the UI thread would count as the program's.
        if (sandbox::UserDirectory* directory = sandbox::userDirectory(server))
            for (int id : directory->scopeOf(m_seed.adminId))
                if (const sandbox::DirectoryUser* user = directory->byId(id); user && user->role == u"CLIENT")
                    ++m_adminClients;
        m_clock.start();
        QObject::connect(&server, &sandbox::SandboxServer::answered,
                         [this](const sandbox::SandboxRequest& request, int, qint64) {
                             m_answeredAt.insert(request.path, m_clock.elapsed());
                         });
    }

    // Notes the sandbox's answers to paths holding `pathPart` from now on, and the latest one
    // before: a page takes the result of a request for its report already in flight (one request
    // per concern), which the sandbox may have answered before the page was asked for, while the
    // reply was still on its way to the program.
    void watchReplies(const QString& pathPart) {
        QObject::disconnect(m_watching);
        m_sinceReply.invalidate();
        m_replyAt = -1;
        for (auto it = m_answeredAt.constBegin(); it != m_answeredAt.constEnd(); ++it)
            if (it.key().contains(pathPart))
                m_replyAt = std::max(m_replyAt, it.value());
        m_watching = QObject::connect(&sandbox(), &sandbox::SandboxServer::answered,
                                      [this, pathPart](const sandbox::SandboxRequest& request, int, qint64) {
                                          if (request.path.contains(pathPart)) {
                                              m_sinceReply.start();
                                              m_replyAt = m_clock.elapsed();
                                          }
                                      });
    }
    // The time from the latest such answer to the moment `shown` holds (-1 when it never does, or
    // no such answer came).
    qint64 msFromReplyUntil(const std::function<bool()>& shown, std::chrono::milliseconds limit = kLongWait) {
        const bool done = waitUntil(shown, limit);
        QObject::disconnect(m_watching);
        return done && m_replyAt >= 0 ? m_clock.elapsed() - m_replyAt : -1;
    }

    // Signs in as `account`, noting the time from the server's answer to the sign-in to the market
    // watch on screen: the program's own, less the sandbox's work on the requests meanwhile (it
    // shares the thread here, where a real server answers elsewhere), and the sandbox's.
    ::testing::AssertionResult signInNotingTheWait(const QString& account) {
        watchReplies(QStringLiteral("/auth/login"));
        qint64 serverNs = 0;
        QElapsedTimer serving;
        const QMetaObject::Connection counting =
            QObject::connect(&sandbox(), &sandbox::SandboxServer::handling, [&](bool busy) {
                if (busy && m_sinceReply.isValid())
                    serving.start();
                else if (!busy && serving.isValid())
                    serverNs += std::exchange(serving, {}).nsecsElapsed();
            });
        ::testing::AssertionResult signedIn = signIn(account);
        QObject::disconnect(counting);
        QObject::disconnect(m_watching);
        if (signedIn && m_sinceReply.isValid()) {
            RecordProperty("market_watch_after_sign_in_ms", int(m_sinceReply.elapsed() - serverNs / 1'000'000));
            RecordProperty("sandbox_work_until_market_watch_ms", int(serverNs / 1'000'000));
        }
        return signedIn;
    }

    // Whether one of the first rows shows `part` (a person reads the top of a list; reading all of
    // 100,000 rows on every poll would be the journey's own stall).
    static bool anyLabelContains(const QAbstractItemView* view, const QString& part) {
        if (!view || !view->model())
            return false;
        const QAbstractItemModel* model = view->model();
        for (int r = 0; r < std::min(model->rowCount(), 200); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString().contains(part, Qt::CaseInsensitive))
                    return true;
        return false;
    }

    // The market watch's filter field under the label `label` ("Exchange", "Symbol").
    static AppDropdown* marketFilter(const QString& label) {
        QWidget* bar = visibleNamed(QStringLiteral("MarketFilters"));
        if (!bar)
            return nullptr;
        for (AppDropdown* field : bar->findChildren<AppDropdown*>())
            if (field->isVisible() && field->options().label == label)
                return field;
        return nullptr;
    }

    // From User → In-Active User, the Active user `userName` of `userType` chosen by typing its
    // name (the type narrows the 100,000 users), its details and their Edit: success once the
    // edit wizard is on screen.
    ::testing::AssertionResult openEditOf(const QString& userType, const QString& userName) {
        if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}); !opened)
            return opened;
        QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
        if (!page || !waitForNamed(QStringLiteral("inactive_user_table"), page))
            return ::testing::AssertionFailure() << "no user list";
        if (auto chosen = chooseFromDropdown(visibleNamed(QStringLiteral("filter_userType"), page), userType); !chosen)
            return chosen;
        if (auto chosen =
                chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active"));
            !chosen)
            return chosen;
        if (auto chosen = chooseFromDropdown(visibleNamed(QStringLiteral("filter_user"), page), userName, userName);
            !chosen)
            return chosen;
        if (!clickButton(QStringLiteral("View"), page))
            return ::testing::AssertionFailure() << "no View";
        int row = -1;
        if (!waitUntil([&] { return (row = findRow(pageTable(), {userName})) >= 0; }))
            return ::testing::AssertionFailure() << "no row of " << userName.toStdString();
        if (auto opened = clickLinkCell(pageTable(), row, QStringLiteral("USER NAME"),
                                        [&] { return showsText(QStringLiteral("Edit")); });
            !opened)
            return opened;
        if (!clickButton(QStringLiteral("Edit")) || !waitForNamed(QStringLiteral("user_form_wizard")))
            return ::testing::AssertionFailure() << "no edit wizard: " << dialogTitles().join(u',').toStdString();
        return ::testing::AssertionSuccess();
    }

    sandbox::LargeSeed m_seed;
    int m_adminClients = 0; // the clients in the administrator's downline, as seeded
    ScriptedTableExports m_exports;
    QTemporaryDir m_downloads;
    QMetaObject::Connection m_watching;
    QElapsedTimer m_sinceReply;
    // Since the sandbox was seeded: the time of its latest answer to each path, and of the
    // latest answer to the watched paths (-1: none).
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_answeredAt;
    qint64 m_replyAt = -1;
};

TEST_F(BrokerSizeJourney, AnAdministratorSearchesItsHundredThousandUsersAndReadsItsProfitAndLoss) {
    ASSERT_GT(m_seed.users, 0);
    ASSERT_TRUE(signInNotingTheWait(QStringLiteral("lgadmin")));

    beginStep(QStringLiteral("the market watch's MCX symbols"));
    // The market watch: MCX holds more symbols than a picker is given; its search asks the server,
    // so part of a name far down the list finds the symbol, and ticking it adds its row.
    ASSERT_TRUE(waitUntil([&] { return marketFilter(QStringLiteral("Exchange")) != nullptr; }, kLongWait))
        << "the market watch's filter bar never showed";
    ASSERT_TRUE(chooseFromDropdown(marketFilter(QStringLiteral("Exchange")), QStringLiteral("MCX")));
    EXPECT_TRUE(waitForToast(QStringLiteral("MCX has more than 5000 symbols; type part of a name to find one.")));
    ASSERT_TRUE(waitUntil([&] { return marketFilter(QStringLiteral("Symbol")) != nullptr; }, kLongWait))
        << "the symbol picker stayed on \"Loading symbols…\"";
    ASSERT_TRUE(chooseFromDropdown(marketFilter(QStringLiteral("Symbol")), QStringLiteral("Large symbol 4321"),
                                   QStringLiteral("4321")));
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitForMarketRow(QStringLiteral("Large symbol 4321")));
    waitForStill();

    // One user of the downline is inactive: the active tree leaves it out, "All" counts it.
    sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
    ASSERT_NE(directory, nullptr);
    const auto inactive = std::find_if(directory->users().begin(), directory->users().end(),
                                       [](const sandbox::DirectoryUser& u) { return u.userName == u"lgsc00001"; });
    ASSERT_NE(inactive, directory->users().end());
    directory->byId(inactive->id)->active = false;

    // Search User: the tree of the whole downline, its first rows soon after the reply.
    beginStep(QStringLiteral("Search User"));
    watchReplies(QStringLiteral("/hierarchy"));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("Search User")}));
    const qint64 searchMs = msFromReplyUntil([&] {
        return anyLabelContains(qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows"))),
                                QStringLiteral("lgmaster"));
    });
    ASSERT_GE(searchMs, 0) << "Search User showed no lgmaster row";
    RecordProperty("search_user_first_rows_ms", int(searchMs));
    waitForStill();
    // "All": the active and the inactive tree as one, the inactive user counted; then the dialog
    // closed, and what the list held is let go of and given back to the system under the same watch.
    // (The dialog's widgets stay while it is open: they are found once, not on every look.)
    const QPointer<QAbstractItemView> rows =
        qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows")));
    const QPointer<QAbstractButton> status =
        qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("search_user_status")));
    const QPointer<QLabel> badge = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("search_user_count")));
    ASSERT_TRUE(rows && status && badge);
    const QString activeCount = badge->text();
    ASSERT_TRUE(activeCount.endsWith(QStringLiteral(" users"))) << activeCount.toStdString();
    const QString allCount =
        QString::number(activeCount.chopped(int(qstrlen(" users"))).toInt() + 1) + QStringLiteral(" users");
    beginStep(QStringLiteral("Search User \"All\""));
    click(status);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    for (int i = 0; i < 3; ++i)
        pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitUntil(
        [&] {
            return status && status->text() == u"All" && badge && badge->isVisible() && badge->text() == allCount &&
                   rows && rows->isVisible() && rows->model() &&
                   rows->model()->rowCount() > sandbox::LargeSeedSize{}.clientsOfOneMaster;
        },
        kLongWait))
        << "\"All\" did not list the downline: " << (badge ? badge->text().toStdString() : "no count") << " for "
        << allCount.toStdString();
    waitForStill();
    QWidget* closeButton = visibleNamed(QStringLiteral("dialog_close"));
    ASSERT_NE(closeButton, nullptr) << "Search User has no close button";
    beginStep(QStringLiteral("Search User closed"));
    click(closeButton);
    EXPECT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("search_user_rows")) == nullptr; }));
    waitForStill();

    // Profit & Loss: the administrator's 50 root masters.
    beginStep(QStringLiteral("Profit & Loss"));
    watchReplies(QStringLiteral("pnl"));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    const qint64 pnlMs = msFromReplyUntil([&] {
        QAbstractItemView* table = pageTable();
        return table && anyLabelContains(table, QStringLiteral("lgmaster"));
    });
    ASSERT_GE(pnlMs, 0) << "the P&L page showed no lgmaster row";
    RecordProperty("pnl_first_rows_ms", int(pnlMs));
    waitForStill();

    // The Edit wizard of the big master, opened from the user list as a person opens it, and
    // Next pressed on to its fourth page (the master's exchanges and the 5,000 symbols of MCX).
    beginStep(QStringLiteral("the master's Edit wizard"));
    ASSERT_TRUE(openEditOf(QStringLiteral("Master"), QStringLiteral("lgmaster")));
    const QPointer<QWidget> wizard = visibleNamed(QStringLiteral("user_form_wizard"));
    ASSERT_NE(wizard, nullptr);
    const QPointer<WizardStepper> stepper =
        qobject_cast<WizardStepper*>(waitForNamed(QStringLiteral("wizard_stepper"), wizard));
    ASSERT_TRUE(waitUntil([&] { return stepper && stepper->count() >= 4; })) << "the wizard shows no fourth page";
    const QString fourth = stepper->title(3);
    int pressedOn = -1; // Next is pressed once a page
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!wizard || !stepper || stepper->currentStep() == 3)
                return true;
            auto* next = qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("wizard_next"), wizard));
            if (pressedOn != stepper->currentStep() && next && next->property("pressable").toBool()) {
                pressedOn = stepper->currentStep();
                click(next);
            }
            return false;
        },
        kLongWait));
    ASSERT_TRUE(wizard && stepper) << "the wizard closed before " << fourth.toStdString();
    EXPECT_EQ(stepper->currentStep(), 3) << "the wizard stayed before " << fourth.toStdString();
    RecordProperty("edit_fourth_page", fourth.toStdString());
    waitForStill();
}

// The process's resident memory in MB, as the system counts it.
qint64 residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// Search User's "All" (the whole downline, active and inactive) opened and closed again and again
// as a person does, the dialog closed while the tree it shapes may still be on a worker: no crash,
// the rows shown each time, and what each closed dialog held given back. BV_SEARCH_USER_CYCLES sets
// how many times (the suite's few; a run by hand takes fifty).
TEST_F(BrokerSizeJourney, SearchUserAllOpensAndClosesAgainAndAgain) {
    const int cycles = std::max(2, qEnvironmentVariableIntValue("BV_SEARCH_USER_CYCLES"));
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    waitForStill();
    qint64 afterWholeTree = -1;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        beginStep(QStringLiteral("Search User, cycle ") + QString::number(cycle));
        ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("Search User")}));
        const QPointer<QAbstractItemView> rows =
            qobject_cast<QAbstractItemView*>(waitForNamed(QStringLiteral("search_user_rows"), nullptr, kLongWait));
        // The active tree of the whole downline is on screen (its rows, not a first page of them).
        ASSERT_TRUE(waitUntil(
            [&] {
                return rows && rows->model() && rows->model()->rowCount() > sandbox::LargeSeedSize{}.clientsOfOneMaster;
            },
            kLongWait))
            << "Search User did not list the downline";
        const QPointer<QAbstractButton> status =
            qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("search_user_status")));
        ASSERT_TRUE(status);
        click(status);
        ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        for (int i = 0; i < 3; ++i)
            pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
        // Closed on alternate cycles at once and once the whole tree shows: a close while the
        // tree is being shaped, and one after.
        if (cycle % 2 == 0) {
            ASSERT_TRUE(waitUntil(
                [&] {
                    return status && status->text() == u"All" && rows && rows->model() &&
                           rows->model()->rowCount() > sandbox::LargeSeedSize{}.clientsOfOneMaster;
                },
                kLongWait))
                << "\"All\" did not list the downline";
        }
        QWidget* closeButton = visibleNamed(QStringLiteral("dialog_close"));
        ASSERT_NE(closeButton, nullptr);
        beginStep(QStringLiteral("Search User closed, cycle ") + QString::number(cycle));
        click(closeButton);
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("search_user_rows")) == nullptr; }));
        waitForStill();
        const qint64 resident = residentMb();
        RecordProperty("resident_mb_after_close_" + std::to_string(cycle), int(resident));
        if (cycle == 2) {
            afterWholeTree = resident;
        } else if (cycle > 2 && afterWholeTree > 0) {
            EXPECT_LE(resident, afterWholeTree + 150) << "a closed Search User kept its memory";
        }
    }
}

TEST_F(BrokerSizeJourney, AMasterReadsTheProfitAndLossOfFiftyThousandClientsAndItsCreditHistory) {
    ASSERT_GT(m_seed.users, 0);
    ASSERT_TRUE(signInNotingTheWait(QStringLiteral("lgmaster")));
    // The market watch's our-net figure comes from the report's summary: the sign-in downloads
    // no report of the 50,000 clients.
    QString shownOurNet;
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget* figure = visibleNamed(QStringLiteral("admin_our_net"));
            auto* text =
                figure ? qobject_cast<QLabel*>(visibleNamed(QStringLiteral("live_pnl_text"), figure)) : nullptr;
            shownOurNet = text ? text->text() : QString();
            return shownOurNet.startsWith(QStringLiteral("P/L : ")) && !shownOurNet.contains(QStringLiteral("..."));
        },
        kLongWait))
        << "no our-net figure: " << shownOurNet.toStdString();
    const QString reportPath = QStringLiteral("/api/v1/reports/children/pnl");
    EXPECT_TRUE(sandbox().captured(reportPath).isEmpty()) << "the sign-in downloaded the report";

    // Profit & Loss: 50,000 clients, read page by page; the first ones show soon after the reply.
    beginStep(QStringLiteral("Profit & Loss of 50,000 clients"));
    watchReplies(QStringLiteral("pnl"));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    const qint64 pnlMs = msFromReplyUntil([&] {
        QAbstractItemView* table = pageTable();
        return table && anyLabelContains(table, QStringLiteral("lgc0"));
    });
    ASSERT_GE(pnlMs, 0) << "the P&L page showed no client row";
    RecordProperty("pnl_first_rows_ms", int(pnlMs));
    waitForStill();
    // The page reads the rest of the report by itself: turning the wheel to the end of the rows
    // comes to the last of the 50,000 clients.
    QAbstractItemView* table = pageTable();
    ASSERT_NE(table, nullptr);
    beginStep(QStringLiteral("Profit & Loss wheeled to its end"));
    wheelToEnd(table);
    waitForStill();
    const int clients = sandbox::LargeSeedSize{}.clientsOfOneMaster;
    EXPECT_TRUE(waitUntil([&] { return pageTable() && pageTable()->model()->rowCount() == clients; }, kLongWait))
        << "the rows stayed at " << (pageTable() ? pageTable()->model()->rowCount() : 0) << " of " << clients;
    // The figure the sign-in showed is the report's own total, as its "OUR P/L" box shows it over
    // every row.
    auto* ourBox = visibleNamed(QStringLiteral("pnl_box_our"));
    auto* ourTotal = ourBox ? qobject_cast<QLabel*>(visibleNamed(QStringLiteral("pnl_total_value"), ourBox)) : nullptr;
    ASSERT_NE(ourTotal, nullptr);
    QString boxed = ourTotal->text();
    boxed.remove(QLatin1Char(','));
    EXPECT_EQ(shownOurNet, NetPositionLivePnlWidget::textFor(boxed.toDouble())) << boxed.toStdString();

    // User Wise Profit & Loss: its first page of the 50,000 clients, worked out for that page alone.
    beginStep(QStringLiteral("User Wise Profit & Loss, the P&L page closing"));
    watchReplies(QStringLiteral("/reports/users/pnl"));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    const qint64 userWiseMs = msFromReplyUntil([&] {
        QAbstractItemView* userWise = pageTable();
        return userWise && anyLabelContains(userWise, QStringLiteral("lgc0"));
    });
    ASSERT_GE(userWiseMs, 0) << "User Wise P&L showed no client row";
    EXPECT_FALSE(showsText(QStringLiteral("Failed to fetch user wise profit and loss report.")));
    RecordProperty("user_wise_pnl_first_rows_ms", int(userWiseMs));
    // The P&L page of the 50,000 clients has closed for it, under the watch.
    EXPECT_TRUE(waitUntil([&] { return window().findChild<QWidget*>(QStringLiteral("pnl_report")) == nullptr; }))
        << "the P&L page stayed open";
    waitForStill();

    // Credit History: 10,000 movements of the master, the newest first.
    beginStep(QStringLiteral("Credit History"));
    watchReplies(QStringLiteral("/wallet/transactions"));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Credit History")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Credit History")));
    QWidget* dialog = dialogTitled(QStringLiteral("Credit History"));
    ASSERT_NE(dialog, nullptr);
    const qint64 creditMs = msFromReplyUntil([&] {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return !tables.isEmpty() && tables.first()->model() && tables.first()->model()->rowCount() > 0;
    });
    ASSERT_GE(creditMs, 0) << "Credit History showed no rows";
    RecordProperty("credit_history_first_rows_ms", int(creditMs));
    waitForStill();
    beginStep(QStringLiteral("Credit History closed"));
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Credit History")) == nullptr; }));
    waitForStill();
}

// The big master's day at its books: the 50,000 trades of its clients, read on past their first
// page as a person turns the wheel, and the list of its 50,000 active clients, read whole; each
// closed from its chip in the open-pages strip.
TEST_F(BrokerSizeJourney, AMasterGoesThroughItsDaysTradesAndItsClientsAndClosesThem) {
    ASSERT_GT(m_seed.trades, 0);
    ASSERT_TRUE(signInNotingTheWait(QStringLiteral("lgmaster")));
    waitForStill();

    // The page on top, `route`, read from its first rows on to its end with the wheel, and closed
    // from its chip: success once it has gone. The rows it showed first and at its end.
    int firstRows = 0;
    int endRows = 0;
    const auto readToEndAndClose = [&](const QString& name, const QString& route) {
        if (!waitUntil(
                [&] {
                    QAbstractItemView* table = pageTable();
                    return topRoute() == route && table && table->model() && table->model()->rowCount() > 0;
                },
                kLongWait))
            return ::testing::AssertionFailure() << name.toStdString() << " showed no rows";
        waitForStill();
        beginStep(name + QStringLiteral(" wheeled to its end"));
        firstRows = pageTable()->model()->rowCount();
        for (int turn = 0; turn < 3; ++turn) {
            wheelToEnd(pageTable());
            waitForStill();
        }
        endRows = pageTable()->model()->rowCount();
        beginStep(name + QStringLiteral(" closed"));
        QWidget* chip = waitForNamed(QStringLiteral("open_page_chip_") + route);
        QWidget* close = chip ? chip->findChild<QWidget*>(QStringLiteral("open_page_close_") + route) : nullptr;
        if (!close)
            return ::testing::AssertionFailure() << name.toStdString() << " has no chip to close";
        if (auto closed = clickAt(chip, close->geometry().center()); !closed)
            return closed;
        if (!waitUntil([&] { return !visibleNamed(QStringLiteral("open_page_chip_") + route); }))
            return ::testing::AssertionFailure() << name.toStdString() << " stayed open";
        waitForStill();
        return ::testing::AssertionSuccess();
    };

    beginStep(QStringLiteral("Trades"));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    EXPECT_TRUE(readToEndAndClose(QStringLiteral("Trades"), QStringLiteral("/trades")));
    EXPECT_GT(endRows, firstRows) << "the wheel read no page past the first " << firstRows << " trades";

    // The user list: every active client of the master.
    beginStep(QStringLiteral("the user list"));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}));
    QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_userType"), page), QStringLiteral("Client")));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    EXPECT_TRUE(readToEndAndClose(QStringLiteral("the user list"), QStringLiteral("/inactive-user")));
    EXPECT_EQ(endRows, sandbox::LargeSeedSize{}.clientsOfOneMaster) << "every client of the master";
}

// The administrator's User Wise Profit & Loss export is the server's file of every client of its
// downline: it waits for the server to render the whole report, and the file holds each client.
TEST_F(BrokerSizeJourney, AnAdministratorExportsTheUserWiseProfitAndLossOfItsWholeDownline) {
    ASSERT_GT(m_seed.users, 0);
    const int clients = m_adminClients;
    ASSERT_GT(clients, sandbox::LargeSeedSize{}.clientsOfOneMaster);
    ASSERT_TRUE(signInNotingTheWait(QStringLiteral("lgadmin")));

    beginStep(QStringLiteral("User Wise Profit & Loss"));
    watchReplies(QStringLiteral("/reports/users/pnl"));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    const qint64 firstRowsMs = msFromReplyUntil([&] {
        QAbstractItemView* userWise = pageTable();
        return userWise && anyLabelContains(userWise, QStringLiteral("lg"));
    });
    ASSERT_GE(firstRowsMs, 0) << "User Wise P&L showed no client row";
    waitForStill();

    // The live sockets the program holds as the export starts: they stay open while the server
    // renders the report.
    QList<QPointer<QWebSocket>> live;
    for (const char* path : {sandbox::SandboxServer::kMarketStreamPath, sandbox::SandboxServer::kAccountStreamPath})
        for (QWebSocket* socket : sandbox().sockets(QString::fromLatin1(path)))
            live.append(socket);
    ASSERT_FALSE(live.isEmpty());

    beginStep(QStringLiteral("User Wise Profit & Loss exported"));
    const QString file = m_downloads.filePath(QStringLiteral("User_Wise_PnL.xlsx"));
    QElapsedTimer exporting;
    exporting.start();
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), file));
    RecordProperty("user_wise_pnl_export_ms", int(exporting.elapsed()));
    // The file is read back, searched and let go of off the UI thread: its hundred thousand rows
    // are the journey's own reading, not the program's, and the watch would count them.
    struct SheetFacts {
        QString title;
        int header = -1;
        qsizetype rowsAfterHeader = -1;
        int nameColumn = -1;
        bool firstClientListed = false;
    };
    std::future<SheetFacts> reading = std::async(std::launch::async, [file] {
        const SavedSheet sheet = readSavedSheet(file);
        SheetFacts facts;
        facts.title = sheet.rows.value(0).value(0);
        facts.header = sheet.findRow({QStringLiteral("U. NAME"), QStringLiteral("P.USER"), QStringLiteral("MTM")});
        if (facts.header < 0)
            return facts;
        facts.rowsAfterHeader = sheet.rows.size() - facts.header - 1;
        facts.nameColumn = sheet.column(facts.header, QStringLiteral("U. NAME"));
        const int name = facts.nameColumn;
        facts.firstClientListed =
            name >= 0 && std::any_of(sheet.rows.begin() + facts.header + 1, sheet.rows.end(),
                                     [name](const QStringList& row) { return row.value(name) == u"lgc00001"; });
        return facts;
    });
    ASSERT_TRUE(waitUntil([&] { return reading.wait_for(0s) == std::future_status::ready; }, kLongWait));
    const SheetFacts sheet = reading.get();
    EXPECT_EQ(sheet.title, QStringLiteral("User Wise Profit & Loss")) << "the server's file";
    ASSERT_GE(sheet.header, 0);
    EXPECT_EQ(sheet.rowsAfterHeader, clients) << "one row a client";
    ASSERT_GE(sheet.nameColumn, 0);
    EXPECT_TRUE(sheet.firstClientListed) << "the big master's first client";
    EXPECT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("nav_export_button")) != nullptr; }));
    waitForStill();
#ifndef BRAKENVALE_SANITIZED
    // The sandbox answers the sockets' pings on the thread it builds its replies on. Instrumented,
    // a broker-size reply (the downline's tree, the report's file) takes it longer than a ping may
    // go unanswered, so the program rightly opens its sockets again: the server this holds the
    // program to, one that answers while it renders, is not there.
    EXPECT_TRUE(std::all_of(live.begin(), live.end(), [](const QPointer<QWebSocket>& socket) {
        return !socket.isNull();
    })) << "a live socket dropped during the export";
#endif
}

} // namespace
} // namespace brakenvale::test
