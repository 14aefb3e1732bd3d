// The user details dialog's journeys' fixture: the dialog opened from the Search User dialog, its
// tabs and their modes, a tab's apply, the user list's tree unfolded, a request another staff
// member's program sends to the sandbox, and the local exports written into a private folder.
#pragma once

#include "sandbox/sandbox_accounts.h"
#include "tests/journeys/journey_harness.h"

#include "sandbox/user_directory.h"

#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"

#include "tests/core/export/export_test_support.h"
#include "tests/journeys/journey_files.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace brakenvale::test {

using namespace std::chrono_literals;

// The tabs a master's session sees for one of its clients, in order (every user of the sandbox
// may trade on NSE, an equity exchange, so the Equity tab follows Brk once the check answers).
inline const QStringList kClientTabs{"Position",     "Trades",          "Pending Orders",  "Group Settings",
                                     "Brk",          "Equity",          "Credit",          "Rejection Log",
                                     "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt"};

// The tabs of a master's details, as an administrator or a master sees them.
inline const QStringList kMasterTabs{
    "Position",     "Trades",          "Pending Orders",  "Group Settings",        "Brk",
    "Equity",       "Credit",          "User List",       "Rejection Log",         "Sharing Details",
    "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt", "Accounting"};

// The rows of the open Search User dialog.
inline QAbstractItemView* userSearchRows() {
    return qobject_cast<QAbstractItemView*>(JourneyTest::visibleNamed(QStringLiteral("search_user_rows")));
}

// Opens Search User (unless it is open) and clicks the row of `userName` (its label names the
// user in brackets or after a dash); holds once the user's details are shown.
inline ::testing::AssertionResult openUserDetailsFromSearch(JourneyTest& j, const QString& userName) {
    if (!j.dialogTitled(QStringLiteral("Search User"))) {
        if (auto opened = j.openMenu({QStringLiteral("User"), QStringLiteral("Search User")}); !opened)
            return opened;
    }
    int row = -1;
    const auto find = [&] {
        QAbstractItemView* view = userSearchRows();
        if (!view)
            return false;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QString label = view->model()->index(r, 0).data().toString();
            if (label.contains(QStringLiteral("(") + userName + QStringLiteral(")"), Qt::CaseInsensitive) ||
                label.endsWith(QStringLiteral(" - ") + userName, Qt::CaseInsensitive)) {
                row = r;
                return true;
            }
        }
        return false;
    };
    if (!waitUntil(find)) {
        QStringList all;
        if (QAbstractItemView* view = userSearchRows())
            for (int r = 0; r < view->model()->rowCount(); ++r)
                all << view->model()->index(r, 0).data().toString();
        return ::testing::AssertionFailure()
               << "no row for " << userName.toStdString() << " in " << all.join(u'|').toStdString();
    }
    QAbstractItemView* view = userSearchRows();
    EXPECT_TRUE(JourneyTest::clickIndex(view, view->model()->index(row, 0)));
    return j.waitForDialog(QStringLiteral("User Details"));
}

inline AppTabBar* userDetailsTabBar(const JourneyTest& j) {
    return qobject_cast<AppTabBar*>(
        JourneyTest::visibleNamed(QStringLiteral("user_details_tabs"), j.dialogTitled(QStringLiteral("User Details"))));
}

// Clicks the tab at `text`'s place in the tabs the details dialog is known to show.
inline ::testing::AssertionResult clickUserDetailsTab(const JourneyTest& j, const QStringList& tabs,
                                                      const QString& text) {
    const qsizetype index = tabs.indexOf(text);
    if (index < 0)
        return ::testing::AssertionFailure() << "no tab " << text.toStdString();
    // The row is drawn again with the Equity tab once the equity check has answered: its last
    // place then holds a tab with a text (an empty place is only the padding wide).
    if (!waitUntil(
            [&] { return userDetailsTabBar(j) && userDetailsTabBar(j)->tabRect(int(tabs.size()) - 1).width() > 60; }))
        return ::testing::AssertionFailure() << "the tab row never shows " << tabs.join(u',').toStdString();
    return JourneyTest::clickTabOf(userDetailsTabBar(j), int(index));
}

