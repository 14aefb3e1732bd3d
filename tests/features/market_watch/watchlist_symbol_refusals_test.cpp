// A change of a watchlist's symbols that the server refuses, through the market watch holder, its
// stores and the personal watchlist sync against the sandbox: the server's words are shown, the
// change is taken back on screen, in the stores and off the undo history, and a reload neither
// brings it back nor sends it again.
#include "core/network/request_layer.h"
#include "core/utils/env_file.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "features/market_watch/presentation/watchlist_tab_switch.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/market_watch_stores.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace brakenvale {
namespace {

using namespace market_watch_test;
using sandbox::SandboxReply;
using sandbox::SandboxRequest;
using test::runTask;
using test::waitUntil;

// The tests send events to the market watch holder and read the outcome from its state, from the
// stores and from the requests the sandbox captured. SetUp wires holder, stores and proxy
// together, seeds the personal watchlist and runs one load, so a test starts from a loaded All tab
// holding RELIANCE. The same personal list, path and image switch are shared by the helpers, which
// is why they are members.
class WatchlistSymbolRefusalTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        // Every request goes through a proxy that can lose one on its way.
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        // The assertion returns from SetUp before the proxy's address is used below; without a
        // running proxy there is no base URL worth giving to the request layer.
        ASSERT_TRUE(proxy->start());
        // The base URL has to be in place before build() and signIn(), so that the layer they set
        // up talks to the proxy and not straight to the sandbox. Scripted replies still come from
        // the sandbox behind it.
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        build();
        signIn();
        // The stores are opened before the holder exists, yet ask for its loaded state. The lambda
        // therefore captures `this` and looks at `bloc` at the moment of the call, giving null
        // until the holder is made and again after TearDown has reset it.
        ASSERT_TRUE(stores.open(
            layer(), [] { return QStringLiteral("7"); },
            [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; }));
        MarketWatchBloc::Options options;
        options.hasActiveAuthSession = [] { return true; };
        // One millisecond for both delays keeps the waits of a test short; a test still has to
        // wait for the resulting state and not expect it right after the event.
        options.deleteMark = std::chrono::milliseconds(1);
        options.transientSuccess = std::chrono::milliseconds(1);
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, options);
        // The closures below copy this plain pointer and the holder gets bare pointers to the
        // stores, so the request layer and the stores must outlive the holder. TearDown keeps that
        // order.
        RequestLayer* requests = &layer();
        MarketWatchBloc::RowSources sources;
        sources.pages = [requests](int page, std::optional<bool> flag, QString exchangeId) {
            return fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, std::move(exchangeId));
        };
        sources.exchanges = [requests](int page) {
            return fetchTradeExchangePage(requests->apiType(), requests->api(), page);
        };
        sources.persistence = stores.persistence.get();
        // Persistence and sync must be the pair the assertions read through `stores`; with another
        // pair the checks on pending additions and cached rows would look at stores the holder
        // never writes.
        sources.sync = stores.sync.get();
        // The symbol image index comes once the test lets it.
        sources.loadImageIndex = [this]() -> QCoro::Task<QHash<QString, QString>> {
            // Raised before the wait, so a test can tell that a load has reached this step and is
            // being held here. The sleep hands control back to the event loop between looks at the
            // flag; a plain loop would block the very replies the test wants to let in.
            imagesAsked = true;
            while (!imagesReady)
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            co_return QHash<QString, QString>{};
        };
        // Row sources and tab switch are attached before the first load below, as that load
        // already goes through them.
        bloc->attachRowSources(sources);
        tabSwitch =
            std::make_shared<WatchlistTabSwitch>(*stores.persistence, *stores.repository, WatchlistTabSwitch::Hooks{});
        bloc->attachWatchlistTabSwitch(tabSwitch);

        // The user's personal watchlist holds one symbol, so the All tab follows it.
        const auto created = runTask(stores.remote->createWatchlist(QStringLiteral("All")));
        // The result is tested twice because runTask gives an optional: empty when the task
        // brought no result, otherwise a Result that may still be an error.
        ASSERT_TRUE(created && created->isOk());
        personalId = created->value().id;
        // This seeding goes through the remote source and not through the holder, so it leaves no
        // step on the undo history. It is still a POST on the personal list's path, so postsOf()
        // for RELIANCE starts at 1 in the tests.
        ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(personalId, symbolIdOf("RELIANCE"), 1))->isOk());
        symbolsPath = QStringLiteral("/api/v1/users/me/watchlists/") + personalId + QStringLiteral("/symbols");
        // The load comes last: the list and its symbol must be on the server first, or the All tab
        // would have nothing to follow.
        load();
    }
    // Requests end first, then the holder goes while the stores and the request layer it points to
    // still exist. The stores close next, and the proxy goes last because the request layer was
    // built on its address.
    void TearDown() override {
        endRequestsInFlight();
        bloc.reset();
        stores.close();
        RequestLayerFixture::TearDown();
        proxy.reset();
    }

    // Gives the catalogue's id for a symbol, the number the server calls take, as opposed to the
    // row ids that the delete and move events take. A symbol the catalogue lacks gives 0.
    static qint64 symbolIdOf(const char* symbol) {
        for (const sandbox::CatalogueSymbol& s : sandbox::catalogueSymbols())
            if (s.symbol == QLatin1String(symbol))
                return s.id;
        return 0;
    }
    // Both passes of a load, ended with the loaded state.
    void load() {
        // The generation is read before the event is added. The holder is usually loaded already,
        // so waiting for the loaded state alone would succeed at once on the old rows; the wait
        // needs both a newer generation and a loaded state.
        const int generation = bloc->loadGeneration();
        bloc->add(LoadMarketItemsEvent{});
        // A failed assertion in a helper returns from the helper only. The test goes on, marked as
        // failed.
        ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() > generation && loaded(); }));
    }
    // Null while the holder is in a state other than plainly loaded, such as a failure. Waits
    // therefore test the pointer before reading through it, and tests read `bloc->state().data`
    // while a refusal is shown.
    const MarketWatchData* loaded() const { return plainLoadedStateOf(bloc->state()); }
    // What the page does with a failure that keeps its rows: the toast, then the rows back.
    void dismissFailure() {
        // Both conditions must hold before the restore: it takes the rows out of the failure state
        // itself, so what is on screen afterwards is what the refusal left, with nothing read
        // again from the server or the stores.
        ASSERT_EQ(bloc->state().status, LoadStatus::failure);
        ASSERT_TRUE(bloc->state().rowsKept);
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(bloc->state().data)});
        ASSERT_TRUE(loaded());
    }
    static bool shows(const QList<MarketItem>& rows, const QString& symbol) {
        for (const MarketItem& row : rows)
            if (row.symbol == symbol)
                return true;
        return false;
    }
    // Counts the POSTs for one symbol that reached the sandbox on the personal list's path.
    // Refused ones count, since the sandbox captured them; one lost in the proxy does not. Calls
    // on a named tab have another path and are left out.
    int postsOf(qint64 symbolId) {
        int count = 0;
        for (const SandboxRequest& r : server().captured(symbolsPath))
            count += r.method == u"POST" && r.json().value(QStringLiteral("symbol_id")).toInteger() == symbolId;
        return count;
    }
    // Compares the exact words as well as the status, so a failure with another cause, or the
    // server's text replaced by a general message, does not pass for the refusal.
    bool refusedWith(const QString& words) const {
        return bloc->state().status == LoadStatus::failure && bloc->state().errorMessage == words;
    }

    MarketWatchStores stores;
    FakePriceConnection connection;
    FakeMarketData marketData;
    // Declared after the stores, the connection and the market data it was built on, so even
    // without TearDown it would be destroyed before them.
    std::unique_ptr<MarketWatchBloc> bloc;
    std::unique_ptr<test::ReplyDroppingProxy> proxy;
    std::shared_ptr<WatchlistTabSwitch> tabSwitch;
    QString personalId;
    // The path of the personal list's symbols. It contains the id the server gave the list, so it
    // can only be built once the list exists, and it serves for scripting replies as well as for
    // counting requests.
    QString symbolsPath;
    // True by default so that loads run through. A test sets it to false to hold a load at the
    // image index and must set it back, or that load never ends.
    bool imagesReady = true;
    bool imagesAsked = false;
};

