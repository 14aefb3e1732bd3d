// The binary requests against the sandbox: the BINARY exchange lookup over paged exchange
// lists, symbols, timeframes and placement (refused for non-clients).
#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/binary_trading/domain/binary_trades_stream_protocol.h"
#include "features/binary_trading/presentation/widgets/binary_trade_window_overlay.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include "sandbox/account_stream.h"
#include "sandbox/binary_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::binary;
using test::runTask;

namespace {

// Builds the real data source over the request layer and the sandbox server, with the desk under
// the test's control. The source is handed a reference to the catalogue, so the catalogue is
// declared first and destroyed last.
class BinarySandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because api(), layer() and server() are used right
        // after it.
        RequestLayerFixture::SetUp();
        catalogue = std::make_unique<BinarySymbolCatalogue>(api(), layer().api(),
                                                            [] { return QDateTime::currentDateTimeUtc(); });
        source = std::make_unique<BinaryRemoteDataSourceImpl>(api(), layer().api(), *catalogue);
        // With the clock off, the desk moves on only when a test calls tickLive or settleNow, so
        // results do not depend on how fast the test runs.
        sandbox::BinaryDesk::of(server())->setClockDriven(false);
        // A constant price means a trade entered and settled here ends as a draw; tests that need
        // movement go through placeClientsUpTrade.
        sandbox::BinaryDesk::of(server())->setPriceSource([](const QString&) { return 100.0; });
    }
    // The client signed in with a 10-rupee UP trade on the first symbol, priced at `price`.
    std::optional<BinaryTrade> placeClientsUpTrade() {
        signIn(QStringLiteral("client"));
        // The lambda reads the member at each call, so assigning `price` later moves the mark
        // without installing a new source. The value held during placement becomes the entry
        // price.
        sandbox::BinaryDesk::of(server())->setPriceSource([this](const QString&) { return price; });
        const auto symbols = runTask(source->getSymbols(true, 1, 50));
        // An unfinished task, a failed read and an empty list all end as nullopt, so callers
        // assert the result before they tick or settle.
        if (!symbols || !symbols->isOk() || symbols->value().items.isEmpty())
            return std::nullopt;
        // The arguments are symbol id, timeframe id, direction and stake.
        const auto placed = runTask(
            source->placeTrade(PlaceBinaryTradeParams{symbols->value().items.first().id, 1, QStringLiteral("up"), 10}));
        if (!placed || !placed->isOk())
            return std::nullopt;
        return placed->value();
    }
    std::unique_ptr<BinarySymbolCatalogue> catalogue;
    std::unique_ptr<BinaryRemoteDataSourceImpl> source;
    double price = 100;
};

// Wraps rows in the reply shape the readers expect, with the records under `data`; paging fields
// are left for the test to add.
QJsonObject envelope(const QJsonArray& records) {
    return QJsonObject{{"success", true}, {"data", QJsonObject{{"records", records}}}};
}

} // namespace

TEST_F(BinarySandboxTest, ExchangeLookupNameBeatsFlagAndPagesAreBounded) {
    signIn();
    struct Case {
        int perPage;
        int expectedRequests;
    };
    // A full page of 100 makes the reader ask for another, and the script repeats the same page,
    // so reading ends only at the bound of 20 requests. A page of 99 is short and ends it after
    // one.
    for (const Case c : {Case{100, 20}, Case{99, 1}}) {
        SCOPED_TRACE(c.perPage);
        // Requests of the previous round would otherwise be added to this round's count.
        server().clearCaptured();
        QJsonArray records;
        for (int i = 0; i < c.perPage; ++i)
            records.append(QJsonObject{{"id", 100 + i}, {"name", QStringLiteral("EX%1").arg(i)}});
        // This row has the flag but not the name, and it stands before the named ones: taking the
        // first hit of either kind would give 7.
        records[1] = QJsonObject{{"id", 7}, {"name", "Other"}, {"is_binary_trade", true}};
        // This name comes before the expected one but is inactive, given as the text "no" and not
        // a boolean. The lookup must pass it over and reach id 9, whose name matches despite its
        // underscore and lower case.
        records[5] = QJsonObject{{"id", 8}, {"name", "Bi-Nary"}, {"is_active", "no"}};
        records[6] = QJsonObject{{"id", 9}, {"name", "bi_nary"}};
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                        sandbox::SandboxReply::json(envelope(records)));
        // A new source for each round, since a source remembers the exchange id it found and might
        // otherwise send no request.
        BinaryRemoteDataSourceImpl fresh(api(), layer().api(), *catalogue);
        const auto id = runTask(fresh.resolveBinaryExchangeId());
        ASSERT_TRUE(id && id->isOk());
        EXPECT_EQ(id->value(), 9);
        EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/exchanges")).size(), c.expectedRequests);
        // Removes this round's reply so that the next page size is served by its own script.
        server().clearScripts();
    }
}

