// One user's activity as the staff see it in his details dialog: the positions, trades, pending
// orders and rejection tabs hosted in the dialog, against the sandbox.
#include "tests/journeys/journey_harness.h"
#include "tests/journeys/user_details_journey.h"

#include "core/di/service_registry.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/action_button_base.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "sandbox/account_stream.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/wallet_routes.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace brakenvale::test {
namespace {

// The tabs a master's session sees for one of its clients, in order.
const QStringList kActivityClientTabs{"Position",     "Trades",          "Pending Orders",  "Group Settings",
                                      "Brk",          "Equity",          "Credit",          "Rejection Log",
                                      "Trade Margin", "Change Password", "INT. Square off", "Ex. Wise Position Lmt"};

// The open-file dialog: answers with one CSV of trades, read into memory.
class TradeCsvPicker final : public FilePickerDialog {
public:
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        const QByteArray bytes("symbol,side,quantity\nGOLD,BUY,100\n"); // a lot of 100
        PickedFile file{.name = QStringLiteral("trades.csv"), .size = bytes.size(), .bytes = bytes};
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(file));
    }
};

class UserActivityJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override { sl.registerInstance<FilePickerDialog>(m_picker); }
    std::shared_ptr<TradeCsvPicker> m_picker = std::make_shared<TradeCsvPicker>();

    // Opens Search User and clicks the row that names `userName` in brackets.
    ::testing::AssertionResult openDetailsOf(const QString& userName) {
        return openUserDetailsFromSearch(*this, userName);
    }
    ::testing::AssertionResult chooseTab(const QString& text) {
        return clickUserDetailsTab(*this, kActivityClientTabs, text);
    }
    // Cancels the order of the open "Trade Details" through its "Cancel Order" question; holds
    // once the details closed after the cancel went through.
    ::testing::AssertionResult cancelFromTradeDetails(QWidget* details) {
        click(waitForNamed(QStringLiteral("tradeDetailsCancel"), details));
        if (!waitForDialog(QStringLiteral("Cancel Order")))
            return ::testing::AssertionFailure() << "no cancel question";
        click(waitForNamed(QStringLiteral("cancelOrderYes"), dialogTitled(QStringLiteral("Cancel Order"))));
        if (!waitUntil([&] { return !dialogTitles().contains(QStringLiteral("Trade Details")); }))
            return ::testing::AssertionFailure() << "the details stay open after the cancel";
        return ::testing::AssertionSuccess();
    }
    // Whether the sandbox still holds order `id` of the client (profile 5) as pending.
    bool isPending(qint64 id) {
        for (const sandbox::EngineOrder& o : sandbox::TradingEngine::of(sandbox())->pendingOrders(5))
            if (o.id == id)
                return true;
        return false;
    }
    // The hosted activity tab's table once its first load has answered (its count shows).
    QAbstractItemView* loadedActivityTable() {
        QWidget* details = dialogTitled(QStringLiteral("User Details"));
        QAbstractItemView* table = nullptr;
        waitUntil([&] {
            QWidget* holder = visibleNamed(QStringLiteral("activityTabTable"), details);
            const QList<QAbstractItemView*> tables = holder ? visibleTables(holder) : QList<QAbstractItemView*>{};
            table = tables.isEmpty() ? nullptr : tables.first();
            return table != nullptr;
        });
        return table;
    }
};

