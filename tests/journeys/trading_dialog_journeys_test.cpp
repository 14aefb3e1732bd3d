// The trading dialogs and windows as the client and the broker's staff meet them on the real
// window: read in both themes, the books' user filter, the market watch's expiry, the trade
// details of a pending order, the deal's orders, the chart and the binary window.
#include "tests/journeys/role_journey.h"

#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// The trading dialogs read in both themes, the theme switched on the rail as a person does:
// every text of Trade Details, Modify Order and Symbol Info at 4.5:1 or better by the contrast
// measure, and the client's "Cancel All Orders" on the Pending Orders page.
TEST_P(RoleJourney, TheTradingDialogsReadInBothThemes) {
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    ASSERT_TRUE(signIn(account()));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
            ASSERT_TRUE(toggle);
            click(toggle);
            settle();
        }
        const auto readable = [&](const QString& title) {
            ASSERT_TRUE(waitForDialog(title));
            QWidget* dialog = dialogTitled(title);
            ASSERT_TRUE(waitUntil([&] {
                auto* frame = qobject_cast<CommonDialog*>(dialog);
                return !frame || frame->entranceProgress() >= 1;
            }));
            settle();
            EXPECT_TRUE(allTextsReadable(&window(), dialog)) << title.toStdString();
        };
        ASSERT_TRUE(openRowMenu(kGold));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Symbol Info")));
        readable(QStringLiteral("Symbol Info"));
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));

        const int row = openBookAndFindRow(QStringLiteral("Pending Orders"), {kGold});
        ASSERT_GE(row, 0);
        if (!staff()) {
            QWidget* cancelAll = nullptr;
            for (QAbstractButton* b : window().findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text() == QStringLiteral("Cancel All Orders"))
                    cancelAll = b;
            ASSERT_TRUE(cancelAll);
            EXPECT_TRUE(allTextsReadable(&window(), cancelAll)) << "Cancel All Orders";
        }
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        readable(QStringLiteral("Trade Details"));
        ASSERT_TRUE(clickButton(QStringLiteral("Modify Order"), dialogTitled(QStringLiteral("Trade Details"))));
        readable(QStringLiteral("Modify  Order"));
        for (int i = 0; i < 3 && !dialogTitles().isEmpty(); ++i) {
            pressKey(Qt::Key_Escape);
            settle();
        }
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    }
}

// The open list of a book filter on screen: its card and its painted rows.
QWidget* shownFilterCard(QWidget& window) {
    for (auto* list : window.findChildren<AppDropdownList*>(QStringLiteral("AppDropdown-items")))
        if (list->isVisible() && list->isEnabled())
            for (QWidget* up = list->parentWidget(); up; up = up->parentWidget())
                if (up->objectName() == QLatin1String("AppDropdown-overlay"))
                    return up;
    return nullptr;
}
QStringList shownFilterRows(QWidget& window) {
    QWidget* card = shownFilterCard(window);
    auto* list = card ? card->findChild<AppDropdownList*>(QStringLiteral("AppDropdown-items")) : nullptr;
    return list ? list->paintedRowTexts() : QStringList{};
}