// The symbol picker adds a symbol to the All tab that the server refuses; one added while the
// server does not answer stays pending and goes again with the next load, as before.
TEST_F(WatchlistSymbolRefusalTest, ARefusedAdditionLeavesTheAllTabItsStoresAndThePendingAdditions) {
    ASSERT_TRUE(shows(loaded()->items, QStringLiteral("RELIANCE")));
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    // The picker event carries the full set of chosen symbols, not a change. The NSE symbols
    // already on the tab are collected first and sent along, because one left out would be read as
    // a removal.
    QStringList picked;
    for (const MarketItem& row : loaded()->items)
        if (row.exchange == u"NSE")
            picked.append(row.symbol);
    QString added;
    // Takes the first NSE symbol not yet on the tab. It is searched for and not fixed by name, so
    // the test does not depend on which rows the tab happens to hold.
    for (const SymbolSetting& s : loaded()->exchangeSymbols)
        if (!picked.contains(s.symbol) && added.isEmpty())
            added = s.symbol;
    ASSERT_FALSE(added.isEmpty());
    const qint64 addedId = symbolIdOf(added.toLatin1().constData());
    const QString key = market_keys::rowKey(QStringLiteral("NSE"), added);

    // The refusal is scripted for one POST only. A second attempt would get the sandbox's ordinary
    // answer, so a wrongly repeated addition would not be hidden behind another refusal.
    server().script(QStringLiteral("POST"), symbolsPath, SandboxReply::error(400, QStringLiteral("Unknown symbol.")),
                    1);
    bloc->add(FilterBySymbolsEvent{picked + QStringList{added}});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Unknown symbol.")); }))
        << "the refusal is shown in the server's words";
    // The failure state carries the rows as they are after the change was taken back, so they are
    // checked here, before the dismissal. The row must be gone from the full rows, the filtered
    // rows and the picker's selection, and from both stores.
    const MarketWatchData& kept = bloc->state().data;
    EXPECT_FALSE(shows(kept.items, added));
    EXPECT_FALSE(shows(kept.filteredItems, added));
    EXPECT_TRUE(shows(kept.items, QStringLiteral("RELIANCE")));
    EXPECT_FALSE(kept.selectedSymbols.value_or(QStringList()).contains(added));
    // The pending additions matter most for later: an addition still listed there is sent again by
    // the next load, as the second half of this test shows.
    EXPECT_FALSE(stores.persistence->pendingAdds().contains(key));
    EXPECT_FALSE(shows(stores.persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>()), added));
    EXPECT_EQ(postsOf(addedId), 1);

    dismissFailure();
    // The filter is cleared before the load so that the check covers all rows of the tab and not
    // just those a filter lets through.
    bloc->add(ClearFiltersEvent{});
    load();
    EXPECT_FALSE(shows(loaded()->items, added)) << "a reload shows what the server holds";
    EXPECT_EQ(postsOf(addedId), 1) << "the refused addition is not sent again";

    // The same addition lost on its way to the server is no refusal: the row stays, pending,
    // and the next load sends it again.
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    proxy->loseRequests(QStringLiteral("POST"), symbolsPath);
    // The proxy's count is read before the event, since it already includes the seeding and the
    // refused addition. The wait below then looks for exactly one more.
    const int sent = proxy->requestsTo(QStringLiteral("POST"), symbolsPath);
    bloc->add(FilterBySymbolsEvent{picked + QStringList{added}});
    // Lost, then asked after by its key: "nothing was done".
    ASSERT_TRUE(waitUntil([&] {
        return proxy->requestsTo(QStringLiteral("POST"), symbolsPath) == sent + 1 &&
               proxy->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/")) >= 1;
    }));
    // That no refusal appears cannot be waited for. These rounds of the event loop give a late
    // failure the chance to arrive before the state is checked.
    for (int spin = 0; spin < 50; ++spin)
        QCoreApplication::processEvents();
    ASSERT_TRUE(loaded()) << "no refusal is shown";
    EXPECT_TRUE(shows(loaded()->items, added));
    EXPECT_TRUE(stores.persistence->pendingAdds().contains(key));
    // The proxy saw a second POST but the sandbox did not: its count is still the 1 of the refused
    // addition. After the next load it is 2, the refused one and the one sent again.
    EXPECT_EQ(postsOf(addedId), 1) << "the server never got it";
    bloc->add(ClearFiltersEvent{});
    load();
    EXPECT_TRUE(shows(loaded()->items, added));
    ASSERT_TRUE(waitUntil([&] { return postsOf(addedId) == 2; })) << "the pending addition goes again";
}

