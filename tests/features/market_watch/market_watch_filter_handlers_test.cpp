// The market watch holder's filters: the exchange choice that loads the exchange's symbols and
// prunes its rows (latest choice wins), the symbol selection that adds and removes the chosen
// exchange's rows and tells the server, the option type and expiry, the binary exchange's role
// rule; and the editing and layout events of a holder without row sources.
#include "core/state/shared_outcome.h"
#include "core/utils/date_formatter.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_enrich.h"
#include "features/market_watch/domain/market_rows_page_reader.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "tests/features/market_watch/market_rows_for_test.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/zone_for_test.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using namespace market_watch_test;
using test::GatedWatchlistRepository;
using test::waitUntil;

// The id joins exchange and symbol, so NSE and ACC give NSE_ACC, the form in which the layout
// events of the last test name their rows. Equal arguments give equal ids, which makes the
// repeated TCS row in the default rows test a real duplicate.
MarketItem filterRow(const char* exchange, const char* symbol, qint64 symbolId) {
    MarketItem row;
    row.exchange = QString::fromLatin1(exchange);
    row.symbol = QString::fromLatin1(symbol);
    row.title = row.symbol;
    row.id = row.exchange + u'_' + row.symbol;
    row.symbolId = symbolId;
    row.lotSize = 1;
    return row;
}

// Keeps the order of the list, so a comparison with the result checks the order as well as the
// names.
QStringList settingSymbols(const QList<SymbolSetting>& settings) {
    QStringList out;
    for (const SymbolSetting& s : settings)
        out.append(s.symbol);
    return out;
}

// One page read of the market rows source, answered by the test.
struct PageCall {
    int page = 0;
    std::optional<bool> flag;
    QString exchangeId;
    // Shared, because PageCall is copied: the copy in the calls list, the one nextCall returns and
    // the one inside the suspended read all have to settle or await the same outcome.
    std::shared_ptr<SharedOutcome<std::optional<Result<MarketRowsPage>>>> gate =
        std::make_shared<SharedOutcome<std::optional<Result<MarketRowsPage>>>>();
    // Sets nothing but the rows, so the reply does not announce a further page and the holder ends
    // its read there.
    void answer(QList<MarketItem> rows) const { gate->settle(Result<MarketRowsPage>(MarketRowsPage{std::move(rows)})); }
    // A page whose reply says more pages follow.
    void answerMore(QList<MarketItem> rows) const {
        // The rows are moved into the page first, so the count is taken from page.items; the
        // parameter can no longer be relied on for its size.
        MarketRowsPage page{std::move(rows)};
        page.serverCount = int(page.items.size());
        page.nextPage = true;
        gate->settle(Result<MarketRowsPage>(std::move(page)));
    }
    void fail() const { gate->settle(Result<MarketRowsPage>(Failure(FailureKind::server, QStringLiteral("down")))); }
};