// A book's Username filter takes typed letters: opened, the letters narrow its list to the users
// holding them, and Enter chooses the first; every book's filter bar does so (Trades and
// Pending Orders here).
TEST_F(JourneyTest, ABookFiltersUserListNarrowsToTypedLettersAndEnterChoosesTheFirst) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    for (const QString book : {"Trades", "Pending Orders"}) {
        SCOPED_TRACE(book.toStdString());
        ASSERT_TRUE(openMenu({QStringLiteral("View"), book}));
        auto* users = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
        ASSERT_TRUE(users);
        ASSERT_TRUE(waitUntil([&] { return users->options().items.contains(kClient); })) << "the users are listed";
        click(users);
        ASSERT_TRUE(waitUntil([&] { return shownFilterCard(window()) != nullptr; })) << "the list opens";
        typeKeys(QStringLiteral("clie"));
        EXPECT_TRUE(waitUntil([&] {
            const QStringList rows = shownFilterRows(window());
            return rows.contains(kClient) && std::all_of(rows.begin(), rows.end(), [](const QString& row) {
                       return row == u"All" || row.contains(QStringLiteral("clie"), Qt::CaseInsensitive);
                   });
        })) << "rows: "
            << shownFilterRows(window()).join(u',').toStdString() << "; focus " << focusName().toStdString();
        // Enter takes the first match; so does Down from the typed text and then Enter (the
        // first Down lands on the first match, not past it).
        if (book == u"Pending Orders")
            pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return users->displayText() == kClient; }))
            << "the field shows " << users->displayText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return shownFilterCard(window()) == nullptr; })) << "the list closes";
    }
}

// The Username filter's open list reads at 4.5:1 or better in both themes, its painted rows too.
TEST_F(JourneyTest, ABookFiltersUserListReadsInBothThemes) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
            ASSERT_TRUE(toggle);
            click(toggle);
            settle();
        }
        auto* users = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
        ASSERT_TRUE(users);
        ASSERT_TRUE(waitUntil([&] { return users->options().items.contains(kClient); }));
        click(users);
        QWidget* card = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (card = shownFilterCard(window())) != nullptr; }));
        waitForStill();
        EXPECT_GE(shownFilterRows(window()).size(), 2);
        EXPECT_TRUE(allTextsReadable(&window(), card));
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return shownFilterCard(window()) == nullptr; }));
    }
}

// The market watch's EXPIRY of a symbol is the symbol master's, as Symbol Info shows it, and stays
// so through ticks, a trade in the symbol (its position updates) and a fresh sign-in.
TEST_F(JourneyTest, TheMarketWatchKeepsEachSymbolsExpiryThroughTicksTradesAndSignIns) {
    sandbox::seedSymbolSettingsDesk(sandbox());
    const QString silver = QStringLiteral("SILVER");
    const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolByName(silver);
    ASSERT_TRUE(symbol);
    const QDate expiry = QDate::fromString(
        sandbox::symbolSettingsDesk(sandbox())->record(symbol->id).value(QStringLiteral("expiry_date")).toString(),
        Qt::ISODate);
    ASSERT_TRUE(expiry.isValid());
    const QString shown = expiry.toString(QStringLiteral("dd/MM/yy"));
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    // A column of the quote table by its title, which its header shows in capitals.
    const auto cellOf = [&](int row, const QString& title) {
        const QStringList header = tableHeader(marketWatchTable());
        for (int at = 0; at < header.size(); ++at)
            if (header.at(at).compare(title, Qt::CaseInsensitive) == 0)
                return tableRows(marketWatchTable()).value(row).value(at);
        return QString();
    };
    const auto expiryShown = [&] {
        int row = -1;
        if (!waitForMarketRow(silver, &row))
            return QString();
        return cellOf(row, QStringLiteral("EXPIRY"));
    };
    for (int signIns = 0; signIns < 2; ++signIns) {
        SCOPED_TRACE(signIns == 0 ? "first sign-in" : "fresh sign-in");
        ASSERT_TRUE(signIn(kClient));
        EXPECT_TRUE(waitUntil([&] { return expiryShown() == shown; }))
            << expiryShown().toStdString() << " against " << shown.toStdString() << "; header "
            << tableHeader(marketWatchTable()).join(u'|').toStdString();
        ASSERT_TRUE(openRowMenu(silver));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Symbol Info")));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Symbol Info")));
        EXPECT_TRUE(waitForText(shown, dialogTitled(QStringLiteral("Symbol Info")))) << "Symbol Info says the same";
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        for (int round = 0; round < 5; ++round) {
            const int sent = stream->ticksSent();
            stream->step();
            ASSERT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
            settle();
        }
        EXPECT_EQ(expiryShown(), shown) << "after ticks";
        sandbox::EngineOrderRequest order;
        order.profileId = sandbox::SandboxAccounts::byUserName(kClient)->id;
        order.symbol = silver;
        order.lots = 1;
        ASSERT_TRUE(sandbox::TradingEngine::of(sandbox())->place(order).ok());
        int row = -1;
        ASSERT_TRUE(waitForMarketRow(silver, &row));
        EXPECT_TRUE(waitUntil([&] {
            const QString held = cellOf(row, QStringLiteral("OPEN POSITION"));
            return !held.isEmpty() && held != QLatin1String("0");
        })) << "the trade reaches the row";
        stream->step();
        settle();
        EXPECT_EQ(expiryShown(), shown) << "after the position's update";
        ASSERT_TRUE(signOut());
    }
}