// An undone delete puts the symbol back on the server; refused, it leaves the tab again and
// neither history keeps it as done.
TEST_F(WatchlistSymbolRefusalTest, ARefusedUndoOfADeleteLeavesNoStepOnTheHistory) {
    const qint64 relianceId = symbolIdOf("RELIANCE");
    QString id;
    // The delete event takes the row's own id, not the catalogue's symbol id, so the id is looked
    // up among the rows shown.
    for (const MarketItem& row : loaded()->items)
        if (row.symbol == u"RELIANCE")
            id = row.id;
    ASSERT_FALSE(id.isEmpty());
    bloc->add(DeleteMarketItemEvent{id});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !shows(loaded()->items, QStringLiteral("RELIANCE")); }));
    // The delete went through and left one step. Without it the undo below would have nothing to
    // take back and would send no POST.
    ASSERT_EQ(loaded()->undoStack.size(), 1);

    // Undoing a delete adds the symbol again, so it is a POST that has to be refused here. The
    // delete itself was already taken by the server.
    server().script(QStringLiteral("POST"), symbolsPath,
                    SandboxReply::error(403, QStringLiteral("Watchlists are read-only today.")), 1);
    bloc->add(UndoActionEvent{});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Watchlists are read-only today.")); }));
    const MarketWatchData& kept = bloc->state().data;
    EXPECT_FALSE(shows(kept.items, QStringLiteral("RELIANCE")));
    EXPECT_TRUE(kept.undoStack.isEmpty());
    EXPECT_TRUE(kept.redoStack.isEmpty()) << "no redo of a delete the server never undid";
    EXPECT_EQ(postsOf(relianceId), 2); // the seed and the undo

    // With the failure dismissed a second undo is tried. Its message shows that the history is
    // empty for the event handler too, not just in the state's list.
    dismissFailure();
    bloc->add(UndoActionEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().errorMessage == QStringLiteral("No actions to undo"); }));
}