// A master opens a client's details: Position, Trades, Pending Orders and Rejection Log each host their
// own table (never the placeholder), load without an error and count their records; the
// pending orders offer Cancel All.
TEST_F(UserActivityJourney, MasterSeesAClientsActivityTabsInHisDetails) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(details);
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("user_details_tabs"), details) != nullptr; }));

    struct Case {
        QString tab;
        QStringList columns;
        QString shot;
    };
    const QList<Case> cases{
        {"Position",
         {"EXCH", "SYMBOL", "BUY QTY", "SELL QTY", "NET QTY", "NET LOT", "NET A. P.", "CMP", "M2M AMT"},
         "journey_user_activity_positions"},
        {"Trades",
         {"U. NAME", "P USER", "B/S", "COMMENT", "NET P.", "Order D/T", "Execution D/T", "R. PRICE"},
         "journey_user_activity_trades"},
        {"Pending Orders", {"TIME", "QTY", "CMP", "STATUS"}, "journey_user_activity_pending_orders"},
        {"Rejection Log", {"Order D/T", "REF. PRICE", "COMMENT"}, "journey_user_activity_rejection_log"},
    };
    const GalleryShots shots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        ASSERT_TRUE(chooseTab(c.tab));
        EXPECT_FALSE(visibleNamed(QStringLiteral("user_details_placeholder"), details));
        QAbstractItemView* table = loadedActivityTable();
        ASSERT_TRUE(table) << "the tab hosts its table";
        const QStringList header = tableHeader(table);
        for (const QString& column : c.columns)
            EXPECT_TRUE(header.contains(column)) << column.toStdString() << " in " << header.join(u'|').toStdString();
        auto* count = visibleNamedAs<QLabel>(QStringLiteral("activityTabRecordCount"), details);
        ASSERT_TRUE(count);
        EXPECT_TRUE(count->text().startsWith(u"RECORD "));
        EXPECT_FALSE(showsText(QStringLiteral("Error:"), details));
        if (c.tab == u"Position") {
            EXPECT_TRUE(waitForNamed(QStringLiteral("netPositionFooterRow"), details))
                << "the margin footer and the formula under the positions";
        }
        if (c.tab == u"Pending Orders") {
            EXPECT_TRUE(qobject_cast<ActionButtonBase*>(visibleNamed(QStringLiteral("userPendingCancelAll"), details)))
                << "a master may cancel his client's orders, from the shared action button";
        }
        EXPECT_TRUE(shots.save(&window(), c.shot));
    }
}