// A double click on a pending row opens its trade details as a single click does, and the keyboard
// stays on the details' own actions: Tab and Enter from there never reach the book's "Cancel All
// Orders" behind it, whose dialog would open with every order of every user ticked.
TEST_F(JourneyTest, ADoubleClickedPendingRowKeepsTheKeyboardOnItsOwnActions) {
    sandbox::EngineOrderRequest order;
    order.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    order.symbol = kGold;
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1000;
    order.lots = 1;
    ASSERT_TRUE(sandbox::TradingEngine::of(sandbox())->place(order).ok());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double click" : "single click");
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Pending Orders")}));
        const int row = waitForRow({kGold});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::LeftButton, 0.5, twice));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        settle();
        QWidget* details = dialogTitled(QStringLiteral("Trade Details"));
        ASSERT_TRUE(details);
        EXPECT_TRUE(details->isAncestorOf(QApplication::focusWidget()))
            << "the keyboard is on the row's actions, not on " << focusName().toStdString();
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Return);
        settle();
        EXPECT_FALSE(visibleNamed(QStringLiteral("cancelAllTable"))) << "no bulk cancel opened";
        EXPECT_EQ(sandbox::TradingEngine::of(sandbox())->pendingOrders().size(), 1) << "nothing was cancelled";
        for (int i = 0; i < 4 && !dialogTitles().isEmpty(); ++i) {
            pressKey(Qt::Key_Escape);
            settle();
        }
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
    }
}

// The Manual Trade's order date changed from the keyboard alone: Tab reaches the field, Space opens
// its calendar, the arrows and Page Down walk the days, Enter picks the marked one and the field
// shows it; reopened, Escape closes the calendar with the date kept and the keyboard on the field.
TEST_F(JourneyTest, TheManualTradesDateIsPickedFromTheKeyboard) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Manual Trade")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Manual Trade")));
    QWidget* dialog = dialogTitled(QStringLiteral("Manual Trade"));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("manualTradeOrderDate"), dialog) != nullptr; }));
    auto* date = visibleNamedAs<AppDatePicker>(QStringLiteral("manualTradeOrderDate"), dialog);
    ASSERT_TRUE(date);
    for (int press = 0; press < 40 && QApplication::focusWidget() != date; ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date)
        << "Tab never reaches the date (focus on " << focusName().toStdString() << ")";
    // The calendar opens on the day shown: a day on, a week on, a month on.
    const QDate shown = QDate::fromString(date->fieldText(), QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(shown.isValid()) << date->fieldText().toStdString();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(date->isOpen());
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown})
        pressKey(key);
    pressKey(Qt::Key_Return);
    const QString picked = shown.addDays(8).addMonths(1).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(waitUntil([&] { return !date->isOpen(); }));
    EXPECT_EQ(date->fieldText(), picked);
    EXPECT_EQ(QApplication::focusWidget(), date);
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(date->isOpen());
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !date->isOpen(); }));
    EXPECT_EQ(date->fieldText(), picked);
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_TRUE(dialogTitled(QStringLiteral("Manual Trade"))) << "Escape closed only the calendar";
}

