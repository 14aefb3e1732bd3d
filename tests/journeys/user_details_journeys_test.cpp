// The user details dialog as the staff meet it: opened from the Search User dialog, its tabs,
// header and action dialogs, and what it saves read back after reopening, against the sandbox.
#include "tests/journeys/user_details_journey.h"

#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/table/view_table_header.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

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
    const int row = waitForRowIn(quantity, {QStringLiteral("NIFTY")});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(quantity(), row, QString()));
    ASSERT_TRUE(typeInto(QStringLiteral("user_quantity_max_qty"), QStringLiteral("33")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialogTitled("User Details")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Quantity settings updated successfully.")));
    EXPECT_GE(waitForRowIn(quantity, {QStringLiteral("NIFTY"), QStringLiteral("33")}), 0);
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
    EXPECT_GE(waitForRowIn(quantity, {QStringLiteral("NIFTY"), QStringLiteral("33")}), 0);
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

// A master writes one Max Qty into all 250 symbols of a group (five writes of at most 50) and
// the server refuses the second: the failure is shown and the rows show what the server holds,
// the first write's 50 symbols with the new value and the rest as they were.
TEST_F(UserDetailsJourney, APartlyStoredQuantityWriteShowsWhatTheServerHolds) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("otpclient")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Group Settings")));
    const auto groups = [&] { return namedTable(QStringLiteral("user_group_settings_tab")); };
    const auto quantity = [&] { return namedTable(QStringLiteral("user_quantity_settings_tab")); };
    ASSERT_TRUE(clickLinkCell(groups(), waitForRowIn(groups, {QStringLiteral("NSE Large")}), QStringLiteral("VIEW"),
                              [&] { return visibleNamed(QStringLiteral("user_quantity_settings_tab")) != nullptr; }));
    ASSERT_GE(waitForRowIn(quantity, {QStringLiteral("NIFTY")}), 0);
    // The Max Qty of every symbol (the group's are all traded by quantity), as the rows show it.
    const auto maxLots = [&] {
        QStringList out;
        QAbstractItemView* view = quantity();
        if (!view)
            return out;
        const qsizetype column = tableHeader(view).indexOf(QStringLiteral("Max Qty"));
        for (const QStringList& row : tableRows(view))
            if (column >= 0)
                out << row.value(column);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return maxLots().size() == 250; }))
        << tableHeader(quantity()).join(u'|').toStdString() << " " << maxLots().size();
    ASSERT_EQ(maxLots().count(QStringLiteral("4")), 0);
    const QStringList before = maxLots();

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
    ASSERT_TRUE(typeInto(QStringLiteral("user_quantity_max_qty"), QStringLiteral("4")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialogTitled("User Details")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Batch 2 was not stored.")));
    EXPECT_TRUE(waitUntil([&] { return maxLots().count(QStringLiteral("4")) == 50; }))
        << maxLots().join(u',').toStdString();
    EXPECT_EQ(maxLots().mid(50), before.mid(50)) << "the symbols never written keep their value";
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

// The Trades tab's file is of the rows it shows: a range picked and not viewed yet is not what the
// server writes.
TEST_F(UserDetailsJourney, TheTradesTabExportsTheRangeItShows) {
    if (QDate::currentDate().day() == 1)
        GTEST_SKIP() << "the range calendar opens on this month, which holds no yesterday";
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(sandbox::TradingEngine::of(sandbox())->place(order).ok());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openFromSearch(QStringLiteral("client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trades")));
    ASSERT_TRUE(waitUntil([&] {
        auto* count = visibleNamedAs<QLabel>(QStringLiteral("activityTabRecordCount"), details);
        return count && count->text() == u"RECORD 1";
    })) << "today's GOLD trade";
    ASSERT_TRUE(pickYesterdayOnTheBar(*this, details));

    const qsizetype opened = m_exports.opener.opened.size();
    m_exports.saveDialog.answer = m_exports.dir.filePath(QStringLiteral("shown_trades.xlsx"));
    click(waitForNamed(QStringLiteral("userTradesExport"), details));
    QWidget* xls = waitForNamed(QStringLiteral("export_xls"), details);
    ASSERT_TRUE(xls);
    waitForStill();
    ASSERT_TRUE(waitUntil([&] { return xls->width() > 10; }));
    click(xls);
    ASSERT_TRUE(waitUntil([&] { return m_exports.opener.opened.size() == opened + 1; })) << toastText().toStdString();
    const SavedSheet sheet = readSavedSheet(m_exports.opener.opened.last());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QStringList lines;
    for (const QStringList& row : sheet.rows)
        lines << row.join(u'|');
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral(" to ") + today)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("GOLD"))) << "the trade shown is written";
}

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

