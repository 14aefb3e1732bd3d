// The users screens as the staff meet them: the Search User dialog of the "User" menu and the
// In-Active User page, against the sandbox's user directory.
#include "tests/journeys/journey_harness.h"

#include "sandbox/user_directory.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class UserJourney : public JourneyTest {
protected:
    QAbstractItemView* searchRows() const {
        return qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows")));
    }
    static QStringList labels(const QAbstractItemView* view) {
        QStringList out;
        if (!view)
            return out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, 0).data().toString();
        return out;
    }
    ::testing::AssertionResult openSearchUser() {
        if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("Search User")}); !opened)
            return opened;
        if (!waitUntil([&] { return searchRows() && !labels(searchRows()).isEmpty(); }))
            return ::testing::AssertionFailure() << "the directory shows no rows";
        return ::testing::AssertionSuccess();
    }
    // The status menu's entry: opened with a click, walked with the arrow keys.
    void chooseStatus(int downs) {
        click(visibleNamed(QStringLiteral("search_user_status")));
        ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        for (int i = 0; i < downs; ++i)
            pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
    }
};

TEST_F(UserJourney, AdministratorSearchesItsDownline) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openSearchUser());
    // The whole first answer is in: every read the dialog started has been answered.
    waitForStill();
    const QStringList first = labels(searchRows());
    EXPECT_TRUE(first.filter(QStringLiteral("SM - (master)")).size() +
                    first.filter(QStringLiteral("Main M - (master)")).size() ==
                1)
        << first.join(u',').toStdString();
    EXPECT_FALSE(first.filter(QStringLiteral("CL - (")).isEmpty());
    EXPECT_TRUE(first.filter(QStringLiteral("(You)")).isEmpty()) << "the administrator's own row is left out";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_search_user_admin")));

    // While the person is still typing (the pause held), the list stays; the pause searches.
    holdTypingPauses();
    ASSERT_TRUE(typeInto(QStringLiteral("search_user_query"), QStringLiteral("otp")));
    EXPECT_EQ(labels(searchRows()), first) << "nothing before the pause";
    endTypingPauses();
    ASSERT_TRUE(waitUntil([&] { return labels(searchRows()) != first && !labels(searchRows()).isEmpty(); }, 5s));
    for (const QString& label : labels(searchRows()))
        EXPECT_FALSE(label.startsWith(QStringLiteral("CL")) &&
                     !label.contains(QStringLiteral("OTP"), Qt::CaseInsensitive))
            << label.toStdString();
    ASSERT_TRUE(typeInto(QStringLiteral("search_user_query"), QString()));
    ASSERT_TRUE(waitUntil([&] { return labels(searchRows()) == first; }, 5s));

    chooseStatus(3); // "All": one flat, numbered list
    ASSERT_TRUE(waitUntil([&] { return labels(searchRows()).size() >= first.size(); }, 5s));
    auto* chip = visibleNamed(QStringLiteral("chip_client"));
    ASSERT_NE(chip, nullptr);
    click(chip);
    ASSERT_TRUE(waitUntil([&] {
        const QStringList rows = labels(searchRows());
        return !rows.isEmpty() && rows.filter(QStringLiteral("CL - (")).size() == rows.size();
    }));
}

// The super administrator's directory: the chips, its administrators among them, add up to the
// users the badge counts, under each status.
TEST_F(UserJourney, TheChipsAddUpToTheUsersTheBadgeCounts) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openSearchUser());
    const auto shown = [&] {
        qint64 chips = 0;
        for (const char* name : {"chip_admin", "chip_main_master", "chip_sub_master", "chip_client"})
            if (auto* chip = qobject_cast<QAbstractButton*>(visibleNamed(QString::fromLatin1(name))))
                chips += chip->text().section(u' ', 0, 0).toLongLong();
        auto* badge = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("search_user_count")));
        return std::pair{chips, badge ? badge->text() : QString()};
    };
    const auto agree = [&] {
        const auto [chips, badge] = shown();
        return chips > 0 && badge == QString::number(chips) + QStringLiteral(" users");
    };
    waitForStill();
    EXPECT_TRUE(waitUntil(agree)) << shown().first << " against " << shown().second.toStdString();
    EXPECT_TRUE(visibleNamed(QStringLiteral("chip_admin")));
    const QString active = shown().second;
    chooseStatus(2); // "Inactive"
    ASSERT_TRUE(waitUntil([&] { return shown().second != active && !shown().second.isEmpty(); }, 5s));
    waitForStill();
    EXPECT_TRUE(waitUntil(agree)) << shown().first << " against " << shown().second.toStdString();
}

// The rows are reached from the search box by Down (and by Tab), walked by Up and Down, and
// Enter opens the user the keyboard stands on.
TEST_F(UserJourney, SearchUserRowsAreReachedAndOpenedByKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openSearchUser());
    const auto onRows = [] { return focusName().startsWith(QStringLiteral("QListView\"search_user_rows\"")); };
    // Tab from the search box passes the status menu and lands on the rows.
    ASSERT_TRUE(typeInto(QStringLiteral("search_user_query"), QString()));
    for (int tab = 0; tab < 6 && !onRows(); ++tab)
        pressKey(Qt::Key_Tab);
    EXPECT_TRUE(onRows()) << focusName().toStdString();

    ASSERT_TRUE(typeInto(QStringLiteral("search_user_query"), QString()));
    pressKey(Qt::Key_Down);
    EXPECT_TRUE(onRows()) << focusName().toStdString();
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Up);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitForDialog(QStringLiteral("User Details")));
}

