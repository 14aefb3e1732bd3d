// The user details dialog as the staff meet it: opened from the Search User dialog, its tabs,
// header and action dialogs, and what it saves read back after reopening, against the sandbox.
#include "sandbox/sandbox_accounts.h"
#include "tests/journeys/journey_harness.h"

#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/table/view_table_header.h"

#include "tests/core/export/export_test_support.h"
#include "tests/journeys/journey_files.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <optional>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// The tabs a master's session sees for one of its clients, in order (every user of the sandbox
// may trade on NSE, an equity exchange, so the Equity tab follows Brk once the check answers).
const QStringList kClientTabs{"Position",     "Trades",          "Pending Orders",  "Group Settings",
                              "Brk",          "Equity",          "Credit",          "Rejection Log",
                              "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt"};

// The tabs of a master's details, as an administrator or a master sees them.
const QStringList kMasterTabs{
    "Position",     "Trades",          "Pending Orders",  "Group Settings",        "Brk",
    "Equity",       "Credit",          "User List",       "Rejection Log",         "Sharing Details",
    "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt", "Accounting"};

class UserDetailsJourney : public JourneyTest {
protected:
    // The local exports write through a scripted save dialog into a private folder.
    void registerBeforeStart(ServiceRegistry& sl) override {
        m_exports.saveDialog.answer = m_exports.dir.filePath(QStringLiteral("margins.xlsx"));
        registerScriptedExports(sl, m_exports);
    }
    ScriptedTableExports m_exports;