// Picks yesterday alone in the range calendar of `details`' filter bar and waits for the bar to
// show it; nothing is viewed.
inline ::testing::AssertionResult pickYesterdayOnTheBar(JourneyTest& j, QWidget* details) {
    const QDate today = QDate::currentDate();
    auto* picker = qobject_cast<DateRangePickerButton*>(j.waitForNamed(QStringLiteral("filter_dates"), details));
    if (!picker)
        return ::testing::AssertionFailure() << "no date range";
    const QString day = QStringLiteral("date_range_day_") + today.addDays(-1).toString(Qt::ISODate);
    JourneyTest::click(picker);
    QWidget* yesterday = j.waitForNamed(day);
    if (!yesterday)
        return ::testing::AssertionFailure() << "no " << day.toStdString();
    JourneyTest::click(yesterday);
    JourneyTest::settle();
    JourneyTest::click(j.waitForNamed(day));
    if (!waitUntil([&] { return !JourneyTest::visibleNamed(day); }))
        return ::testing::AssertionFailure() << "the calendar stays open after the second day";
    // The picked range reaches the bar once the calendar has gone.
    const QString shown = today.addDays(-1).toString(QStringLiteral("dd-MM-yy"));
    if (!waitUntil([&] { return picker->valueText() == shown + QStringLiteral(" - ") + shown; }))
        return ::testing::AssertionFailure() << "the bar shows " << picker->valueText().toStdString();
    return ::testing::AssertionSuccess();
}

class UserDetailsJourney : public JourneyTest {
protected:
    // The local exports write through a scripted save dialog into a private folder.
    void registerBeforeStart(ServiceRegistry& sl) override {
        m_exports.saveDialog.answer = m_exports.dir.filePath(QStringLiteral("margins.xlsx"));
        registerScriptedExports(sl, m_exports);
    }
    ScriptedTableExports m_exports;

