// The market watch's readers against the sandbox: the default rows page by page, the census,
// the trade exchanges' defaults, the spot-index choice and an exchange's symbols for the filters.
#include "core/network/market_setup_endpoints.h"
#include "core/network/request_layer.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/presentation/cmp_with_spread.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class MarketWatchSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
    }
    MarketRowsPageSource pageSource() {
        RequestLayer* requests = &layer();
        return [requests](int page, std::optional<bool> flag, QString exchangeId) {
            return fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, std::move(exchangeId));
        };
    }
};

// A market watch holder whose rows come from the sandbox's pages, with no watchlist and no
// stored symbols of its own.
struct BlocOverSandboxPages {
    explicit BlocOverSandboxPages(MarketRowsPageSource pages,
                                  std::function<QCoro::Task<Result<MarketRowsPage>>(QString, QString)> search = {}) {
        repo.listAnswer = Result<QList<Watchlist>>(QList<Watchlist>{});
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        MarketWatchBloc::RowSources sources = stores.rowSources();
        sources.pages = std::move(pages);
        sources.searchSymbols = std::move(search);
        bloc.attachRowSources(sources);
    }
    // A state that trades on every exchange of the sandbox's catalogue.
    static MarketWatchData withCatalogueExchanges() {
        MarketWatchData state;
        for (const sandbox::CatalogueExchange& e : sandbox::catalogueExchanges())
            state.tradeExchanges.append(TradeSetting{e.id, e.name});
        return state;
    }

    test::GatedWatchlistRepository repo;
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    MarketWatchBloc bloc{connection, marketData, nullptr, MarketWatchBloc::Options{}};
    test::MarketWatchLocalRows stores{repo, [this] { return loadedStateOf(bloc.state()); }};
};

TEST_F(MarketWatchSandboxTest, DefaultRowsCensusAndSpotIndex) {
    int shown = 0;
    int shownNotBinary = 0;
    for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols()) {
        shown += s.showInWatchlist ? 1 : 0;
        shownNotBinary += s.showInWatchlist && !isBinaryExchange(s.exchange) ? 1 : 0;
    }
    ASSERT_GT(shown, 0);

    MarketRowsPageTable table(pageSource());
    const std::optional<MarketRowsRead> read =
        test::runTask(table.fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, {}));
    ASSERT_TRUE(read);
    const QList<MarketItem>& defaults = read->rows;
    EXPECT_EQ(defaults.size(), shown);
    for (int i = 1; i < defaults.size(); ++i)
        EXPECT_LE(defaults[i - 1].sequence, defaults[i].sequence);
    // Each row takes its record's expiry, which the EXPIRY column and Symbol Info show: a front
    // contract's is the end of the sandbox's month.
    const QDate monthEnd = sandbox::catalogueMonthEnd(sandbox::catalogueTradingDay());
    for (const MarketItem& row : defaults)
        EXPECT_EQ(row.expiry.value_or(QDateTime()).toLocalTime().date(), monthEnd) << row.symbol.toStdString();

    const std::optional<SymbolCensus> census = test::runTask(fetchAllKnownSymbolKeys(pageSource(), nullptr));
    ASSERT_TRUE(census);
    EXPECT_TRUE(census->succeeded);
    EXPECT_EQ(census->ids.size(), sandbox::catalogueSymbols().size());

    QList<TradeSetting> exchanges;
    for (const sandbox::CatalogueExchange& e : sandbox::catalogueExchanges())
        exchanges.append(TradeSetting{e.id, e.name});
    const std::optional<MarketRowsRead> perExchange = test::runTask(table.fetchAllWatchlistDefaults(exchanges, {}));
    ASSERT_TRUE(perExchange);
    EXPECT_EQ(perExchange->rows.size(), shownNotBinary);

    const auto spot = test::runTask(fetchSpotIndexSelection(layer().apiType(), layer().api()));
    ASSERT_TRUE(spot && !spot->isFailure());
    ASSERT_EQ(spot->value().size(), 2);
    EXPECT_EQ(spot->value().first().symbol, QStringLiteral("NIFTY"));
}

