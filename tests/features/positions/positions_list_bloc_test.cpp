// The phone layout's positions list and totals against the sandbox's engine, with fakes where a
// reply must be shaped (a failed page, a closed record).
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/position_summary_bloc.h"
#include "features/positions/presentation/positions_list_bloc.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::runTask;
using test::waitUntil;

namespace {

// Gives each test a priced engine and a real data source over the layer's API. Tests either hand
// that source to a bloc through deps() or replace single reads with coroutine lambdas, then add
// events and wait until settled() holds before looking at the state.
class PositionsListBlocTest : public test::SignedInEngineFixture {
protected:
    void SetUp() override {
        SignedInEngineFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check stops
        // the rest from running on a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        priceEverySymbolAt({1000, 1010});
        positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        // The source was built from the layer's objects, so it goes before the base class tears
        // its part down.
        positions.reset();
        SignedInEngineFixture::TearDown();
    }
    // Places a one-lot market buy for profile 5 straight on the engine, without a request through
    // the API. The assertion inside ends only this helper: a refused order marks the test failed,
    // but the caller runs on.
    void open(const QString& symbol) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = symbol;
        request.side = sandbox::EngineOrderSide::buy;
        request.type = sandbox::EngineOrderType::market;
        request.lots = 1;
        ASSERT_TRUE(engine->place(request).ok()) << symbol.toStdString();
    }
    // The lambdas keep the raw pointer, so the source must outlive every bloc made from these
    // deps.
    PositionsListBloc::Deps deps(PositionsRemoteDataSourceImpl* reads) {
        PositionsListBloc::Deps d;
        d.getPositions = [reads](GetPositionsParams p) { return reads->fetchPositions(p); };
        d.getNetPositions = [reads](bool isClient) { return reads->getNetPositions(isClient); };
        return d;
    }
    // True once a load or refresh has ended, well or badly. The refreshing flag counts too, so a
    // wait begun right after a refresh cannot end on the loaded status of the load before it.
    static bool settled(const PositionsListBloc& bloc) {
        const LoadStatus s = bloc.state().status;
        return (s == LoadStatus::loaded || s == LoadStatus::failure) && !bloc.state().isRefreshing;
    }

    std::unique_ptr<PositionsRemoteDataSourceImpl> positions;
};

// The symbol follows from the id, so 77 gives "S77". The status is passed through unchanged, which
// lets a test mix cases such as "open" and "OPEN".
PositionRecord positionsListRecord(qint64 id, const char* status) {
    PositionRecord r;
    r.id = id;
    r.symbol = QStringLiteral("S%1").arg(id);
    r.status = QString::fromLatin1(status);
    return r;
}

// Amounts travel as text, one of them with a grouping comma. An empty argument stands for a
// message without an equity part; "5" adds 5 to the released 100.
WalletUpdatedStreamMessage positionsListWallet(const char* equityRealised) {
    WalletUpdatedStreamMessage m;
    m.profileId = 5;
    m.releasedPnl = QStringLiteral("100");
    m.brokerage = QStringLiteral("7");
    m.equityRealizedPnl = QString::fromLatin1(equityRealised);
    m.equity = QStringLiteral("5000");
    m.usedMargin = QStringLiteral("1,200");
    m.freeMargin = QStringLiteral("3800");
    m.creditBalance = QStringLiteral("4000");
    return m;
}

} // namespace

