#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/watchlist_tab_switch.h"
#include "market_watch_fakes.h"
#include "tests/features/market_watch/market_rows_for_test.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using market_watch_test::rowSymbols;

using market_watch_test::FakeMarketData;
using market_watch_test::FakePriceConnection;
using market_watch_test::FakeSymbolSettings;
using test::GatedWatchlistRepository;
using test::runTask;
using test::waitUntil;

MarketItem tsRow(const char* symbol, const char* id, double ltp = 0, std::optional<qint64> symbolId = std::nullopt) {
    MarketItem row;
    row.exchange = QStringLiteral("NSE");
    row.symbol = QString::fromLatin1(symbol);
    row.id = QString::fromLatin1(id);
    row.ltp = ltp;
    row.symbolId = symbolId;
    row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
    return row;
}

class WatchlistTabSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        MarketWatchBloc::Options options;
        options.hasActiveAuthSession = [] { return true; };
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, &settings, options);
        stores = std::make_unique<test::MarketWatchLocalRows>(repo, [this] { return loadedStateOf(bloc->state()); });
        ASSERT_TRUE(stores->opened);
        WatchlistTabSwitch::Hooks hooks;
        hooks.pushTickerSubscription = [this](const QStringList& symbols) { subscribed.append(symbols); };
        bloc->attachWatchlistTabSwitch(std::make_shared<WatchlistTabSwitch>(*stores->persistence, repo, hooks));
        QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [this] { ++emissions; });
    }
    void TearDown() override { bloc.reset(); }
    void show(MarketWatchData loaded) {
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(std::move(loaded))});
        emissions = 0;
    }
    const MarketWatchData& loaded() const { return *loadedStateOf(bloc->state()); }
    void select(int index, std::optional<QString> id) { bloc->add(SelectWatchlistFilterEvent{index, std::move(id)}); }

    GatedWatchlistRepository repo;
    FakePriceConnection connection;
    FakeMarketData marketData;
    FakeSymbolSettings settings;
    std::unique_ptr<MarketWatchBloc> bloc;
    std::unique_ptr<test::MarketWatchLocalRows> stores;
    QList<QStringList> subscribed;
    int emissions = 0;
};

TEST_F(WatchlistTabSwitchTest, TheTabShownAlreadyEmitsNothingAndAnotherIdReloads) {
    MarketWatchData all;
    all.items = {tsRow("TCS", "t")};
    all.filteredItems = all.items;
    show(all);
    select(-1, std::nullopt);
    waitUntil([] { return false; }, std::chrono::milliseconds(10));
    EXPECT_EQ(emissions, 0);

    stores->persistence->persistWatchlistItems(QStringLiteral("temp_1_0"), {tsRow("ACC", "a")});
    select(0, QStringLiteral("temp_1_0"));
    ASSERT_TRUE(waitUntil([&] { return loaded().selectedWatchlistIndex == 0; }));
    EXPECT_EQ(rowSymbols(loaded().filteredItems), QStringList{"ACC"}) << "stored rows of a tab not in memory";
    EXPECT_TRUE(repo.symbolLists.isEmpty()) << "a temporary id is never read from the server";
    const int before = emissions;
    select(0, QStringLiteral("temp_1_0"));
    waitUntil([] { return false; }, std::chrono::milliseconds(10));
    EXPECT_EQ(emissions, before);
    select(0, QStringLiteral("17"));
    ASSERT_TRUE(waitUntil([&] { return repo.symbolLists.size() == 1; }));
    EXPECT_EQ(repo.symbolLists[0].first, QStringLiteral("17"));
    EXPECT_EQ(loaded().selectedWatchlistId, QStringLiteral("17"));
    repo.symbolLists[0].answer(QList<MarketItem>{});
}