// The exchange choice reads the exchange's whole symbol list from the sandbox, page by page.
TEST_F(MarketWatchSandboxTest, ChoosingAnExchangeReadsAllItsSymbolsAndPrunesItsUnknownRows) {
    BlocOverSandboxPages paged(pageSource());
    MarketWatchBloc& bloc = paged.bloc;
    MarketWatchData state = BlocOverSandboxPages::withCatalogueExchanges();
    MarketItem tcs;
    tcs.id = QStringLiteral("t");
    tcs.exchange = QStringLiteral("NSE");
    tcs.symbol = QStringLiteral("TCS");
    MarketItem ghost = tcs;
    ghost.id = QStringLiteral("g");
    ghost.symbol = QStringLiteral("GHOST");
    MarketItem gold = tcs;
    gold.id = QStringLiteral("m");
    gold.exchange = QStringLiteral("MCX");
    gold.symbol = QStringLiteral("GOLD");
    state.items = {tcs, ghost, gold};
    state.filteredItems = state.items;
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
    bloc.add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return !loadedStateOf(bloc.state())->exchangeSymbolsLoading; }));
    const MarketWatchData& shown = *loadedStateOf(bloc.state());
    int nse = 0;
    for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols())
        nse += s.exchange == u"NSE" ? 1 : 0;
    EXPECT_EQ(shown.exchangeSymbols.size(), nse); // more than two pages of 100
    QStringList symbols;
    for (const MarketItem& row : shown.filteredItems)
        symbols.append(row.symbol);
    EXPECT_EQ(symbols, (QStringList{"TCS", "GOLD"}));
}

// The default watchlist comes from the same store the exchange administration writes: after a
// bulk change a fresh read (what a watchlist reset does) shows the new set in its new order.
TEST_F(MarketWatchSandboxTest, ADefaultWatchlistChangeShowsOnTheNextDefaultRead) {
    const QJsonArray items{QJsonObject{{"symbol_id", 2004}, {"show_in_watchlist", true}, {"sequence", 1}},
                           QJsonObject{{"symbol_id", 1}, {"show_in_watchlist", false}, {"sequence", 1}}};
    const QJsonValue body(QJsonObject{{"exchange_id", 2}, {"items", items}});
    const std::optional<ApiResponse> written =
        test::runTask(layer().apiType().putApi(MarketSetupEndpoints(layer().api()).adminSymbolBulkUpdate(), body));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->status(), 200);

    MarketRowsPageTable table(pageSource());
    const std::optional<MarketRowsRead> defaults =
        test::runTask(table.fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, {}));
    ASSERT_TRUE(defaults);
    QStringList mcx;
    for (const MarketItem& row : defaults->rows)
        if (QList<qint64>{1, 2, 3, 2004}.contains(row.symbolId.value_or(0)))
            mcx.append(row.symbol);
    EXPECT_EQ(mcx, (QStringList{QStringLiteral("SYM2_004"), QStringLiteral("SILVER"), QStringLiteral("CRUDEOIL")}));
}