// Runs a real holder on faked sources. An event makes the holder call the pages source, which
// notes the request and suspends; the test fetches that request with nextCall, answers it, and
// waits until the state shows the result. Because the test decides when a reply arrives, it can
// check the loading state in between and let replies overtake one another.
class MarketWatchFilterHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo.listAnswer =
            Result<QList<Watchlist>>(QList<Watchlist>{Watchlist{QStringLiteral("55"), QStringLiteral("All")}});
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        // The stores are built before the holder, so the callback has to cope with a null bloc. It
        // looks the state up at the time of the call and therefore follows later changes.
        stores = std::make_unique<test::MarketWatchLocalRows>(
            repo, [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; });
        MarketWatchBloc::Options options;
        // Reads the member on each call, so a test can switch the role halfway through without
        // building a new holder.
        options.sessionRole = [this] { return role; };
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, options);
        MarketWatchBloc::RowSources sources = stores->rowSources();
        auto calls = this->calls;
        // A coroutine lambda's captures live in the lambda object, not in the coroutine frame. The
        // captured list is therefore used before the wait, and what follows the wait touches
        // locals alone. The parameters are taken by value for the same reason: they must outlive
        // the suspension.
        sources.pages = [calls](int page, std::optional<bool> flag,
                                QString exchangeId) -> QCoro::Task<Result<MarketRowsPage>> {
            PageCall call{page, flag, exchangeId};
            // Noted before the wait begins; otherwise the test could not find the request it has
            // to answer.
            calls->append(call);
            auto waiting = SharedOutcome<std::optional<Result<MarketRowsPage>>>::wait(call.gate);
            const std::optional<Result<MarketRowsPage>> answer = co_await waiting;
            // The dereference relies on the gate being settled with a value, which answer,
            // answerMore and fail do.
            co_return Result<MarketRowsPage>(*answer);
        };
        sources.binarySymbols = [this](int page, int pageSize) { return binaryPage(page, pageSize); };
        bloc->attachRowSources(sources);
        MarketWatchData state;
        // The ids matter: a page read names its exchange by this number as text, so the tests
        // expect "1" for NSE and "2" for MCX.
        state.tradeExchanges = {{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}, {7, QStringLiteral("BINARY")}};
        // OLD is the row that pruning NSE is expected to drop, and GOLD belongs to another
        // exchange, so it shows whether pruning reached too far.
        state.items = {filterRow("NSE", "ACC", 1), filterRow("NSE", "OLD", 2), filterRow("MCX", "GOLD", 21)};
        state.filteredItems = state.items;
        // Set in advance so that a test can tell a type that was cleared from one that was kept.
        state.selectedType = QStringLiteral("CALL");
        show(state);
    }
    void TearDown() override {
        // The holder goes first because it works through row sources made by the stores. Its
        // callbacks also read fixture members declared after it, such as role and binaryPages,
        // which would be destroyed before it if this were left to member order.
        bloc.reset();
        stores.reset();
    }
    // Goes in as an event like a user's action. It has taken effect when add returns, and the
    // tests rely on that by reading the state on the next line.
    void show(const MarketWatchData& state) { bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)}); }
    // Points into the holder's present state and can be null, so tests look it up again after an
    // event and copy the value when they need to compare before and after.
    const MarketWatchData* loaded() const { return plainLoadedStateOf(bloc->state()); }
    // The next unanswered call, once it has been made.
    std::optional<PageCall> nextCall(int index) {
        // The index counts requests from zero over the whole test, so index 1 needs two requests
        // to have been made. A timeout gives an empty optional, which the callers assert on
        // instead of reading past the end of the list.
        if (!waitUntil([&] { return calls->size() > index; }, std::chrono::seconds(2)))
            return std::nullopt;
        return calls->at(index);
    }

    // The binary symbols use case: the scripted pages in order, none while it is not registered.
    using BinaryPage = MarketWatchBloc::RowSources::BinarySymbolsPage;
    QCoro::Task<std::optional<Result<BinaryPage>>> binaryPage(int page, int pageSize) {
        // Noted before the registration check, so a use case that is not registered still counts
        // as one call. The "not registered" case expects exactly that.
        binaryCalls.append({page, pageSize});
        if (!binaryRegistered)
            co_return std::nullopt;
        // Once the script has run out the reply is a successful empty page, not a failure.
        if (binaryPages.isEmpty())
            co_return Result<BinaryPage>(BinaryPage{});
        co_return binaryPages.takeFirst();
    }

    GatedWatchlistRepository repo;
    std::unique_ptr<test::MarketWatchLocalRows> stores;
    FakePriceConnection connection;
    FakeMarketData marketData;
    std::unique_ptr<MarketWatchBloc> bloc;
    std::shared_ptr<QList<PageCall>> calls = std::make_shared<QList<PageCall>>();
    std::optional<QString> role = QStringLiteral("client");
    bool binaryRegistered = true;
    QList<Result<BinaryPage>> binaryPages;
    QList<std::pair<int, int>> binaryCalls;
};

TEST_F(MarketWatchFilterHandlersTest, AnExchangeOnTheAllTabLoadsItsOpenSymbolsAndPrunesOnlyItsRows) {
    // The name is trimmed for display but keeps its case, while the lookup ignores case: " nse "
    // is shown as "nse" and still finds NSE with id 1.
    bloc->add(FilterByExchangeEvent{QStringLiteral(" nse "), std::nullopt});
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loaded()->selectedExchange, QStringLiteral("nse"));
    EXPECT_TRUE(loaded()->exchangeSymbolsLoading);
    EXPECT_FALSE(loaded()->selectedType.has_value()); // not an option exchange
    const std::optional<PageCall> first = nextCall(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->exchangeId, QStringLiteral("1"));
    // The flag stays unset for an exchange's symbols; the read of the default rows sends true
    // instead.
    EXPECT_FALSE(first->flag.has_value());
    first->answerMore({filterRow("NSE", "ACC", 1), filterRow("NSE", "INFY", 3)});
    const std::optional<PageCall> second = nextCall(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->page, 2);
    second->answer({}); // no records: the list is complete
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
    EXPECT_EQ(settingSymbols(loaded()->exchangeSymbols), (QStringList{"ACC", "INFY"}));
    // A row of the exchange that is no longer open leaves; other exchanges' rows stay shown.
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"ACC", "GOLD"}));
    EXPECT_EQ(rowSymbols(loaded()->filteredItems), (QStringList{"ACC", "GOLD"}));
    // The pruned rows must reach the stored copy of the All tab too, or the dropped row would be
    // back when that copy is read.
    EXPECT_EQ(rowSymbols(*stores->persistence->readAllTabWatchlistCache()), (QStringList{"ACC", "GOLD"}));
}