// An exchange's symbols still going on at the bound of pages fail the read, saying how many were
// read, in place of a catalogue cut short.
TEST_F(BinarySandboxTest, SymbolsStillGoingOnAtTheBoundSaySo) {
    signIn();
    QJsonArray records;
    // The script serves these same 100 ids for each page, so the 5000 in the message is not a
    // count of distinct symbols.
    for (int i = 0; i < 100; ++i)
        records.append(QJsonObject{{"id", i + 1}, {"symbol", QStringLiteral("S%1").arg(i)}});
    QJsonObject reply = envelope(records);
    QJsonObject data = reply.value("data").toObject();
    // The reply claims a next page each time, so only the catalogue's own bound can end the
    // reading.
    data.insert("hasNextPage", true);
    reply.insert("data", data);
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol"), sandbox::SandboxReply::json(reply));
    const auto read = runTask(catalogue->symbolsForExchange(3, true));
    ASSERT_TRUE(read && read->isFailure());
    EXPECT_EQ(read->failure().message(),
              QStringLiteral("The exchange has more than 5000 symbols; only those could be read."));
    // Shows that the reading went right up to the bound and no further before it failed.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/symbol")).size(), BinarySymbolCatalogue::kMaxPages);
}

TEST_F(BinarySandboxTest, SymbolsTimeframesAndPlacement) {
    signIn(QStringLiteral("client"));
    const auto symbols = runTask(source->getSymbols(true, 1, 50));
    ASSERT_TRUE(symbols && symbols->isOk())
        << (symbols && symbols->isFailure() ? symbols->failure().message().toStdString() : "");
    EXPECT_EQ(symbols->value().items.size(), 12);
    // Reading symbols resolves the exchange on the way and keeps its id for later calls.
    EXPECT_EQ(source->cachedExchangeId(), 4);
    // All 12 symbols fit on the first page of 50, so page 2 is an empty success and not a failure.
    EXPECT_TRUE(runTask(source->getSymbols(false, 2, 50))->value().items.isEmpty());
    const auto frames = runTask(source->getTimeframes(1));
    ASSERT_TRUE(frames && frames->isOk());
    EXPECT_EQ(frames->value().items.size(), 3);

    const qint64 symbolId = symbols->value().items.first().id;
    // An unknown direction must come back as a failure with a message to show, not as a placed
    // trade.
    const auto refused =
        runTask(source->placeTrade(PlaceBinaryTradeParams{symbolId, 1, QStringLiteral("sideways"), 10}));
    EXPECT_EQ(refused->failure().message(), QStringLiteral("Direction must be UP or DOWN."));
    const auto placed = runTask(source->placeTrade(PlaceBinaryTradeParams{symbolId, 1, QStringLiteral("up"), 250}));
    ASSERT_TRUE(placed && placed->isOk()) << placed->failure().message().toStdString();
    // The direction went in as "up"; the request body checked below already carries "UP", so it is
    // normalised before it is sent.
    EXPECT_EQ(placed->value().direction, QStringLiteral("UP"));
    EXPECT_TRUE(placed->value().isOpen());
    const QJsonObject body = server().captured(QStringLiteral("/api/v1/binary/trades")).last().json();
    // The amount has to travel as a JSON number, not as text.
    EXPECT_TRUE(body.value("amount").isDouble());
    // Compares the exact bytes. QJsonObject writes its keys in sorted order, which makes the text
    // stable, and a whole 250 is written without a fraction.
    EXPECT_EQ(QString::fromUtf8(server().captured(QStringLiteral("/api/v1/binary/trades")).last().body),
              QStringLiteral(R"({"amount":250,"direction":"UP","symbol_id":%1,"timeframe_id":1})").arg(symbolId));

    // The price source still gives 100, the same as at entry, so settling now makes the trade a
    // draw.
    ASSERT_TRUE(sandbox::BinaryDesk::of(server())->settleNow(placed->value().id));
    const auto trades = runTask(source->getTrades(GetBinaryTradesParams{}));
    ASSERT_TRUE(trades && trades->isOk());
    ASSERT_EQ(trades->value().items.size(), 1);
    EXPECT_TRUE(trades->value().items.first().isDraw());
}

