// Orders placed from the market watch as the client and the broker's staff (administrator and
// master) place them: every step a click, a key or typed text on the real window.
#include "tests/journeys/role_journey.h"

#include "core/utils/number_format.h"
#include "sandbox/market_stream.h"
#include "tests/support/gallery_shots.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// A market order placed from the market watch's row is a trade in Trades and an open position
// in Net Position. It is quoted and filled at the market watch's sell price, the feed's ask with
// the symbol's sell spread, rounded once: Gold held at 71,000.76 asks 71,014.96 on the feed,
// 71,192 with its 0.25 % in whole rupees (71,192.4974 rounded); Crude Oil held at 6,306.01 asks
// 6,307.27, 6,433.42 with its 2 % (6,433.4154 to the paisa). The watch, the ticket's place button
// and the fill all read that price, whether the ticket is opened from the row's menu or with the
// buy key (F1) of the row's market depth (F5), whose best ask is that same price. The staff's
// ticket for the client shows the client's own position and free margin: none while only another
// client ("demo", 3 lots) holds Gold, then the client's 100 with its free margin after the buys.
TEST_P(RoleJourney, AMarketOrderFromTheMarketWatchIsSeenInTradesAndNetPosition) {
    struct Case {
        const char* symbol;
        const char* shown; // the row's name on the watch
        double bid;
        double sellPrice;
        const char* quoted;
        bool fromDepth;
    };
    const Case cases[] = {{"GOLD", "Gold", 71'000.76, 71'192, " @ 71192", false},
                          {"CRUDEOIL", "Crude Oil", 6'306.01, 6'433.42, " @ 6433.42", true}};
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    for (const Case& c : cases)
        stream->hold(QString::fromLatin1(c.symbol), c.bid);
    sandbox::EngineOrderRequest other;
    other.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("demo"))->id;
    other.symbol = kGold;
    other.lots = 3;
    ASSERT_TRUE(trading().place(other).ok());
    // One round of the feed, with its five-level books, reaching the window.
    const auto tick = [&] {
        const int sent = stream->ticksSent();
        stream->step();
        EXPECT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
        settle();
    };
    ASSERT_TRUE(signIn(account()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        int row = -1;
        ASSERT_TRUE(waitForMarketRow(QString::fromLatin1(c.shown), &row));
        EXPECT_TRUE(waitUntil([&] {
            return cellFigure(marketWatchTable(), row, QStringLiteral("Sell Price")) == c.sellPrice;
        })) << "the watch's row: "
            << tableHeader(marketWatchTable()).join(u'|').toStdString() << " / "
            << tableRows(marketWatchTable()).value(row).join(u'|').toStdString();
        if (c.fromDepth) {
            ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
            pressKey(Qt::Key_F5);
            ASSERT_TRUE(waitForNamed(QStringLiteral("market_depth_book"))) << "the row's market depth";
            tick();
            pressKey(Qt::Key_F1);
            ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog"))) << "the depth's buy key opens the ticket";
            if (staff()) {
                ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("order_client_picker")), kClient));
            }
        } else {
            openTicketFor(QString::fromLatin1(c.shown));
            if (staff() && symbol == kGold) {
                auto* held = visibleNamedAs<QLabel>(QStringLiteral("net_position_open"));
                EXPECT_TRUE(waitUntil([&] { return held && held->text() == QLatin1String("0"); }))
                    << "the client holds no Gold: " << (held ? held->text().toStdString() : "no summary");
            }
        }
        tick(); // the ticket's depth board fills
        QWidget* place = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            place = visibleNamed(QStringLiteral("order_submit_button"));
            return place && place->accessibleName().startsWith(QLatin1String("Buy")) &&
                   place->accessibleName().endsWith(QLatin1String(c.quoted));
        })) << "the ticket quotes "
            << (place ? place->accessibleName().toStdString() : "nothing");
        if (symbol == kGold) {
            const GalleryShots shots;
            EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_order_ticket_") + account()));
        }
        placeFromTicket(QStringLiteral("Buy"));
        const QList<sandbox::EngineOrder> booked = trading().orders(sandbox::SandboxAccounts::byUserName(kClient)->id);
        ASSERT_FALSE(booked.isEmpty());
        EXPECT_EQ(booked.last().symbol, symbol);
        EXPECT_EQ(booked.last().status, sandbox::EngineOrderStatus::filled);
        EXPECT_DOUBLE_EQ(booked.last().executionPrice, c.sellPrice) << "the fill is the price the ticket showed";
    }

    if (staff()) {
        openTicketFor(QStringLiteral("Gold"));
        auto* held = visibleNamedAs<QLabel>(QStringLiteral("net_position_open"));
        EXPECT_TRUE(waitUntil([&] { return held && held->text() == QLatin1String("100 BUY"); }))
            << "the client's own Gold: " << (held ? held->text().toStdString() : "no summary");
        const QString free = NumberFormatter::formatPrice(
            trading().wallet(sandbox::SandboxAccounts::byUserName(kClient)->id).freeMargin());
        auto* margin = visibleNamedAs<QLabel>(QStringLiteral("margin_value_0"));
        EXPECT_TRUE(waitUntil([&] { return margin && margin->text() == free; }))
            << "the client's free margin " << free.toStdString() << ", shown "
            << (margin ? margin->text().toStdString() : "nothing");
        click(waitForNamed(QStringLiteral("order_close_button")));
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }));
    }

    // The staff's trades name the client whose trade it is; their net position sums the users'.
    openBookAndFindRow(QStringLiteral("Trades"), staff() ? QStringList{kGold, kClient} : QStringList{kGold});
    // A fill that comes live while the book is shown lands on top of the newest-first list.
    const QString silver = QStringLiteral("SILVER");
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, silver);
    EXPECT_EQ(waitForRow({silver}), 0) << "the live fill is the first row: "
                                       << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_GT(findRow(pageTable(), {kGold}), 0) << "the earlier fill under it";
    openBookAndFindRow(QStringLiteral("Net Position"), {kGold});
}

// A limit order typed far under the market on the ticket rests in Pending Orders: the typed
// price is the one the place button quotes and sends.
using LimitOrderJourney = RoleJourney;
TEST_P(LimitOrderJourney, ALimitOrderFromTheMarketWatchRestsInPendingOrders) {
    ASSERT_TRUE(signIn(account()));
    openTicketFor(kGold);
    QWidget* limit = waitForNamed(QStringLiteral("order_type_limit"));
    ASSERT_TRUE(limit);
    click(limit);
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_price_input")));
    // Far under the market: the order rests.
    ASSERT_TRUE(typeInto(QStringLiteral("order_price_input"), QStringLiteral("1000")));
    placeFromTicket(QStringLiteral("Buy"));
    // The client's book has no TYPE column; the staff's shows LIMIT.
    const QStringList cells = staff() ? QStringList{kGold, QStringLiteral("LIMIT")} : QStringList{kGold};
    EXPECT_GE(openBookAndFindRow(QStringLiteral("Pending Orders"), cells), 0) << "the order rests";
    // An order that comes to rest live while the book is shown lands on top.
    const QString silver = QStringLiteral("SILVER");
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1, silver);
    EXPECT_EQ(waitForRow({silver}), 0) << "the live order is the first row: "
                                       << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_GT(findRow(pageTable(), {kGold}), 0) << "the earlier order under it";
}

INSTANTIATE_TEST_SUITE_P(EveryRole, RoleJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Client, LimitOrderJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, LimitOrderJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

} // namespace
} // namespace brakenvale::test