// A master filters each of a client's activity tabs from its bar: an exchange narrows the rows
// at once and Reset brings them back; a range of days without trades empties the Trades tab on
// View; the pending orders show their live market price.
TEST_F(UserActivityJourney, MasterFiltersAClientsActivityTabs) {
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "the client holds GOLD";
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "and has a pending GOLD order";

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(details);
    const auto table = [&] { return loadedActivityTable(); };
    const auto rows = [&] { return table() ? table()->model()->rowCount() : -1; };
    const auto filterBy = [&](const char* field, const char* value) -> ::testing::AssertionResult {
        QWidget* bar = waitForNamed(QStringLiteral("activityFilterBar"), dialogTitled(QStringLiteral("User Details")));
        if (!bar)
            return ::testing::AssertionFailure() << "no filter bar";
        QWidget* dropdown = nullptr;
        if (!waitUntil([&] {
                dropdown = visibleNamed(QStringLiteral("filter_") + QLatin1String(field), bar);
                return dropdown != nullptr;
            }))
            return ::testing::AssertionFailure() << "no " << field;
        return chooseFromDropdown(dropdown, QLatin1String(value));
    };
    const auto press = [&](const char* label) {
        return clickButton(QLatin1String(label), visibleNamed(QStringLiteral("activityFilterBar"), details));
    };

    for (const char* tab : {"Trades", "Position", "Pending Orders"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(chooseTab(QLatin1String(tab)));
        ASSERT_GE(waitForRowIn(table, {QStringLiteral("GOLD")}), 0) << "the client's GOLD row";
        ASSERT_TRUE(filterBy("exchange", "NSE"));
        EXPECT_TRUE(waitUntil([&] { return rows() == 0; })) << "no GOLD on NSE: " << rows();
        ASSERT_TRUE(press("Reset"));
        EXPECT_GE(waitForRowIn(table, {QStringLiteral("GOLD")}), 0) << "Reset brings the rows back";
        if (QLatin1String(tab) == QLatin1String("Pending Orders")) {
            // The order's market price follows the live quotes of its symbol.
            const int row = waitForRowIn(table, {QStringLiteral("GOLD")});
            const int cmp = int(tableHeader(table()).indexOf(QStringLiteral("CMP")));
            ASSERT_GE(cmp, 0);
            EXPECT_TRUE(waitUntil([&] {
                const QString text = tableRows(table()).value(row).value(cmp);
                return !text.isEmpty() && text != u"-";
            })) << "the CMP cell shows a price";
        }
    }

    // The rejection log: a refused order of the client is listed and leaves under another exchange.
    trading.rejectBurst(5, 1, QStringLiteral("Journey refusal"));
    const QString refusedOn = sandbox::catalogueSymbols().value(0).exchange;
    ASSERT_TRUE(chooseTab(QStringLiteral("Rejection Log")));
    ASSERT_GE(waitForRowIn(table, {QStringLiteral("Journey refusal")}), 0) << "the refused order is listed";
    ASSERT_TRUE(filterBy("exchange", refusedOn == u"MCX" ? "NSE" : "MCX"));
    EXPECT_TRUE(waitUntil([&] { return rows() == 0; })) << "refused on " << refusedOn.toStdString();
    ASSERT_TRUE(press("Reset"));
    EXPECT_GE(waitForRowIn(table, {QStringLiteral("Journey refusal")}), 0) << "Reset brings it back";

    // A range of days without trades: yesterday alone, picked in the range's calendar.
    const QDate today = QDate::currentDate();
    if (today.day() > 1) {
        ASSERT_TRUE(chooseTab(QStringLiteral("Trades")));
        ASSERT_GE(waitForRowIn(table, {QStringLiteral("GOLD")}), 0);
        ASSERT_TRUE(pickYesterdayOnTheBar(*this, details));
        ASSERT_TRUE(press("View"));
        EXPECT_TRUE(waitUntil([&] { return rows() == 0; })) << "yesterday holds no trade: " << rows();
        ASSERT_TRUE(press("Reset"));
        EXPECT_GE(waitForRowIn(table, {QStringLiteral("GOLD")}), 0) << "Reset reads today again";
    }
}

// A range picked on a client's Trades tab counts once viewed: until View the tab stays on the
// range it shows the rows of, so a fill of the client joins them live and a reload the stream
// asks for after a gap reads that range again; View then reads the range picked.
TEST_F(UserActivityJourney, ARangePickedAndNotViewedLeavesTheTradesTabOnTheRangeItShows) {
    const QDate today = QDate::currentDate();
    if (today.day() == 1)
        GTEST_SKIP() << "the range calendar opens on this month, which holds no yesterday";
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "the client holds GOLD";

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(details);
    const auto table = [&] { return loadedActivityTable(); };
    const auto rows = [&] { return table() ? table()->model()->rowCount() : -1; };
    // The first days of the trades the tab reads from `from` on.
    const auto readFrom = [&](qsizetype from) {
        QStringList days;
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        for (qsizetype i = from; i < sent.size(); ++i)
            if (sent[i].path.endsWith(QLatin1String("/orders")) &&
                sent[i].query.hasQueryItem(QStringLiteral("date_from")))
                days << sent[i].query.queryItemValue(QStringLiteral("date_from"));
        return days;
    };
    const qsizetype opened = sandbox().captured().size();
    ASSERT_TRUE(chooseTab(QStringLiteral("Trades")));
    ASSERT_TRUE(waitUntil([&] { return rows() == 1; })) << "today's GOLD trade: " << rows();
    waitForStill();
    const QStringList viewed = readFrom(opened);
    ASSERT_FALSE(viewed.isEmpty()) << "the tab reads today's trades";

    ASSERT_TRUE(pickYesterdayOnTheBar(*this, details));
    ASSERT_TRUE(trading.place(order).ok());
    EXPECT_TRUE(waitUntil([&] { return rows() == 2; })) << "today's new fill joins today's rows: " << rows();

    const qsizetype beforeGap = sandbox().captured().size();
    sandbox::AccountStream::of(sandbox())->publish(
        QStringLiteral("orders"),
        QJsonObject{{QStringLiteral("event"), QStringLiteral("gap_recovery")},
                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("refresh_required"), true}}}});
    EXPECT_TRUE(waitUntil([&] { return !readFrom(beforeGap).isEmpty(); })) << "the gap has the tab read again";
    waitForStill();
    EXPECT_EQ(readFrom(beforeGap), QStringList{viewed.last()}) << "read again for the range shown";
    EXPECT_EQ(rows(), 2);

    auto* picker = visibleNamedAs<DateRangePickerButton>(QStringLiteral("filter_dates"), details);
    ASSERT_TRUE(picker);
    const QString shown = today.addDays(-1).toString(QStringLiteral("dd-MM-yy"));
    EXPECT_EQ(picker->valueText(), shown + QStringLiteral(" - ") + shown) << "the picked range stays in the bar";
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("activityFilterBar"), details)));
    EXPECT_TRUE(waitUntil([&] { return rows() == 0; })) << "yesterday holds no trade: " << rows();
}

