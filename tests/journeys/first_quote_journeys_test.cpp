// The first ticket of a fresh sign-in, before anything else is touched: every screen that shows
// or sends Gold's price (the market watch's row, the ticket's place button and depth board, its
// Req Margin, the Market Depth window and the Modify dialog of a resting order) quotes the one
// price the server fills at, to the paisa, with Gold's 0.25 % sell spread in whole rupees.
#include "tests/journeys/role_journey.h"

#include "core/utils/number_format.h"
#include "sandbox/market_stream.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// Gold held at 71,000.76 on the feed: bid 71,001 and ask 71,192 in whole rupees with its
// 0.25 % sell spread (71,014.96 asked on the feed before it).
constexpr double kHeldBid = 71'000.76;
constexpr double kShownBid = 71'001;
constexpr double kShownAsk = 71'192;

using FirstQuoteJourney = RoleJourney;

TEST_P(FirstQuoteJourney, TheFirstTicketOfASessionQuotesTheMarketWatchsPriceOnEveryScreen) {
    // A resting order of the client's to open Modify on, and the price the feed holds.
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    stream->hold(kGold, kHeldBid);
    const auto tick = [&] {
        const int sent = stream->ticksSent();
        stream->step();
        EXPECT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
        settle();
    };
    const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
    const double marginBefore = trading().wallet(client).usedMargin;

    ASSERT_TRUE(signIn(account()));
    // The first action: Gold's row, and its buy key.
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("Gold"), &row));
    ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F1);
    QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
    ASSERT_TRUE(ticket) << "F1 opens Gold's ticket";
    if (staff()) {
        ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("order_client_picker")), kClient));
    }
    tick();

    // The watch's row, and the ticket beside it.
    EXPECT_TRUE(waitUntil([&] {
        return cellFigure(marketWatchTable(), row, QStringLiteral("Sell Price")) == kShownAsk &&
               cellFigure(marketWatchTable(), row, QStringLiteral("Buy Price")) == kShownBid;
    })) << "the watch's row: "
        << tableHeader(marketWatchTable()).join(u'|').toStdString() << " / "
        << tableRows(marketWatchTable()).value(row).join(u'|').toStdString();
    QWidget* place = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        place = visibleNamed(QStringLiteral("order_submit_button"), ticket);
        return place && place->isEnabled() && place->accessibleName() == QLatin1String("Buy 100 Gold @ 71192");
    })) << "the ticket quotes "
        << (place ? place->accessibleName().toStdString() : "nothing");
    QWidget* board = visibleNamed(QStringLiteral("order_depth_board"), ticket);
    ASSERT_TRUE(board);
    EXPECT_TRUE(waitUntil([&] { return board->accessibleName() == QLatin1String("Bid 71001 / Ask 71192"); }))
        << "the depth board's best levels: " << board->accessibleName().toStdString();
    auto* required = visibleNamedAs<QLabel>(QStringLiteral("margin_value_1"), ticket);
    ASSERT_TRUE(required);
    // The person reads the figure once the symbol's margin settings have come ("..." until then):
    // on a busy machine the quote can reach the ticket before them.
    EXPECT_TRUE(waitUntil([&] { return !required->text().isEmpty() && required->text() != QLatin1String("..."); }))
        << "Req Margin still reads " << required->text().toStdString();
    const QString requiredShown = required->text();

    placeFromTicket(QStringLiteral("Buy"));
    const sandbox::EngineOrder booked = trading().orders(client).last();
    EXPECT_EQ(booked.type, sandbox::EngineOrderType::market);
    EXPECT_EQ(booked.status, sandbox::EngineOrderStatus::filled);
    EXPECT_DOUBLE_EQ(booked.executionPrice, kShownAsk) << "the fill is the price the ticket quoted";
    EXPECT_EQ(requiredShown, NumberFormatter::formatPrice(trading().wallet(client).usedMargin - marginBefore))
        << "Req Margin is the margin the fill took";

    // Market Depth of the row.
    row = -1;
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("Gold"), &row));
    ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F5);
    QWidget* book = waitForNamed(QStringLiteral("market_depth_book"));
    ASSERT_TRUE(book) << "F5 opens Gold's market depth";
    tick();
    EXPECT_TRUE(waitUntil([&] { return book->accessibleName() == QLatin1String("Bid 71001 / Ask 71192"); }))
        << "Market Depth's best levels: " << book->accessibleName().toStdString();
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("market_depth_book")); }));

    // Modify of the resting order: its Bid and Ask boxes and its own depth.
    ASSERT_TRUE(openPendingAction(kGold, QStringLiteral("Modify Order"), QStringLiteral("Modify  Order")));
    QWidget* modify = dialogTitled(QStringLiteral("Modify  Order"));
    tick();
    EXPECT_TRUE(waitUntil([&] { return modifyQuotes(modify, kShownBid, kShownAsk); })) << modifyQuotesText(modify);
}

INSTANTIATE_TEST_SUITE_P(EveryRole, FirstQuoteJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);

} // namespace
} // namespace brakenvale::test