// A delete the server refuses brings the row back where it was, and off the undo history.
TEST_F(WatchlistSymbolRefusalTest, ARefusedDeleteBringsTheRowBackWhereItWas) {
    const QList<MarketItem> before = loaded()->items;
    // The lambda deduces its return type from its return statements, which must agree; that is why
    // -1 is written as a qsizetype. It stands for not found and is caught by the assertion below.
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < before.size(); ++i)
            if (before[i].symbol == u"RELIANCE")
                return i;
        return qsizetype(-1);
    }();
    ASSERT_GE(at, 0);

    server().script(QStringLiteral("DELETE"), symbolsPath,
                    SandboxReply::error(500, QStringLiteral("The watchlist is being copied; try again.")), 1);
    bloc->add(DeleteMarketItemEvent{before[at].id});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("The watchlist is being copied; try again.")); }));
    const MarketWatchData& kept = bloc->state().data;
    // The size is asserted first, so that indexing with `at` is in range. Same size and same
    // symbol at the same index together mean the row came back in its place and not at the end or
    // twice.
    ASSERT_EQ(kept.items.size(), before.size());
    EXPECT_EQ(kept.items[at].symbol, QStringLiteral("RELIANCE"));
    EXPECT_TRUE(kept.undoStack.isEmpty());
    // The holder's record of deleted rows must let go of the key as well; the reload at the end
    // then shows the row with the server's list behind it.
    EXPECT_FALSE(bloc->deletedRowKeys().contains(market_keys::rowKey(before[at].exchange, before[at].symbol)));
    EXPECT_TRUE(shows(stores.persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>()),
                      QStringLiteral("RELIANCE")));
    dismissFailure();
    load();
    EXPECT_TRUE(shows(loaded()->items, QStringLiteral("RELIANCE"))) << "the server still holds it";
}

// A refusal that comes while a load waits for the symbol image index is not undone by the rows
// that load built before it.
TEST_F(WatchlistSymbolRefusalTest, ARefusalDuringALoadStaysWhenTheLoadEnds) {
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    QStringList picked;
    for (const MarketItem& row : loaded()->items)
        if (row.exchange == u"NSE")
            picked.append(row.symbol);
    QString added;
    for (const SymbolSetting& s : loaded()->exchangeSymbols)
        if (!picked.contains(s.symbol) && added.isEmpty())
            added = s.symbol;
    ASSERT_FALSE(added.isEmpty());
    const qint64 addedId = symbolIdOf(added.toLatin1().constData());

    // With the manual clock a delayed reply is held until the test moves the clock, so the refusal
    // can be placed exactly between the start and the end of a load.
    server().setManualReplyClock(true);
    SandboxReply slow = SandboxReply::error(400, QStringLiteral("Unknown symbol."));
    slow.delayMs = 1000;
    // Two refusals are scripted: one for the addition itself and one for the same addition sent
    // again by the load, which finds it still pending because the first answer is being held.
    server().script(QStringLiteral("POST"), symbolsPath, slow, 2);
    bloc->add(FilterBySymbolsEvent{picked + QStringList{added}});
    ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; }));
    bloc->add(ClearFiltersEvent{});

    // Both flags are set before the load event. `imagesAsked` is still true from the load in
    // SetUp, and left so it would let the wait below pass before this load reached the image
    // index.
    imagesReady = false;
    imagesAsked = false;
    const int generation = bloc->loadGeneration();
    bloc->add(LoadMarketItemsEvent{});
    ASSERT_TRUE(waitUntil([&] { return imagesAsked && server().heldReplies() == 2; }))
        << "the load sends the addition it still holds as pending";
    // Both held replies have a delay of 1000 ms, so one step of the same length makes both due.
    // The load is still waiting for the images at this moment, with rows built while the addition
    // was pending.
    server().advanceReplyClock(1000);
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Unknown symbol.")); }));
    server().setManualReplyClock(false);
    // Released only after the refusal is seen. The other way round the load could end first and
    // the test would no longer cover rows older than the refusal.
    imagesReady = true;
    ASSERT_TRUE(waitUntil([&] { return bloc->loadGeneration() > generation; }));
    for (int spin = 0; spin < 100; ++spin)
        QCoreApplication::processEvents();
    EXPECT_FALSE(shows(bloc->state().data.items, added));
    EXPECT_FALSE(shows(stores.persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>()), added));
    // The end of the load may have replaced the failure with a loaded state or left it on screen.
    // Either is accepted; the rows were checked above without regard to the status.
    if (bloc->state().status == LoadStatus::failure)
        dismissFailure();
    load();
    EXPECT_FALSE(shows(loaded()->items, added)) << "nor does the next load bring it back";
    EXPECT_FALSE(shows(stores.persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>()), added));
    EXPECT_FALSE(stores.persistence->pendingAdds().contains(market_keys::rowKey(QStringLiteral("NSE"), added)));
    EXPECT_EQ(postsOf(addedId), 2) << "the refused addition is not sent again";
}