// A master squares off a client's position and rolls over another from the client's Position
// tab; the tab reads the positions again after each.
TEST_F(UserActivityJourney, MasterSquaresOffAndRollsOverAClientsPositionsFromHisDetails) {
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "the client holds GOLD";

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(chooseTab(QStringLiteral("Position")));
    const auto table = [&] { return loadedActivityTable(); };
    ASSERT_GE(waitForRowIn(table, {QStringLiteral("GOLD")}), 0);
    for (const char* name : {"userPositionsSquareOff", "userPositionsRollOver"})
        EXPECT_TRUE(qobject_cast<ActionButtonBase*>(visibleNamed(QString::fromLatin1(name), details)))
            << name << " is the shared action button, not a native one";

    // Roll over first (Gold goes into Silver, the contract its mapping names), then square off
    // what was carried.
    sandbox::symbolSettingsDesk(sandbox())->rollovers.append(
        QJsonObject{{QStringLiteral("from_symbol"), QStringLiteral("GOLD")},
                    {QStringLiteral("to_symbol"), QStringLiteral("SILVER")},
                    {QStringLiteral("is_active"), true}});
    ASSERT_TRUE(clickButton(QStringLiteral("Roll Over"), visibleNamed(QStringLiteral("activityFilterBar"), details)));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Roll Over"))) << dialogTitles().join(u',').toStdString();
    ASSERT_TRUE(waitForRowIn([&] { return visibleTables(dialogTitled(QStringLiteral("Roll Over"))).value(0); },
                             {QStringLiteral("GOLD")}) >= 0)
        << "the client's open position is offered";
    ASSERT_TRUE(clickButton(QStringLiteral("Roll Over"), visibleNamed(QStringLiteral("positionActionSubmit"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    EXPECT_TRUE(waitForText(QStringLiteral("1 position(s) processed successfully."))) << toastText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !dialogTitled(QStringLiteral("Roll Over")); }));
    if (QWidget* success = dialogTitled(QStringLiteral("Success")))
        clickButton(QStringLiteral("OK"), success);

    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("activityFilterBar"), details)));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Square Off"))) << dialogTitles().join(u',').toStdString();
    ASSERT_TRUE(waitForRowIn([&] { return visibleTables(dialogTitled(QStringLiteral("Square Off"))).value(0); },
                             {QStringLiteral("SILVER")}) >= 0);
    {
        // Every column shows whole, the last (M2M) too, without scrolling sideways.
        QAbstractItemView* offered = visibleTables(dialogTitled(QStringLiteral("Square Off"))).value(0);
        ASSERT_TRUE(offered);
        const int m2m = columnOf(offered, QStringLiteral("M2M AMT"));
        ASSERT_GE(m2m, 0);
        const QRect shown = offered->visualRect(offered->model()->index(0, m2m));
        EXPECT_LE(shown.right(), offered->viewport()->width()) << "the M2M column is cut at the dialog's edge";
        EXPECT_GE(shown.left(), 0);
    }
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("positionActionSubmit"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    EXPECT_TRUE(waitForText(QStringLiteral("1 position(s) processed successfully."))) << toastText().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        for (const sandbox::EnginePosition& p : trading.positions(5))
            if (p.isOpen())
                return false;
        return true;
    })) << "the server closed the client's GOLD and the SILVER it rolled into";
}