// Default rows past the bound of pages (a bound of two here): the rows read stay and the read
// says how many; a last page at the bound that the server says ends the list is the whole list.
TEST_F(MarketWatchSandboxTest, DefaultRowsStillGoingOnAtTheBoundSayHowManyWereRead) {
    // Four symbols are shown at the start (NIFTY, GOLD, SILVER, CRUDEOIL); NSE's 1020 is banned.
    struct Case {
        const char* name;
        int shown;
        QStringList notices;
    };
    for (const Case& c :
         {Case{"exactly two pages", 200, {}},
          Case{"one past two pages",
               201,
               {QStringLiteral("The list holds more than 200 default symbols; only those could be read.")}}}) {
        SCOPED_TRACE(c.name);
        QJsonArray items;
        for (qint64 id = 1021; id < 1021 + c.shown - 4; ++id)
            items.append(QJsonObject{{"symbol_id", id}, {"show_in_watchlist", true}});
        const QJsonValue body(QJsonObject{{"exchange_id", 1}, {"items", items}});
        const std::optional<ApiResponse> written =
            test::runTask(layer().apiType().putApi(MarketSetupEndpoints(layer().api()).adminSymbolBulkUpdate(), body));
        ASSERT_TRUE(written);
        ASSERT_EQ(written->status(), 200);

        server().clearCaptured();
        MarketRowsPageTable table(pageSource());
        const std::optional<MarketRowsRead> read =
            test::runTask(table.fetchPaginated(std::nullopt, 2, std::nullopt, {}));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->rows.size(), 200);
        EXPECT_EQ(read->notices, c.notices);
        EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/symbol")).size(), 2)
            << "the server's flag tells; no page past the bound is asked for";
    }
}

// An exchange's symbols for the filters that the server has not ended by the bound of fifty
// pages, or that repeat while the server says more follow, are not taken for the whole list: the
// choice says how many were read and prunes no row by them.
TEST_F(MarketWatchSandboxTest, AnExchangesSymbolsCutShortSayHowManyWereReadAndPruneNoRow) {
    struct Case {
        const char* name;
        bool repeats;     // page 2 and later bring page 1's records again
        bool endsAfter2;  // the server says nothing follows page 2
        QString notice;   // empty: the list read is whole
        QStringList rows; // the All tab's rows after the choice
    };
    const QStringList unpruned{"TCS", "GHOST", "GOLD"};
    for (const Case& c : {Case{"always more", false, false,
                               QStringLiteral("NSE has more than 5000 symbols; only those could be read."), unpruned},
                          Case{"the same page again while more follow", true, false,
                               QStringLiteral("NSE has more than 100 symbols; only those could be read."), unpruned},
                          Case{"the same page again and the end said", true, true, QString(), QStringList{"GOLD"}}}) {
        SCOPED_TRACE(c.name);
        server().addRoute("GET", "/api/v1/admin/symbol", [c](const sandbox::SandboxRequest& request) {
            const int page = request.query.queryItemValue("pageNumber").toInt();
            const int from = c.repeats ? 0 : (page - 1) * kMarketRowsPageSize;
            QJsonArray records;
            for (int id = from + 1; id <= from + kMarketRowsPageSize; ++id)
                records.append(QJsonObject{{"id", id},
                                           {"symbol_id", id},
                                           {"symbol", QStringLiteral("R%1").arg(id)},
                                           {"exchange_name", "NSE"}});
            const bool next = !(c.endsAfter2 && page >= 2);
            return sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", next}});
        });
        BlocOverSandboxPages paged(pageSource());
        MarketWatchBloc& bloc = paged.bloc;
        MarketWatchData state = BlocOverSandboxPages::withCatalogueExchanges();
        for (const QString& symbol : unpruned) {
            MarketItem row;
            row.id = symbol;
            row.exchange = symbol == u"GOLD" ? QStringLiteral("MCX") : QStringLiteral("NSE");
            row.symbol = symbol;
            state.items.append(row);
        }
        state.filteredItems = state.items;
        bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        bloc.add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
        const auto shown = [&bloc] { return loadedStateForReaders(bloc.state()); };
        ASSERT_TRUE(test::waitUntil([&] { return shown() && !shown()->exchangeSymbolsLoading; }));
        const MarketWatchState* told = (bloc.state().status == LoadStatus::failure ? &bloc.state() : nullptr);
        EXPECT_EQ(told ? told->errorMessage : QString(), c.notice);
        QStringList symbols;
        for (const MarketItem& row : shown()->items)
            symbols.append(row.symbol);
        EXPECT_EQ(symbols, c.rows);
        if (c.notice.isEmpty()) {
            EXPECT_EQ(shown()->exchangeSymbols.size(), kMarketRowsPageSize);
        }
    }
}