TEST_F(PositionsListBlocTest, AClientReadsEveryPageAndAFailedPagePublishesNothingOfTheLoad) {
    // Three named symbols plus numbers 4 to 250 make 250, enough for two full pages of 100 and a
    // third of 50. Numbers are padded to three digits, as in SYM1_004.
    QStringList symbols{"NIFTY", "RELIANCE", "TCS"};
    for (int i = 4; i <= 250; ++i)
        symbols << QStringLiteral("SYM1_%1").arg(i, 3, 10, QChar(u'0'));
    // The client's seeded limit of 100 open lots on NSE lifted, as its master would for a book
    // this wide.
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    sandbox::DirectoryUser* client = directory->byId(5);
    // The defaults are filled in first so that the insert below changes one section and leaves the
    // others as they were.
    client->sections = sandbox::directoryDefaultSections(*client, directory->byId(client->parentId));
    // 300 lots leave room for the 250 one-lot orders; under the seeded 100 the later ones would be
    // refused.
    client->sections.insert(QStringLiteral("exchange_position_limits"),
                            QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"max_lots", 300}}}}});
    for (const QString& s : symbols)
        open(s);
    signIn(QStringLiteral("client"));
    PositionsRemoteDataSourceImpl reads(layer().apiType(), layer().api());
    // Cleared so that the request count below covers this bloc's load alone.
    server().clearCaptured();
    PositionsListBloc bloc(deps(&reads));
    bloc.add(LoadPositionsListEvent{true});
    // The loading state is set inside add() itself, before the event loop runs again.
    EXPECT_EQ(bloc.state().status, LoadStatus::loading);
    ASSERT_TRUE(waitUntil([&] { return settled(bloc); }));
    ASSERT_EQ(bloc.state().status, LoadStatus::loaded) << bloc.state().errorMessage.value_or("").toStdString();
    EXPECT_EQ(bloc.state().positions.size(), 250);
    EXPECT_EQ(bloc.state().currentPage, 3);
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/positions")).size(), 3) << "pages of 100, 100 and 50";

    // Page 2 fails: the failure and its message, the list as it was before the load.
    PositionsListBloc::Deps failing = deps(&reads);
    // Passes every page but the second on to the real source, so the failure arrives after page 1
    // has been read with success.
    failing.getPositions = [&reads](GetPositionsParams p) -> QCoro::Task<Result<PositionsPage>> {
        if (p.page == 2)
            co_return Failure(ServerFailure(QStringLiteral("Failed to fetch positions.")));
        auto page = reads.fetchPositions(p);
        Result<PositionsPage> got = co_await page;
        co_return got;
    };
    // A coroutine lambda's captures live in the lambda object, not in the coroutine frame, so the
    // deps are moved into the bloc, and reads, held by reference, is declared earlier.
    PositionsListBloc second(std::move(failing));
    second.add(LoadPositionsListEvent{true});
    ASSERT_TRUE(waitUntil([&] { return settled(second); }));
    EXPECT_EQ(second.state().status, LoadStatus::failure);
    EXPECT_EQ(second.state().errorMessage, "Failed to fetch positions.");
    EXPECT_TRUE(second.state().positions.isEmpty()) << "page 1's records are not published";
}