// A symbol taken off the All tab in the symbol picker that the server refuses to remove comes
// back at once where it was.
TEST_F(WatchlistSymbolRefusalTest, ARefusedRemovalInThePickerBringsTheRowBackWhereItWas) {
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    const QList<MarketItem> before = loaded()->items;
    // The position is taken among all rows of the tab, while `kept` gathers only the NSE symbols,
    // since the picker is open for that exchange. RELIANCE missing from `kept` is what asks for
    // its removal.
    qsizetype at = -1;
    QStringList kept;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i].symbol == u"RELIANCE")
            at = i;
        else if (before[i].exchange == u"NSE")
            kept.append(before[i].symbol);
    }
    ASSERT_GE(at, 0);

    server().script(QStringLiteral("DELETE"), symbolsPath,
                    SandboxReply::error(500, QStringLiteral("The watchlist is being copied; try again.")), 1);
    bloc->add(FilterBySymbolsEvent{kept});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("The watchlist is being copied; try again.")); }));
    const MarketWatchData& shown = bloc->state().data;
    ASSERT_EQ(shown.items.size(), before.size());
    EXPECT_EQ(shown.items[at].symbol, QStringLiteral("RELIANCE"));
    // The NSE filter is still on, so the row has to be back in the filtered rows too, not just in
    // the full list.
    EXPECT_TRUE(shows(shown.filteredItems, QStringLiteral("RELIANCE")));
    EXPECT_TRUE(shows(stores.persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>()),
                      QStringLiteral("RELIANCE")));
    dismissFailure();
    bloc->add(ClearFiltersEvent{});
    load();
    EXPECT_TRUE(shows(loaded()->items, QStringLiteral("RELIANCE"))) << "the server still holds it";

    // The same on a named tab: the row comes back first, where it was.
    const auto created = runTask(stores.remote->createWatchlist(QStringLiteral("Swing")));
    ASSERT_TRUE(created && created->isOk());
    const QString swing = created->value().id;
    ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(swing, symbolIdOf("RELIANCE"), 1))->isOk());
    ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(swing, symbolIdOf("NIFTY"), 2))->isOk());
    bloc->add(SelectWatchlistFilterEvent{0, swing});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->filteredItems.size() == 2; }));
    ASSERT_EQ(loaded()->filteredItems.first().symbol, QStringLiteral("RELIANCE"));
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    const QString swingPath = QStringLiteral("/api/v1/users/me/watchlists/") + swing + QStringLiteral("/symbols");
    server().script(QStringLiteral("DELETE"), swingPath,
                    SandboxReply::error(500, QStringLiteral("The watchlist is being copied; try again.")), 1);
    // Only NIFTY stays chosen, so this asks for the removal of RELIANCE, a DELETE on the named
    // list's own path.
    bloc->add(FilterBySymbolsEvent{{QStringLiteral("NIFTY")}});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("The watchlist is being copied; try again.")); }));
    ASSERT_EQ(bloc->state().data.filteredItems.size(), 2);
    EXPECT_EQ(bloc->state().data.filteredItems.first().symbol, QStringLiteral("RELIANCE"));
    // A named tab's stored rows are kept under its watchlist id, apart from the All tab's cache
    // checked above.
    const QList<MarketItem> stored = stores.persistence->loadWatchlistItemsForKey(swing).value_or(QList<MarketItem>());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.first().symbol, QStringLiteral("RELIANCE"));
}