    QAbstractItemView* searchRows() const { return userSearchRows(); }
    // Opens Search User and clicks the row of `userName`.
    ::testing::AssertionResult openFromSearch(const QString& userName) {
        return openUserDetailsFromSearch(*this, userName);
    }
    AppTabBar* tabBar() const { return userDetailsTabBar(*this); }
    // Clicks the tab at `text`'s place in the tabs this dialog is known to show.
    ::testing::AssertionResult clickTab(const QStringList& tabs, const QString& text) {
        return clickUserDetailsTab(*this, tabs, text);
    }
    // `tabs` with the group's Quantity Settings tab, which stands after Group Settings.
    static QStringList withQuantityTab(QStringList tabs) {
        tabs.insert(tabs.indexOf(QStringLiteral("Group Settings")) + 1, QStringLiteral("Quantity Settings"));
        return tabs;
    }
    // From the INT. Square off tab, flips NSE's intraday square-off and answers the question;
    // `wasOn` is the switch before.
    ::testing::AssertionResult flipIntradayNse(const QStringList& tabs, bool& wasOn) {
        if (auto clicked = clickTab(tabs, QStringLiteral("INT. Square off")); !clicked)
            return clicked;
        if (auto shown = waitForDialog(QStringLiteral("Intraday Square off")); !shown)
            return shown;
        auto* nse = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("intraday_switch_NSE")));
        if (!nse)
            return ::testing::AssertionFailure() << "no NSE switch";
        wasOn = nse->value();
        click(nse);
        if (auto answered = clickButton(QStringLiteral("Yes")); !answered)
            return answered;
        return waitForToast(QStringLiteral("Intraday square-off updated successfully."));
    }
    // The tree of an open User list dialog.
    static QAbstractItemView* userTree(QWidget* list) {
        return qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("user_tree_list"), list));
    }
    // The first row of the tree whose text holds `text`, or -1.
    static int treeRowOf(QAbstractItemView* view, const QString& text) {
        for (int r = 0; view && r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 0).data().toString().contains(text, Qt::CaseInsensitive))
                return r;
        return -1;
    }
    // From `owner`'s details, opens its User List and unfolds the owner's row (by its arrow at the
    // row's start) until a row holds `shown`; the list's dialog.
    QWidget* unfoldUserList(const QString& owner, const QString& shown) {
        const QString title = owner + QStringLiteral("'s User list");
        EXPECT_TRUE(clickTab(kMasterTabs, QStringLiteral("User List")));
        EXPECT_TRUE(waitForDialog(title));
        QWidget* list = dialogTitled(title);
        const auto tree = [&] { return userTree(list); };
        if (!waitUntil([&] { return tree() && tree()->model()->rowCount() > 0; })) {
            ADD_FAILURE() << "the User list shows no rows";
            return nullptr;
        }
        if (tree()->model()->rowCount() == 1) {
            EXPECT_TRUE(clickIndex(tree(), tree()->model()->index(0, 0), 0, 8));
        }
        if (!waitUntil([&] { return treeRowOf(tree(), shown) >= 0; })) {
            ADD_FAILURE() << "no row " << shown.toStdString() << " below "
                          << tree()->model()->index(0, 0).data().toString().toStdString();
            return nullptr;
        }
        return list;
    }
    ::testing::AssertionResult closeDialog(const QString& title) {
        QWidget* dialog = dialogTitled(title);
        if (!dialog)
            return ::testing::AssertionFailure() << "no dialog " << title.toStdString();
        if (auto closed = clickButton(QStringLiteral("Close"), dialog); !closed)
            return closed;
        if (!waitUntil([&] { return !dialogTitled(title); }))
            return ::testing::AssertionFailure() << title.toStdString() << " stays open";
        return ::testing::AssertionSuccess();
    }
    // Adds the sub-master and the equity client below the demo master (see the sandbox's seed).
    sandbox::DetailsTreeSeed seedTree() { return sandbox::seedDetailsTree(*sandbox::userDirectory(sandbox()), 3); }
    // Clicks the options of the named radio row in turn until `field` is on screen. Each mode is
    // judged once the row shows it chosen (the row is made again for the new mode): its fields
    // come with it, however long the tab took to get there.
    ::testing::AssertionResult chooseModeShowing(const QString& modes, const QString& field) {
        auto* group = qobject_cast<AppRadioGroup*>(waitForNamed(modes));
        if (!group)
            return ::testing::AssertionFailure() << "no " << modes.toStdString();
        for (int option = 0; option < 3; ++option) {
            group = visibleNamedAs<AppRadioGroup>(modes);
            if (!group)
                break;
            EXPECT_TRUE(clickAt(group, group->optionRect(option).center().toPoint()));
            if (!waitUntil([&] {
                    auto* shown = visibleNamedAs<AppRadioGroup>(modes);
                    return shown && shown->selectedIndex() == option;
                }))
                return ::testing::AssertionFailure()
                       << "mode " << option << " of " << modes.toStdString() << " was not taken";
            settle();
            if (waitUntil([&] { return visibleNamed(field) != nullptr; }, 500ms))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "no mode of " << modes.toStdString() << " shows " << field.toStdString();
    }
    // Presses the tab's Apply; a master's apply is confirmed under `question` first.
    ::testing::AssertionResult applyIn(const QString& tab, const std::optional<QString>& question) {
        if (auto pressed = clickButton(QStringLiteral("Apply"), visibleNamed(tab)); !pressed)
            return pressed;
        if (!question) {
            settle();
            if (dialogTitled(QStringLiteral("Confirm")))
                return ::testing::AssertionFailure() << "a client's apply asks nothing";
            return ::testing::AssertionSuccess();
        }
        if (auto asked = waitForDialog(QStringLiteral("Confirm")); !asked)
            return asked;
        QWidget* confirm = dialogTitled(QStringLiteral("Confirm"));
        if (!showsText(*question, confirm))
            return ::testing::AssertionFailure() << "the confirmation does not ask " << question->toStdString();
        return clickButton(QStringLiteral("Yes"), confirm);
    }
    ::testing::AssertionResult fieldReads(const QString& name, const QString& text) {
        QString last;
        if (waitUntil([&] {
                auto* field = qobject_cast<QLineEdit*>(visibleNamed(name));
                last = field ? field->text() : QStringLiteral("<none>");
                return field && field->text() == text;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << name.toStdString() << " reads " << last.toStdString() << ", not " << text.toStdString();
    }
    // A request of another staff member's own program to the sandbox, under that account; the
    // reply's body.
    QJsonObject otherSession(const QString& account, const QByteArray& method, const QString& path,
                             const QJsonObject& body = {}) {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(baseUrl().toString() + path));
        request.setRawHeader(
            "Authorization",
            "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(account)).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = network.sendCustomRequest(
            request, method, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
        waitUntil([&] { return reply->isFinished(); });
        const QJsonObject out = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return out;
    }
    QAbstractItemView* namedTable(const QString& name) const {
        QWidget* holder = visibleNamed(name, dialogTitled("User Details"));
        const QList<QAbstractItemView*> tables = holder ? visibleTables(holder) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    }
};
} // namespace brakenvale::test