TEST_F(PositionsListBlocTest, OnlyOpenRecordsStayAndEveryRecordCountsTowardsThePaging) {
    QList<GetPositionsParams> asked;
    PositionsListBloc::Deps d;
    // Two pages of two records with a total of 4. Page 1 keeps id 1 and drops the closed id 2;
    // page 2 adds id 3 and brings id 1 again. Paging ends after two calls because all four records
    // count; counting only the kept ones would ask for a third page.
    d.getPositions = [&asked](GetPositionsParams p) -> QCoro::Task<Result<PositionsPage>> {
        asked << p;
        PositionsPage page;
        page.pageNumber = p.page;
        page.pageSize = 2;
        page.totalRecordCount = 4;
        page.totalRealisedPnl = 11;
        page.equityRealizedPnl = 3;
        if (p.page == 1)
            page.records = {positionsListRecord(1, "open"), positionsListRecord(2, "CLOSED")};
        else
            page.records = {positionsListRecord(3, "OPEN"), positionsListRecord(1, "OPEN")};
        co_return page;
    };
    PositionsListBloc bloc(std::move(d));
    bloc.add(LoadPositionsListEvent{true});
    ASSERT_TRUE(waitUntil([&] { return settled(bloc); }));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(asked.size(), 2);
    // The request asks for 100 a page even though the fake's replies report a size of 2.
    EXPECT_EQ(asked[0].pageSize, 100);
    EXPECT_EQ(asked[0].status, "OPEN");
    EXPECT_TRUE(asked[0].includePendingCarry);
    QList<qint64> ids;
    for (const PositionRecord& r : bloc.state().positions)
        ids << r.id;
    EXPECT_EQ(ids, (QList<qint64>{1, 3})) << "a known id is replaced in place";
    EXPECT_EQ(bloc.state().totalRealisedPnl, 11) << "the totals of page 1";

    // Wallet messages: the equity part comes from the message when it has one, else from the
    // last read; the same message twice gives the same state.
    for (const char* equity : {"", "5"}) {
        SCOPED_TRACE(equity);
        bloc.add(HandleWalletUpdatedStreamMessageEvent{positionsListWallet(equity)});
        // Read without waiting, since a wallet message is applied within add(). The copy is what
        // the repeated message is compared with.
        const PositionsListState once = bloc.state();
        EXPECT_EQ(once.totalRealisedPnl, *equity ? 105 : 103);
        EXPECT_EQ(once.totalBrokerage, 7);
        bloc.add(HandleWalletUpdatedStreamMessageEvent{positionsListWallet(equity)});
        EXPECT_EQ(bloc.state(), once);
    }
    // A server that never reaches its total stops at a page that adds nothing.
    int calls = 0;
    PositionsListBloc::Deps endless;
    // Page 1 holds one record of a claimed million and page 2 none, so the load must end after the
    // second call.
    endless.getPositions = [&calls](GetPositionsParams p) -> QCoro::Task<Result<PositionsPage>> {
        ++calls;
        PositionsPage page;
        page.pageNumber = p.page;
        page.pageSize = 100;
        page.totalRecordCount = 1000000;
        if (p.page == 1)
            page.records = {positionsListRecord(1, "OPEN")};
        co_return page;
    };
    PositionsListBloc bounded(std::move(endless));
    bounded.add(LoadPositionsListEvent{true});
    ASSERT_TRUE(waitUntil([&] { return settled(bounded); }));
    EXPECT_EQ(calls, 2);

    // Full pages of new records that never reach it end at the bound, and say so.
    int full = 0;
    PositionsListBloc::Deps going;
    // Ids start at page times 1000 and use only the next 100, so page 1 gives 1000 to 1099 and
    // page 2 gives 2000 to 2099. No page repeats an id, and the stop on a page that adds nothing
    // cannot apply.
    going.getPositions = [&full](GetPositionsParams p) -> QCoro::Task<Result<PositionsPage>> {
        ++full;
        PositionsPage page;
        page.pageNumber = p.page;
        page.pageSize = 100;
        page.totalRecordCount = 1000000;
        for (int i = 0; i < 100; ++i)
            page.records.append(positionsListRecord(p.page * 1000 + i, "OPEN"));
        co_return page;
    };
    PositionsListBloc cut(std::move(going));
    cut.add(LoadPositionsListEvent{true});
    ASSERT_TRUE(waitUntil([&] { return settled(cut); }));
    // At 100 records a page, the 20000 in the message corresponds to 200 pages.
    EXPECT_EQ(full, PositionsListBloc::kPageCap);
    EXPECT_EQ(cut.state().status, LoadStatus::failure);
    EXPECT_EQ(cut.state().errorMessage, std::optional<QString>(QStringLiteral(
                                            "The list holds more than 20000 positions; only those could be read.")));
}