// On a named tab the refused symbol leaves the tab and its stored rows, so the tab's next read
// from the server, which keeps the rows kept here, does not bring it back.
TEST_F(WatchlistSymbolRefusalTest, ARefusedAdditionLeavesANamedTabAlsoWhenTheTabIsReadAgain) {
    const auto created = runTask(stores.remote->createWatchlist(QStringLiteral("Swing")));
    ASSERT_TRUE(created && created->isOk());
    const QString swing = created->value().id;
    ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(swing, symbolIdOf("RELIANCE"), 1))->isOk());
    const QString swingPath = QStringLiteral("/api/v1/users/me/watchlists/") + swing + QStringLiteral("/symbols");
    // A tab chosen, shown once its read from the server brought `symbol`.
    const auto choose = [&](int index, std::optional<QString> id, const QString& symbol) {
        bloc->add(SelectWatchlistFilterEvent{index, id});
        ASSERT_TRUE(waitUntil(
            [&] { return loaded() && loaded()->selectedWatchlistId == id && shows(loaded()->filteredItems, symbol); }));
    };
    choose(0, swing, QStringLiteral("RELIANCE"));
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    QString added;
    // RELIANCE and NIFTY are passed over because the test uses both as rows the server really
    // holds; the refused symbol must be told apart from them.
    for (const SymbolSetting& s : loaded()->exchangeSymbols)
        if (s.symbol != u"RELIANCE" && s.symbol != u"NIFTY" && added.isEmpty())
            added = s.symbol;
    ASSERT_FALSE(added.isEmpty());

    server().script(QStringLiteral("POST"), swingPath, SandboxReply::error(400, QStringLiteral("Unknown symbol.")), 1);
    bloc->add(FilterBySymbolsEvent{{QStringLiteral("RELIANCE"), added}});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Unknown symbol.")); }));
    const MarketWatchData& kept = bloc->state().data;
    EXPECT_FALSE(shows(kept.filteredItems, added));
    // The rows kept for the tab are found under its index, 0 here, and are separate from the
    // filtered rows on screen. Switching tabs would bring the symbol back from there if it stayed.
    EXPECT_FALSE(shows(kept.watchlistData.value(0), added));
    EXPECT_TRUE(shows(kept.filteredItems, QStringLiteral("RELIANCE")));
    EXPECT_FALSE(shows(stores.persistence->loadWatchlistItemsForKey(swing).value_or(QList<MarketItem>()), added));

    dismissFailure();
    choose(-1, std::nullopt, QStringLiteral("RELIANCE"));
    // NIFTY is put on the server while the tab is not shown. Its appearance when the tab is chosen
    // again can then only come from a new read, so the check after it is not made on old rows.
    ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(swing, symbolIdOf("NIFTY"), 2))->isOk());
    choose(0, swing, QStringLiteral("NIFTY"));
    EXPECT_FALSE(shows(loaded()->filteredItems, added)) << "the tab shows what the server holds";
    EXPECT_TRUE(shows(loaded()->filteredItems, QStringLiteral("RELIANCE")));

    // A refusal that comes once the tab was left takes the row out of what is kept of the tab too.
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    QString later;
    // Passes over `added` as well, so that this part cannot succeed or fail on what the first
    // refusal left behind.
    for (const SymbolSetting& s : loaded()->exchangeSymbols)
        if (s.symbol != u"RELIANCE" && s.symbol != u"NIFTY" && s.symbol != added && later.isEmpty())
            later = s.symbol;
    ASSERT_FALSE(later.isEmpty());
    server().setManualReplyClock(true);
    SandboxReply slow = SandboxReply::error(400, QStringLiteral("Unknown symbol."));
    slow.delayMs = 1000;
    server().script(QStringLiteral("POST"), swingPath, slow, 1);
    bloc->add(FilterBySymbolsEvent{{QStringLiteral("RELIANCE"), QStringLiteral("NIFTY"), later}});
    // The POST must have reached the sandbox before the tab is left. Its answer is then held over
    // the switch and arrives with the All tab on screen.
    ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; }));
    choose(-1, std::nullopt, QStringLiteral("RELIANCE"));
    server().advanceReplyClock(1000);
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Unknown symbol.")); }));
    server().setManualReplyClock(false);
    dismissFailure();
    choose(0, swing, QStringLiteral("NIFTY"));
    EXPECT_FALSE(shows(loaded()->filteredItems, later));
    EXPECT_FALSE(shows(stores.persistence->loadWatchlistItemsForKey(swing).value_or(QList<MarketItem>()), later));
}

// The order of a tab as rows on screen, in the stored rows and on the server.
class WatchlistOrderTest : public WatchlistSymbolRefusalTest {
protected:
    static QStringList symbolsOf(const QList<MarketItem>& rows) {
        QStringList out;
        for (const MarketItem& row : rows)
            out.append(row.symbol);
        return out;
    }
    static QString idOf(const QList<MarketItem>& rows, const QString& symbol) {
        for (const MarketItem& row : rows)
            if (row.symbol == symbol)
                return row.id;
        return {};
    }
    static QStringList idsOf(const QList<MarketItem>& rows) {
        QStringList out;
        for (const MarketItem& row : rows)
            out.append(row.id);
        return out;
    }
    // Reads the order with a new request past the holder and its stores. A failed read gives a
    // list with the one word "unread", which equals no expected order, so a wait tries again and a
    // comparison fails with a readable value.
    QStringList serverOrder(const QString& watchlistId) {
        const auto listed = runTask(stores.remote->listWatchlistSymbols(watchlistId));
        return listed && listed->isOk() ? symbolsOf(listed->value()) : QStringList{QStringLiteral("unread")};
    }
    // A named tab holding RELIANCE then NIFTY on the server, chosen.
    QString namedTab() {
        const auto created = runTask(stores.remote->createWatchlist(QStringLiteral("Swing")));
        if (!created || !created->isOk())
            return {};
        const QString id = created->value().id;
        runTask(stores.remote->addWatchlistSymbol(id, symbolIdOf("RELIANCE"), 1));
        runTask(stores.remote->addWatchlistSymbol(id, symbolIdOf("NIFTY"), 2));
        choose(0, id);
        return id;
    }
    // For a named tab the wait also asks for exactly two rows, so it fits only tabs filled by
    // namedTab(). The test with three rows sends its selection events itself.
    void choose(int index, std::optional<QString> id) {
        bloc->add(SelectWatchlistFilterEvent{index, id});
        ASSERT_TRUE(waitUntil([&] {
            return loaded() && loaded()->selectedWatchlistId == id &&
                   (index < 0 || loaded()->filteredItems.size() == 2);
        }));
    }
    // Counts from the start of the test, not from the last move, so the expected numbers add up
    // over several moves.
    int patchesTo(const QString& path) {
        int count = 0;
        for (const SandboxRequest& r : server().captured(path))
            count += r.method == u"PATCH";
        return count;
    }
    // Drags the row of `symbol` to the top of the tab shown.
    void moveToTop(const QString& symbol) {
        const QList<MarketItem>& rows = loaded()->filteredItems;
        bloc->add(ReorderMarketItemsEvent{idOf(rows, symbol), QStringLiteral("__top__"), false, std::nullopt,
                                          idsOf(rows), 0});
    }
};

