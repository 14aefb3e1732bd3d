/*
 * Sets up a MarketWatchBloc on fake or empty sources and a MarketDataTable on top of it, so that
 * tests drive the widget and read the outcome from the holder. Rows go in through show(), which
 * restores a whole new state; input then goes to the table or its viewport, and loaded() and
 * selection() read back the result. The table takes its time from clock, which stands still until
 * a test moves it.
 */
#pragma once

// A market watch holder with its stores in a temporary folder, the column and font holders,
// a hand-driven clock and a shown quote table whose model runs under the model tester.
#include "core/security/memory_secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/run_task.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brakenvale::quote_table_test {

inline MarketItem quoteRow(const QString& symbol, double ltp = 100, qint64 symbolId = 0) {
    MarketItem row;
    row.exchange = QStringLiteral("NSE");
    row.symbol = symbol;
    row.id = symbol + QStringLiteral("_1");
    // Without an explicit symbolId the number is the symbol's hash cut to 1..100000. Two symbols
    // can share one, so pass ids when a test needs them distinct.
    row.symbolId = symbolId ? symbolId : qHash(symbol) % 100000 + 1;
    row.lotSize = 1;
    row.ltp = ltp;
    row.buyPrice = ltp - 0.5;
    row.sellPrice = ltp + 0.5;
    row.high = ltp + 5;
    row.low = ltp - 5;
    row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
    return row;
}

inline QList<MarketItem> quoteRows(int n) {
    QList<MarketItem> rows;
    // The index is padded to three digits: row 7 is SYM007 with id SYM007_1 and a last price of
    // 107.
    for (int i = 0; i < n; ++i)
        rows.push_back(quoteRow(QStringLiteral("SYM%1").arg(i, 3, 10, QLatin1Char('0')), 100 + i));
    return rows;
}

class QuoteTableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<DatabaseHelper>(std::make_shared<HivePath>(dir.path()),
                                                    std::make_shared<MemorySecureStorage>(), true);
        ASSERT_TRUE(test::runTask(database->open())->isOk());
        test::runTask(database->ensureMwKvLoaded());
        repo.listAnswer =
            Result<QList<Watchlist>>(QList<Watchlist>{Watchlist{QStringLiteral("55"), QStringLiteral("All")}});
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        MarketWatchPersistence::Session session;
        session.userId = [] { return QStringLiteral("42"); };
        session.loggedIn = [] { return true; };
        // bloc is created further down and reset before sync and persistence, so a call outside
        // its lifetime has to get null instead of dereferencing it.
        session.loadedState = [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; };
        persistence = std::make_unique<MarketWatchPersistence>(*database, nullptr, repo, session);
        PersonalWatchlistSync::Hooks hooks;
        hooks.loadedState = session.loadedState;
        sync = std::make_unique<PersonalWatchlistSync>(repo, *persistence, hooks);
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, MarketWatchBloc::Options{});
        MarketWatchBloc::RowSources sources;
        sources.pages = [](int, std::optional<bool>, QString) -> QCoro::Task<Result<MarketRowsPage>> {
            co_return Result<MarketRowsPage>(MarketRowsPage{});
        };
        sources.exchanges = [](int) -> QCoro::Task<Result<ExchangePage>> {
            co_return Result<ExchangePage>(ExchangePage{});
        };
        sources.persistence = persistence.get();
        sources.sync = sync.get();
        bloc->attachRowSources(sources);
        MarketDataTableOptions options;
        options.nowMs = [this] { return clock; };
        options.priceConnected = [] { return true; };
        table = std::make_unique<MarketDataTable>(*bloc, arrangement, font, options);
        // Attached before the first rows go in, so it watches the model from then on. In Fatal
        // mode a broken model contract aborts the run instead of failing one test.
        tester = std::make_unique<QAbstractItemModelTester>(&table->table().model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        table->resize(1200, 420);
        table->show();
        table->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Users go before what they use: the tester watches the table's model, the table was built
        // on the bloc, and the bloc was given plain pointers to sync and persistence.
        tester.reset();
        table.reset();
        bloc.reset();
        sync.reset();
        persistence.reset();
    }

    void show(const QList<MarketItem>& rows, QMap<QString, int> spacers = {}) {
        MarketWatchData state;
        state.items = rows;
        state.filteredItems = rows;
        state.expandedRowCounts = std::move(spacers);
        // The restore replaces the state as a whole, so a selection or quotes from an earlier call
        // are gone. The spacer counts go by item id, or by __top__ for the place above the first
        // row.
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        QCoreApplication::processEvents();
        // A long list is built over several turns of the event loop.
        ASSERT_TRUE(test::waitUntil([&] { return table->displayOrderIds().size() == rows.size(); }));
    }
    // Dereferences without a check, so the holder must already have a loaded state: call show()
    // first.
    const MarketWatchData& loaded() const { return *loadedStateForReaders(bloc->state()); }
    // One state of the holder that quotes every one of `rows` at `atMs`, the i-th at a last price
    // of `lastOf(i)`: a frame's ticks over far more rows than the screen shows.
    void quoteAll(const QList<MarketItem>& rows, qint64 atMs, const std::function<double(int)>& lastOf) {
        // The quotes are changed in a copy and sent as one event. A key without a quote starts
        // from a default tick, and processing the event loop is left to the caller.
        MarketWatchData next = loaded();
        for (int i = 0; i < rows.size(); ++i) {
            const QString key = market_keys::liveQuoteKey(rows[i].symbol);
            MarketQuoteTick q = next.liveQuotesBySymbol.value(key);
            q.last = lastOf(i);
            q.bid = q.last - 0.5;
            q.ask = q.last + 0.5;
            q.receivedAt = QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC);
            next.liveQuotesBySymbol.insert(key, q);
        }
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(next)});
    }
    std::pair<QString, int> selection() const {
        // An empty id means nothing is selected. Slot 0 is the row itself and slot n its n-th
        // spacer row, so BBB_1 with 2 is the second spacer row under BBB.
        return {loaded().selectedItemId.value_or(QString()), loaded().selectedSpacerSlotIndex};
    }
    QWidget* viewport() { return table->table().view().viewport(); }
    ViewDataTableModel& model() { return table->table().model(); }
    // The centre of the grid row with `key`, in viewport coordinates.
    QPoint rowCentre(const QString& key) {
        // Keys are parent_ plus the item id for a row and sub_ plus id and slot for a spacer row,
        // such as sub_AAA_1_1. For a row scrolled out of view the point lies outside the viewport.
        const int r = model().displayRowOfKey(key);
        EXPECT_GE(r, 0) << key.toStdString();
        auto& view = table->table().view();
        return {view.columnViewportPosition(1) + 10, view.rowViewportPosition(r) + view.rowHeight(r) / 2};
    }

    // Declared first so that it is destroyed last: the folder goes only after the database in it.
    QTemporaryDir dir;
    test::GatedWatchlistRepository repo;
    std::unique_ptr<DatabaseHelper> database;
    std::unique_ptr<MarketWatchPersistence> persistence;
    std::unique_ptr<PersonalWatchlistSync> sync;
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    std::unique_ptr<MarketWatchBloc> bloc;
    ArrangeSymbolBloc arrangement;
    SymbolFontBloc font;
    qint64 clock = 1'000'000;
    std::unique_ptr<MarketDataTable> table;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace brakenvale::quote_table_test
