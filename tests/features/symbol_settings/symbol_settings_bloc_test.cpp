/*
 * Drives the symbol settings bloc through its events and checks the states it publishes, with the
 * server and the exchange list replaced by fakes. A test adds an event, lets the Qt event loop
 * run, then looks at the loaded state and at the calls that reached the fake source. Each call
 * carries its own gate, so replies can be held back and released in a chosen order to make loads
 * overlap. The fixture builds a new bloc and source for every test, and some tests rebuild them
 * midway to start again from nothing.
 */
#include "features/symbol_settings/presentation/symbol_settings_bloc.h"
#include "tests/support/reply_gate.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <coroutine>

#include <gtest/gtest.h>

namespace brakenvale::symbol_settings {
namespace {

using Page = PagedListResult<SymbolSetting>;

using test::ReplyGate;

// Without a symbol the name comes from the id, so record 7 is "S7" and a differing name such as
// "MOVED" proves that a record was replaced.
SymbolSetting blocSymbol(qint64 id, const QString& exchange, const QString& symbol = QString()) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeName = exchange;
    s.symbol = symbol.isEmpty() ? QStringLiteral("S%1").arg(id) : symbol;
    return s;
}

// Pages of the administrator's symbols as a test words them; held back while `hold` is set.
class FakeSymbolMaster final : public SymbolMasterSource {
public:
    // One request as the bloc made it. It is shared between the list and the waiting coroutine, so
    // a test can open the gate of any call long after later ones have arrived.
    struct Call {
        std::optional<QString> exchangeId;
        int pageNumber = 0;
        SymbolPageQuery query;
        std::shared_ptr<ReplyGate> gate = std::make_shared<ReplyGate>();
    };
    QList<std::shared_ptr<Call>> calls;
    // Looked at when a call comes in. Clearing it later does not free calls that already wait;
    // those need their own gate released.
    bool hold = false;
    std::function<Result<Page>(const Call&)> answer = [](const Call& call) -> Result<Page> {
        // 250 symbols of the asked exchange, 100 a page.
        Page page;
        // The exchange asked for is stamped on every record, which lets a test tell from the list
        // alone which query filled it.
        const QString exchange = call.query.exchange.value_or(QStringLiteral("ALL"));
        // Page 3 runs from 200 and stops at 250, so it holds 50 records, and 300 is not below 250,
        // so it reports no further page.
        for (int i = (call.pageNumber - 1) * 100; i < 250 && i < call.pageNumber * 100; ++i)
            page.items.append(blocSymbol(i + 1, exchange));
        page.itemCount = int(page.items.size());
        page.totalRecordCount = 250;
        page.pageNumber = call.pageNumber;
        page.pageSize = 100;
        page.hasNextPage = call.pageNumber * 100 < 250;
        return page;
    };