// The switch is built without the holder's rules; attached to the holder it shows the All tab
// through them at once: no binary row, and a selected row that has a price.
TEST_F(WatchlistTabSwitchTest, TheAllTabSwitchedToIsFilteredAtOnce) {
    MarketWatchData state;
    MarketItem binary = tsRow("UP1", "b", 5);
    binary.exchange = QStringLiteral("BINARY");
    state.items = {binary, tsRow("TCS", "t", 10), tsRow("ACC", "a", 20)};
    state.selectedWatchlistIndex = 0;
    state.selectedWatchlistId = QStringLiteral("temp_1_0");
    state.watchlistData.insert(0, {tsRow("ACC", "a", 20)});
    state.filteredItems = state.watchlistData.value(0);
    state.selectedItemId = QStringLiteral("gone");
    show(state);
    select(-1, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return emissions > 0; }));
    EXPECT_EQ(loaded().selectedWatchlistIndex, -1);
    EXPECT_EQ(rowSymbols(loaded().filteredItems), (QStringList{"TCS", "ACC"}));
    EXPECT_EQ(rowSymbols(loaded().items), (QStringList{"TCS", "ACC"}));
    EXPECT_EQ(loaded().selectedItemId, QStringLiteral("t"));
}

TEST_F(WatchlistTabSwitchTest, ANamedTabKeepsItsOrderAndLivePricesAndAddsTheServersNewRows) {
    MarketWatchData state;
    state.items = {tsRow("TCS", "t")};
    state.filteredItems = state.items;
    state.watchlistData.insert(0, {tsRow("X", "x", 1), tsRow("Y", "y", 2), tsRow("Z", "z", 3)});
    state.expandedRowCounts = {};
    show(state);
    select(0, QStringLiteral("17"));
    ASSERT_TRUE(waitUntil([&] { return repo.symbolLists.size() == 1; }));
    EXPECT_EQ(rowSymbols(loaded().filteredItems), (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(subscribed.last(), (QStringList{"X", "Y", "Z"}));
    MarketItem y2 = tsRow("Y", "wls_2", 0, 2);
    y2.imageUrl = QStringLiteral("https://img.example/y.png");
    repo.symbolLists[0].answer(QList<MarketItem>{y2, tsRow("Z", "wls_3", 0, 3), tsRow("W", "wls_4", 0, 4)});
    ASSERT_TRUE(waitUntil([&] { return loaded().filteredItems.size() == 4; }));
    const QList<MarketItem> rows = loaded().filteredItems;
    EXPECT_EQ(rowSymbols(rows), (QStringList{"X", "Y", "Z", "W"}));
    EXPECT_EQ(rows[1].id, QStringLiteral("wls_2"));
    EXPECT_EQ(rows[1].ltp, 2) << "the refreshed row keeps its live prices";
    EXPECT_EQ(rows[1].imageUrl, y2.imageUrl);
    EXPECT_EQ(rows[2].ltp, 3);
    EXPECT_EQ(loaded().watchlistData.value(0), rows);
    EXPECT_EQ(rowSymbols(loaded().items), QStringList{"TCS"}) << "the All tab's rows stay";
}

TEST_F(WatchlistTabSwitchTest, ALaterSwitchWinsOverAPendingReadInALoop) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        repo.symbolLists.clear();
        MarketWatchData state;
        state.items = {tsRow("TCS", "t", 5)};
        state.filteredItems = state.items;
        state.watchlistData.insert(0, {tsRow("A", "a")});
        state.watchlistData.insert(1, {tsRow("B", "b")});
        show(state);
        select(0, QStringLiteral("17"));
        const bool toAll = round % 2 == 1;
        if (toAll)
            select(-1, std::nullopt);
        else
            select(1, QStringLiteral("18"));
        ASSERT_TRUE(waitUntil([&] { return repo.symbolLists.size() == (toAll ? 1 : 2); }));
        // The first read answers last, or first: it is dropped either way.
        if (!toAll && round % 4 == 0) {
            repo.symbolLists[1].answer(QList<MarketItem>{tsRow("B", "b"), tsRow("B2", "b2")});
            repo.symbolLists[0].answer(QList<MarketItem>{tsRow("A", "a"), tsRow("A2", "a2")});
        } else {
            repo.symbolLists[0].answer(QList<MarketItem>{tsRow("A", "a"), tsRow("A2", "a2")});
            if (!toAll)
                repo.symbolLists[1].answer(QList<MarketItem>{tsRow("B", "b"), tsRow("B2", "b2")});
        }
        const MarketWatchData& shown = loaded();
        if (toAll) {
            EXPECT_EQ(shown.selectedWatchlistIndex, -1);
            EXPECT_EQ(rowSymbols(shown.filteredItems), QStringList{"TCS"});
        } else {
            EXPECT_EQ(shown.selectedWatchlistIndex, 1);
            EXPECT_EQ(rowSymbols(shown.filteredItems), (QStringList{"B", "B2"}));
        }
        EXPECT_EQ(rowSymbols(shown.watchlistData.value(0)), QStringList{"A"}) << "A's refresh stopped after its read";
    }
}