// A move of a named tab's rows that the server refuses puts them back as they were, on screen, in
// the stored rows and when the tab is read again.
TEST_F(WatchlistOrderTest, ARefusedMoveOnANamedTabPutsTheRowsBack) {
    const QString swing = namedTab();
    ASSERT_FALSE(swing.isEmpty());
    const QString swingPath = QStringLiteral("/api/v1/users/me/watchlists/") + swing + QStringLiteral("/symbols");
    const QStringList before{QStringLiteral("RELIANCE"), QStringLiteral("NIFTY")};
    ASSERT_EQ(symbolsOf(loaded()->filteredItems), before);

    // A move sends one PATCH for each row, so two rows need two refusals; with one, the server
    // would take half of the move.
    server().script(QStringLiteral("PATCH"), swingPath,
                    SandboxReply::error(403, QStringLiteral("Watchlists are read-only today.")), 2);
    moveToTop(QStringLiteral("NIFTY"));
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Watchlists are read-only today.")); }));
    // The first refusal already shows the failure while the second PATCH may be on its way. The
    // test waits for it and lets the event loop run, so that a second rollback which spoiled the
    // order would be seen.
    ASSERT_TRUE(waitUntil([&] { return patchesTo(swingPath) == 2; }));
    for (int spin = 0; spin < 50; ++spin)
        QCoreApplication::processEvents();
    EXPECT_EQ(symbolsOf(bloc->state().data.filteredItems), before);
    EXPECT_EQ(symbolsOf(bloc->state().data.watchlistData.value(0)), before);
    EXPECT_EQ(symbolsOf(stores.persistence->loadWatchlistItemsForKey(swing).value_or(QList<MarketItem>())), before);
    EXPECT_EQ(serverOrder(swing), before);

    dismissFailure();
    choose(-1, std::nullopt);
    choose(0, swing);
    EXPECT_EQ(symbolsOf(loaded()->filteredItems), before) << "the tab read again shows what the server holds";

    // A move the server takes stays.
    moveToTop(QStringLiteral("NIFTY"));
    const QStringList after{QStringLiteral("NIFTY"), QStringLiteral("RELIANCE")};
    // Asks the server again on each try until both new sequences are in. The server may have the
    // order before the holder has read the answers, hence the second wait.
    ASSERT_TRUE(waitUntil([&] { return serverOrder(swing) == after; }));
    // Every answer read, so the move is known to be taken.
    ASSERT_TRUE(
        waitUntil([&] { return test::accessManager(layer().network()).findChildren<QNetworkReply*>().isEmpty(); }));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(symbolsOf(loaded()->filteredItems), after);

    // The next refused move goes back to the order the server took, not to an older one.
    server().script(QStringLiteral("PATCH"), swingPath,
                    SandboxReply::error(403, QStringLiteral("Watchlists are read-only today.")), 2);
    moveToTop(QStringLiteral("RELIANCE"));
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Watchlists are read-only today.")); }));
    // Six in all: two refused, two taken and two refused again.
    ASSERT_TRUE(waitUntil([&] { return patchesTo(swingPath) == 6; }));
    EXPECT_EQ(symbolsOf(bloc->state().data.filteredItems), after);
    EXPECT_EQ(serverOrder(swing), after);
}