    QAbstractItemView* searchRows() const {
        return qobject_cast<QAbstractItemView*>(visibleNamed(QStringLiteral("search_user_rows")));
    }
    // Opens Search User and clicks the row of `userName` (its label names the user in brackets
    // or after a dash).
    ::testing::AssertionResult openFromSearch(const QString& userName) {
        if (!dialogTitled(QStringLiteral("Search User"))) {
            if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("Search User")}); !opened)
                return opened;
        }
        int row = -1;
        const auto find = [&] {
            QAbstractItemView* view = searchRows();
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
            if (QAbstractItemView* view = searchRows())
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    all << view->model()->index(r, 0).data().toString();
            return ::testing::AssertionFailure()
                   << "no row for " << userName.toStdString() << " in " << all.join(u'|').toStdString();
        }
        QAbstractItemView* view = searchRows();
        EXPECT_TRUE(clickIndex(view, view->model()->index(row, 0)));
        return waitForDialog(QStringLiteral("User Details"));
    }
    AppTabBar* tabBar() const {
        return qobject_cast<AppTabBar*>(
            visibleNamed(QStringLiteral("user_details_tabs"), dialogTitled("User Details")));
    }
    // Clicks the tab at `text`'s place in the tabs this dialog is known to show.
    ::testing::AssertionResult clickTab(const QStringList& tabs, const QString& text) {
        const qsizetype index = tabs.indexOf(text);
        if (index < 0)
            return ::testing::AssertionFailure() << "no tab " << text.toStdString();
        // The row is drawn again with the Equity tab once the equity check has answered: its last
        // place then holds a tab with a text (an empty place is only the padding wide).
        if (!waitUntil([&] { return tabBar() && tabBar()->tabRect(int(tabs.size()) - 1).width() > 60; }))
            return ::testing::AssertionFailure() << "the tab row never shows " << tabs.join(u',').toStdString();
        if (auto clicked = clickTabOf(tabBar(), int(index)); !clicked)
            return clicked;
        return ::testing::AssertionSuccess();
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

// A master opens one of its clients: the header, the client's tabs, the group's quantity
// settings, the intraday switch and the position limits, each saved and read back after the
// dialog was closed and opened again; the action dialogs take turns.
TEST_F(UserDetailsJourney, MasterSavesAClientsSettingsAndReadsThemBack) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(details);
    ASSERT_TRUE(waitUntil([&] {
        auto* header = visibleNamedAs<QLabel>(QStringLiteral("user_details_header_label"), details);
        return header && header->text().startsWith(u"client");
    })) << "the header names the user";
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));

    // Group Settings → VIEW opens the group's quantity settings beside it.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Group Settings")));
    const auto groups = [&] { return namedTable(QStringLiteral("user_group_settings_tab")); };
    ASSERT_GE(waitForRowIn(groups, {QStringLiteral("NSE Large")}), 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_group_settings")));
    const auto quantity = [&] { return namedTable(QStringLiteral("user_quantity_settings_tab")); };
    ASSERT_TRUE(clickLinkCell(groups(), waitForRowIn(groups, {QStringLiteral("NSE Large")}), QStringLiteral("VIEW"),
                              [&] { return visibleNamed(QStringLiteral("user_quantity_settings_tab")) != nullptr; }));
    const int row = waitForRowIn(quantity, {QStringLiteral("S1G11")});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(quantity(), row, QString()));
    ASSERT_TRUE(typeInto(QStringLiteral("user_quantity_max_lot"), QStringLiteral("33")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialogTitled("User Details")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Quantity settings updated successfully.")));
    EXPECT_GE(waitForRowIn(quantity, {QStringLiteral("S1G11"), QStringLiteral("33")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_quantity_settings")));

    // The intraday switch: asked first, then saved. The group's tab stands after Group Settings.
    const QStringList withQuantity = withQuantityTab(kClientTabs);
    bool wasOn = false;
    ASSERT_TRUE(flipIntradayNse(withQuantity, wasOn));

    // The position limits take the intraday dialog's place.
    ASSERT_TRUE(clickTab(withQuantity, QStringLiteral("Ex. Wise Position Lmt")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Exchange Wise Position Limit")));
    EXPECT_FALSE(dialogTitled(QStringLiteral("Intraday Square off"))) << "one action dialog at a time";
    ASSERT_TRUE(waitForNamed(QStringLiteral("position_limit_field_1")));
    ASSERT_TRUE(typeInto(QStringLiteral("position_limit_field_1"), QStringLiteral("12")));
    ASSERT_TRUE(clickButton(QStringLiteral("Save"), dialogTitled(QStringLiteral("Exchange Wise Position Limit"))));
    ASSERT_TRUE(waitForToast(QStringLiteral("Position limits saved successfully.")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_position_limits")));
    ASSERT_TRUE(closeDialog(QStringLiteral("Exchange Wise Position Limit")));
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    // Opened again, everything reads what the server holds.
    ASSERT_TRUE(openFromSearch(QStringLiteral("client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Ex. Wise Position Lmt")));
    ASSERT_TRUE(waitUntil([&] {
        auto* field = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("position_limit_field_1")));
        return field && field->text() == u"12";
    }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("INT. Square off")));
    ASSERT_TRUE(waitUntil([&] {
        auto* s = qobject_cast<AppSwitch*>(visibleNamed(QStringLiteral("intraday_switch_NSE")));
        return s && s->value() == !wasOn;
    }));
    ASSERT_TRUE(closeDialog(QStringLiteral("Intraday Square off")));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Group Settings")));
    ASSERT_TRUE(clickLinkCell(groups(), waitForRowIn(groups, {QStringLiteral("NSE Large")}), QStringLiteral("VIEW"),
                              [&] { return visibleNamed(QStringLiteral("user_quantity_settings_tab")) != nullptr; }));
    EXPECT_GE(waitForRowIn(quantity, {QStringLiteral("S1G11"), QStringLiteral("33")}), 0);
}

// A master changes a futures client's brokerage and trade margin on MCX; both read back after
// the dialog was closed and opened again.
TEST_F(UserDetailsJourney, MasterSavesBrokerageAndTradeMarginAndReadsThemBack) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("otpclient")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    const GalleryShots shots;

    // Brk: a new lot rate typed into the MCX cell is applied for the client.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    // The client's modes are Turnover Wise and Lot Wise; MCX is applied lot-wise.
    auto* modes = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("brk_view_modes")));
    ASSERT_TRUE(modes);
    EXPECT_TRUE(clickAt(modes, modes->optionRect(1).center().toPoint()));
    QWidget* lot = waitForNamed(QStringLiteral("ex_lo_ex-2-LOT_WISE"));
    ASSERT_TRUE(lot);
    // Apply stays where it was as the edit brings Undo: a press at its place applies.
    QWidget* apply = waitForNamed(QStringLiteral("brk_apply"));
    ASSERT_TRUE(apply);
    const QPoint applyAt = apply->mapTo(&window(), apply->rect().center());
    ASSERT_TRUE(typeInto(lot, QStringLiteral("45")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("brk_undo")));
    settle();
    EXPECT_EQ(apply->mapTo(&window(), apply->rect().center()), applyAt) << "Apply moved under the pointer";
    ASSERT_TRUE(clickAt(apply, apply->mapFrom(&window(), applyAt)));
    ASSERT_TRUE(waitForToast(QStringLiteral("Brokerage updated for otpclient.")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_brokerage")));

    // Trade Margin: MCX margins go by amount; its intraday amount typed and applied (a client's
    // apply asks nothing).
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_trade_margin_tab")));
    const auto amountWise = [&] {
        auto* marginModes = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("margin_view_modes")));
        if (!marginModes)
            return false;
        EXPECT_TRUE(clickAt(marginModes, marginModes->optionRect(1).center().toPoint()));
        return true;
    };
    ASSERT_TRUE(amountWise());
    QWidget* margin = waitForNamed(QStringLiteral("ex_amt_exchange_2"));
    ASSERT_TRUE(margin);
    ASSERT_TRUE(typeInto(margin, QStringLiteral("6000")));
    ASSERT_TRUE(clickButton(QStringLiteral("Apply"), visibleNamed(QStringLiteral("user_trade_margin_tab"))));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_trade_margin")));

    // The rows shown export as a spreadsheet that opens as a file.
    click(waitForNamed(QStringLiteral("margin_export")));
    QWidget* xls = waitForNamed(QStringLiteral("export_xls"));
    ASSERT_TRUE(xls);
    waitForStill(); // the control's opening
    ASSERT_TRUE(waitUntil([&] { return xls->width() > 10; }));
    click(xls);
    ASSERT_TRUE(waitUntil([&] { return !m_exports.opener.opened.isEmpty(); }))
        << "the export opens as a file; asked " << m_exports.saveDialog.calls << ", " << toastText().toStdString();
    EXPECT_EQ(m_exports.opener.opened, QStringList{*m_exports.saveDialog.answer});
    EXPECT_TRUE(m_exports.saveDialog.suggested.startsWith(u"Trade_Margin_"))
        << m_exports.saveDialog.suggested.toStdString();
    QFile sheet(*m_exports.saveDialog.answer);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sheet.read(2) == "PK") << "an .xlsx is a zip";
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    ASSERT_TRUE(openFromSearch(QStringLiteral("otpclient")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(amountWise());
    EXPECT_TRUE(waitUntil([&] {
        auto* field = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("ex_amt_exchange_2")));
        return field && field->text() == u"6000";
    })) << "the margin reads back";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_trade_margin_reopened")));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    modes = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("brk_view_modes")));
    ASSERT_TRUE(modes);
    EXPECT_TRUE(clickAt(modes, modes->optionRect(1).center().toPoint()));
    EXPECT_TRUE(waitUntil([&] {
        auto* field = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("ex_lo_ex-2-LOT_WISE")));
        return field && field->text() == u"45";
    })) << "the brokerage reads back";
}