// An exchange whose first page counts more symbols than fifty pages hold is not read on: the
// picker offers that page, the choice says how to find the others, no row is pruned, and the
// picker's search text brings the server's matches of that exchange, a later text winning.
TEST_F(MarketWatchSandboxTest, AnExchangeTooBigToReadWholeFindsItsSymbolsOnTheServer) {
    constexpr int kListed = 6'000;
    server().addRoute("GET", "/api/v1/admin/symbol", [](const sandbox::SandboxRequest& request) {
        const int page = request.query.queryItemValue("pageNumber").toInt();
        const QString search = request.query.queryItemValue("search");
        const bool nse = request.query.queryItemValue("exchangeId") == u"1";
        QList<QJsonObject> all;
        for (int id = 1; nse && id <= kListed; ++id) {
            const QString symbol = QStringLiteral("R%1").arg(id);
            if (search.isEmpty() || symbol.contains(search, Qt::CaseInsensitive))
                all.append(QJsonObject{{"id", id}, {"symbol_id", id}, {"symbol", symbol}, {"exchange_name", "NSE"}});
        }
        return sandbox::SandboxReply::ok(sandbox::sandboxPageOf(all, page, kMarketRowsPageSize));
    });
    RequestLayer* requests = &layer();
    BlocOverSandboxPages paged(pageSource(), [requests](QString exchangeId, QString search) {
        return fetchMarketRowsPage(requests->apiType(), requests->api(), 1, std::nullopt, std::move(exchangeId),
                                   std::move(search));
    });
    MarketWatchBloc& bloc = paged.bloc;
    MarketWatchData state = BlocOverSandboxPages::withCatalogueExchanges();
    MarketItem kept;
    kept.id = QStringLiteral("TCS");
    kept.exchange = QStringLiteral("NSE");
    kept.symbol = QStringLiteral("TCS");
    state.items = {kept};
    state.filteredItems = state.items;
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
    server().clearCaptured();
    bloc.add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    const auto shown = [&bloc] { return loadedStateForReaders(bloc.state()); };
    ASSERT_TRUE(test::waitUntil([&] { return shown() && shown()->exchangeSymbolsSearchable; }));
    const MarketWatchState* told = (bloc.state().status == LoadStatus::failure ? &bloc.state() : nullptr);
    EXPECT_EQ(told ? told->errorMessage : QString(),
              QStringLiteral("NSE has more than 5000 symbols; type part of a name to find one."));
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/symbol")).size(), 1);
    EXPECT_EQ(shown()->exchangeSymbols.size(), kMarketRowsPageSize);
    ASSERT_EQ(shown()->items.size(), 1);
    EXPECT_EQ(shown()->items.first().symbol, QStringLiteral("TCS"));
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(*shown())}); // as the page does once the notice is shown

    const auto offers = [&](const QString& symbol) {
        if (!shown())
            return false;
        for (const SymbolSetting& s : shown()->exchangeSymbols)
            if (s.symbol == symbol)
                return true;
        return false;
    };
    bloc.add(SearchExchangeSymbolsEvent{QStringLiteral("R59")});
    bloc.add(SearchExchangeSymbolsEvent{QStringLiteral("R5999")});
    ASSERT_TRUE(test::waitUntil([&] { return offers(QStringLiteral("R5999")); }));
    EXPECT_FALSE(offers(QStringLiteral("R5901"))) << "an earlier text's matches do not land";
    EXPECT_TRUE(offers(QStringLiteral("R1"))) << "what was offered stays";
    const QList<sandbox::SandboxRequest> asked = server().captured(QStringLiteral("/api/v1/admin/symbol"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().query.queryItemValue("search"), QStringLiteral("R5999"));
    EXPECT_EQ(asked.last().query.queryItemValue("exchangeId"), QStringLiteral("1"));

    // A smaller exchange chosen next is read whole, and its picker no longer asks the server.
    bloc.add(FilterByExchangeEvent{QStringLiteral("MCX"), std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] {
        return shown() && shown()->selectedExchange == std::optional<QString>("MCX") &&
               !shown()->exchangeSymbolsLoading;
    }));
    EXPECT_FALSE(shown()->exchangeSymbolsSearchable);
}