TEST_F(BinarySandboxTest, AdministratorsMayNotPlace) {
    // Signs in with the default account, not "client"; the stake and direction are valid, so the
    // message is about who is asking.
    signIn();
    const auto placed = runTask(source->placeTrade(PlaceBinaryTradeParams{4001, 1, QStringLiteral("UP"), 10}));
    ASSERT_TRUE(placed && placed->isFailure());
    EXPECT_EQ(placed->failure().message(), QStringLiteral("Only clients may place binary trades."));
}

// A client's 10-rupee UP trade read by the window card as the price moves: at its entry price
// it is pending, neither won nor lost; above it a win, below it a loss.
TEST_F(BinarySandboxTest, ATradeAtItsEntryPriceIsNeitherWonNorLost) {
    // Placed while `price` is 100, which fixes the entry price that the table below moves around.
    ASSERT_TRUE(placeClientsUpTrade());
    sandbox::BinaryDesk* desk = sandbox::BinaryDesk::of(server());
    QSignalSpy published(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published);
    // The last case goes back to 100 to show that the card follows the current mark and keeps
    // nothing from the win and loss before it.
    const struct {
        double price;
        const char* win;
        const char* loss;
    } cases[] = {{100, "0%", "0%"}, {101, "100%", "0%"}, {99, "0%", "100%"}, {100, "0%", "0%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        price = c.price;
        // Without this, a window event from an earlier price could stand in for one that this tick
        // failed to send.
        published.clear();
        desk->tickLive();
        QJsonObject window;
        // Other events share the stream, so they are filtered by name; when several match, the
        // last one is kept.
        for (const QList<QVariant>& message : std::as_const(published))
            if (message.at(1).toJsonObject().value(QStringLiteral("event")).toString() == u"binary_trade.window_pct")
                window = message.at(1).toJsonObject();
        const auto read =
            WsBinaryTradePayloadMapper::fromEventMap(window, QStringLiteral("binary_trade.window_pct"), 1);
        // Two levels are checked: the event was read at all, and it carried window percentages.
        ASSERT_TRUE(read && read->windowPct);
        BinaryTradeWindowOverlay overlay(true);
        // The card gets the percentages with a duration label and the payout of 85. Its texts come
        // back in order: win share, loss share, then the two amounts.
        overlay.setInputs(read->windowPct, QStringLiteral("1m"), 85);
        const QStringList stats = overlay.statTexts();
        EXPECT_EQ(stats.value(0), QLatin1String(c.win)) << stats.join(u'|').toStdString();
        EXPECT_EQ(stats.value(1), QLatin1String(c.loss)) << stats.join(u'|').toStdString();
        // At the entry price both amounts read zero with no sign, although 10 rupees are staked.
        if (c.price == 100) {
            EXPECT_EQ(stats.mid(2), QStringList(2, formatBinaryMoney(0, true))) << "nothing is won or lost yet";
        }
    }
}

// A client's 10-rupee UP trade at 85 % payout while the price has risen: the window card reads
// WIN 100 % and +8.50 (10 x 85 %), LOSS 0 %; settled as a win, the wallet message carries the
// 8.50 in the binary P&L and in the one equity the wallet routes report.
TEST_F(BinarySandboxTest, AWinningTradeReadsAsAWinAndItsProfitIsTheWalletsEquity) {
    // The account's id is needed further down to find its wallet in the trading engine.
    const auto account = *sandbox::SandboxAccounts::byUserName(QStringLiteral("client"));
    const std::optional<BinaryTrade> placed = placeClientsUpTrade();
    ASSERT_TRUE(placed);
    sandbox::BinaryDesk* desk = sandbox::BinaryDesk::of(server());

    QSignalSpy published(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published);
    // Holds the spy by reference, so each call searches whatever has been published up to then and
    // returns the newest event of that name, or an empty object.
    const auto lastEvent = [&published](const QString& name) {
        QJsonObject found;
        for (const QList<QVariant>& message : std::as_const(published))
            if (message.at(1).toJsonObject().value(QStringLiteral("event")).toString() == name)
                found = message.at(1).toJsonObject();
        return found;
    };
    // One above the entry of 100 is enough, since the payout does not depend on how far the price
    // moved.
    price = 101;
    desk->tickLive();
    const QJsonObject window = lastEvent(QStringLiteral("binary_trade.window_pct"));
    const auto read = WsBinaryTradePayloadMapper::fromEventMap(window, QStringLiteral("binary_trade.window_pct"), 1);
    ASSERT_TRUE(read && read->windowPct);
    BinaryTradeWindowOverlay overlay(true);
    overlay.setInputs(read->windowPct, QStringLiteral("1m"), 85);
    const QStringList stats = overlay.statTexts();
    EXPECT_EQ(stats.value(0), QStringLiteral("100%"));
    EXPECT_EQ(stats.value(1), QStringLiteral("0%"));
    // Only the start is compared, because the currency sign follows the number.
    EXPECT_TRUE(stats.value(2).startsWith(QStringLiteral("+8.50"))) << stats.join(u'|').toStdString();

    // The price is still 101, so the trade settles as a win and books 10 x 85 % = 8.50.
    ASSERT_TRUE(desk->settleNow(placed->id));
    // The wallet figures sit under `data` in the event, not at its top level.
    const QJsonObject wallet = lastEvent(QStringLiteral("wallet.updated")).value(QStringLiteral("data")).toObject();
    const sandbox::EngineWallet booked = sandbox::TradingEngine::of(server())->wallet(int(account.id));
    EXPECT_DOUBLE_EQ(booked.binaryPnl, 8.5);
    // Wallet amounts travel as text. QJsonValue::toString gives an empty string for a number,
    // which would read as 0 here, so this also fixes the type.
    EXPECT_EQ(wallet.value(QStringLiteral("binary_pnl")).toString().toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(wallet.value(QStringLiteral("equity")).toString().toDouble(), booked.equity());
    // Spells out the sum so that the binary profit is seen to enter exactly once, with brokerage
    // as the one part taken off.
    EXPECT_DOUBLE_EQ(booked.equity(), booked.creditBalance + booked.realisedPnl + booked.settledPnl +
                                          booked.unrealisedPnl - booked.brokerage + 8.5);
}

// Two open trades of one symbol both count in its row of the window card: 10 UP from 100 and 30
// UP from 102, marked at 101, leave the first winning and the second losing, so the symbol's row
// reads W 25 % (the 10 of 40 the traders are winning) and L 75 %, as the window's total does.
TEST_F(BinarySandboxTest, ASymbolsRowOfTheWindowSumsEveryOpenTradeOfIt) {
    ASSERT_TRUE(placeClientsUpTrade());
    // Set before the second placement, so that trade enters at 102 while the first keeps its entry
    // of 100.
    price = 102;
    const auto symbols = runTask(source->getSymbols(true, 1, 50));
    ASSERT_TRUE(symbols && symbols->isOk() && !symbols->value().items.isEmpty());
    // Uses the first symbol again, the one the helper chose, so that both trades fall into the
    // same row.
    const auto second = runTask(
        source->placeTrade(PlaceBinaryTradeParams{symbols->value().items.first().id, 1, QStringLiteral("up"), 30}));
    ASSERT_TRUE(second && second->isOk());
    // Attached after both placements, so it records only what the tick below publishes.
    QSignalSpy published(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published);
    price = 101;
    sandbox::BinaryDesk::of(server())->tickLive();
    QJsonObject window;
    for (const QList<QVariant>& message : std::as_const(published))
        if (message.at(1).toJsonObject().value(QStringLiteral("event")).toString() == u"binary_trade.window_pct")
            window = message.at(1).toJsonObject();
    const auto read = WsBinaryTradePayloadMapper::fromEventMap(window, QStringLiteral("binary_trade.window_pct"), 1);
    ASSERT_TRUE(read && read->windowPct);
    BinaryTradeWindowOverlay overlay(true);
    overlay.setInputs(read->windowPct, QStringLiteral("1m"), 85);
    const QStringList stats = overlay.statTexts();
    // The shares are weighted by stake, 10 / 40 and 30 / 40; counting trades would give 50 % each.
    EXPECT_EQ(stats.value(0), QStringLiteral("25%"));
    EXPECT_EQ(stats.value(1), QStringLiteral("75%"));
    const QStringList rows = overlay.bySymbolRows();
    // Two trades of one symbol must share a single row.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("W 25% \u00B7 L 75%"))) << rows.first().toStdString();
}