    QCoro::Task<Result<Page>> fetchSymbolSettingsPage(std::optional<QString> exchangeId, int pageNumber,
                                                      SymbolPageQuery query) override {
        // The call is recorded before any waiting, so a test can count and inspect requests that
        // have not been answered yet.
        auto call = std::make_shared<Call>();
        call->exchangeId = exchangeId;
        call->pageNumber = pageNumber;
        call->query = query;
        calls.append(call);
        if (hold) {
            // A named local lives in the coroutine's frame and so lasts for as long as the call is
            // suspended.
            ReplyGate::Awaiter waiting{call->gate};
            co_await waiting;
        }
        // The answer is worked out after the wait, so a held call uses whatever function is set
        // when its gate opens, not the one from when it was made.
        co_return answer(*call);
    }
    // This and the other operations below are no part of what these tests drive. They fail at
    // once, so a bloc that came to rely on one would get an error and not an empty success.
    QCoro::Task<Result<QList<SymbolSetting>>> fetchAllSymbolSettingsForExchange(qint64, QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<std::optional<SymbolSetting>>> findSymbolSetting(QString, std::optional<qint64>, QString,
                                                                        qint64) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolSetting>> updateAdminSymbol(SymbolSetting) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbols(QJsonArray, std::optional<QString>,
                                                                  std::optional<qint64>) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbolDatesOnly(SymbolBulkDates, qint64,
                                                                          QList<qint64>) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateScriptBans(std::optional<qint64>, QJsonArray) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<PagedListResult<RolloverMapping>>> fetchRolloverMappingsPage(int) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateRolloverMappings(QJsonArray) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolExcelImportResult>> importSymbolsFromExcel(QString, QByteArray, QString,
                                                                        QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    void clearLookupCache() override {}
    void watchWrites(QObject*, std::function<void()>) override {}
};

class FakeExchanges final : public trade_settings::ExchangeSettingsRepository {
public:
    QCoro::Task<Result<QList<ExchangeModel>>> getExchangeSettings(int pageNumber, int, QString) override {
        ++reads;
        QList<ExchangeModel> page;
        // Later pages are empty, which ends a read that goes on until nothing comes back. MCX
        // stands before NSE although the tests expect NSE first, so the order of the choices is
        // not simply the order of arrival.
        if (pageNumber == 1) {
            page.append(ExchangeModel{2, QStringLiteral("MCX"), true, false, false, 2});
            page.append(ExchangeModel{1, QStringLiteral("NSE"), true, false, false, 1});
            page.append(ExchangeModel{9, QStringLiteral("OLD"), false, false, false, 0});
        }
        co_return page;
    }
    int reads = 0;
};

class SymbolSettingsBlocTest : public ::testing::Test {
protected:
    void SetUp() override { rebuild(); }
    // The old bloc goes first, and its signal connection with it, so nothing from it can be added
    // to the states of the next one. The history is cleared last, which makes its first entry the
    // first state after the next event.
    void rebuild() {
        bloc.reset();
        source = std::make_shared<FakeSymbolMaster>();
        bloc = std::make_unique<SymbolSettingsBloc>(source, std::make_shared<FakeExchanges>());
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.append(bloc->state()); });
        states.clear();
    }
    // Handling one event can queue the next step of a coroutine, so a single pass may stop
    // halfway. Waiting calls stay suspended through this; only their gates move them on.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Gives an empty state while nothing is loaded, so a check fails on its values instead of
    // reading through nothing. Copy the result to keep it across further events.
    const SymbolSettingsState& loaded() {
        static const SymbolSettingsState none;
        return bloc->loaded() ? *bloc->loaded() : none;
    }