TEST_F(MarketWatchFilterHandlersTest, AnOlderExchangesReplyEmitsNothingInEitherOrderInALoop) {
    // Odd rounds answer the outdated NSE read before MCX, even rounds answer it after MCX has
    // finished, so both orders are run ten times.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Requests pile up over the rounds, three in each, so round 2 starts at index 6.
        const int base = int(calls->size());
        bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
        // Added before the first read is answered, so both reads are waiting at the same time and
        // the NSE one is already outdated.
        bloc->add(FilterByExchangeEvent{QStringLiteral("MCX"), std::nullopt});
        const std::optional<PageCall> nse = nextCall(base);
        const std::optional<PageCall> mcx = nextCall(base + 1);
        ASSERT_TRUE(nse && mcx);
        if (round % 2)
            nse->answer({filterRow("NSE", "ACC", 1)});
        mcx->answerMore({filterRow("MCX", "GOLD", 21), filterRow("MCX", "SILVER", 22)});
        const std::optional<PageCall> more = nextCall(base + 2);
        ASSERT_TRUE(more);
        EXPECT_EQ(more->exchangeId, QStringLiteral("2")); // the stale read stopped after its wait
        more->answer({});
        if (!(round % 2))
            nse->answer({filterRow("NSE", "ACC", 1)});
        ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
        // Gives a late NSE reply a turn of the event loop, so that an unwanted request or state
        // change would show in the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(int(calls->size()), base + 3);
        EXPECT_EQ(loaded()->selectedExchange, QStringLiteral("MCX"));
        EXPECT_EQ(settingSymbols(loaded()->exchangeSymbols), (QStringList{"GOLD", "SILVER"}));
        EXPECT_TRUE(rowSymbols(loaded()->items).contains(QStringLiteral("OLD"))); // NSE was never pruned
    }
}

// An exchange's symbols keep the day their rows expire on, east and west of UTC alike: the
// expiry filter and a placeholder row read that day back from the symbol record.
TEST_F(MarketWatchFilterHandlersTest, AnExchangesSymbolsKeepTheirExpiryDayInEveryZone) {
    int round = 0;
    // Midnight UTC on 31 January is 16:00 on the 30th in Los Angeles and 14:00 on the 31st on
    // Kiritimati. A plain conversion to local time would therefore give 30/01/27 in Los Angeles, a
    // day early.
    for (const char* zone : {"UTC", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        SCOPED_TRACE(zone);
        // Named so that it lives until the end of the round; an unnamed temporary would be gone
        // before the next statement.
        const test::ZoneForTest inZone{QByteArray(zone)};
        const int base = int(calls->size());
        // Goes MCX, NSE, MCX, so a round does not choose the exchange that is already chosen.
        const bool mcx = round++ % 2 == 0;
        bloc->add(FilterByExchangeEvent{QString::fromLatin1(mcx ? "MCX" : "NSE"), std::nullopt});
        const std::optional<PageCall> call = nextCall(base);
        ASSERT_TRUE(call);
        QJsonObject record = jsonObject(mcx ? R"({"id":21,"symbol_id":21,"symbol":"GOLD","exchange_name":"MCX"})"
                                            : R"({"id":1,"symbol_id":1,"symbol":"ACC","exchange_name":"NSE"})");
        record.insert(QStringLiteral("expiry_date"), QStringLiteral("2027-01-31T00:00:00Z"));
        // The date passes from the admin record to a row, from the row to the holder's symbol
        // list, and from there back to a date below. A shift at one of these steps shows up as a
        // wrong day.
        call->answer({marketItemFromAdminSymbol(record, 0, QDateTime(QDate(2027, 1, 3), QTime(10, 0)))});
        ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
        ASSERT_EQ(loaded()->exchangeSymbols.size(), 1);
        const std::optional<QDateTime> expiry =
            market_rows_enrich::expiryFromExchangeSymbol(loaded()->exchangeSymbols.first());
        ASSERT_TRUE(expiry.has_value());
        EXPECT_EQ(DateFormatter::formatToShortDate(*expiry), QStringLiteral("31/01/27"));
    }
}

TEST_F(MarketWatchFilterHandlersTest, ExchangeChoicesWithoutARequestOrWithAFailure) {
    // Not a trade exchange: nothing to ask for, an empty list that is not loading.
    bloc->add(FilterByExchangeEvent{QStringLiteral("BSE"), std::nullopt});
    // A turn of the event loop gives a request the chance to appear before the list is checked to
    // be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls->isEmpty());
    EXPECT_TRUE(loaded()->exchangeSymbols.isEmpty());
    EXPECT_FALSE(loaded()->exchangeSymbolsLoading);

    // Symbols at hand (the depth dialog's): no request, pruned at once.
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), QList<SymbolSetting>{SymbolSetting{.symbol = "OLD"}}});
    EXPECT_TRUE(calls->isEmpty());
    // OLD is now the one listed NSE symbol, so this time ACC leaves. GOLD stays because it is an
    // MCX row.
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"OLD", "GOLD"}));

    // A failed read shows the list seen last, keeps the rows and says what failed.
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    // Index 0, because neither of the two choices above made a request.
    const std::optional<PageCall> failing = nextCall(0);
    ASSERT_TRUE(failing);
    failing->fail();
    // Reads the rows under a failure as well; the checks below need them while the status is
    // failure.
    const auto shown = [&] { return loadedStateForReaders(bloc->state()); };
    ASSERT_TRUE(waitUntil([&] { return shown() && !shown()->exchangeSymbolsLoading; }));
    const MarketWatchState* told = (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->errorMessage, QStringLiteral("down"));
    // The list handed over with the earlier event counts as the list seen last, so the failed read
    // falls back to OLD and does not leave the list empty.
    EXPECT_EQ(settingSymbols(shown()->exchangeSymbols), (QStringList{"OLD"}));
    EXPECT_EQ(rowSymbols(shown()->items), (QStringList{"OLD", "GOLD"}));
}

