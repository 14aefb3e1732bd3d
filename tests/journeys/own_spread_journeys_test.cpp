// A client with sell spreads of its own, one above the catalogue's (Gold: 0.5 % for 0.25 %, in
// whole rupees) and one below (Crude Oil: 1 % for 2 %, to the paisa), in a fresh sign-in: the
// market watch's row, the ticket's place button (from its first price, before its depth board has
// one) and depth board, its Req Margin, the Market Depth window and the Modify dialog of a resting
// order quote the price its fill takes, to the paisa; staff trading for the client quote it on the
// ticket they hold for it and on the client's order's Modify, and their own watch and Market Depth
// quote what their own fill would take.
#include "tests/journeys/role_journey.h"

#include "core/utils/number_format.h"
#include "sandbox/market_stream.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

struct OwnSpreadCase {
    const char* symbol;
    const char* title;
    double heldBid;
    double shownBid;
    double shownAsk; // the feed's ask marked up by the client's own spread
};

// Gold held at 71,000.76 asks 71,014.96 on the feed: 71,370.03 at 0.5 %, 71,370 in whole rupees.
// Crude Oil held at 6,680.89 asks 6,682.23: 6,749.0523 at 1 %, 6,749.05.
const OwnSpreadCase kOwnSpreadCases[] = {
    {"GOLD", "Gold", 71'000.76, 71'001, 71'370},
    {"CRUDEOIL", "Crude Oil", 6'680.89, 6'680.89, 6'749.05},
};

// The figure after the last "@" or "/ Ask " of an accessible name ("Buy 100 Gold @ 71370").
double figureAfter(const QString& text, const QString& marker) {
    const qsizetype at = text.lastIndexOf(marker);
    return at < 0 ? 0 : text.mid(at + marker.size()).remove(u',').trimmed().toDouble();
}

double figureBefore(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? 0 : text.left(at).section(u' ', -1).remove(u',').toDouble();
}

class OwnSpreadJourney : public RoleJourney {
protected:
    // The client's own spreads, as a spread import leaves them: Gold 0.5 %, Crude Oil 1 %.
    sandbox::DirectoryUser* giveTheClientItsOwnSpreads() {
        sandbox::DirectoryUser* client =
            sandbox::userDirectory(sandbox())->byId(sandbox::SandboxAccounts::byUserName(kClient)->id);
        EXPECT_TRUE(client);
        if (!client)
            return nullptr;
        client->sections =
            sandbox::directoryDefaultSections(*client, sandbox::userDirectory(sandbox())->byId(client->parentId));
        client->sections.insert(
            "spread_settings",
            QJsonObject{{"symbols", QJsonArray{QJsonObject{{"exchange_id", 2}, {"symbol_id", 1}, {"spread_pct", 0.5}},
                                               QJsonObject{{"exchange_id", 2}, {"symbol_id", 3}, {"spread_pct", 1}}}}});
        return client;
    }
};

TEST_P(OwnSpreadJourney, AClientsOwnSpreadIsThePriceOfEveryScreenAndOfItsFill) {
    sandbox::DirectoryUser* client = giveTheClientItsOwnSpreads();
    ASSERT_TRUE(client);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    for (const OwnSpreadCase& c : kOwnSpreadCases) {
        // A resting order of the client's to open Modify on.
        placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 100, 1,
                       QString::fromLatin1(c.symbol));
        stream->hold(QString::fromLatin1(c.symbol), c.heldBid);
    }
    const auto tick = [&] {
        const int sent = stream->ticksSent();
        stream->step();
        EXPECT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
        settle();
    };
    const int clientId = client->id;
    const int ownId = sandbox::SandboxAccounts::byUserName(account())->id;
    // Each dialog of `titles` still open is closed by Escape, in turn.
    const auto closeDialogs = [&](std::initializer_list<const char*> titles) {
        for (const char* title : titles) {
            if (dialogTitled(QString::fromLatin1(title)))
                pressKey(Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] { return !dialogTitled(QString::fromLatin1(title)); })) << title;
        }
    };
    ASSERT_TRUE(signIn(account()));

    for (const OwnSpreadCase& c : kOwnSpreadCases) {
        SCOPED_TRACE(c.symbol);
        const QString title = QString::fromLatin1(c.title);
        const double marginBefore = trading().wallet(clientId).usedMargin;
        int row = -1;
        ASSERT_TRUE(waitForMarketRow(title, &row));
        ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
        pressKey(Qt::Key_F1);
        QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
        ASSERT_TRUE(ticket) << "F1 opens the ticket";
        // Every price the place button names from here on, once it is the client's ticket.
        QWidget* place = nullptr;
        QSet<double> quoted;
        const auto readPlace = [&] {
            place = visibleNamed(QStringLiteral("order_submit_button"), ticket);
            const double price = place ? figureAfter(place->accessibleName(), QStringLiteral("@")) : 0;
            if (price > 0)
                quoted.insert(price);
            return price;
        };
        if (staff()) {
            ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("order_client_picker")), kClient));
        }
        readPlace();
        tick();

        // Each watch prices with its own user's spread: the client's with the client's, staff's
        // with their own, as a fill of their own would take.
        const std::optional<sandbox::EngineQuote> own = trading().quoteFor(staff() ? ownId : clientId, c.symbol);
        ASSERT_TRUE(own);
        if (!staff()) {
            ASSERT_DOUBLE_EQ(own->ask, c.shownAsk);
        }
        EXPECT_TRUE(waitUntil([&] {
            return cellFigure(marketWatchTable(), row, QStringLiteral("Sell Price")) == own->ask &&
                   cellFigure(marketWatchTable(), row, QStringLiteral("Buy Price")) == own->bid;
        })) << "the watch's row: "
            << tableRows(marketWatchTable()).value(row).join(u'|').toStdString() << "; expected " << own->bid << " / "
            << own->ask;
        EXPECT_TRUE(waitUntil([&] { return place && place->isEnabled() && readPlace() == c.shownAsk; }))
            << "the ticket quotes " << (place ? place->accessibleName().toStdString() : "nothing");
        EXPECT_EQ(quoted, QSet<double>{c.shownAsk}) << "the ticket named another price before its depth board";
        QWidget* board = visibleNamed(QStringLiteral("order_depth_board"), ticket);
        ASSERT_TRUE(board);
        EXPECT_TRUE(waitUntil([&] {
            return figureAfter(board->accessibleName(), QStringLiteral("Ask ")) == c.shownAsk &&
                   figureBefore(board->accessibleName(), QStringLiteral(" / ")) == c.shownBid;
        })) << "the depth board's best levels: "
            << board->accessibleName().toStdString();
        auto* required = visibleNamedAs<QLabel>(QStringLiteral("margin_value_1"), ticket);
        ASSERT_TRUE(required);
        EXPECT_TRUE(waitUntil([&] { return !required->text().isEmpty() && required->text() != QLatin1String("..."); }))
            << "Req Margin still reads " << required->text().toStdString();
        const QString requiredShown = required->text();
        // The depth board folded by a click on its header: the button still names the price
        // the fill takes, from the watch's feed quote under the order's user's spread.
        ASSERT_TRUE(clickAt(board, QPoint(board->width() / 2, 10)));
        EXPECT_TRUE(waitUntil([&] { return readPlace() == c.shownAsk; }))
            << "with the depth folded the ticket quotes "
            << (place ? place->accessibleName().toStdString() : "nothing");
        EXPECT_EQ(quoted, QSet<double>{c.shownAsk}) << "the ticket named another price with its depth folded";

        placeFromTicket(QStringLiteral("Buy"));
        const sandbox::EngineOrder booked = trading().orders(clientId).last();
        EXPECT_EQ(booked.status, sandbox::EngineOrderStatus::filled);
        EXPECT_DOUBLE_EQ(booked.executionPrice, c.shownAsk) << "the fill is the price the ticket quoted";
        EXPECT_EQ(requiredShown, NumberFormatter::formatPrice(trading().wallet(clientId).usedMargin - marginBefore))
            << "Req Margin is the margin the fill took";
        // Market Depth of the row: staff's own prices as their own fill would.
        {
            row = -1;
            ASSERT_TRUE(waitForMarketRow(title, &row));
            ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
            pressKey(Qt::Key_F5);
            QWidget* book = waitForNamed(QStringLiteral("market_depth_book"));
            ASSERT_TRUE(book) << "F5 opens the market depth";
            tick();
            EXPECT_TRUE(waitUntil([&] {
                return figureAfter(book->accessibleName(), QStringLiteral("Ask ")) == own->ask &&
                       figureBefore(book->accessibleName(), QStringLiteral(" / ")) == own->bid;
            })) << "Market Depth's best levels: "
                << book->accessibleName().toStdString();
            pressKey(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("market_depth_book")); }));
        }
        // Modify of the resting order: its Bid and Ask boxes and its own depth, for the client and
        // for staff, whose books price an order under its own user's spread.
        {
            ASSERT_TRUE(openPendingAction(QString::fromLatin1(c.symbol), QStringLiteral("Modify Order"),
                                          QStringLiteral("Modify  Order")));
            QWidget* modify = dialogTitled(QStringLiteral("Modify  Order"));
            tick();
            EXPECT_TRUE(waitUntil([&] { return modifyQuotes(modify, c.shownBid, c.shownAsk); }))
                << modifyQuotesText(modify);
            closeDialogs({"Modify  Order", "Trade Details"});
        }
        // Pending to Success (the client's own action) of the resting order: the price it asks
        // about is the price it fills at.
        if (!staff()) {
            const qint64 resting = trading().pendingOrders(clientId).value(0).id;
            ASSERT_TRUE(openPendingAction(QString::fromLatin1(c.symbol), QStringLiteral("Pending to Success"),
                                          QStringLiteral("Pending to Success")));
            tick();
            QWidget* asked = nullptr;
            EXPECT_TRUE(waitUntil([&] {
                asked = visibleNamed(QStringLiteral("pendingToSuccessPrice"));
                return asked && asked->accessibleName().remove(u',').toDouble() == c.shownAsk;
            })) << "Pending to Success asks at "
                << (asked ? asked->accessibleName().toStdString() : "nothing");
            ASSERT_TRUE(pressWithEnter(QStringLiteral("Yes"), dialogTitled(QStringLiteral("Pending to Success"))));
            ASSERT_TRUE(waitForText(QStringLiteral("Pending to Success Order Successfully Done")));
            ASSERT_TRUE(trading().order(resting));
            EXPECT_EQ(trading().order(resting)->status, sandbox::EngineOrderStatus::filled);
            EXPECT_DOUBLE_EQ(trading().order(resting)->executionPrice, c.shownAsk)
                << "Pending to Success fills as it asked";
        }
        // Back to the market watch for the next symbol.
        closeDialogs({"Successful !", "Pending to Success", "Trade Details"});
        ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
        ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }));
    }
}

