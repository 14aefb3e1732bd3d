// The market watch's load-more, trade exchange seeding and refresh, and the phone layout's
// watchlist handlers, over a real SQLite store and box; pages and exchanges come from the
// sandbox unless a test scripts them.
#include "core/network/request_layer.h"
#include "core/security/memory_secure_storage.h"
#include "core/state/shared_outcome.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/data/market_watch_local_data_source.h"
#include "features/market_watch/data/watchlist_items_local_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_repository_impl.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/market_watch/market_rows_for_test.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/market_watch_stores.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using namespace market_watch_test;
using test::runTask;
using test::waitUntil;

// The arguments of one page request. The flag stays optional so that a request without it can be
// told from one that sends false.
struct PageCall {
    int page = 0;
    std::optional<bool> flag;
    QString exchangeId;
};

// The id joins exchange and symbol, as in MCX_GOLD. A symbolId of 0 leaves the field unset, which
// stands for a row without a server id. The time is fixed because tests compare whole rows, and
// two calls with the same arguments must give equal ones.
MarketItem exRow(const QString& exchange, const QString& symbol, qint64 symbolId = 0) {
    MarketItem row;
    row.id = exchange + u'_' + symbol;
    row.exchange = exchange;
    row.symbol = symbol;
    if (symbolId > 0)
        row.symbolId = symbolId;
    row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
    return row;
}

// Symbols are the prefix plus a number from 0, so the prefix "P2_" gives P2_0, P2_1 and so on. The
// same prefix yields the same rows again: exRows("F", 40) is the first 40 of exRows("F", 100).
QList<MarketItem> exRows(const QString& prefix, int count) {
    QList<MarketItem> out;
    for (int i = 0; i < count; ++i)
        out.append(exRow(QStringLiteral("NSE"), prefix + QString::number(i)));
    return out;
}

// Drives the bloc by events with real stores behind it. Its page requests pass through a lambda
// that records them and then answers from scriptedPages or, without a script, from the sandbox
// through the request layer. Exchanges come from the sandbox in either case, so a test changes
// those by adding a server route.
class MarketWatchExchangesTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        // A fatal failure here skips the test body, but TearDown still runs and then meets a bloc
        // that was not created.
        ASSERT_TRUE(stores.open(
            layer(), [] { return QStringLiteral("7"); },
            [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; }));
        persistence = stores.persistence.get();
        MarketWatchBloc::Options options;
        options.hasActiveAuthSession = [] { return true; };
        // A fixed clock, so that nothing that depends on the time differs between runs.
        options.nowMs = [] { return qint64(1'800'000'000'000); };
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, options);
        MarketWatchBloc::RowSources sources;
        RequestLayer* requests = &layer();
        sources.pages = [this, requests](int page, std::optional<bool> flag,
                                         QString exchangeId) -> QCoro::Task<Result<MarketRowsPage>> {
            // Recorded before the gate, so a test can see that a page was asked for while its
            // answer is still held back.
            pageCalls.append(PageCall{page, flag, exchangeId});
            if (scriptedPages) {
                // The local copy keeps the outcome alive for the waiting coroutine, even if the
                // test resets pageGate meanwhile. The script is called after the wait, so it is
                // the script in place at release that answers.
                auto gate = pageGate;
                if (gate) {
                    auto waiting = SharedOutcome<bool>::wait(gate);
                    co_await waiting;
                }
                co_return scriptedPages(page, flag, exchangeId);
            }
            auto reading = fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, exchangeId);
            co_return co_await reading;
        };
        sources.exchanges = [requests](int page) {
            return fetchTradeExchangePage(requests->apiType(), requests->api(), page);
        };
        sources.persistence = stores.persistence.get();
        sources.sync = stores.sync.get();
        sources.exchangesLoaded = [this](const QList<TradeSetting>& list) { toldExchanges.append(list); };
        // Hands out a copy of catalogImages as it is at the time of the call, so a test fills the
        // map before it sends the load event.
        sources.loadImageIndex = [this]() -> QCoro::Task<QHash<QString, QString>> {
            co_return QHash<QString, QString>(catalogImages);
        };
        sources.rememberImages = [this](QHash<QString, QString> urls) { rememberedImages.append(urls); };
        bloc->attachRowSources(sources);
    }
    void TearDown() override {
        // Users go before what they use: the bloc holds plain pointers to the persistence and sync
        // of the stores, and the stores were opened on the request layer that the base class takes
        // down last.
        bloc.reset();
        stores.close();
        RequestLayerFixture::TearDown();
    }

    const MarketWatchData* loaded() const { return loadedStateOf(bloc->state()); }
    // A loaded state with these rows on the All tab and further pages to read.
    void showRows(const QList<MarketItem>& rows, QList<TradeSetting> exchanges = {}) {
        MarketWatchData state;
        state.items = rows;
        state.filteredItems = rows;
        state.tradeExchanges = std::move(exchanges);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        // Waits so that later events start from these rows. A failed assertion leaves just this
        // helper; the test records it and goes on.
        ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items == rows; }));
    }
    // Also true before a load has begun, so alone it proves nothing. Waits pair it with a new page
    // number or a count of page requests.
    bool settledLoadMore() const { return loaded() && !loaded()->isLoadingMore; }

    MarketWatchStores stores;
    MarketWatchPersistence* persistence = nullptr;
    FakePriceConnection connection;
    FakeMarketData marketData;
    std::unique_ptr<MarketWatchBloc> bloc;
    // Empty means the sandbox answers. The arguments are the page, the flag and the exchange id,
    // in the order the bloc passes them.
    std::function<Result<MarketRowsPage>(int, std::optional<bool>, QString)> scriptedPages;
    // Null lets scripted pages answer at once. Sandbox pages do not look at it.
    std::shared_ptr<SharedOutcome<bool>> pageGate;
    QList<PageCall> pageCalls;
    QList<QList<TradeSetting>> toldExchanges;
    QHash<QString, QString> catalogImages;
    QList<QHash<QString, QString>> rememberedImages;
};