    std::shared_ptr<FakeSymbolMaster> source;
    std::unique_ptr<SymbolSettingsBloc> bloc;
    QList<SymbolSettingsState> states;
};

TEST_F(SymbolSettingsBlocTest, PagesAppendAndAFurtherPageIsAskedForOnce) {
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("NSE"), QStringLiteral(" rel "), 1});
    settle();
    // Looks at the recorded history, since the loading state is already replaced by the time the
    // loop has settled.
    ASSERT_EQ(states.first().status, LoadStatus::loading);
    EXPECT_EQ(loaded().settings.size(), 100);
    EXPECT_EQ(loaded().currentExchangeId, std::optional<qint64>(1));
    EXPECT_EQ(loaded().searchQuery, QStringLiteral("rel"));
    EXPECT_EQ(loaded().tradeExchanges.size(), 2) << "the inactive exchange is no choice";
    EXPECT_EQ(loaded().tradeExchanges.first().name, QStringLiteral("NSE"));
    // The event named the exchange, but the request carries its id: NSE was looked up in the
    // exchange list and became "1".
    EXPECT_EQ(source->calls.last()->exchangeId, std::optional<QString>(QStringLiteral("1")));
    EXPECT_TRUE(loaded().hasNextPage);

    // Page 2 repeats record 100: it replaces the entry instead of appearing twice.
    source->answer = [base = source->answer](const FakeSymbolMaster::Call& call) {
        // The earlier function was copied into the capture before being replaced, so this calls
        // the old answer and not itself.
        Result<Page> page = base(call);
        if (call.pageNumber == 2)
            page.value().items.prepend(blocSymbol(100, QStringLiteral("NSE"), QStringLiteral("MOVED")));
        return page;
    };
    // Only calls from here on wait; page 1 has already been answered.
    source->hold = true;
    bloc->add(LoadNextSymbolSettingsPageEvent{});
    bloc->add(LoadNextSymbolSettingsPageEvent{});
    settle();
    EXPECT_TRUE(loaded().isLoadingMore);
    EXPECT_EQ(loaded().settings.size(), 100) << "the list stays while more loads";
    ASSERT_EQ(source->calls.size(), 2) << "a second scroll signal asks for nothing";
    source->calls.last()->gate->release();
    settle();
    EXPECT_FALSE(loaded().isLoadingMore);
    EXPECT_EQ(loaded().pageNumber, 2);
    // Page 2 brings 101 records, but one is already listed, so 100 are added and the total is 200,
    // not 201.
    EXPECT_EQ(loaded().settings.size(), 200);
    // The replacement keeps the old position: record 100 is still at index 99.
    EXPECT_EQ(loaded().settings.at(99).symbol, QStringLiteral("MOVED"));

    // A new search on a later page clears the list at once and asks for page 1.
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("NSE"), QStringLiteral("tcs"), 1});
    // Replies are still held, so this shows the state between the request and its answer.
    settle();
    EXPECT_TRUE(loaded().settings.isEmpty());
    EXPECT_TRUE(loaded().isRefreshingSymbols);
    EXPECT_EQ(source->calls.last()->pageNumber, 1);
    source->calls.last()->gate->release();
    settle();
    EXPECT_EQ(loaded().settings.size(), 100);
    EXPECT_FALSE(loaded().isRefreshingSymbols);
}

// The outcome of a failure depends on what is on screen. With no list yet the error takes over the
// state; with one loaded, the earlier state returns.
TEST_F(SymbolSettingsBlocTest, FailuresShowAnErrorFirstAndRestoreTheListLater) {
    source->answer = [](const FakeSymbolMaster::Call&) -> Result<Page> {
        return ServerFailure(QStringLiteral("Failed to fetch symbol settings (500)."));
    };
    bloc->add(LoadSymbolSettingsEvent{std::nullopt, QString(), 1});
    settle();
    ASSERT_EQ(bloc->state().status, LoadStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage,
              QStringLiteral("Failed to load symbol settings: Exception: Failed to fetch symbol settings (500)."));

    // A fresh bloc is needed here, since the second half must start from a successful load.
    rebuild();
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("MCX"), QString(), 1});
    settle();
    // A copy, not a reference, as the state it came from changes with the next load.
    const SymbolSettingsState before = loaded();
    source->answer = [](const FakeSymbolMaster::Call&) -> Result<Page> {
        return ServerFailure(QStringLiteral("Failed to fetch symbol settings (0)."));
    };
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("NSE"), QStringLiteral("x"), 1});
    settle();
    // Compares the whole state, so a leftover search text or a refresh flag that stayed on would
    // also fail.
    EXPECT_EQ(loaded(), before) << "the list, exchange and search from before come back";
}

// OLD is known but inactive, so it has no id among the choices and the request carries its name
// instead. "All" sends neither an id nor a name.
TEST_F(SymbolSettingsBlocTest, AnExchangeOutsideTheActiveOnesFiltersByName) {
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("OLD"), QString(), 1});
    settle();
    ASSERT_FALSE(source->calls.isEmpty());
    EXPECT_FALSE(source->calls.last()->exchangeId.has_value());
    EXPECT_EQ(source->calls.last()->query.exchange, std::optional<QString>(QStringLiteral("OLD")));
    EXPECT_FALSE(loaded().currentExchangeId.has_value());
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("All"), QString(), 1});
    settle();
    EXPECT_FALSE(loaded().currentExchange.has_value());
    EXPECT_FALSE(source->calls.last()->query.exchange.has_value());
}