// Two behaviours kept as designed (they may be intended): an empty symbol list removes every row
// of the exchange, and clearing the exchange on the All tab replaces its rows with page 1 of the
// default rows.
TEST_F(MarketWatchFilterHandlersTest, AnEmptyListPrunesTheExchangeAndClearingBringsTheDefaultRows) {
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    std::optional<PageCall> read = nextCall(0);
    ASSERT_TRUE(read);
    read->answer({});
    ASSERT_TRUE(waitUntil([&] { return !loaded()->exchangeSymbolsLoading; }));
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"GOLD"}));

    bloc->add(FilterByExchangeEvent{std::nullopt, std::nullopt});
    EXPECT_TRUE(loaded()->isLoadingMore);
    EXPECT_FALSE(loaded()->selectedExchange.has_value());
    read = nextCall(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->page, 1);
    // The flag set to true together with an empty exchange id is what tells this read from one for
    // an exchange's symbols.
    EXPECT_EQ(read->flag, std::optional<bool>(true));
    EXPECT_TRUE(read->exchangeId.isEmpty());
    // Three rows come in and one stays: UPDOWN is a binary row, which the All tab does not show,
    // and the second TCS repeats the first. GOLD is gone as well, since this page replaces the
    // rows and is not added to them.
    read->answer({filterRow("NSE", "TCS", 4), filterRow("BINARY", "UPDOWN", 9), filterRow("NSE", "TCS", 4)});
    ASSERT_TRUE(waitUntil([&] { return !loaded()->isLoadingMore; }));
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"TCS"}));
    EXPECT_EQ(loaded()->currentPage, 1);
    EXPECT_FALSE(loaded()->hasMoreItems);
    EXPECT_TRUE(!marketData.subscribes.isEmpty() && marketData.subscribes.last().contains(QStringLiteral("TCS")));
}