// ---- load more ----

TEST_F(MarketWatchExchangesTest, LoadMoreAppendsTheNextPageAndAFullPageKeepsItGoing) {
    // Page 2 is full with 100 rows and page 3 is one short. Starting from 3 rows, the counts go to
    // 103 and then 202, and the short page is what ends the paging.
    scriptedPages = [](int page, std::optional<bool>, QString) {
        return Result<MarketRowsPage>(MarketRowsPage{exRows(QStringLiteral("P%1_").arg(page), page == 2 ? 100 : 99)});
    };
    showRows(exRows(QStringLiteral("P1_"), 3));
    bloc->add(LoadMoreMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return settledLoadMore() && loaded()->currentPage == 2; }));
    ASSERT_EQ(pageCalls.size(), 1);
    EXPECT_EQ(pageCalls[0].page, 2);
    EXPECT_EQ(pageCalls[0].flag, std::optional<bool>(true));
    EXPECT_EQ(loaded()->items.size(), 103);
    EXPECT_EQ(loaded()->filteredItems.size(), 103);
    EXPECT_TRUE(loaded()->hasMoreItems) << "100 rows: a next page may follow";
    // Appended rows must join the active tickers too, or they would be shown without being
    // followed for prices.
    EXPECT_TRUE(bloc->activeTickers().contains(QStringLiteral("P2_0")));

    bloc->add(LoadMoreMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return settledLoadMore() && loaded()->currentPage == 3; }));
    EXPECT_EQ(loaded()->items.size(), 202);
    EXPECT_FALSE(loaded()->hasMoreItems) << "99 rows: the last page";
    bloc->add(LoadMoreMarketItemsEvent{});
    // Gives a wrongly started request the chance to be recorded before the count is checked. It
    // must stay at 2, because hasMoreItems is false.
    QCoreApplication::processEvents();
    EXPECT_EQ(pageCalls.size(), 2);
}