TEST_F(PositionsListBlocTest, StaffSeeTheNetSummaryMergedLiveAndARefreshRunsOnce) {
    open(QStringLiteral("NIFTY"));
    open(QStringLiteral("TCS"));
    PositionsListBloc bloc(deps(positions.get()));
    // Messages before a load (and while failed) are ignored.
    PositionStreamMessage message;
    // GOLD has no order in the engine, so a row for it can come only from this message.
    message.kind = PositionStreamEventKind::updated;
    message.netPosition.id = QStringLiteral("live");
    message.netPosition.symbol = QStringLiteral("GOLD");
    message.netPosition.netQty = 5;
    message.position.status = QStringLiteral("OPEN");
    bloc.add(HandlePositionStreamMessageEvent{message});
    EXPECT_EQ(bloc.state().status, LoadStatus::initial);

    // False selects the net summary read: one row for each of the two symbols, and the client list
    // stays empty.
    bloc.add(LoadPositionsListEvent{false});
    ASSERT_TRUE(waitUntil([&] { return settled(bloc); }));
    ASSERT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_FALSE(bloc.state().isClientView);
    EXPECT_EQ(bloc.state().netSummaryPositions.size(), 2);
    EXPECT_TRUE(bloc.state().positions.isEmpty());

    bloc.add(HandlePositionStreamMessageEvent{message});
    const PositionsListState merged = bloc.state();
    EXPECT_EQ(merged.netSummaryPositions.size(), 3);
    // The row is matched to the one already merged, so the count stays at 3 and the whole state
    // compares equal.
    bloc.add(HandlePositionStreamMessageEvent{message});
    EXPECT_EQ(bloc.state(), merged) << "a message twice merges once";

    server().clearCaptured();
    // The refreshing flag is up as soon as add() returns, which is what lets the second refresh be
    // dropped.
    bloc.add(RefreshPositionsListEvent{});
    EXPECT_TRUE(bloc.state().isRefreshing);
    bloc.add(RefreshPositionsListEvent{});
    ASSERT_TRUE(waitUntil([&] { return settled(bloc); }));
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/positions/net-summary")).size(), 1)
        << "a refresh while one runs is dropped";
    EXPECT_EQ(bloc.state().netSummaryPositions.size(), 2) << "the read replaces the live row";

    // A search only stores its text in the state; the request count stays at the 1 left by the
    // refresh.
    bloc.add(UpdatePositionsSearchEvent{QStringLiteral("nif")});
    EXPECT_EQ(bloc.state().searchQuery, "nif");
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/positions/net-summary")).size(), 1);
}

TEST_F(PositionsListBlocTest, SummaryLoadsKeepsItThroughAFailureAndTakesWalletMessages) {
    open(QStringLiteral("NIFTY"));
    // This bloc is never asked to load. A wallet message alone must create the summary, and what
    // the message lacks takes defaults: a count of "0", a leverage of 1 and an empty margin level.
    PositionSummaryBloc early([]() -> QCoro::Task<Result<PositionSummary>> { co_return PositionSummary{}; });
    early.add(ApplyWalletUpdatedEvent{positionsListWallet("")});
    ASSERT_TRUE(early.state().summary);
    EXPECT_EQ(early.state().status, LoadStatus::loaded);
    EXPECT_EQ(early.state().summary->totalEquity, "5000");
    EXPECT_EQ(early.state().summary->totalRealisedPnl, "100");
    EXPECT_EQ(early.state().summary->openPositionsCount, "0");
    EXPECT_EQ(early.state().summary->accountLeverage, 1);
    EXPECT_TRUE(early.state().summary->marginLevel.isEmpty());

    // Captured by reference, so one bloc can load with success first and fail on the refresh after
    // the flag is flipped.
    bool fail = false;
    PositionsRemoteDataSourceImpl* reads = positions.get();
    PositionSummaryBloc bloc([reads, &fail]() -> QCoro::Task<Result<PositionSummary>> {
        if (fail)
            co_return Failure(ServerFailure(QStringLiteral("Failed to fetch position summary.")));
        auto read = reads->fetchPositionSummary();
        Result<PositionSummary> got = co_await read;
        co_return got;
    });
    bloc.add(LoadPositionSummaryEvent{});
    EXPECT_EQ(bloc.state().status, LoadStatus::loading);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    ASSERT_TRUE(bloc.state().summary);
    const PositionSummary loaded = *bloc.state().summary;
    EXPECT_FALSE(loaded.totalEquity.isEmpty());

    fail = true;
    QList<LoadStatus> seen;
    // Connected after the first load, so it records only what the refresh emits. Polling the state
    // could miss a brief loading status; the signal does not.
    QObject::connect(&bloc, &StateHolder::stateChanged, &bloc, [&] { seen << bloc.state().status; });
    bloc.add(RefreshPositionSummaryEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc.state().errorMessage, "Failed to fetch position summary.");
    EXPECT_EQ(bloc.state().summary, loaded) << "the last summary stays";
    EXPECT_FALSE(seen.contains(LoadStatus::loading)) << "a refresh shows no loading state";

    // The message brings the status back to loaded without a new read. Its margin text keeps the
    // comma, as amounts are stored unparsed.
    bloc.add(ApplyWalletUpdatedEvent{positionsListWallet("")});
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_EQ(bloc.state().errorMessage, "Failed to fetch position summary.") << "a wallet message leaves it";
    EXPECT_EQ(bloc.state().summary->totalMarginUsed, "1,200");
}