// A master reaches a client's pending order from his position on the Position tab, cancels it
// from its details, and the tab follows: the row has no pending order left.
TEST_F(UserActivityJourney, MasterCancelsAClientsPendingOrderFromHisPosition) {
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    ASSERT_TRUE(trading.place(order).ok()) << "the client holds GOLD";
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1;
    const sandbox::EngineResult pending = trading.place(order);
    ASSERT_TRUE(pending.ok() && pending.order);
    const qint64 pendingId = pending.order->id;

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    ASSERT_TRUE(chooseTab(QStringLiteral("Position")));
    const auto table = [&] { return loadedActivityTable(); };
    int row = waitForRowIn(table, {QStringLiteral("GOLD")});
    ASSERT_GE(row, 0) << "the client's GOLD position is listed";
    waitForStill(); // the tab's read of the pending orders
    ASSERT_TRUE(clickCell(table(), row, QStringLiteral("SYMBOL"), Qt::LeftButton, 0.5, true));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details"))) << toastText().toStdString();
    QWidget* details = dialogTitled(QStringLiteral("Trade Details"));
    EXPECT_TRUE(visibleNamed(QStringLiteral("tradeDetailsModify"), details)) << "a master may modify it";
    ASSERT_TRUE(cancelFromTradeDetails(details));
    EXPECT_FALSE(isPending(pendingId)) << "the order is cancelled on the server";

    // The tab read its orders and positions again: the row now has none.
    ASSERT_TRUE(waitUntil([&] {
        row = waitForRowIn(table, {QStringLiteral("GOLD")}, std::chrono::milliseconds(200));
        if (row < 0)
            return false;
        if (!clickCell(table(), row, QStringLiteral("SYMBOL"), Qt::LeftButton, 0.5, true))
            return false;
        return toastText().contains(QStringLiteral("No pending orders found for"));
    })) << "the row's pending order is gone; "
        << toastText().toStdString();
    EXPECT_FALSE(dialogTitles().contains(QStringLiteral("Trade Details")));
}

// A master opens a client's pending order from its row on the Pending Orders tab (a right-click),
// cancels it from its details, and the tab reads its orders again: the row is gone.
TEST_F(UserActivityJourney, MasterCancelsAClientsOrderFromItsRowOnThePendingOrdersTab) {
    sandbox::TradingEngine& trading = *sandbox::TradingEngine::of(sandbox());
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.lots = 1;
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1;
    const sandbox::EngineResult pending = trading.place(order);
    ASSERT_TRUE(pending.ok() && pending.order);
    const qint64 pendingId = pending.order->id;

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    ASSERT_TRUE(chooseTab(QStringLiteral("Pending Orders")));
    const auto table = [&] { return loadedActivityTable(); };
    const int row = waitForRowIn(table, {QStringLiteral("GOLD")});
    ASSERT_GE(row, 0) << "the client's pending GOLD order is listed";
    const int before = table()->model()->rowCount();
    ASSERT_TRUE(clickCell(table(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details"))) << toastText().toStdString();
    QWidget* details = dialogTitled(QStringLiteral("Trade Details"));
    EXPECT_TRUE(showsText(QStringLiteral("GOLD"), details)) << "the order's symbol";
    EXPECT_TRUE(visibleNamed(QStringLiteral("tradeDetailsModify"), details)) << "a master may modify it";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_pending_order_details")));
    ASSERT_TRUE(cancelFromTradeDetails(details));
    EXPECT_FALSE(isPending(pendingId)) << "the order is cancelled on the server";
    EXPECT_TRUE(waitUntil([&] { return table() && table()->model()->rowCount() == before - 1; }))
        << "the tab reads its orders again and the cancelled one is gone";
}

// An administrator uploads a CSV of trades for a client from the Trades tab: the server's report
// is told in one toast and the imported fill is listed.
TEST_F(UserActivityJourney, AdministratorUploadsAClientsTrades) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("user_details_tabs"), details) != nullptr; }));
    ASSERT_TRUE(chooseTab(QStringLiteral("Trades")));
    QWidget* upload = waitForNamed(QStringLiteral("userTradesUpload"), details);
    ASSERT_TRUE(upload) << "an administrator may upload a client's trades";
    click(upload);
    ASSERT_TRUE(waitForDialog(QStringLiteral("Upload Trade")));
    QWidget* dialog = dialogTitled(QStringLiteral("Upload Trade"));
    QWidget* file = waitForNamed(QStringLiteral("tradeUploadFile"), dialog);
    ASSERT_TRUE(file);
    click(file);
    settle();
    ASSERT_TRUE(clickButton(QStringLiteral("Upload"), dialog));
    ASSERT_TRUE(waitForToast(QStringLiteral("Imported: 1")));
    EXPECT_TRUE(waitForText(QStringLiteral("Imported: 1 | Failed: 0"), dialog));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_activity_trade_upload")));
    ASSERT_TRUE(clickButton(QStringLiteral("Close"), dialog));
    const auto trades = [&] {
        QWidget* holder =
            visibleNamed(QStringLiteral("activityTabTable"), dialogTitled(QStringLiteral("User Details")));
        const QList<QAbstractItemView*> tables = holder ? visibleTables(holder) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    };
    EXPECT_GE(waitForRowIn(trades, {QStringLiteral("GOLD")}), 0) << "the imported fill is listed";
}