TEST_F(MarketWatchExchangesTest, LoadMoreAsksForTheFilteredExchangeAndDoesNothingOutOfScope) {
    scriptedPages = [](int, std::optional<bool>, QString) { return Result<MarketRowsPage>(MarketRowsPage{}); };
    const QList<TradeSetting> exchanges{{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}};
    showRows(exRows(QStringLiteral("A"), 2), exchanges);
    MarketWatchData filtered = *loaded();
    // The filter is matched with the listed names without regard to case and outer spaces: " mcx "
    // finds MCX, whose id 2 then goes out with the request.
    filtered.selectedExchange = QStringLiteral(" mcx ");
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(filtered)});
    ASSERT_TRUE(waitUntil([&] { return loaded()->selectedExchange == filtered.selectedExchange; }));
    bloc->add(LoadMoreMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return pageCalls.size() == 1 && settledLoadMore(); }));
    EXPECT_EQ(pageCalls[0].exchangeId, QStringLiteral("2"));
    EXPECT_FALSE(loaded()->hasMoreItems) << "an empty page ends the paging";

    struct Case {
        const char* name;
        std::function<void(MarketWatchData&)> change;
    };
    // Each case starts from a state that could load more and changes one thing that forbids it. A
    // watchlist index of 0 or above is a named tab; -1 is the All tab.
    const Case cases[] = {
        {"a named tab", [](MarketWatchData& s) { s.selectedWatchlistIndex = 0; }},
        {"a symbol list", [](MarketWatchData& s) { s.selectedSymbols = QStringList{QStringLiteral("A0")}; }},
        {"loading already", [](MarketWatchData& s) { s.isLoadingMore = true; }},
        {"no more rows", [](MarketWatchData& s) { s.hasMoreItems = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first part of the test has already recorded a request, which would hide what this
        // case does.
        pageCalls.clear();
        MarketWatchData state;
        state.items = exRows(QStringLiteral("A"), 2);
        state.filteredItems = state.items;
        c.change(state);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        ASSERT_TRUE(waitUntil([&] { return *loaded() == state; }));
        bloc->add(LoadMoreMarketItemsEvent{});
        QCoreApplication::processEvents();
        EXPECT_TRUE(pageCalls.isEmpty());
        // Comparing the whole state also shows that the loading indicator was not switched on for
        // a request that is not made.
        EXPECT_EQ(*loaded(), state);
    }
}

TEST_F(MarketWatchExchangesTest, AFailedOrRepeatedPageEndsTheIndicatorAndKeepsTheRows) {
    const QList<MarketItem> shown = exRows(QStringLiteral("S"), 100);
    bool fail = true;
    scriptedPages = [&](int, std::optional<bool>, QString) {
        // The same request is answered first by a failure and then by the rows already shown.
        // After the failure the page number stays at 1, so the retry asks for page 2 again.
        if (fail)
            return Result<MarketRowsPage>(Failure(FailureKind::cache, QStringLiteral("down")));
        return Result<MarketRowsPage>(MarketRowsPage{shown}); // a server that repeats the page it sent
    };
    showRows(shown);
    bloc->add(LoadMoreMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return pageCalls.size() == 1 && settledLoadMore(); }));
    EXPECT_EQ(loaded()->items, shown);
    EXPECT_EQ(loaded()->currentPage, 1);
    EXPECT_TRUE(loaded()->hasMoreItems) << "a failure may be tried again";

    fail = false;
    bloc->add(LoadMoreMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return settledLoadMore() && loaded()->currentPage == 2; }));
    EXPECT_EQ(loaded()->items, shown);
    // A page of 100 would normally promise another. Since it brought no new row, going on could
    // ask such a server for pages without end.
    EXPECT_FALSE(loaded()->hasMoreItems) << "a full page that adds nothing ends the paging";
}

TEST_F(MarketWatchExchangesTest, APageThatArrivesAfterAResetOrAReloadIsDropped) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // A new gate for the round, in place before the event, so that the page is certain to be
        // held back when the state changes under it.
        pageGate = std::make_shared<SharedOutcome<bool>>();
        scriptedPages = [](int, std::optional<bool>, QString) {
            return Result<MarketRowsPage>(MarketRowsPage{exRows(QStringLiteral("LATE"), 100)});
        };
        showRows(exRows(QStringLiteral("R"), 2));
        bloc->add(LoadMoreMarketItemsEvent{});
        ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->isLoadingMore; }));
        // Rounds 0, 2 and 4 reset the session and rounds 1 and 3 put other rows in place. In both,
        // the page belongs to a state that is gone by the time it arrives.
        if (round % 2 == 0) {
            bloc->add(ResetMarketWatchSessionEvent{});
            ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::initial; }));
        } else {
            MarketWatchData reloaded;
            reloaded.items = exRows(QStringLiteral("NEW"), 1);
            reloaded.filteredItems = reloaded.items;
            reloaded.hasMoreItems = false;
            bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(reloaded)});
            ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items == reloaded.items; }));
        }
        // Releases the page only after the new state has been seen; the turns of the event loop
        // then let the late answer reach the bloc. Had it been accepted, LATE rows would stand
        // beside NEW0 or bring a reset session back to life.
        pageGate->settle(true);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (const MarketWatchData* now = loaded()) {
            EXPECT_EQ(rowSymbols(now->items), QStringList{QStringLiteral("NEW0")});
        } else {
            EXPECT_EQ(bloc->state().status, LoadStatus::initial);
        }
        pageGate.reset();
    }
}