// The market watch's user picker filters to the chosen user and opens that user's details.
TEST_F(UserDetailsJourney, MarketWatchPickerOpensTheUsersDetails) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    // The names arrive after the page: the field takes a choice once they are there.
    AppDropdown* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = visibleNamedAs<AppDropdown>(QStringLiteral("market_watch_user_dropdown_field"));
        return picker && picker->isEnabled() && picker->filtered().contains(QStringLiteral("client"));
    }));
    ASSERT_TRUE(chooseFromDropdown(picker, QStringLiteral("client")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("User Details")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));

    // Its Action opens the user's access switches, its Edit the user's edit wizard.
    ASSERT_TRUE(clickButton(QStringLiteral("Action"), dialogTitled(QStringLiteral("User Details"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Update Access (client)"))) << dialogTitles().join(u',').toStdString();
    ASSERT_TRUE(closeDialog(QStringLiteral("Update Access (client)")));
    ASSERT_TRUE(clickButton(QStringLiteral("Edit"), dialogTitled(QStringLiteral("User Details"))));
    EXPECT_TRUE(waitForNamed(QStringLiteral("user_form_wizard"))) << dialogTitles().join(u',').toStdString();
}

// A client allowed on an equity exchange gets the Equity tab after Brk once the check answers;
// its rates typed there are applied at once (a client's apply asks nothing) and read back.
TEST_F(UserDetailsJourney, MasterSavesAnEquityClientsRatesAndReadsThemBack) {
    seedTree();
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    const QStringList withEquity = kClientTabs;
    const auto openEquity = [&]() -> ::testing::AssertionResult {
        if (auto opened = openFromSearch(QStringLiteral("Equity Client")); !opened)
            return opened;
        if (auto clicked = clickTab(withEquity, QStringLiteral("Equity")); !clicked)
            return clicked;
        return waitForNamed(QStringLiteral("user_equity_tab")) ? ::testing::AssertionSuccess()
                                                               : ::testing::AssertionFailure() << "no Equity tab";
    };
    ASSERT_TRUE(openEquity());
    ASSERT_TRUE(waitForNamed(QStringLiteral("equity_row_ex-1")));
    ASSERT_TRUE(typeInto(QStringLiteral("ex-1_intraday_per_cr"), QStringLiteral("550")));
    ASSERT_TRUE(typeInto(QStringLiteral("ex-1_carry_forward_per_cr"), QStringLiteral("650")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_equity_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Equity updated for Equity Client.")));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_equity")));
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    ASSERT_TRUE(openEquity());
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_intraday_per_cr"), QStringLiteral("550")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_carry_forward_per_cr"), QStringLiteral("650")));
}