TEST_F(MarketWatchFilterHandlersTest, SymbolsOnTheAllTabAddAndRemoveTheExchangesRowsAndTellTheServer) {
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"),
                                    QList<SymbolSetting>{SymbolSetting{.symbolId = 1, .symbol = "ACC"},
                                                         SymbolSetting{.symbolId = 2, .symbol = "OLD"},
                                                         SymbolSetting{.symbolId = 3, .symbol = "INFY"}}});
    // OLD goes, INFY comes after the last row, a symbol the exchange does not list is ignored.
    bloc->add(FilterBySymbolsEvent{{QStringLiteral(" ACC "), QStringLiteral("INFY"), QStringLiteral("NOPE")}});
    ASSERT_TRUE(loaded());
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"ACC", "GOLD", "INFY"}));
    EXPECT_EQ(loaded()->filteredItems, loaded()->items);
    // Names are stored trimmed, and NOPE stays in the selection although no row came of it.
    EXPECT_EQ(loaded()->selectedSymbols, (QStringList{"ACC", "INFY", "NOPE"}));
    // The new row takes its id from the symbol record; no page was read that could have supplied
    // it.
    EXPECT_EQ(loaded()->items.last().symbolId, std::optional<qint64>(3));
    EXPECT_EQ(rowSymbols(*stores->persistence->readAllTabWatchlistCache()), (QStringList{"ACC", "GOLD", "INFY"}));
    // The server is told after the rows have changed, hence the wait. One removal (OLD, 2) and one
    // add (INFY, 3) are expected: ACC was already there and stays, so nothing is sent for it.
    EXPECT_TRUE(waitUntil([&] {
        return repo.symbolRemovals.size() == 1 && repo.symbolRemovals.first().symbolId == 2 &&
               repo.symbolAdds.size() == 1 && repo.symbolAdds.first().symbolId == 3;
    }));
    EXPECT_TRUE(!marketData.subscribes.isEmpty() && marketData.subscribes.last().contains(QStringLiteral("INFY")));

    // Unticking every symbol of the exchange removes all its rows.
    bloc->add(FilterBySymbolsEvent{{}});
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"GOLD"}));
    // An empty selection is stored as no selection, not as an empty list.
    EXPECT_FALSE(loaded()->selectedSymbols.has_value());
}

TEST_F(MarketWatchFilterHandlersTest, ASelectionBeyondAHundredRowsIsRefusedAndChangesNothing) {
    MarketWatchData state = *loaded();
    state.items.clear();
    // The hundred rows are MCX rows while NSE is chosen, so the selection cannot free a place by
    // removing one: adding ACC would make 101.
    for (int i = 0; i < 100; ++i)
        state.items.append(filterRow("MCX", "S", 100 + i));
    // The row helper takes a plain C string, so the numbered names S0 to S99 are filled in
    // afterwards.
    for (int i = 0; i < 100; ++i)
        state.items[i].symbol = QStringLiteral("S%1").arg(i);
    state.filteredItems = state.items;
    state.selectedExchange = QStringLiteral("NSE");
    state.exchangeSymbols = {SymbolSetting{.symbolId = 1, .symbol = "ACC"}};
    show(state);
    bloc->add(FilterBySymbolsEvent{{QStringLiteral("ACC")}});
    const auto* error = (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorMessage, QStringLiteral("You can add up to 100 symbols per watchlist tab."));
    ASSERT_TRUE(error->rowsKept);
    EXPECT_EQ(error->data.items.size(), 100);
    QCoreApplication::processEvents();
    // The limit has to be checked before anything is sent or stored, so neither the server nor the
    // stored All tab may have seen the refused symbol.
    EXPECT_TRUE(repo.symbolAdds.isEmpty());
    // A stored copy that is missing and one that is empty both pass.
    EXPECT_EQ(stores->persistence->readAllTabWatchlistCache().value_or(QList<MarketItem>{}).size(), 0);
}

TEST_F(MarketWatchFilterHandlersTest, TypeAndExpiryNarrowNoRowsAndTheBinaryExchangeFollowsTheRole) {
    // A copy, because the state it comes from is replaced by the events that follow.
    const QList<MarketItem> rows = loaded()->filteredItems;
    bloc->add(FilterByTypeEvent{QStringLiteral("PUT")});
    bloc->add(FilterByExpiryEvent{QDateTime(QDate(2026, 2, 26), QTime(0, 0))});
    EXPECT_EQ(loaded()->selectedType, QStringLiteral("PUT"));
    EXPECT_EQ(loaded()->selectedExpiry->date(), QDate(2026, 2, 26));
    EXPECT_EQ(loaded()->filteredItems, rows);
    bloc->add(FilterByTypeEvent{std::nullopt});
    bloc->add(FilterByExpiryEvent{std::nullopt});
    // Each optional counts as true when it holds a value, so the check passes only if both are
    // empty.
    EXPECT_FALSE(loaded()->selectedType || loaded()->selectedExpiry);

    const QList<SymbolSetting> binary{SymbolSetting{.symbol = "UP1", .status = "CLOSED"}};
    role = QStringLiteral("broker");
    const MarketWatchData before = *loaded();
    bloc->add(FilterByExchangeEvent{QStringLiteral("BINARY"), binary});
    // Compares the whole state, so a refused choice may not even leave a loading mark or an empty
    // symbol list behind.
    EXPECT_EQ(*loaded(), before);
    role = QStringLiteral("client");
    bloc->add(FilterByExchangeEvent{QStringLiteral("BINARY"), binary});
    EXPECT_EQ(loaded()->selectedExchange, QStringLiteral("BINARY"));
    EXPECT_EQ(settingSymbols(loaded()->exchangeSymbols), QStringList{"UP1"}); // closed ones kept
    // UP1 is not among the rows and yet no row leaves: choosing the binary exchange does not
    // prune.
    EXPECT_EQ(loaded()->items, before.items);
}