// The client, the administrator and the master see one quote of a pending order in its Trade
// Details at the same price of the feed: the order carries its symbol's spread, which the
// administrator's quote applies and the others' market watch quotes apply themselves.
TEST_F(JourneyTest, TradeDetailsQuoteOneBidAndAskToEveryRole) {
    const QString gold = QStringLiteral("GOLD");
    sandbox::EngineOrderRequest order;
    order.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    order.symbol = gold;
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1000;
    order.lots = 1;
    ASSERT_TRUE(sandbox::TradingEngine::of(sandbox())->place(order).ok());
    sandbox::MarketStream::of(sandbox())->hold(gold, 71'000);
    QStringList quotes;
    for (const QString account : {"client", "admin", "master"}) {
        SCOPED_TRACE(account.toStdString());
        ASSERT_TRUE(signIn(account));
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Pending Orders")}));
        const int row = waitForRow({gold});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        QWidget* dialog = dialogTitled(QStringLiteral("Trade Details"));
        QString quote;
        // Live once the boxes show the feed's prices rather than the order's price.
        EXPECT_TRUE(waitUntil([&] {
            QWidget* bid = visibleNamed(QStringLiteral("pendingBid"), dialog);
            QWidget* ask = visibleNamed(QStringLiteral("pendingAsk"), dialog);
            quote = bid && ask ? bid->accessibleName() + QStringLiteral(" / ") + ask->accessibleName() : QString();
            return bid && ask && bid->accessibleName().startsWith(QStringLiteral("71,")) &&
                   ask->accessibleName().startsWith(QStringLiteral("71,"));
        })) << quote.toStdString();
        quotes << quote;
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        ASSERT_TRUE(signOut());
    }
    EXPECT_EQ(quotes.value(1), quotes.value(0)) << "the administrator's quote is the client's";
    EXPECT_EQ(quotes.value(2), quotes.value(0)) << "the master's quote is the client's";
}

// A resting order is modified from its row in Pending Orders (the new quantity shows there)
// and then cancelled (the row goes). A right click on a row opens its trade details for
// everyone (a left click does for the staff).
TEST_P(RoleJourney, APendingOrderIsModifiedAndCancelledFromItsRow) {
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    stream->hold(kGold, 71'000.76);
    ASSERT_TRUE(signIn(account()));
    int row = openBookAndFindRow(QStringLiteral("Pending Orders"), {kGold});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
    {
        QStringList quantities;
        for (auto* label : dialogTitled(QStringLiteral("Trade Details"))->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QLatin1String("Q.")))
                quantities << label->text();
        EXPECT_EQ(quantities, QStringList{QStringLiteral("Q.100")}) << "the order's quantity as a number of units";
    }
    // Every button of the way is reached by Tab and pressed with Enter.
    ASSERT_TRUE(pressWithEnter(QStringLiteral("Modify Order"), dialogTitled(QStringLiteral("Trade Details"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Modify  Order")));
    QWidget* modify = dialogTitled(QStringLiteral("Modify  Order"));
    // Its Bid and Ask are its own depth's best rows, the market watch's quote of Gold held at
    // 71,000.76: bid 71,001 and ask 71,192 in whole rupees with the 0.25 % sell spread.
    const int sent = stream->ticksSent();
    stream->step();
    ASSERT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
    const auto figure = [&](const char* name, bool box) {
        QWidget* w = modify->findChild<QWidget*>(QString::fromLatin1(name));
        QString text = !w ? QString() : box ? w->accessibleName() : static_cast<QLabel*>(w)->text();
        return text.remove(u',').trimmed().toDouble();
    };
    EXPECT_TRUE(waitUntil([&] {
        return figure("pendingBid", true) == 71'001 && figure("depthBidPrice0", false) == 71'001 &&
               figure("pendingAsk", true) == 71'192 && figure("depthAskPrice0", false) == 71'192;
    })) << "Bid "
        << figure("pendingBid", true) << " / depth " << figure("depthBidPrice0", false) << ", Ask "
        << figure("pendingAsk", true) << " / depth " << figure("depthAskPrice0", false);
    // A price on a tick of 0.0025 is booked with its four places, not the two a price cell shows.
    ASSERT_TRUE(typeInto(QStringLiteral("modifyPrice"), QStringLiteral("1000.0025"), modify));
    ASSERT_TRUE(typeInto(QStringLiteral("modifyQuantity"), QStringLiteral("200"), modify));
    // The order's own side places the change (its button reads "Buy Limit" over the live price):
    // the staff press it, the client presses Enter in the field.
    QWidget* buy = modify->findChild<QWidget*>(QStringLiteral("modifyBuy"));
    ASSERT_TRUE(buy && buy->isEnabled());
    if (staff())
        click(buy);
    else
        pressKey(Qt::Key_Return);
    EXPECT_GE(waitForRow({kGold, QStringLiteral("200")}), 0) << "the modified quantity shows in the row";
    {
        const QList<sandbox::EngineOrder> booked =
            trading().pendingOrders(sandbox::SandboxAccounts::byUserName(kClient)->id);
        ASSERT_EQ(booked.size(), 1);
        EXPECT_DOUBLE_EQ(booked.first().price, 1000.0025) << "the price typed is the price booked";
    }
    if (staff()) {
        // The live change keeps the row's user, and its modify time is the change's, not "-".
        const int changed = waitForRow({kGold, QStringLiteral("200"), kClient});
        EXPECT_GE(changed, 0) << "the row still names its user";
        const int at = int(tableHeader(pageTable()).indexOf(QStringLiteral("MODIFY ORDER D/T")));
        if (changed >= 0 && at >= 0) {
            EXPECT_TRUE(waitUntil([&] {
                return tableRows(pageTable()).value(changed).value(at) != QLatin1String("-");
            })) << "MODIFY ORDER D/T shows the change";
        }
    }

    // The staff cancel it from its trade details; the client through "Cancel All Orders".
    if (staff()) {
        row = waitForRow({kGold});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Cancel Order"), dialogTitled(QStringLiteral("Trade Details"))));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Cancel Order")));
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Yes"), dialogTitled(QStringLiteral("Cancel Order"))));
    } else {
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Cancel All Orders")));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* yes = visibleNamed(QStringLiteral("cancelAllYes"));
            return yes && yes->isEnabled();
        }));
        ASSERT_TRUE(
            pressWithEnter(QStringLiteral("Yes"), visibleNamed(QStringLiteral("cancelAllYes"))->parentWidget()));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Want to Delete Orders ?")));
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Yes"), dialogTitled(QStringLiteral("Want to Delete Orders ?"))));
    }
    EXPECT_TRUE(waitUntil([&] { return findRow(pageTable(), {kGold}) < 0; })) << "the cancelled order leaves the list";
}