TEST_F(UserJourney, MasterSeesOnlyItsTree) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openSearchUser());
    for (const QString& label : labels(searchRows())) {
        EXPECT_FALSE(label.contains(QStringLiteral("admin"), Qt::CaseInsensitive)) << label.toStdString();
        EXPECT_FALSE(label.contains(QStringLiteral("broker"), Qt::CaseInsensitive)) << label.toStdString();
    }
}

TEST_F(UserJourney, ClientHasNoInactiveUserPage) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    EXPECT_FALSE(openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}));
}

// An administrator deactivates an active user, finds it among the deactivated users, locks it
// and activates it again: each switch shows a spinner while its request runs, then the server's
// message; the activated user leaves the list of deactivated users.
TEST_F(UserJourney, InactiveUserSwitchesDeactivateAndActivate) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}));
    QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
    ASSERT_TRUE(page);
    // The first list puts its status back into the bar: choose only once it is on screen.
    ASSERT_TRUE(waitForNamed(QStringLiteral("inactive_user_table"), page)) << "the deactivated users are listed";
    const auto statusColumn = [&] { return int(tableHeader(pageTable()).indexOf(QStringLiteral("STATUS"))); };
    // The row of a user name (a user named "client" is not every Client's row).
    const auto rowOf = [&](const QString& name) {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(0) == name)
                return r;
        return -1;
    };
    const auto switchOf = [&](const QString& name, const QString& column) {
        const int row = rowOf(name);
        const int at = int(tableHeader(pageTable()).indexOf(column));
        return row < 0 || at < 0 ? QString() : tableRows(pageTable()).value(row).value(at);
    };
    const auto listsOnly = [&](const char* state) {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        if (rows.isEmpty() || statusColumn() < 0)
            return false;
        for (const QStringList& row : rows)
            if (row.value(statusColumn()) != QLatin1String(state))
                return false;
        return true;
    };
    ASSERT_TRUE(waitUntil([&] { return listsOnly("off"); })) << "the page starts with the deactivated users";

    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    ASSERT_TRUE(waitUntil([&] { return listsOnly("on"); })) << "View lists the active users";
    // A client of the administrator's downline.
    QString name;
    for (int r = 0; r < int(tableRows(pageTable()).size()); ++r)
        if (cell(pageTable(), r, QStringLiteral("ROLE")) == QLatin1String("Client")) {
            name = cell(pageTable(), r, QStringLiteral("USER NAME"));
            break;
        }
    ASSERT_FALSE(name.isEmpty());
    int id = 0;
    for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
        if (u.userName == name)
            id = u.id;
    ASSERT_GT(id, 0);
    // Each change is answered late enough for its spinner to be seen.
    const auto answerLate = [&](const QString& path) {
        sandbox::userDirectory(sandbox())->armFault({path.arg(id), 0, 0, 600});
    };

    answerLate(QStringLiteral("/api/v1/admin/users/%1/status"));
    int row = rowOf(name);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("STATUS")));
    EXPECT_TRUE(waitUntil([&] { return switchOf(name, QStringLiteral("STATUS")) == u"busy"; }, 2s))
        << "a spinner in place of the switch";
    ASSERT_TRUE(waitForToast(QStringLiteral("User deactivated successfully"))) << toastText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return rowOf(name) < 0; })) << "a deactivated user leaves the active list";

    ASSERT_TRUE(
        chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("In-Active")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    ASSERT_TRUE(waitUntil([&] { return listsOnly("off") && rowOf(name) >= 0; })) << "the deactivated user is listed";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_inactive_user_admin")));

    answerLate(QStringLiteral("/api/v1/users/%1/lock"));
    const bool wasLocked = switchOf(name, QStringLiteral("LOCKED")) == u"on";
    ASSERT_TRUE(clickCell(pageTable(), rowOf(name), QStringLiteral("LOCKED")));
    EXPECT_TRUE(waitUntil([&] { return switchOf(name, QStringLiteral("LOCKED")) == u"busy"; }, 2s));
    ASSERT_TRUE(waitForToast(wasLocked ? QStringLiteral("User unlocked successfully")
                                       : QStringLiteral("User locked successfully")));
    EXPECT_TRUE(waitUntil([&] { return switchOf(name, QStringLiteral("LOCKED")) == (wasLocked ? u"off" : u"on"); }))
        << "the row shows the new lock and stays";

    answerLate(QStringLiteral("/api/v1/admin/users/%1/status"));
    ASSERT_TRUE(clickCell(pageTable(), rowOf(name), QStringLiteral("STATUS")));
    EXPECT_TRUE(waitUntil([&] { return switchOf(name, QStringLiteral("STATUS")) == u"busy"; }, 2s));
    ASSERT_TRUE(waitForToast(QStringLiteral("User activated successfully")));
    EXPECT_TRUE(waitUntil([&] { return rowOf(name) < 0; })) << "an activated user leaves the list";
}

} // namespace
} // namespace brakenvale::test