// Fills in BINARY as the exchange, so a caller that wants a symbol of another exchange has to
// overwrite the name afterwards, as the logo test does.
SymbolSetting binarySetting(const char* symbol, const char* status = "Open", const char* image = "") {
    SymbolSetting s;
    s.exchangeName = QStringLiteral("BINARY");
    s.symbol = QString::fromLatin1(symbol);
    s.status = QString::fromLatin1(status);
    s.imageUrl = QString::fromLatin1(image);
    return s;
}

// The binary exchange's symbols come from the binary symbols use case page by page while a page
// says more follow; a failure keeps what came before; without the use case nothing is asked.
TEST_F(MarketWatchFilterHandlersTest, TheBinaryExchangeReadsTheBinarySymbolsPageByPage) {
    struct Case {
        const char* name;
        bool registered;
        QList<Result<BinaryPage>> pages;
        QStringList symbols;
        int calls;
    };
    // Converts to a Result on its own, so it can stand in a list of pages next to ordinary
    // replies.
    const Failure down(FailureKind::cache, QStringLiteral("Binary exchange is not available."));
    const QList<Case> cases{
        {"two pages, blank symbols dropped, closed ones kept",
         true,
         {BinaryPage{{binarySetting("UP1"), binarySetting(" ")}, true},
          BinaryPage{{binarySetting("DN1", "CLOSED")}, false}},
         {"DN1", "UP1"},
         2},
        {"a failure on page two keeps page one", true, {BinaryPage{{binarySetting("UP1")}, true}, down}, {"UP1"}, 2},
        {"not registered", false, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh session, so that what the case before loaded cannot pass
        // for a result of this one.
        bloc->add(ResetMarketWatchSessionEvent{});
        MarketWatchData state;
        state.items = {filterRow("NSE", "ACC", 1)};
        state.filteredItems = state.items;
        show(state);
        binaryRegistered = c.registered;
        binaryPages = c.pages;
        binaryCalls.clear();
        bloc->add(FilterByExchangeEvent{QStringLiteral("BINARY"), std::nullopt});
        ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->exchangeSymbolsLoading; }));
        QStringList shown = settingSymbols(loaded()->exchangeSymbols);
        // Sorted so that the cases need not depend on the order the holder keeps; for this reason
        // they list DN1 before UP1 although UP1 is read first.
        shown.sort();
        EXPECT_EQ(shown, c.symbols);
        EXPECT_EQ(loaded()->selectedExchange, QStringLiteral("BINARY"));
        EXPECT_EQ(rowSymbols(loaded()->items), QStringList{"ACC"}) << "binary choices leave the rows";
        // The request that ends the reading counts too. A failure on page two makes two calls, and
        // an unregistered use case makes one, which returns without a result.
        ASSERT_EQ(binaryCalls.size(), c.calls);
        // Pages are numbered from 1 and the size asked for stays 50, even after a page that
        // brought one or two symbols.
        for (int i = 0; i < binaryCalls.size(); ++i)
            EXPECT_EQ(binaryCalls[i], std::make_pair(i + 1, 50));
    }
}