// A server that answers every further page with records already listed stops the paging.
TEST_F(SymbolSettingsBlocTest, APageOfNothingNewEndsThePaging) {
    source->answer = [](const FakeSymbolMaster::Call& call) -> Result<Page> {
        Page page;
        for (int i = 1; i <= 100; ++i)
            page.items.append(blocSymbol(i, QStringLiteral("NSE")));
        page.itemCount = 100;
        page.pageNumber = call.pageNumber;
        // Claims a further page every time, so trusting this flag alone would keep asking for
        // ever. Page 2 brings the same ids 1 to 100, and that has to end the paging.
        page.hasNextPage = true;
        return page;
    };
    bloc->add(LoadSymbolSettingsEvent{QStringLiteral("NSE"), QString(), 1});
    settle();
    bloc->add(LoadNextSymbolSettingsPageEvent{});
    settle();
    EXPECT_FALSE(loaded().hasNextPage);
    EXPECT_EQ(loaded().settings.size(), 100);
}

// Loads overlap; whatever order their replies come in, the list is the latest query's alone.
TEST_F(SymbolSettingsBlocTest, ALateReplyOfAnEarlierQueryIsDropped) {
    // The fixed seed gives the same rounds in every run, so a failing round number can be
    // reproduced.
    QRandomGenerator random(54);
    const QStringList exchanges{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("All")};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        rebuild();
        bloc->add(LoadSymbolSettingsEvent{QStringLiteral("NSE"), QString(), 1});
        settle();
        // Set after the first load has settled, so each round starts with a full list and only the
        // competing loads wait.
        source->hold = true;
        // Two to four loads, since the random part is 0, 1 or 2.
        const int loads = 2 + int(random.bounded(3));
        QString last;
        for (int i = 0; i < loads; ++i) {
            last = exchanges.at(int(random.bounded(exchanges.size())));
            // Sometimes a further page is asked for just before a new query, so a late page must
            // not be appended to the new query's list either.
            if (random.bounded(2) == 0 && loaded().hasNextPage && !loaded().isRefreshingSymbols)
                bloc->add(LoadNextSymbolSettingsPageEvent{});
            // Numbering the searches tells queries for the same exchange apart; the last one is
            // always q followed by loads - 1.
            bloc->add(LoadSymbolSettingsEvent{last, QStringLiteral("q%1").arg(i), 1});
        }
        QList<std::shared_ptr<FakeSymbolMaster::Call>> held;
        for (const auto& call : source->calls)
            if (!call->gate->open && source->hold)
                held.append(call);
        while (!held.isEmpty()) {
            // Opens one randomly chosen gate and lets that reply be handled in full before the
            // next, so replies arrive in an order unrelated to the requests.
            held.takeAt(int(random.bounded(held.size())))->gate->release();
            settle();
        }
        // The choice "All" sends no exchange, and the fake then stamps its records "ALL".
        const QString expected = last == u"All" ? QStringLiteral("ALL") : last;
        ASSERT_EQ(loaded().settings.size(), 100);
        // Checks every record, because a single one from another exchange means that a dropped
        // query still reached the list.
        for (const SymbolSetting& s : loaded().settings)
            ASSERT_EQ(s.exchangeName, expected);
        EXPECT_EQ(loaded().searchQuery, QStringLiteral("q%1").arg(loads - 1));
        // Dropping a late reply must not leave a busy flag on once all the replies are in.
        EXPECT_FALSE(loaded().isRefreshingSymbols || loaded().isLoadingMore);
    }
}

} // namespace
} // namespace brakenvale::symbol_settings