// ---- trade exchanges ----

TEST_F(MarketWatchExchangesTest, SeedingTakesAListOnlyWhileNoneIsKnown) {
    const QList<TradeSetting> first{{1, QStringLiteral("NSE")}};
    const QList<TradeSetting> second{{2, QStringLiteral("MCX")}};
    // An empty list carries no news and must not turn the initial state into a loaded one without
    // rows.
    bloc->add(SeedTradeExchangesEvent{{}});
    QCoreApplication::processEvents();
    EXPECT_EQ(bloc->state().status, LoadStatus::initial);

    bloc->add(SeedTradeExchangesEvent{first});
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    MarketWatchData shell;
    shell.tradeExchanges = first;
    EXPECT_EQ(*loaded(), shell) << "the empty shell with the list, more rows to read";
    EXPECT_TRUE(loaded()->hasMoreItems);

    // The first list stays, since seeding just fills a gap. Replacing a known list is the task of
    // the refresh.
    bloc->add(SeedTradeExchangesEvent{second});
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded()->tradeExchanges, first);

    // During a load the seed is dropped as well. Taking it would replace the loading state by an
    // empty list of rows while the load is under way.
    bloc->add(RestoreMarketWatchStateEvent{MarketWatchState{.status = LoadStatus::loading}});
    bloc->add(SeedTradeExchangesEvent{second});
    QCoreApplication::processEvents();
    EXPECT_EQ(bloc->state().status, LoadStatus::loading);
}

TEST_F(MarketWatchExchangesTest, RefreshInTheInitialStateLoadsTheRowsWithTheSandboxExchanges) {
    bloc->add(RefreshTradeExchangesEvent{});
    // Rows and exchanges may arrive in separate states, so the wait asks for both before either is
    // checked.
    ASSERT_TRUE(
        waitUntil([&] { return loaded() && !loaded()->tradeExchanges.isEmpty() && !loaded()->items.isEmpty(); }));
    QStringList names;
    for (const TradeSetting& exchange : loaded()->tradeExchanges)
        names.append(exchange.exchangeName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("COMEX"),
                                  QStringLiteral("BINARY")}));
    ASSERT_FALSE(toldExchanges.isEmpty()) << "the catalogue is told of every list loaded";
    EXPECT_EQ(toldExchanges.last(), loaded()->tradeExchanges);
}

TEST_F(MarketWatchExchangesTest, RefreshClearsAFilterOnAnExchangeNoLongerListedAndKeepsOneStillListed) {
    struct Case {
        const char* name;
        QString exchange;
        bool kept;
    };
    // The name is compared without case and outer spaces, so " mcx " counts as the listed MCX. The
    // symbol filter and the exchange's symbols depend on the exchange filter, so they are kept or
    // dropped together with it.
    const Case cases[] = {{"still listed, other case", QStringLiteral(" mcx "), true},
                          {"no longer listed", QStringLiteral("GONE"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketWatchData state;
        state.items = {exRow(QStringLiteral("MCX"), QStringLiteral("GOLD"), 3)};
        state.filteredItems = state.items;
        state.selectedExchange = c.exchange;
        state.selectedSymbols = QStringList{QStringLiteral("GOLD")};
        SymbolSetting setting;
        setting.symbol = QStringLiteral("GOLD");
        state.exchangeSymbols = {setting};
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        ASSERT_TRUE(waitUntil([&] { return loaded() && *loaded() == state; }));
        bloc->add(RefreshTradeExchangesEvent{});
        // The state put in place has no exchanges, so a list of four, the number the sandbox
        // gives, shows that the refresh is through.
        ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->tradeExchanges.size() == 4; }));
        EXPECT_EQ(loaded()->selectedExchange.has_value(), c.kept);
        EXPECT_EQ(loaded()->selectedSymbols.has_value(), c.kept);
        EXPECT_EQ(loaded()->exchangeSymbols.isEmpty(), !c.kept);
        EXPECT_TRUE(rowSymbols(loaded()->items).contains(QStringLiteral("GOLD")));
        if (!c.kept) {
            EXPECT_EQ(loaded()->filteredItems, loaded()->items) << "the rows are shown without the dropped filter";
        }
    }
}