// A short Gold of the client's, the feed asking 71,014.20: the client buys back at 71,369 under
// its own 0.5 % (71,369.271), where the catalogue's 0.25 % asks 71,192. The client's Net Position
// prices the short's CMP and M2M at the buy-back, and so does staff's, whose own watch quotes Gold
// under their own spread.
using OwnSpreadShortJourney = OwnSpreadJourney;
TEST_P(OwnSpreadShortJourney, AShortUnderTheClientsOwnSpreadIsPricedAtItsBuyBackInNetPosition) {
    sandbox::DirectoryUser* client = giveTheClientItsOwnSpreads();
    ASSERT_TRUE(client);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    stream->setTicking(false);
    stream->hold(kGold, 71'000);
    placeForClient(sandbox::EngineOrderSide::sell);
    const sandbox::EngineOrder sold = trading().orders(client->id).last();
    const std::optional<sandbox::EngineQuote> buyBack = trading().quoteFor(client->id, kGold);
    ASSERT_TRUE(buyBack);
    ASSERT_DOUBLE_EQ(buyBack->ask, 71'369);
    const double m2m = (sold.executionPrice - buyBack->ask) * double(sold.quantity);

    ASSERT_TRUE(signIn(account()));
    const int row = openBookAndFindRow(QStringLiteral("Net Position"), {kGold});
    ASSERT_GE(row, 0);
    stream->step();
    const QString m2mColumn = staff() ? QStringLiteral("M2M AMT") : QStringLiteral("M2M");
    EXPECT_TRUE(waitUntil([&] {
        const int at = findRow(pageTable(), {kGold});
        return cellFigure(pageTable(), at, QStringLiteral("CMP")) == buyBack->ask &&
               cellFigure(pageTable(), at, m2mColumn) == m2m;
    })) << tableHeader(pageTable()).join(u'|').toStdString()
        << " / " << tableRows(pageTable()).value(findRow(pageTable(), {kGold})).join(u'|').toStdString()
        << "; expected CMP " << buyBack->ask << ", M2M " << m2m;
}

INSTANTIATE_TEST_SUITE_P(EveryRole, OwnSpreadJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(EveryRole, OwnSpreadShortJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);

} // namespace
} // namespace brakenvale::test