// At the bound of 50 pages: a last page that says no more is the whole list; one that says more
// follows keeps the symbols read and tells so in a notice over the rows.
TEST_F(MarketWatchFilterHandlersTest, BinarySymbolsStillGoingOnAtTheBoundSaySo) {
    for (const bool lastSaysMore : {false, true}) {
        SCOPED_TRACE(lastSaysMore ? "more past the bound" : "whole at the bound");
        bloc->add(ResetMarketWatchSessionEvent{});
        MarketWatchData state;
        state.items = {filterRow("NSE", "ACC", 1)};
        state.filteredItems = state.items;
        show(state);
        binaryPages.clear();
        binaryCalls.clear();
        // One symbol a page, S1 to S50, so fifty pages give fifty symbols. Pages 1 to 49 say that
        // more follow in both rounds; page 50 says so only in the second.
        for (int page = 1; page <= 50; ++page)
            binaryPages.append(BinaryPage{{binarySetting(QStringLiteral("S%1").arg(page).toLatin1().constData())},
                                          page < 50 || lastSaysMore});
        bloc->add(FilterByExchangeEvent{QStringLiteral("BINARY"), std::nullopt});
        const auto error = [&] { return (bloc->state().status == LoadStatus::failure ? &bloc->state() : nullptr); };
        // Ends on the notice or on a finished load, whichever comes, and the branches below check
        // that it was the right one. Waiting for the finished load alone could time out in the
        // round that ends with a notice.
        ASSERT_TRUE(waitUntil([&] { return error() || (loaded() && !loaded()->exchangeSymbolsLoading); }));
        EXPECT_EQ(binaryCalls.size(), 50) << "page 51 is never asked for";
        if (lastSaysMore) {
            ASSERT_TRUE(error());
            EXPECT_EQ(error()->errorMessage,
                      QStringLiteral("The list holds more than 50 symbols; only those could be read."));
            ASSERT_TRUE(error()->rowsKept);
            EXPECT_EQ(error()->data.exchangeSymbols.size(), 50) << "the symbols read stay";
            show(error()->data); // as the screen does after the notice
        } else {
            ASSERT_TRUE(loaded());
            EXPECT_EQ(loaded()->exchangeSymbols.size(), 50);
        }
    }
}

// "Clear" shows the tab's rows again: the All tab through its filters (binary rows stay off it)
// keeping the option type and expiry, a named tab with every filter gone and its symbols kept live.
TEST_F(MarketWatchFilterHandlersTest, ClearingTheFiltersShowsTheTabsRowsAgain) {
    MarketWatchData all = *loaded();
    all.items.append(filterRow("BINARY", "UP1", 90));
    // Narrowed to ACC by hand, so the test can tell rows that were brought back from rows that had
    // been there throughout.
    all.filteredItems = {all.items.first()};
    all.selectedExchange = QStringLiteral("NSE");
    all.selectedSymbols = QStringList{"ACC"};
    all.exchangeSymbols = {binarySetting("ACC")};
    all.selectedExpiry = QDateTime(QDate(2026, 2, 26), QTime(0, 0));
    show(all);
    bloc->add(ClearFiltersEvent{});
    EXPECT_EQ(rowSymbols(loaded()->filteredItems), (QStringList{"ACC", "OLD", "GOLD"}));
    EXPECT_FALSE(loaded()->selectedExchange || loaded()->selectedSymbols);
    EXPECT_TRUE(loaded()->exchangeSymbols.isEmpty());
    EXPECT_EQ(loaded()->selectedType, QStringLiteral("CALL"));
    EXPECT_TRUE(loaded()->selectedExpiry.has_value());

    // Starts from the same filters, including type and expiry, so the same event can be seen to
    // keep those two on the All tab and drop them on a named one.
    MarketWatchData named = all;
    named.selectedWatchlistIndex = 0;
    named.selectedWatchlistId = QStringLiteral("17");
    // The rows of a named tab are kept under its index, and clearing has to show these and not the
    // All tab's items. UP1 returns here, as binary rows are left out on the All tab but not on a
    // named one.
    named.watchlistData.insert(0, {filterRow("NSE", "TCS", 5), filterRow("BINARY", "UP1", 90)});
    named.filteredItems = {filterRow("NSE", "TCS", 5)};
    show(named);
    // The count before the event, so that the check below proves a new subscription and is not met
    // by an earlier one.
    const qsizetype subscribes = marketData.subscribes.size();
    bloc->add(ClearFiltersEvent{});
    EXPECT_EQ(rowSymbols(loaded()->filteredItems), (QStringList{"TCS", "UP1"}));
    EXPECT_FALSE(loaded()->selectedExchange || loaded()->selectedSymbols || loaded()->selectedType ||
                 loaded()->selectedExpiry);
    EXPECT_TRUE(loaded()->exchangeSymbols.isEmpty());
    ASSERT_GT(marketData.subscribes.size(), subscribes);
    EXPECT_TRUE(marketData.subscribes.last().contains(QStringLiteral("TCS")));
}