// The client's name as the sandbox keeps it.
QString storedClientName(sandbox::SandboxServer& server) {
    for (const sandbox::DirectoryUser& u : sandbox::userDirectory(server)->users())
        if (u.userName == u"client")
            return u.sections.value(u"personal_details").toObject().value(u"name").toString();
    return QString();
}

// Next, pressed whenever it can be, until the sandbox keeps `name` as the client's (Next saves
// the page it leaves).
::testing::AssertionResult nextUntilClientNamed(sandbox::SandboxServer& server, const QString& name) {
    const bool saved = waitUntil([&] {
        if (storedClientName(server) == name)
            return true;
        auto* next = qobject_cast<QAbstractButton*>(JourneyTest::visibleNamed(QStringLiteral("wizard_next")));
        if (next && next->property("pressable").toBool())
            JourneyTest::click(next);
        JourneyTest::settle();
        return false;
    });
    if (saved)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the name saved is " << storedClientName(server).toStdString();
}

// The master's User list has shown its tree; the client is renamed in its edit from the In-Active
// User list. The master's User list, opened again in the same session and after a new sign-in,
// shows the client by its new name, as the server holds it.
TEST_F(UserDetailsJourney, ARenamedClientShowsByItsNewNameInTheUserTree) {
    const auto closeEveryDialog = [this]() -> ::testing::AssertionResult {
        while (!dialogTitles().isEmpty()) {
            const QStringList before = dialogTitles();
            pressKey(Qt::Key_Escape);
            if (!waitUntil([&] { return dialogTitles() != before; }))
                return ::testing::AssertionFailure() << before.join(u',').toStdString() << " stay open";
        }
        return ::testing::AssertionSuccess();
    };
    const auto treeOfMasterShows = [&](const QString& name) -> ::testing::AssertionResult {
        if (auto opened = openFromSearch(QStringLiteral("master")); !opened)
            return opened;
        QWidget* list = unfoldUserList(QStringLiteral("master"), name);
        if (!list)
            return ::testing::AssertionFailure() << "the master's tree shows no " << name.toStdString();
        waitForStill();
        if (treeRowOf(userTree(list), name) < 0)
            return ::testing::AssertionFailure() << name.toStdString() << " went from the master's tree";
        return closeEveryDialog();
    };
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(treeOfMasterShows(QStringLiteral("client")));

    ASSERT_TRUE(openUserEdit(QStringLiteral("client")));
    const auto nameField = [this] { return visibleNamedAs<QLineEdit>(QStringLiteral("name_input")); };
    ASSERT_TRUE(waitUntil([&] { return nameField() && !nameField()->text().isEmpty(); })) << "the client's name";
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Renu Varma")));
    // What was typed is what the field shows, before Next is pressed.
    ASSERT_EQ(fieldText(QStringLiteral("name_input")), QStringLiteral("Renu Varma"));
    ASSERT_TRUE(nextUntilClientNamed(sandbox(), QStringLiteral("Renu Varma")));
    ASSERT_TRUE(closeEveryDialog());

    EXPECT_TRUE(treeOfMasterShows(QStringLiteral("Renu Varma"))) << "in the same session";
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    EXPECT_TRUE(treeOfMasterShows(QStringLiteral("Renu Varma"))) << "after a new sign-in";
}

// The edit's form shows once the user's details are read; the exchanges' groups and the trigger
// definitions are still being read then. A name typed before those replies land is the one Next
// saves: a late load merges into the form as it is, it does not put back the name it read.
TEST_F(UserDetailsJourney, ANameTypedBeforeTheEditsLateLoadsLandIsTheOneSaved) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    // Every reply from the wizard's own read of the client's details on waits for the test (the
    // details dialog's read is the first).
    int detailsReads = 0;
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay([&detailsReads](const sandbox::SandboxRequest& request) {
        if (request.method == u"GET" && request.path.endsWith(u"/users/5/details"))
            ++detailsReads;
        return detailsReads >= 2 ? 1 : 0;
    });
    ASSERT_TRUE(openUserEdit(QStringLiteral("client")));
    const auto nameField = [this] {
        auto* field = visibleNamedAs<QLineEdit>(QStringLiteral("name_input"));
        return field && !field->text().isEmpty() ? field : nullptr;
    };
    // The replies go one round at a time until the form shows.
    while (!nameField()) {
        ASSERT_TRUE(waitUntil([&] { return nameField() || sandbox().heldReplies() > 0; })) << "the edit stalls";
        if (!nameField())
            sandbox().advanceReplyClock(1);
    }
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Renu Varma")));
    ASSERT_GT(sandbox().heldReplies(), 0) << "no load was still out when the name was typed";
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);

    EXPECT_TRUE(nextUntilClientNamed(sandbox(), QStringLiteral("Renu Varma")));
}

} // namespace
} // namespace brakenvale::test