// A deal made of a buy and the sell that closed it is listed in Deals; its duration link opens
// the deal's orders.
TEST_P(RoleJourney, ADealOfAClosedPositionOpensItsOrdersFromTheDurationLink) {
    placeForClient(sandbox::EngineOrderSide::buy);
    placeForClient(sandbox::EngineOrderSide::sell);
    ASSERT_TRUE(signIn(account()));
    const int row = openBookAndFindRow(QStringLiteral("Deals"), {kGold});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("ORDER DURATION"), [&] {
        return dialogTitles().contains(QStringLiteral("Order Duration"));
    })) << "the duration link opens the deal's orders";
    QWidget* dialog = dialogTitled(QStringLiteral("Order Duration"));
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    EXPECT_TRUE(waitUntil([&] { return tableRows(table()).size() == 2; })) << "the opening and the closing order";
}

// "View Chart" of a market watch row opens the symbol's chart window.
TEST_P(RoleJourney, ViewChartOfAMarketWatchRowOpensItsChartWindow) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openRowMenu(kGold));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("View Chart")));
    QWidget* chart = nullptr;
    const auto chartPanelOf = [](QWidget* window) -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->inherits("brakenvale::CalyxoChartPanel") && w->isVisible())
                return w;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : otherWindows())
                if (chartPanelOf(w))
                    return (chart = w) != nullptr;
            return false;
        },
        20s))
        << "a window showing a chart; windows: " << windowTitles().toStdString()
        << "; toast: " << toastText().toStdString();
    EXPECT_TRUE(waitForText(kGold, chart)) << "of the row's symbol";
    EXPECT_EQ(otherWindows().size(), 1);
}