// The logos of the cached symbol lists outlive a refresh of the trade exchanges (the lists do
// not); a session reset forgets them.
TEST_F(MarketWatchFilterHandlersTest, ARefreshOfTheExchangesKeepsTheSymbolLogosAndAResetDropsThem) {
    SymbolSetting acc = binarySetting("ACC", "OPEN", "https://img/acc.png");
    acc.exchangeName = QStringLiteral("NSE");
    acc.symbolId = 1;
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), QList<SymbolSetting>{acc}});
    // Built from the same exchange, symbol and id as the record above; a difference in these could
    // make the lookup miss.
    const QStringList keys = marketImageCacheKeys(QStringLiteral("NSE"), QStringLiteral("ACC"), 1, QString());
    EXPECT_EQ(bloc->imageCache().lookup(keys), QStringLiteral("https://img/acc.png"));
    bloc->add(RefreshTradeExchangesEvent{});
    ASSERT_TRUE(waitUntil([&] { return !calls->isEmpty(); })); // the exchanges were read; the defaults wait
    EXPECT_EQ(bloc->imageCache().lookup(keys), QStringLiteral("https://img/acc.png"));
    bloc->add(FilterByExchangeEvent{QStringLiteral("NSE"), std::nullopt});
    // The new read has not been answered, so a list that had survived the refresh would show here
    // in the meantime, as it does after a failed read.
    EXPECT_TRUE(loaded()->exchangeSymbols.isEmpty()) << "the symbol lists went with the refresh";
    bloc->add(ResetMarketWatchSessionEvent{});
    EXPECT_FALSE(bloc->imageCache().lookup(keys).has_value());
    // The size is read again on each pass, so a read that is asked for while the earlier ones end
    // is answered too.
    for (int i = 0; i < calls->size(); ++i) // the reads that waited end without effect
        calls->at(i).answer({});
}

// A holder whose engine has no row sources (a chart window's) answers the editing and layout
// events by leaving its state alone.
TEST(MarketWatchWithoutRowSources, EditingLayoutAndSymbolEventsLeaveTheStateAlone) {
    FakePriceConnection connection;
    FakeMarketData marketData;
    MarketWatchBloc::Options options;
    options.deleteMark = std::chrono::milliseconds(1);
    // Declared after the two fakes it refers to, so it is destroyed before them.
    MarketWatchBloc bloc(connection, marketData, nullptr, options);
    ASSERT_FALSE(bloc.hasRowSources());
    MarketWatchData state;
    state.items = {filterRow("NSE", "ACC", 1), filterRow("NSE", "INFY", 2)};
    state.filteredItems = state.items;
    state.selectedExchange = QStringLiteral("NSE");
    // Gives the undo event something to act on; with an empty stack an unchanged state would prove
    // little.
    state.undoStack = {MarketWatchAction{MarketWatchActionType::deleteRow, filterRow("NSE", "TCS", 3), 0}};
    bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
    // A copy of the whole state including its status, so an error message raised by one of the
    // events would fail the comparison as well.
    const MarketWatchState before = bloc.state();
    bloc.add(UpdateSpacerEvent{QStringLiteral("NSE_ACC"), 2});
    bloc.add(MoveSpacerEvent{QStringLiteral("NSE_ACC"), QStringLiteral("NSE_INFY")});
    bloc.add(ReorderMarketItemsEvent{QStringLiteral("NSE_INFY"),
                                     QStringLiteral("__top__"),
                                     false,
                                     std::nullopt,
                                     {QStringLiteral("NSE_ACC"), QStringLiteral("NSE_INFY")},
                                     std::nullopt});
    bloc.add(UpdateSortEvent{QStringLiteral("ltp"), false});
    bloc.add(DeleteMarketItemEvent{QStringLiteral("NSE_ACC")});
    bloc.add(UndoActionEvent{});
    bloc.add(RedoActionEvent{});
    bloc.add(FilterBySymbolsEvent{{QStringLiteral("TCS")}});
    // Several turns of the event loop, so that work an event put off for later would have run
    // before the comparison.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(bloc.state(), before);
    // What needs no row source still works.
    bloc.add(ToggleGridEvent{});
    bloc.add(FilterByTypeEvent{QStringLiteral("CALL")});
    ASSERT_TRUE(loadedStateOf(bloc.state()));
    // The state above leaves showGrid alone, so one toggle turns it on.
    EXPECT_TRUE(loadedStateOf(bloc.state())->showGrid);
    EXPECT_EQ(loadedStateOf(bloc.state())->selectedType, QStringLiteral("CALL"));
}

} // namespace
} // namespace brakenvale