// Exchanges still going on at their bound of pages: the rows stay and a notice over them says
// how many exchanges were read.
TEST_F(MarketWatchExchangesTest, ARefreshOfExchangesStillGoingOnAtTheBoundSaysSo) {
    showRows({exRow(QStringLiteral("MCX"), QStringLiteral("GOLD"), 3)});
    // A list that claims a next page on every answer, so that reading ends at the bound alone. The
    // ids run on from page to page, with page 2 starting at kExchangePageSize + 1, so no page
    // looks like a repeat of the one before.
    server().addRoute("GET", "/api/v1/admin/exchanges", [](const sandbox::SandboxRequest& request) {
        const int page = request.query.queryItemValue("pageNumber").toInt();
        QJsonArray records;
        for (int i = 1; i <= kExchangePageSize; ++i) {
            const int id = (page - 1) * kExchangePageSize + i;
            records.append(QJsonObject{{"id", id}, {"name", QStringLiteral("EX%1").arg(id)}, {"is_active", true}});
        }
        return sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", true}});
    });
    bloc->add(RefreshTradeExchangesEvent{});
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
    // Longer than the usual wait, since the pages up to the bound are read one after another
    // first.
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_EQ(notice()->errorMessage,
              QStringLiteral("The list holds more than 5000 exchanges; only those could be read."));
    ASSERT_TRUE(notice()->rowsKept);
    EXPECT_TRUE(rowSymbols(notice()->data.items).contains(QStringLiteral("GOLD")));
    // Exactly as many requests as the bound allows: reading neither stops early nor asks for one
    // page more.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/admin/exchanges")).size(), kExchangePageCeiling);
}

// An exchange's default rows still going on at their bound of pages: the rows stay, and the
// notice names the exchange and says how many were read.
TEST_F(MarketWatchExchangesTest, ARefreshWhoseExchangeDefaultsStopAtTheirBoundSaysWhichExchange) {
    showRows({exRow(QStringLiteral("NSE"), QStringLiteral("TCS"), 6)});
    scriptedPages = [](int page, std::optional<bool> flag, QString exchangeId) {
        MarketRowsPage out;
        // Only the defaults of exchange 2, which the sandbox lists as MCX, have rows; other
        // requests get an empty page. The flag is compared with true, so an unset flag gets
        // nothing either.
        if (flag == true && exchangeId == u"2") {
            for (MarketItem row : exRows(QStringLiteral("M%1_").arg(page), kMarketRowsPageSize)) {
                // exRows builds NSE rows, so the exchange is put right here. The id keeps its NSE_
                // prefix; the page number in the symbol is what keeps the rows of different pages
                // apart.
                row.exchange = QStringLiteral("MCX");
                out.items.append(row);
            }
            // Said on each page of this exchange, so the paging can end only at its bound.
            out.nextPage = true;
        }
        return Result<MarketRowsPage>(out);
    };
    bloc->add(RefreshTradeExchangesEvent{});
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_EQ(notice()->errorMessage,
              QStringLiteral("MCX has more than 1000 default symbols; only those could be read."));
    ASSERT_TRUE(notice()->rowsKept);
    EXPECT_TRUE(rowSymbols(notice()->data.items).contains(QStringLiteral("TCS")));
}

// Back on the All tab, the rows are brought up to date with the exchanges' defaults the same
// way: defaults that stop at their bound say so over the rows, whether or not the rows changed.
TEST_F(MarketWatchExchangesTest, BackOnTheAllTabDefaultsThatStopAtTheirBoundSayWhichExchange) {
    // The fixture attaches no tab switch, so this test brings its own, built on the same
    // persistence and repository that the bloc's row sources use. Its hooks are left empty.
    auto tabs = std::make_shared<WatchlistTabSwitch>(*persistence, *stores.repository, WatchlistTabSwitch::Hooks{});
    bloc->attachWatchlistTabSwitch(tabs);
    // The exchanges are part of the state here, as no refresh is sent that would fetch them. MCX
    // has id 2 to fit the script below.
    showRows({exRow(QStringLiteral("NSE"), QStringLiteral("TCS"), 6)},
             {TradeSetting{1, QStringLiteral("NSE")}, TradeSetting{2, QStringLiteral("MCX")}});
    scriptedPages = [](int page, std::optional<bool> flag, QString exchangeId) {
        MarketRowsPage out;
        if (flag == true && exchangeId == u"2") {
            for (MarketItem row : exRows(QStringLiteral("M%1_").arg(page), kMarketRowsPageSize)) {
                row.exchange = QStringLiteral("MCX");
                out.items.append(row);
            }
            out.nextPage = true;
        }
        return Result<MarketRowsPage>(out);
    };
    // The All tab has to be left first, so that the second event is a real return to it. Waiting
    // in between keeps the two switches from running into each other.
    bloc->add(SelectWatchlistFilterEvent{0, QStringLiteral("55")});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->selectedWatchlistIndex == 0; }));
    bloc->add(SelectWatchlistFilterEvent{-1, std::nullopt});
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_EQ(notice()->errorMessage,
              QStringLiteral("MCX has more than 1000 default symbols; only those could be read."));
    ASSERT_TRUE(notice()->rowsKept);
    // The notice must belong to the All tab, not to the named tab that was left.
    EXPECT_EQ(notice()->data.selectedWatchlistIndex, -1);
    EXPECT_TRUE(rowSymbols(notice()->data.items).contains(QStringLiteral("TCS")));
}