TEST(PositionSummaryUiMapperTest, AmountTexts) {
    struct Case {
        const char* text;
        const char* formatted;
        bool negative;
    };
    // Commas and outer spaces are ignored on input, and output groups the last three digits, then
    // pairs: 123456.789 becomes 1,23,456.79. As doubles, 1.005 and 0.285 lie slightly below their
    // written values, so plain rounding to two places would give 1.00 and 0.28.
    const Case cases[] = {
        {"1,23,456.789", "1,23,456.79", false},
        {"", "—", false},
        {"abc", "—", false},
        {" -1,200 ", "-1,200.00", true},
        {"+5", "5.00", false},
        {"0", "0.00", false},
        // Rounded once, half away from zero, as the figure is written.
        {"1.005", "1.01", false},
        {"-0.285", "-0.29", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoded as UTF-8 because the dash shown for empty or unreadable text is not ASCII.
        EXPECT_EQ(PositionSummaryUiMapper::formatAmount(QString::fromUtf8(c.text)), QString::fromUtf8(c.formatted));
        EXPECT_EQ(PositionSummaryUiMapper::isNegativeAmount(QString::fromUtf8(c.text)), c.negative);
    }
    EXPECT_EQ(PositionSummaryUiMapper::parseNumeric(QStringLiteral("+5")), 5);
    // No summary at all shows the same dash as an empty amount.
    EXPECT_EQ(PositionSummaryUiMapper::headerEquity(std::nullopt), "—");
    PositionSummary summary;
    summary.totalEquity = QStringLiteral("2500");
    EXPECT_EQ(PositionSummaryUiMapper::headerEquity(summary), "2,500.00");
}

TEST_F(PositionsListBlocTest, TheLatestLoadWinsOverASlowerEarlierOne) {
    open(QStringLiteral("NIFTY"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The client read waits for the gate, so it answers after the net summary.
        QTimer gate;
        gate.setSingleShot(true);
        bool answered = false;
        PositionsListBloc::Deps d = deps(positions.get());
        // Suspends until the gate fires, then answers with id 77, a record that would show up in
        // the state if the late reply were published.
        d.getPositions = [&gate, &answered](GetPositionsParams p) -> QCoro::Task<Result<PositionsPage>> {
            auto opened = brakenvale::test::SignalOnce(&gate, &QTimer::timeout);
            co_await opened;
            PositionsPage page;
            page.pageNumber = p.page;
            page.pageSize = 100;
            page.totalRecordCount = 1;
            page.records = {positionsListRecord(77, "OPEN")};
            answered = true;
            co_return page;
        };
        PositionsListBloc bloc(std::move(d));
        bloc.add(LoadPositionsListEvent{true});
        // Added while the client read is still suspended, so this load supersedes it.
        bloc.add(LoadPositionsListEvent{false});
        // The gate has not been started yet, so only the net summary read can bring the bloc to
        // rest here.
        ASSERT_TRUE(waitUntil([&] { return settled(bloc); }));
        const PositionsListState shown = bloc.state();
        gate.start(0);
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        // The flag is set just before the coroutine returns its page, so pending events are run
        // once more to give a late publish its chance to appear before the comparison.
        QCoreApplication::processEvents();
        EXPECT_EQ(bloc.state(), shown) << "the superseded client read changes nothing";
        EXPECT_FALSE(bloc.state().isClientView);
        EXPECT_FALSE(bloc.state().netSummaryPositions.isEmpty());
    }
}