// A row's market depth (F5) leaves the market watch's filter bar as it was, also when another
// exchange and symbol are chosen in it, and the rows stay. BINARY chosen there opens the
// binary-trading window of its first symbol (the market watch's own lists hold no binary rows),
// and the filter bar still shows what the person chose in it.
TEST_P(RoleJourney, BinaryChosenInTheMarketDepthOpensTheBinaryWindow) {
    ASSERT_TRUE(signIn(account()));
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kGold, &row));
    // What the filter bar shows: each field's label and shown text.
    const auto filterBar = [] {
        QStringList shown;
        QWidget* bar = visibleNamed(QStringLiteral("MarketFilters"));
        for (AppDropdown* field : bar ? bar->findChildren<AppDropdown*>() : QList<AppDropdown*>{})
            if (field->isVisible())
                shown << field->options().label.value_or(QString()) + u'=' + field->displayText();
        return shown.join(QStringLiteral("; "));
    };
    const QString barBefore = filterBar();
    ASSERT_FALSE(barBefore.isEmpty()) << "the filter bar";
    const int rowsBefore = marketWatchTable()->model()->rowCount();
    ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F5);
    // The depth dialog's exchange list offers every trade exchange, BINARY among them.
    AppDropdown* exchanges = depthExchangeList();
    ASSERT_NE(exchanges, nullptr) << "the market depth dialog with its exchange list";
    EXPECT_EQ(exchanges->displayText(), QStringLiteral("MCX")) << "the depth opens on the row's exchange";
    EXPECT_EQ(filterBar(), barBefore) << "opening the depth";
    // Another exchange and one of its symbols, chosen in the depth: its own picker offers them.
    ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("NSE")));
    AppDropdown* symbols = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (AppDropdown* field : topDialog()->findChildren<AppDropdown*>())
            if (field != exchanges && field->isVisible() && !field->options().items.isEmpty())
                symbols = field;
        return symbols != nullptr;
    })) << "the depth's symbol list of NSE";
    const QString nseSymbol = symbols->options().items.first();
    ASSERT_TRUE(chooseFromDropdown(symbols, nseSymbol));
    EXPECT_EQ(symbols->displayText(), nseSymbol);
    EXPECT_EQ(filterBar(), barBefore) << "choosing NSE and " << nseSymbol.toStdString() << " in the depth";
    EXPECT_EQ(marketWatchTable()->model()->rowCount(), rowsBefore) << "the market watch's rows";
    EXPECT_GE(findRow(marketWatchTable(), {kGold}), 0) << "the GOLD row is still listed";
    ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("BINARY")));
    QWidget* binary = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : otherWindows())
                for (QObject* o : w->findChildren<QWidget*>())
                    if (o->inherits("brakenvale::binary::BinaryTradingWorkspace") &&
                        static_cast<QWidget*>(o)->isVisible())
                        return (binary = w) != nullptr;
            return false;
        },
        20s))
        << "a window with the binary workspace; windows: " << windowTitles().toStdString();
    EXPECT_EQ(filterBar(), barBefore) << "choosing BINARY in the depth leaves the market watch's filters";
}

} // namespace
} // namespace brakenvale::test