// The phone layout's load reads the watchlist as the desktop load does and says so when it could
// not be read, keeping the rows shown.
TEST_F(MarketWatchExchangesTest, ThePhoneLoadOfAWatchlistThatCannotBeReadKeepsTheRowsAndSaysSo) {
    // Only the symbols of a watchlist fail. The text of the 503 reply ends up behind the app's own
    // sentence in the notice, so the user reads both what is shown instead and why.
    server().addRoute("GET", "/api/v1/users/me/watchlists/{id}/symbols", [](const sandbox::SandboxRequest&) {
        return sandbox::SandboxReply::error(503, QStringLiteral("The watchlist store is down."));
    });
    showRows({exRow(QStringLiteral("NSE"), QStringLiteral("TCS"), 6)});
    bloc->add(LoadMobileWatchlistEvent{});
    const auto notice = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_EQ(notice()->errorMessage, QStringLiteral("Your watchlist could not be read, so the default symbols are "
                                                     "shown. The watchlist store is down."));
    ASSERT_TRUE(notice()->rowsKept);
    EXPECT_EQ(rowSymbols(notice()->data.items), QStringList{QStringLiteral("TCS")});
}

TEST_F(MarketWatchExchangesTest, ALoadShowsTheCataloguesLogosAndTheResetForgetsThem) {
    // Image keys are in lower case with the prefix "sym:", so the row with the symbol NIFTY has to
    // find its logo under sym:nifty.
    catalogImages.insert(QStringLiteral("sym:nifty"), QStringLiteral("https://img/nifty.png"));
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->items.isEmpty(); }));
    const auto nifty = std::find_if(loaded()->items.cbegin(), loaded()->items.cend(),
                                    [](const MarketItem& row) { return row.symbol == QStringLiteral("NIFTY"); });
    // Has to stop the test here, because the next line reads through the iterator.
    ASSERT_NE(nifty, loaded()->items.cend());
    EXPECT_EQ(nifty->imageUrl, std::optional<QString>(QStringLiteral("https://img/nifty.png")));
    ASSERT_FALSE(rememberedImages.isEmpty()) << "the catalogue is told of the images of the rows";
    EXPECT_EQ(rememberedImages.first().value(QStringLiteral("sym:nifty")), QStringLiteral("https://img/nifty.png"));

    bloc->add(ResetMarketWatchSessionEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::initial; }));
    // The cache lives in the bloc beside the state, so going back to the initial status does not
    // by itself prove that it was emptied.
    EXPECT_EQ(bloc->imageCache().size(), 0);
}

// ---- the phone layout's handlers ----