// A client with spreads of its own, one above the catalogue's (GOLD: 0.5 % for 0.25 %, whole
// rupees) and one below (CRUDEOIL: 1 % for 2 %, to the paisa), signed in: the rows its market
// watch reads price each quote's ask, and a short's CMP, as its fill takes them, to the paisa.
TEST_F(MarketWatchSandboxTest, AClientsOwnSpreadPricesItsQuotesAsItsFillsTakeThem) {
    signIn(QStringLiteral("client"));
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource({});
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    stream->setTicking(false);
    sandbox::DirectoryUser* client = sandbox::userDirectory(server())->byId(5);
    client->sections = sandbox::directoryDefaultSections(*client, sandbox::userDirectory(server())->byId(3));
    client->sections.insert(
        "spread_settings",
        QJsonObject{{"symbols", QJsonArray{QJsonObject{{"exchange_id", 2}, {"symbol_id", 1}, {"spread_pct", 0.5}},
                                           QJsonObject{{"exchange_id", 2}, {"symbol_id", 3}, {"spread_pct", 1}}}}});
    stream->hold(QStringLiteral("GOLD"), 71'000.76);
    stream->hold(QStringLiteral("CRUDEOIL"), 6'680.89);

    MarketRowsPageTable table(pageSource());
    const std::optional<MarketRowsRead> read =
        test::runTask(table.fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, {}));
    ASSERT_TRUE(read);
    test::GatedWatchlistRepository repo;
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    MarketWatchBloc::Options options;
    options.flushInterval = std::chrono::milliseconds(5);
    options.hasActiveAuthSession = [] { return true; };
    MarketWatchBloc bloc{connection, marketData, nullptr, options};
    MarketWatchData state;
    state.items = read->rows;
    state.filteredItems = state.items;
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
    connection.connected = true;
    bloc.add(StartWebSocketConnectionEvent{false});
    for (const char* symbol : {"GOLD", "CRUDEOIL"}) {
        const double bid = stream->priceOf(QString::fromLatin1(symbol));
        connection.deliver(
            WsFrame::fromTick(WsTick{QString::fromLatin1(symbol), bid, sandbox::MarketStream::askOf(bid), bid, 0}));
    }
    ASSERT_TRUE(test::waitUntil([&] { return bloc.pendingTickCount() == 0 && !bloc.flushPending(); }));

    for (const char* symbol : {"GOLD", "CRUDEOIL"}) {
        SCOPED_TRACE(symbol);
        const MarketQuoteTick quote =
            loadedStateOf(bloc.state())->liveQuotesBySymbol.value(QString::fromLatin1(symbol));
        sandbox::EngineOrderRequest order;
        order.symbol = QString::fromLatin1(symbol);
        order.side = sandbox::EngineOrderSide::buy;
        order.type = sandbox::EngineOrderType::market;
        order.lots = 1;
        order.profileId = 5;
        const sandbox::EngineResult bought = engine->place(order);
        ASSERT_TRUE(bought.ok()) << bought.message.toStdString();
        EXPECT_DOUBLE_EQ(quote.ask, bought.order->executionPrice);
        EXPECT_DOUBLE_EQ(CmpWithSpread::resolve(bloc.state(), QString::fromLatin1(symbol), true, 0),
                         bought.order->executionPrice)
            << "a short's CMP";
    }
    EXPECT_DOUBLE_EQ(loadedStateOf(bloc.state())->liveQuotesBySymbol.value(QStringLiteral("GOLD")).ask, 71'370);
    EXPECT_DOUBLE_EQ(loadedStateOf(bloc.state())->liveQuotesBySymbol.value(QStringLiteral("CRUDEOIL")).ask, 6'749.05);
}

} // namespace
} // namespace brakenvale