// The super administrator picks an administrator in Search User (under its Admins chip): the
// dialog is the header alone, with no tabs.
TEST_F(UserDetailsJourney, AnAdministratorsDetailsShowTheHeaderOnly) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("User"), QStringLiteral("Search User")}));
    // The chip filters the list once it has loaded.
    ASSERT_TRUE(waitUntil([&] { return searchRows() && searchRows()->model()->rowCount() > 0; }));
    QWidget* admins = waitForNamed(QStringLiteral("chip_admin"));
    ASSERT_TRUE(admins) << "a super administrator's search offers the Admins chip";
    click(admins);
    settle();
    // The chip counts the administrators it lists.
    ASSERT_TRUE(waitUntil([&] { return searchRows() && searchRows()->model()->rowCount() > 0; }));
    const int listed = searchRows()->model()->rowCount();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(admins)->text(),
              QString::number(listed) + (listed == 1 ? QStringLiteral(" Admin") : QStringLiteral(" Admins")))
        << [&] {
               QStringList rows;
               for (const QStringList& row : tableRows(searchRows()))
                   rows << row.join(u' ');
               return rows.join(u'|').toStdString();
           }();
    ASSERT_TRUE(openFromSearch(QStringLiteral("admin")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(details);
    ASSERT_TRUE(waitUntil([&] {
        auto* header = visibleNamedAs<QLabel>(QStringLiteral("user_details_header_label"), details);
        return header && header->text().startsWith(u"admin");
    })) << "the header names the administrator";
    settle();
    EXPECT_FALSE(tabBar()) << "an administrator's details have no tabs";
    EXPECT_LT(details->height(), 300) << "the header-only dialog is small";
    waitForStill(); // the dialog's fade-in, for the shot
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_admin_header")));
}

// A master has a client's Brk tab open while an administrator, in a program of its own, writes
// that client's MCX lot rate: the open row shows the new rate without reopening.
TEST_F(UserDetailsJourney, AnotherAdministratorsBrokerageWriteReachesTheOpenRows) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("otpclient")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    ASSERT_TRUE(fieldReads(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("30")));

    const QJsonObject details = otherSession(QStringLiteral("admin"), "GET", QStringLiteral("/api/v1/users/6/details"))
                                    .value("data")
                                    .toObject();
    QJsonObject brokerage = details.value("sections").toObject().value("brokerage_settings").toObject();
    QJsonArray exchanges = brokerage.value("exchanges").toArray();
    ASSERT_FALSE(exchanges.isEmpty()) << "the administrator reads the client's brokerage";
    for (qsizetype i = 0; i < exchanges.size(); ++i) {
        QJsonObject entry = exchanges.at(i).toObject();
        if (entry.value("exchange_id").toInt() == 2)
            entry.insert("brokerage_per_lot", 52);
        exchanges.replace(i, entry);
    }
    brokerage.insert("exchanges", exchanges);
    const QJsonObject saved =
        otherSession(QStringLiteral("admin"), "PATCH", QStringLiteral("/api/v1/users/6/sections/brokerage_settings"),
                     QJsonObject{{"payload", brokerage}});
    ASSERT_TRUE(saved.value("data").toObject().value("is_valid").toBool()) << "the administrator's write is stored";

    EXPECT_TRUE(fieldReads(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("52")))
        << "the open row follows the other administrator's write";
}