TEST_F(MarketWatchExchangesTest, SettingAnExchangesSymbolsOnTheAllTabRemovesAndAddsAndRemembersRemovals) {
    showRows({exRow(QStringLiteral("NSE"), QStringLiteral("TCS")), exRow(QStringLiteral("NSE"), QStringLiteral("INFY")),
              exRow(QStringLiteral("MCX"), QStringLiteral("GOLD"))});
    // The list is the complete wish for one exchange, with names compared without case and outer
    // spaces. TCS stays, INFY is missing and goes, WIPRO is new and joins at the end. GOLD belongs
    // to MCX and is not touched, which gives TCS, GOLD, WIPRO.
    bloc->add(MobileSetExchangeSymbolsEvent{QStringLiteral("nse"), {QStringLiteral("tcs"), QStringLiteral(" WIPRO ")}});
    ASSERT_TRUE(waitUntil([&] { return rowSymbols(loaded()->items).contains(QStringLiteral("WIPRO")); }));
    EXPECT_EQ(rowSymbols(loaded()->items),
              (QStringList{QStringLiteral("TCS"), QStringLiteral("GOLD"), QStringLiteral("WIPRO")}));
    EXPECT_EQ(loaded()->filteredItems, loaded()->items);
    // The removal is remembered under exchange and symbol, so that INFY can be recognised as
    // deleted when rows are read again.
    EXPECT_TRUE(bloc->deletedRowKeys().contains(market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("INFY"))));
    const std::optional<QList<MarketItem>> stored = persistence->readAllTabWatchlistCache();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(rowSymbols(*stored), rowSymbols(loaded()->items));

    // Choosing INFY again must also take back its deleted key, or the row would be shown while
    // still marked as removed.
    bloc->add(MobileSetExchangeSymbolsEvent{QStringLiteral("NSE"), {QStringLiteral("TCS"), QStringLiteral("INFY")}});
    ASSERT_TRUE(waitUntil([&] { return rowSymbols(loaded()->items).contains(QStringLiteral("INFY")); }));
    EXPECT_FALSE(bloc->deletedRowKeys().contains(market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("INFY"))));

    const MarketWatchData before = *loaded();
    // The spelling is cleaned of spaces, case and the hyphen before it is compared, so " Bin-ary "
    // is still the binary exchange. As nothing should happen, the event loop gets a turn before
    // the states are compared.
    bloc->add(MobileSetExchangeSymbolsEvent{QStringLiteral(" Bin-ary "), {QStringLiteral("X")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(*loaded(), before) << "the binary exchange is left alone";
}

TEST_F(MarketWatchExchangesTest, ATabOfAHundredRowsRefusesMoreButAcceptsRemovals) {
    showRows(exRows(QStringLiteral("F"), 100));
    // The 100 shown rows plus EXTRA would make 101. The whole change is refused and the tab keeps
    // its 100 rows.
    bloc->add(MobileSetExchangeSymbolsEvent{QStringLiteral("NSE"), rowSymbols(exRows(QStringLiteral("F"), 100)) +
                                                                       QStringList{QStringLiteral("EXTRA")}});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    // A reference to the bloc's current state, so it is read before the next event changes that
    // state.
    const auto& error = bloc->state();
    EXPECT_EQ(error.errorMessage, QStringLiteral("You can add up to 100 symbols per watchlist tab."));
    ASSERT_TRUE(error.rowsKept);
    EXPECT_EQ(error.data.items.size(), 100);

    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(error.data)});
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    // A full tab must still be able to shrink: the list names the first 40 rows, so 60 go and none
    // is added.
    bloc->add(MobileSetExchangeSymbolsEvent{QStringLiteral("NSE"), rowSymbols(exRows(QStringLiteral("F"), 40))});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items.size() == 40; }));
}

TEST_F(MarketWatchExchangesTest, DeleteCopyAndReorderLeaveEverythingAloneWhenNothingChanges) {
    const QList<MarketItem> rows{exRow(QStringLiteral("NSE"), QStringLiteral("TCS")),
                                 exRow(QStringLiteral("NSE"), QStringLiteral("INFY"))};
    showRows(rows);
    const MarketWatchData before = *loaded();
    // Three requests without effect: an id that is not there, a row dropped on itself, and a copy
    // to index -1, which is no named watchlist.
    bloc->add(MobileDeleteItemEvent{QStringLiteral("nope")});
    bloc->add(MobileReorderItemsEvent{rows[0].id, rows[0].id});
    bloc->add(MobileCopyItemToWatchlistEvent{rows[0].id, QStringLiteral("12"), -1});
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(*loaded(), before);
    EXPECT_FALSE(persistence->readAllTabWatchlistCache().has_value()) << "nothing was stored";

    // rows is the test's own list and keeps its order, so rows[1] is INFY here and rows[0] is
    // still TCS in the delete below, although the shown order has changed.
    bloc->add(MobileReorderItemsEvent{rows[1].id, rows[0].id});
    ASSERT_TRUE(waitUntil([&] { return rowSymbols(loaded()->items).first() == QStringLiteral("INFY"); }));
    bloc->add(MobileDeleteItemEvent{rows[0].id});
    ASSERT_TRUE(waitUntil([&] { return loaded()->items.size() == 1; }));
    EXPECT_TRUE(bloc->deletedRowKeys().contains(market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("TCS"))));
    EXPECT_EQ(rowSymbols(*persistence->readAllTabWatchlistCache()), QStringList{QStringLiteral("INFY")});
}