TEST_F(WatchlistTabSwitchTest, LeavingAndReturningToTheAllTabKeepsItsOrder) {
    MarketWatchData state;
    state.items = {tsRow("A", "a"), tsRow("B", "b"), tsRow("C", "c")};
    state.filteredItems = {tsRow("C", "c"), tsRow("A", "a")}; // shown under a sort
    state.sortColumnId = QStringLiteral("ltp");
    show(state);
    select(0, QStringLiteral("temp_1_0"));
    ASSERT_TRUE(waitUntil([&] { return loaded().selectedWatchlistIndex == 0; }));
    EXPECT_EQ(stores->persistence->allTabOrderKeys(), (QStringList{"nse::a", "nse::b", "nse::c"}))
        << "sorted: the manual order";
    EXPECT_EQ(stores->persistence->loadSort(QStringLiteral("all")).first, std::nullopt);

    stores->persistence->persistWatchlistItems(QStringLiteral("desktop_42"),
                                               {tsRow("A", "a"), tsRow("B", "b"), tsRow("C", "c"), tsRow("D", "d")});
    stores->persistence->resetSession(); // what memory holds goes; the store stays
    stores->persistence->rememberAllTabOrder({tsRow("C", "c"), tsRow("A", "a"), tsRow("B", "b")});
    select(-1, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return loaded().selectedWatchlistIndex == -1; }));
    EXPECT_EQ(rowSymbols(loaded().items), (QStringList{"C", "A", "B", "D"}));
    EXPECT_EQ(loaded().sortColumnId, std::nullopt);
    EXPECT_EQ(rowSymbols(loaded().filteredItems), rowSymbols(loaded().items));

    // Leaving it unsorted remembers the rows as shown.
    MarketWatchData unsorted = loaded();
    unsorted.filteredItems = {tsRow("B", "b"), tsRow("D", "d")};
    show(unsorted);
    select(1, QStringLiteral("temp_2_0"));
    ASSERT_TRUE(waitUntil([&] { return loaded().selectedWatchlistIndex == 1; }));
    EXPECT_EQ(stores->persistence->allTabOrderKeys(), (QStringList{"nse::b", "nse::d"}));
}

TEST(WatchlistTabSwitchMerge, BanAndImageFallBackThroughTheLocalAndAllTabRows) {
    MarketItem server = tsRow("Y", "wls_2");
    MarketItem local = tsRow("Y", "y", 9);
    local.banned = true;
    local.banBy = QStringLiteral("exchange");
    MarketItem allTab = tsRow("Q", "q");
    allTab.imageUrl = QStringLiteral("https://img.example/q.png");
    allTab.banBy = QStringLiteral("broker");
    const QList<MarketItem> first = WatchlistTabSwitch::mergeNamedTabRows({local}, {server}, {});
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].banned);
    EXPECT_EQ(first[0].banBy, QStringLiteral("exchange"));
    EXPECT_EQ(first[0].ltp, 9);
    const QList<MarketItem> second =
        WatchlistTabSwitch::mergeNamedTabRows({}, {tsRow("Q", "wls_5"), tsRow("Q", "wls_6")}, {allTab});
    ASSERT_EQ(second.size(), 1) << "duplicate server keys: the later one counts";
    EXPECT_EQ(second[0].id, QStringLiteral("wls_6"));
    EXPECT_EQ(second[0].imageUrl, allTab.imageUrl);
    EXPECT_EQ(second[0].banBy, QStringLiteral("broker"));
}

} // namespace
} // namespace brakenvale