// A master writes one Max Lot into all 120 symbols of a group (three writes of at most 50) and
// the server refuses the second: the failure is shown and the rows show what the server holds,
// the first write's 45 lot symbols with the new value and the rest as they were.
TEST_F(UserDetailsJourney, APartlyStoredQuantityWriteShowsWhatTheServerHolds) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("otpclient")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Group Settings")));
    const auto groups = [&] { return namedTable(QStringLiteral("user_group_settings_tab")); };
    const auto quantity = [&] { return namedTable(QStringLiteral("user_quantity_settings_tab")); };
    ASSERT_TRUE(clickLinkCell(groups(), waitForRowIn(groups, {QStringLiteral("NSE Large")}), QStringLiteral("VIEW"),
                              [&] { return visibleNamed(QStringLiteral("user_quantity_settings_tab")) != nullptr; }));
    ASSERT_GE(waitForRowIn(quantity, {QStringLiteral("S1G11")}), 0);
    // The Max of every lot symbol (its Max Lot), as the rows show it.
    const auto maxLots = [&] {
        QStringList out;
        QAbstractItemView* view = quantity();
        if (!view)
            return out;
        const qsizetype column = tableHeader(view).indexOf(QStringLiteral("Max"));
        const qsizetype type = tableHeader(view).indexOf(QStringLiteral("Type"));
        for (const QStringList& row : tableRows(view))
            if (column >= 0 && type >= 0 && row.value(type) == u"LOT")
                out << row.value(column);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return maxLots().size() == 108; }))
        << tableHeader(quantity()).join(u'|').toStdString() << " " << maxLots().size();
    ASSERT_EQ(maxLots().count(QStringLiteral("20")), 108);

    const QJsonObject armed =
        otherSession(QStringLiteral("master"), "POST", QStringLiteral("/api/v1/test/user-settings/quantity"),
                     QJsonObject{{"fail_write", 2}});
    ASSERT_TRUE(armed.value("data").toObject().value("armed").toBool());
    // The check column's header selects every row.
    QWidget* table = visibleNamed(QStringLiteral("user_quantity_table"));
    ASSERT_TRUE(table);
    auto* header = table->findChild<ViewTableHeader*>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(clickAt(header, QPoint(20, header->height() / 2)));
    ASSERT_TRUE(typeInto(QStringLiteral("user_quantity_max_lot"), QStringLiteral("4")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialogTitled("User Details")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Batch 2 was not stored.")));
    EXPECT_TRUE(waitUntil([&] { return maxLots().count(QStringLiteral("4")) == 45; }))
        << maxLots().join(u',').toStdString();
    EXPECT_EQ(maxLots().count(QStringLiteral("20")), 63) << "the symbols never written keep their value";
    EXPECT_EQ(sandbox().captured(QStringLiteral("/api/v1/users/6/group-symbol-settings")).size(), 2)
        << "the write stops at the refused batch";
}

// The Pending Orders and Rejection Log tabs export the rows they show as a spreadsheet that opens
// as a file; a tab without rows says "No data to export" and asks for no file.
TEST_F(UserDetailsJourney, TheActivityTabsExportTheirRows) {
    // The client's own session holds a position, left a pending limit order and a refused one.
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(trading.place(order).ok());
    order.type = sandbox::EngineOrderType::limit;
    order.lots = 1;
    order.price = 1;
    ASSERT_TRUE(trading.place(order).ok());
    order.price = 0; // a limit without its price is refused
    ASSERT_FALSE(trading.place(order).ok());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    struct Case {
        QString tab;
        QString control;
        QString title;
    };
    // The positions are written with their live figures; a master's trades are the server's file.
    const QList<Case> cases{{"Position", "userPositionsExport", "Position_"},
                            {"Trades", "userTradesExport", "Trades_client"},
                            {"Pending Orders", "userPendingOrdersExport", "Pending_Orders_"},
                            {"Rejection Log", "userRejectionLogExport", "Rejection_Log_"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        ASSERT_TRUE(clickTab(kClientTabs, c.tab));
        QLabel* count = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            count = visibleNamedAs<QLabel>(QStringLiteral("activityTabRecordCount"), details);
            return count && !visibleNamed(QStringLiteral("activityTabMessage"), details);
        })) << "the tab loads its rows";
        ASSERT_TRUE(waitUntil([&] { return count->text() != u"RECORD 0"; })) << "the client's orders are listed";
        const int asked = m_exports.saveDialog.calls;
        const qsizetype opened = m_exports.opener.opened.size();
        m_exports.saveDialog.answer = m_exports.dir.filePath(c.title + QStringLiteral("rows.xlsx"));
        click(waitForNamed(c.control, details));
        QWidget* xls = waitForNamed(QStringLiteral("export_xls"), details);
        ASSERT_TRUE(xls);
        waitForStill(); // the control's opening
        ASSERT_TRUE(waitUntil([&] { return xls->width() > 10; }));
        click(xls);
        ASSERT_TRUE(waitUntil([&] { return m_exports.opener.opened.size() == opened + 1; }))
            << "the export opens as a file; " << toastText().toStdString();
        EXPECT_EQ(m_exports.saveDialog.calls, asked + 1);
        EXPECT_TRUE(m_exports.saveDialog.suggested.startsWith(c.title)) << m_exports.saveDialog.suggested.toStdString();
        QFile sheet(m_exports.opener.opened.last());
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        EXPECT_TRUE(sheet.read(2) == "PK") << "an .xlsx is a zip";
    }

    // Another client has no orders: nothing to write.
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("otpclient")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Rejection Log")));
    details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(waitUntil([&] {
        auto* count = visibleNamedAs<QLabel>(QStringLiteral("activityTabRecordCount"), details);
        return count && count->text() == u"RECORD 0" && !visibleNamed(QStringLiteral("activityTabMessage"), details);
    }));
    const int asked = m_exports.saveDialog.calls;
    click(waitForNamed(QStringLiteral("userRejectionLogExport"), details));
    QWidget* xls = waitForNamed(QStringLiteral("export_xls"), details);
    ASSERT_TRUE(xls);
    waitForStill();
    ASSERT_TRUE(waitUntil([&] { return xls->width() > 10; }));
    click(xls);
    ASSERT_TRUE(waitForToast(QStringLiteral("No data to export")));
    EXPECT_EQ(m_exports.saveDialog.calls, asked) << "nothing to write asks for no file";
}

struct DetailsMatrixRow {
    const char* session;
    const char* viewed;
    bool viewedIsMaster;
};
void PrintTo(const DetailsMatrixRow& row, std::ostream* out) {
    *out << row.session << " views " << row.viewed;
}

class UserDetailsSettingsMatrixJourney : public UserDetailsJourney,
                                         public ::testing::WithParamInterface<DetailsMatrixRow> {};