TEST_F(MarketWatchExchangesTest, CopyingIntoAWatchlistAddsOnceAndStopsAtAHundred) {
    const MarketItem tcs = exRow(QStringLiteral("NSE"), QStringLiteral("TCS"));
    showRows({tcs});
    // The copy goes to two places: the state's rows for tab index 0 and the stored rows under the
    // watchlist id 12. The All tab is the source and keeps its row.
    bloc->add(MobileCopyItemToWatchlistEvent{tcs.id, QStringLiteral("12"), 0});
    ASSERT_TRUE(waitUntil([&] { return loaded()->watchlistData.value(0).size() == 1; }));
    EXPECT_EQ(rowSymbols(*persistence->loadWatchlistItemsForKey(QStringLiteral("12"))),
              QStringList{QStringLiteral("TCS")});
    bloc->add(MobileCopyItemToWatchlistEvent{tcs.id, QStringLiteral("12"), 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded()->watchlistData.value(0).size(), 1) << "a row of the same key is not copied twice";

    MarketWatchData full = *loaded();
    // Fills the tab at index 1 in the state directly, so that the next copy would be row 101.
    // value() gives an empty list for an index without rows, which is why the earlier wait could
    // read index 0 before it existed.
    full.watchlistData.insert(1, exRows(QStringLiteral("W"), 100));
    bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(full)});
    ASSERT_TRUE(waitUntil([&] { return loaded()->watchlistData.contains(1); }));
    bloc->add(MobileCopyItemToWatchlistEvent{tcs.id, QStringLiteral("13"), 1});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("You can add up to 100 symbols per watchlist tab."));
}

// ---- the market rows source ----

TEST_F(MarketWatchExchangesTest, TheRowsSourceReadsPagesFromTheSandboxAndAddsAndDeletesInMemory) {
    // Uses the source and its use cases without the bloc. Reading goes to the sandbox, while
    // adding and deleting touch a list kept in the source, so the two sets of rows have nothing to
    // do with each other.
    MarketWatchLocalDataSourceImpl source(layer().apiType(), layer().api(), std::chrono::milliseconds(0));
    DeleteMarketItem deleteItem(source);
    AddMarketItem addItem(source);
    GetMarketItems getItems(source);
    GetMarketItemsParams params;
    params.pageNumber = 1;
    params.showInWatchlist = true;
    // The request must carry 100 whatever the caller asks for, since load-more takes a page of
    // fewer than 100 rows as the last one.
    params.pageSize = 7; // always 100 a page
    const auto page = runTask(getItems(params));
    ASSERT_TRUE(page.has_value());
    ASSERT_TRUE(page->isOk());
    EXPECT_TRUE(rowSymbols(page->value().items).contains(QStringLiteral("NIFTY")));
    EXPECT_EQ(server()
                  .captured(QStringLiteral("/api/v1/admin/symbol"))
                  .last()
                  .query.queryItemValue(QStringLiteral("pageSize")),
              QStringLiteral("100"));

    const MarketItem row = exRow(QStringLiteral("NSE"), QStringLiteral("TCS"));
    // Deleting a row that was not added gives a successful result with the value false, not a
    // failure, so a caller has to look at the value as well as at isOk().
    const auto shownNotAdded = runTask(deleteItem(DeleteMarketItemParams{row.id}));
    ASSERT_TRUE(shownNotAdded && shownNotAdded->isOk());
    EXPECT_FALSE(shownNotAdded->value()) << "only rows added here can be deleted here";
    const auto added = runTask(addItem(AddMarketItemParams{row}));
    ASSERT_TRUE(added && added->isOk());
    EXPECT_EQ(added->value(), row);
    EXPECT_EQ(source.storedCount(), 1);
    const auto deleted = runTask(deleteItem(DeleteMarketItemParams{row.id}));
    ASSERT_TRUE(deleted && deleted->isOk());
    EXPECT_TRUE(deleted->value());
    EXPECT_EQ(source.storedCount(), 0);
}

} // namespace
} // namespace brakenvale