// On the All tab the order before the move comes back, also in the order the next load applies.
TEST_F(WatchlistOrderTest, ARefusedMoveOnTheAllTabPutsTheRowsBackAlsoForTheNextLoad) {
    // A second symbol at sequence 2 on the personal list gives the move something to change. The
    // load brings it onto the tab.
    ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(personalId, symbolIdOf("NIFTY"), 2))->isOk());
    load();
    const QStringList before = symbolsOf(loaded()->items);
    ASSERT_GE(before.size(), 2);
    // If NIFTY were already first, moving it to the top would change nothing and the order would
    // match without any rollback.
    ASSERT_NE(before.first(), QStringLiteral("NIFTY"));

    // No number of replies is given, so the refusal holds for the PATCHes that follow, however
    // many rows the All tab has. The wait below asks for at least two for the same reason.
    server().script(QStringLiteral("PATCH"), symbolsPath,
                    SandboxReply::error(403, QStringLiteral("Watchlists are read-only today.")));
    moveToTop(QStringLiteral("NIFTY"));
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Watchlists are read-only today.")); }));
    ASSERT_TRUE(waitUntil([&] { return patchesTo(symbolsPath) >= 2; }));
    for (int spin = 0; spin < 50; ++spin)
        QCoreApplication::processEvents();
    EXPECT_EQ(symbolsOf(bloc->state().data.items), before);
    EXPECT_EQ(symbolsOf(stores.persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>())), before);

    dismissFailure();
    // A load puts the rows in the order the holder has stored. If only the screen had been rolled
    // back, the refused order would return here.
    load();
    EXPECT_EQ(symbolsOf(loaded()->items), before);
}

// A move the server takes in part (one row's sequence refused, the others' taken) leaves the tab
// in the order the server holds, on screen, in the stored rows and when the tab is read again.
TEST_F(WatchlistOrderTest, AMoveRefusedInPartShowsTheOrderTheServerHolds) {
    const auto created = runTask(stores.remote->createWatchlist(QStringLiteral("Swing")));
    ASSERT_TRUE(created && created->isOk());
    const QString swing = created->value().id;
    for (const auto& [symbol, sequence] : {std::pair{"RELIANCE", 1}, std::pair{"NIFTY", 2}, std::pair{"TCS", 3}})
        ASSERT_TRUE(runTask(stores.remote->addWatchlistSymbol(swing, symbolIdOf(symbol), sequence))->isOk());
    bloc->add(SelectWatchlistFilterEvent{0, swing});
    ASSERT_TRUE(waitUntil([&] {
        return loaded() && loaded()->selectedWatchlistId == std::optional(swing) && loaded()->filteredItems.size() == 3;
    }));
    const QString swingPath = QStringLiteral("/api/v1/users/me/watchlists/") + swing + QStringLiteral("/symbols");
    // The list stands in parentheses because the preprocessor would otherwise take the commas
    // inside the braces as separators between macro arguments.
    ASSERT_EQ(symbolsOf(loaded()->filteredItems),
              (QStringList{QStringLiteral("RELIANCE"), QStringLiteral("NIFTY"), QStringLiteral("TCS")}));

    // RELIANCE to the bottom: NIFTY's new sequence is refused, TCS's and RELIANCE's are taken.
    server().script(QStringLiteral("PATCH"), swingPath,
                    SandboxReply::error(403, QStringLiteral("Watchlists are read-only today.")), 1);
    // RELIANCE is dropped after TCS, the last row, so its new place is 2 counted from 0. Wanted is
    // NIFTY, TCS, RELIANCE.
    const QList<MarketItem> rows = loaded()->filteredItems;
    bloc->add(ReorderMarketItemsEvent{idOf(rows, QStringLiteral("RELIANCE")), idOf(rows, QStringLiteral("TCS")), true,
                                      std::nullopt, idsOf(rows), 2});
    ASSERT_TRUE(waitUntil([&] { return refusedWith(QStringLiteral("Watchlists are read-only today.")); }));
    ASSERT_TRUE(waitUntil([&] { return patchesTo(swingPath) == 3; }));
    // Read from the server and not written out: NIFTY keeps its old sequence 2 while the other two
    // change, so where it ends up depends on the server. Read only after all three PATCHes, when
    // the order no longer changes.
    const QStringList held = serverOrder(swing);
    ASSERT_NE(held, (QStringList{QStringLiteral("RELIANCE"), QStringLiteral("NIFTY"), QStringLiteral("TCS")}))
        << "the server keeps the sequences it took";
    // Neither the old order nor the wanted one has to be right here, so the holder has to learn
    // the server's. That may come after the refusal is shown, hence a wait and not a plain
    // comparison.
    ASSERT_TRUE(waitUntil([&] { return symbolsOf(bloc->state().data.filteredItems) == held; }));
    EXPECT_EQ(symbolsOf(bloc->state().data.watchlistData.value(0)), held);
    EXPECT_EQ(symbolsOf(stores.persistence->loadWatchlistItemsForKey(swing).value_or(QList<MarketItem>())), held);

    dismissFailure();
    bloc->add(SelectWatchlistFilterEvent{-1, std::nullopt});
    // The tab is really left before it is chosen again; otherwise the wait for its id and three
    // rows would pass on the rows still shown.
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->selectedWatchlistId; }));
    bloc->add(SelectWatchlistFilterEvent{0, swing});
    ASSERT_TRUE(waitUntil([&] {
        return loaded() && loaded()->selectedWatchlistId == std::optional(swing) && loaded()->filteredItems.size() == 3;
    }));
    EXPECT_EQ(symbolsOf(loaded()->filteredItems), held);
}

} // namespace
} // namespace brakenvale