// A master credits and then debits a client in his Credit tab, each with a double click on Save:
// each entry is booked once and the balance follows. An entry that another operator books while
// the tab is open shows at once, without reading the book again.
TEST_F(UserActivityJourney, MasterCreditsAndDebitsAClientOnceEachAndTheBookFollowsLive) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("client")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("user_details_tabs"), details) != nullptr; }));
    ASSERT_TRUE(chooseTab(QStringLiteral("Credit")));
    auto* balance = qobject_cast<QLabel*>(waitForNamed(QStringLiteral("creditBalance"), details));
    ASSERT_TRUE(balance) << "the master may credit and debit his client";
    EXPECT_TRUE(visibleNamed(QStringLiteral("creditLimit"), details)) << "a master's session shows the limit";
    sandbox::WalletLedger* ledger = sandbox::walletLedger(sandbox());
    ASSERT_TRUE(ledger);
    const auto shownBalance = [&] { return balance->text().section(u' ', 1).toLongLong(); };
    const qint64 start = ledger->balanceOf(5, QStringLiteral("FUTURES"));
    ASSERT_TRUE(waitUntil([&] { return shownBalance() == start; })) << balance->text().toStdString();
    const auto credits = [&] {
        QWidget* holder =
            visibleNamed(QStringLiteral("activityTabTable"), dialogTitled(QStringLiteral("User Details")));
        const QList<QAbstractItemView*> tables = holder ? visibleTables(holder) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    };

    struct Entry {
        const char* kind;
        const char* amount;
        const char* comment;
        const char* toast;
        qint64 balanceAfter;
    };
    for (const Entry& e : {Entry{"creditEntryCredit", "500", "journey credit", "Credit transferred.", start + 500},
                           Entry{"creditEntryDebit", "200", "journey debit", "Credit withdrawn.", start + 300}}) {
        SCOPED_TRACE(e.comment);
        click(visibleNamed(QString::fromLatin1(e.kind), details));
        ASSERT_TRUE(typeInto(QStringLiteral("creditAmount"), QString::fromLatin1(e.amount), details));
        ASSERT_TRUE(typeInto(QStringLiteral("creditComment"), QString::fromLatin1(e.comment), details));
        QWidget* save = visibleNamed(QStringLiteral("creditSave"), details);
        ASSERT_TRUE(save);
        // A double press: its second press is swallowed while the first is on its way.
        ASSERT_TRUE(clickAt(save, save->rect().center(), Qt::LeftButton, Qt::NoModifier, true));
        ASSERT_TRUE(waitForToast(QString::fromLatin1(e.toast)));
        EXPECT_TRUE(waitUntil([&] { return shownBalance() == e.balanceAfter; })) << balance->text().toStdString();
        EXPECT_GE(waitForRowIn(credits, {QString::fromLatin1(e.comment)}), 0);
        EXPECT_EQ(ledger->countWithNote(QString::fromLatin1(e.comment)), 1) << "booked once despite the double click";
    }

    // Another operator's entry reaches the open tab through the account stream.
    const qsizetype reads = sandbox().captured(QStringLiteral("/api/v1/wallet/transactions")).size();
    const qint64 booked = ledger->book(2, 5, 750, QStringLiteral("FUTURES"), QStringLiteral("head office credit"),
                                       QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"));
    ledger->publishEntry(sandbox(), booked);
    EXPECT_GE(waitForRowIn(credits, {QStringLiteral("head office credit"), QStringLiteral("750")}), 0);
    EXPECT_TRUE(waitUntil([&] { return shownBalance() == start + 1050; })) << balance->text().toStdString();
    EXPECT_EQ(sandbox().captured(QStringLiteral("/api/v1/wallet/transactions")).size(), reads)
        << "the live row came without reading the book again";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_activity_credit")));
}