// Every settings tab of a master's and of a client's details, as an administrator and as their
// master: each loads, takes an edit, saves (a master's Brk and Trade Margin applies are
// confirmed first, a client's go at once) and reads the saved value back after reopening.
TEST_P(UserDetailsSettingsMatrixJourney, EverySettingsTabSavesAndReadsBack) {
    const DetailsMatrixRow row = GetParam();
    seedTree();
    const QString viewed = QString::fromLatin1(row.viewed);
    const QStringList tabs = row.viewedIsMaster ? kMasterTabs : kClientTabs;
    const auto ask = [&](const char* question) {
        return row.viewedIsMaster ? std::optional<QString>(QString::fromUtf8(question)) : std::nullopt;
    };
    ASSERT_TRUE(signIn(QString::fromLatin1(row.session)));
    ASSERT_TRUE(openFromSearch(viewed));
    ASSERT_TRUE(waitUntil([&] {
        auto* header = visibleNamedAs<QLabel>(QStringLiteral("user_details_header_label"),
                                              dialogTitled(QStringLiteral("User Details")));
        return header && header->text().startsWith(viewed);
    })) << "the header names the user";
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));

    // Brk: MCX lot-wise.
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    ASSERT_TRUE(typeInto(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("45")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_brokerage_tab"), ask("Apply brokerage?")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Brokerage updated for")));

    // Trade Margin: MCX by amount, NSE by percent.
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_trade_margin_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    ASSERT_TRUE(typeInto(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6000")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), ask("Apply trade margin?")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));

    // Sharing Details: a master's shares from the top down.
    if (row.viewedIsMaster) {
        ASSERT_TRUE(clickTab(tabs, QStringLiteral("Sharing Details")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("user_sharing_line")));
    }

    // Group Settings → VIEW → the group's quantity settings.
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Group Settings")));
    const auto groups = [&] { return namedTable(QStringLiteral("user_group_settings_tab")); };
    const auto quantity = [&] { return namedTable(QStringLiteral("user_quantity_settings_tab")); };
    const auto viewGroup = [&] {
        return clickLinkCell(groups(), waitForRowIn(groups, {QStringLiteral("NSE Large")}), QStringLiteral("VIEW"),
                             [&] { return visibleNamed(QStringLiteral("user_quantity_settings_tab")) != nullptr; });
    };
    ASSERT_TRUE(viewGroup());
    const int symbol = waitForRowIn(quantity, {QStringLiteral("S1G11")});
    ASSERT_GE(symbol, 0);
    ASSERT_TRUE(clickCell(quantity(), symbol, QString()));
    ASSERT_TRUE(typeInto(QStringLiteral("user_quantity_max_lot"), QStringLiteral("33")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialogTitled("User Details")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Quantity settings updated successfully.")));

    const QStringList withQuantity = withQuantityTab(tabs);
    // Intraday square-off on NSE, asked first.
    bool wasOn = false;
    ASSERT_TRUE(flipIntradayNse(withQuantity, wasOn));

    // Exchange-wise position limits.
    ASSERT_TRUE(clickTab(withQuantity, QStringLiteral("Ex. Wise Position Lmt")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Exchange Wise Position Limit")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("position_limit_field_1")));
    ASSERT_TRUE(typeInto(QStringLiteral("position_limit_field_1"), QStringLiteral("12")));
    ASSERT_TRUE(clickButton(QStringLiteral("Save"), dialogTitled(QStringLiteral("Exchange Wise Position Limit"))));
    ASSERT_TRUE(waitForToast(QStringLiteral("Position limits saved successfully.")));
    ASSERT_TRUE(closeDialog(QStringLiteral("Exchange Wise Position Limit")));
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    // Opened again, every tab reads what the server holds.
    ASSERT_TRUE(openFromSearch(viewed));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Brk")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("45")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6000")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Ex. Wise Position Lmt")));
    EXPECT_TRUE(fieldReads(QStringLiteral("position_limit_field_1"), QStringLiteral("12")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("INT. Square off")));
    EXPECT_TRUE(waitUntil([&] {
        auto* s = qobject_cast<AppSwitch*>(visibleNamed(QStringLiteral("intraday_switch_NSE")));
        return s && s->value() == !wasOn;
    })) << "the intraday switch reads back";
    ASSERT_TRUE(closeDialog(QStringLiteral("Intraday Square off")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Group Settings")));
    ASSERT_TRUE(viewGroup());
    EXPECT_GE(waitForRowIn(quantity, {QStringLiteral("S1G11"), QStringLiteral("33")}), 0);
}

class UserDetailsTypingJourney : public UserDetailsJourney, public ::testing::WithParamInterface<const char*> {
protected:
    // The sandbox's stored entry of `section` for exchange `exchangeId` of the user.
    QJsonObject storedExchange(const QString& userName, const QString& section, int exchangeId) {
        for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
            if (u.userName.compare(userName, Qt::CaseInsensitive) == 0)
                for (const QJsonValue& e : u.sections.value(section).toObject().value(u"exchanges").toArray())
                    if (e[u"exchange_id"].toInt() == exchangeId)
                        return e.toObject();
        return {};
    }
    static std::string json(const QJsonObject& object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
    // Types `typed` into the field `name` as a person does (a click, then the keys); success
    // when the field then shows `shown` and still has the keyboard.
    ::testing::AssertionResult typeShows(const QString& name, const QString& typed, const QString& shown) {
        if (auto done = typeInto(name, typed); !done)
            return done;
        const QString now = fieldText(name);
        if (now != shown)
            return ::testing::AssertionFailure()
                   << name.toStdString() << " shows \"" << now.toStdString() << "\" after \"" << typed.toStdString()
                   << "\" was typed, not \"" << shown.toStdString() << "\"";
        if (!focusName().contains(name))
            return ::testing::AssertionFailure()
                   << "the keyboard left " << name.toStdString() << " for " << focusName().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Ticks the row's check box unless it shows ticked already.
    ::testing::AssertionResult tick(const QString& name) {
        auto* box = qobject_cast<QCheckBox*>(waitForNamed(name));
        if (!box)
            return ::testing::AssertionFailure() << "no " << name.toStdString();
        if (!box->isChecked())
            click(box);
        if (!waitUntil([&] {
                auto* shown = qobject_cast<QCheckBox*>(visibleNamed(name));
                return shown && shown->isChecked();
            }))
            return ::testing::AssertionFailure() << name.toStdString() << " does not show ticked";
        return ::testing::AssertionSuccess();
    }
};

// An equity client's rates typed as a person types them, by an administrator and by the client's
// master: the Equity tab's NSE brokerage keeps every digit of "6000" and refuses a letter or a
// decimal point among them, its interest takes two decimal places and no third; Trade Margin's
// MCX amounts refuse a decimal point and a letter, and one below the master's own floor is
// refused with nothing stored; NSE's percents keep no more than 100; Brk's MCX lot rate refuses
// letters and a decimal point too. Apply stores what the cells
// show without losing what another tab stored, and a dialog opened anew shows it again.
TEST_P(UserDetailsTypingJourney, TypedRatesShowAsTypedAreStoredAndReadBack) {
    seedTree();
    ASSERT_TRUE(signIn(QString::fromLatin1(GetParam())));
    const QString client = QStringLiteral("eqclient");
    ASSERT_TRUE(openFromSearch(QStringLiteral("Equity Client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));

    // Equity: NSE's brokerage per crore and its interest.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Equity")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("equity_row_ex-1")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex-1_intraday_per_cr"), QStringLiteral("6a000"), QStringLiteral("6000")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex-1_carry_forward_per_cr"), QStringLiteral("7.5"), QStringLiteral("75")));
    EXPECT_TRUE(
        typeShows(QStringLiteral("ex-1_interest_pct_per_annum"), QStringLiteral("1.255"), QStringLiteral("1.25")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_equity_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Equity updated for Equity Client.")));
    const QJsonObject nseBrokerage = storedExchange(client, QStringLiteral("brokerage_settings"), 1);
    EXPECT_EQ(nseBrokerage.value(u"intraday_per_cr").toDouble(), 6000) << json(nseBrokerage);
    EXPECT_EQ(nseBrokerage.value(u"carry_forward_per_cr").toDouble(), 75) << json(nseBrokerage);
    const QJsonObject nseTrade = storedExchange(client, QStringLiteral("trade_settings"), 1);
    EXPECT_EQ(nseTrade.value(u"interest_pct_per_annum").toDouble(), 1.25) << json(nseTrade);

    // Trade Margin: MCX by amount, NSE by percent.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_trade_margin_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6.000"), QStringLiteral("6000")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_cf_amt_exchange_2"), QStringLiteral("8b00"), QStringLiteral("800")));
    ASSERT_TRUE(tick(QStringLiteral("margin_check_exchange_2")));
    // Below the master's own carry-forward floor: refused, nothing stored, the typed text kept.
    const QJsonObject mcxBefore = storedExchange(client, QStringLiteral("trade_settings"), 2);
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("CF Margin (Amt.) cannot be less than parent floor")));
    EXPECT_EQ(storedExchange(client, QStringLiteral("trade_settings"), 2), mcxBefore);
    EXPECT_EQ(fieldText(QStringLiteral("ex_amt_exchange_2")), QStringLiteral("6000"));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_cf_amt_exchange_2"), QStringLiteral("12b000"), QStringLiteral("12000")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));
    const QJsonObject mcxMargin = storedExchange(client, QStringLiteral("trade_settings"), 2);
    EXPECT_EQ(mcxMargin.value(u"margin_amt").toDouble(), 6000) << json(mcxMargin);
    EXPECT_EQ(mcxMargin.value(u"cf_margin_amt").toDouble(), 12000) << json(mcxMargin);
    // NSE's margins go by percent: a percent over 100 keeps the digits that fit, a letter is
    // refused; its interest stays as the Equity tab stored it.
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_pct_exchange_1")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_pct_exchange_1"), QStringLiteral("150"), QStringLiteral("15")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_cf_pct_exchange_1"), QStringLiteral("2x5"), QStringLiteral("25")));
    ASSERT_TRUE(tick(QStringLiteral("margin_check_exchange_1")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));
    const QJsonObject nseMargin = storedExchange(client, QStringLiteral("trade_settings"), 1);
    EXPECT_EQ(nseMargin.value(u"margin_pct").toDouble(), 15) << json(nseMargin);
    EXPECT_EQ(nseMargin.value(u"cf_margin_pct").toDouble(), 25) << json(nseMargin);
    EXPECT_EQ(nseMargin.value(u"interest_pct_per_annum").toDouble(), 1.25) << json(nseMargin);

    // Brk: MCX's lot rate; NSE's equity brokerage stays as the Equity tab stored it.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("4a5.5"), QStringLiteral("455")));
    ASSERT_TRUE(tick(QStringLiteral("brk_check_ex-2-LOT_WISE")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_brokerage_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Brokerage updated for")));
    const QJsonObject mcxBrokerage = storedExchange(client, QStringLiteral("brokerage_settings"), 2);
    EXPECT_EQ(mcxBrokerage.value(u"brokerage_per_lot").toDouble(), 455) << json(mcxBrokerage);
    EXPECT_EQ(storedExchange(client, QStringLiteral("brokerage_settings"), 1).value(u"intraday_per_cr").toDouble(),
              6000)
        << json(storedExchange(client, QStringLiteral("brokerage_settings"), 1));
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    // Opened again, the cells show what was stored.
    ASSERT_TRUE(openFromSearch(QStringLiteral("Equity Client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Equity")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_intraday_per_cr"), QStringLiteral("6000")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_carry_forward_per_cr"), QStringLiteral("75")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_interest_pct_per_annum"), QStringLiteral("1.25")))
        << "the margin's save keeps the equity interest: "
        << json(storedExchange(client, QStringLiteral("trade_settings"), 1));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_pct_exchange_1")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_pct_exchange_1"), QStringLiteral("15")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_cf_pct_exchange_1"), QStringLiteral("25")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6000")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_cf_amt_exchange_2"), QStringLiteral("12000")));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_margin_6000_reopened_") +
                                          QString::fromLatin1(GetParam())));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("455")));
}

INSTANTIATE_TEST_SUITE_P(AdministratorAndMaster, UserDetailsTypingJourney, ::testing::Values("admin", "master"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// An administrator opens a master's User List: the master's row is not marked as the signed-in
// user, and a user picked in the tree opens details whose Action and Edit work.
TEST_F(UserDetailsJourney, AnAdministratorWalksAMastersUserListToAUsersActions) {
    seedTree();
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("master")));
    QWidget* list = unfoldUserList(QStringLiteral("master"), QStringLiteral("Equity Client"));
    ASSERT_TRUE(list);
    QAbstractItemView* view = userTree(list);
    const QString masterRow = view->model()->index(0, 0).data().toString();
    EXPECT_FALSE(masterRow.contains(QStringLiteral("(You)"))) << masterRow.toStdString();

    ASSERT_TRUE(clickIndex(view, view->model()->index(treeRowOf(view, QStringLiteral("Equity Client")), 0)));
    ASSERT_TRUE(waitUntil([&] {
        return dialogTitles().count(QStringLiteral("User Details")) == 2 && topDialog() &&
               topDialog()->findChild<QWidget*>(QStringLiteral("user_details_content"));
    })) << dialogTitles().join(u',').toStdString();
    QWidget* picked = topDialog();
    ASSERT_TRUE(clickButton(QStringLiteral("Action"), picked));
    EXPECT_TRUE(waitForDialog(QStringLiteral("Update Access (eqclient)"))) << dialogTitles().join(u',').toStdString();
}

// A master opens its sub-master's User List and, from a client in that tree, the client's details
// whose Edit opens the client's edit wizard.
TEST_F(UserDetailsJourney, AMasterWalksItsSubMastersUserListToAUsersEdit) {
    const int subMaster = seedTree().subMasterId;
    ASSERT_GT(subMaster, 0);
    sandbox::DirectoryUser client;
    client.userName = QStringLiteral("subclient");
    client.firstName = QStringLiteral("Sub");
    client.lastName = QStringLiteral("Client");
    client.role = QStringLiteral("CLIENT");
    client.parentId = subMaster;
    client.credit = 1000;
    ASSERT_GT(sandbox::userDirectory(sandbox())->add(client, QStringLiteral("Pass#123")), 0);

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("submaster")));
    QWidget* list = unfoldUserList(QStringLiteral("submaster"), QStringLiteral("Sub Client"));
    ASSERT_TRUE(list);
    QAbstractItemView* view = userTree(list);
    EXPECT_FALSE(view->model()->index(0, 0).data().toString().contains(QStringLiteral("(You)")))
        << "the sub-master is not the signed-in master";
    ASSERT_TRUE(clickIndex(view, view->model()->index(treeRowOf(view, QStringLiteral("Sub Client")), 0)));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().count(QStringLiteral("User Details")) == 2; }))
        << dialogTitles().join(u',').toStdString();
    ASSERT_TRUE(clickButton(QStringLiteral("Edit"), topDialog()));
    EXPECT_TRUE(waitForNamed(QStringLiteral("user_form_wizard"))) << dialogTitles().join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(SessionsAndUsers, UserDetailsSettingsMatrixJourney,
                         ::testing::Values(DetailsMatrixRow{"admin", "submaster", true},
                                           DetailsMatrixRow{"master", "submaster", true},
                                           DetailsMatrixRow{"admin", "otpclient", false},
                                           DetailsMatrixRow{"master", "otpclient", false}),
                         [](const ::testing::TestParamInfo<DetailsMatrixRow>& info) {
                             return std::string(info.param.session) + "_views_" + info.param.viewed;
                         });

} // namespace
} // namespace brakenvale::test