// An administrator records a payment in a root master's Accounting tab, corrects it in "Edit
// Entry", and the current balance follows each change.
TEST_F(UserActivityJourney, AdministratorRecordsAndCorrectsARootMastersPayment) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openDetailsOf(QStringLiteral("master")));
    QWidget* details = dialogTitled(QStringLiteral("User Details"));
    // "Accounting" is the last tab: the fifteenth of this master's row once the equity check has
    // answered and "Equity" has joined it (the sandbox's master trades on an equity exchange).
    // The row is made anew then: the tab is chosen once the row is whole, not from the row of
    // fourteen that a click may find gone (its fourteenth place is then "Ex. Wise Position Lmt").
    const auto tabRow = [&] {
        return qobject_cast<AppTabBar*>(visibleNamed(QStringLiteral("user_details_tabs"), details));
    };
    ASSERT_TRUE(waitUntil([&] { return tabRow() && tabRow()->tabRect(14).width() > 60; })) << "no full tab row";
    ASSERT_TRUE(clickTabOf(tabRow(), 14));
    auto* balance = qobject_cast<QLabel*>(waitForNamed(QStringLiteral("accountingBalance"), details));
    ASSERT_TRUE(balance) << "the Accounting tab is shown";
    ASSERT_TRUE(waitUntil([&] { return !balance->text().isEmpty() && balance->text() != u"--"; }));
    const std::optional<DecimalAmount> start = DecimalAmount::fromText(balance->text());
    ASSERT_TRUE(start);

    ASSERT_TRUE(typeInto(QStringLiteral("accountingAmount"), QStringLiteral("250"), details));
    ASSERT_TRUE(typeInto(QStringLiteral("accountingComment"), QStringLiteral("cash in"), details));
    QWidget* save = visibleNamed(QStringLiteral("accountingSave"), details);
    ASSERT_TRUE(save);
    // A double press: its second press finds Save busy and is swallowed (two presses apart would
    // find the form cleared and be told to enter an amount), so the payment is recorded once.
    ASSERT_TRUE(clickAt(save, save->rect().center(), Qt::LeftButton, Qt::NoModifier, true));
    ASSERT_TRUE(waitForToast(QStringLiteral("Settlement payment")));
    const QString afterCredit = (*start + DecimalAmount::fromInteger(250)).toFixed(4);
    EXPECT_TRUE(waitUntil([&] { return balance->text() == afterCredit; }))
        << balance->text().toStdString() << " vs " << afterCredit.toStdString();

    // The payment corrected from 250 to 300.
    const auto payments = [&] {
        QWidget* holder =
            visibleNamed(QStringLiteral("activityTabTable"), dialogTitled(QStringLiteral("User Details")));
        const QList<QAbstractItemView*> tables = holder ? visibleTables(holder) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    };
    const int row = waitForRowIn(payments, {QStringLiteral("cash in")});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickLinkCell(payments(), row, QStringLiteral("ACTION"),
                              [&] { return dialogTitled(QStringLiteral("Edit Entry")) != nullptr; }));
    QWidget* edit = dialogTitled(QStringLiteral("Edit Entry"));
    ASSERT_TRUE(typeInto(QStringLiteral("accountingEditAmount"), QStringLiteral("300"), edit));
    ASSERT_TRUE(typeInto(QStringLiteral("accountingEditReason"), QStringLiteral("miscounted"), edit));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), edit));
    const QString afterCorrection = (*start + DecimalAmount::fromInteger(300)).toFixed(4);
    EXPECT_TRUE(waitUntil([&] { return balance->text() == afterCorrection; }))
        << balance->text().toStdString() << " vs " << afterCorrection.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !dialogTitled(QStringLiteral("Edit Entry")); })) << "closed once updated";
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_activity_accounting")));
}

} // namespace
} // namespace brakenvale::test
