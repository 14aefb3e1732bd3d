// A user's Position tab under live quotes, as the UI thread pays for one quote update: every
// row's price moves, the tab re-reads its CMP and M2M cells and its margin footer, and the
// window repaints. Reported: the time per update (at 20 updates a second one has 50 ms, the
// budget is 4 ms) and the columns whose cells the table reported changed (CMP and M2M alone).
#include "core/themes/theme_controller.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/user_activity_tabs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QSet>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace brakenvale;

// Answers each read from memory with co_return and no co_await, so a load never waits on a network
// or a timer. The bench fills `result` before the tab is created.
struct BenchPositionsRepository : UserPositionRepository {
    UserPositionsResult result;
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        // Builds a copy, so `result` stays whole for a later read.
        co_return UserPositionsResult(result);
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList(); }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList(); }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams) override {
        co_return TradeImportResult{};
    }
};

// Every symbol's quote; the books of a few steps are made once, so an update costs the tab only.
struct BenchQuotes : PositionQuoteSource {
    QList<PositionQuoteBook> books;
    // The book handed out now. quotes() returns it by value, and only move() replaces it.
    PositionQuoteBook book;
    PositionQuoteBook quotes() const override { return book; }
    void prepare(int symbols) {
        // Seven books lie 0.05 apart, so two consecutive updates always carry different prices for
        // every symbol. From the last book back to the first the price falls by 0.30.
        for (int step = 0; step < 7; ++step) {
            PositionQuoteBook next;
            for (int i = 0; i < symbols; ++i) {
                PositionQuote quote;
                // For i = 53 at step 2 the bid is 100 + 3 + 0.10 = 103.10, and the ask 103.15.
                // Symbols 50 apart share a price.
                quote.bid = 100 + i % 50 + step * 0.05;
                quote.ask = quote.bid + 0.05;
                quote.last = quote.bid;
                // The key goes through normalizeSymbol, and the symbol text must stay the same as
                // the one given to the rows below, or the quotes would belong to no row.
                next.quotes.insert(PositionQuoteBook::normalizeSymbol(QStringLiteral("SYM%1").arg(i)), quote);
            }
            books.append(next);
        }
    }
    void move(int step) {
        // prepare() must have run first: with no books the modulo would divide by zero. The book
        // is replaced before the signal, so a slot that calls quotes() already reads the new
        // prices.
        book = books.at(step % books.size());
        Q_EMIT quotesChanged();
    }
};

void BM_PositionTabQuoteUpdate(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto repository = std::make_shared<BenchPositionsRepository>();
    for (int i = 0; i < rows; ++i) {
        UserPosition row;
        row.id = i + 1;
        row.net.id = QString::number(i + 1);
        row.net.exchange = QStringLiteral("NSE");
        row.net.symbol = QStringLiteral("SYM%1").arg(i);
        row.net.buyQty = 10;
        // Rows 0, 3, 6 and so on are short and the others long, so one price move pushes M2M in
        // both directions across the tab.
        row.net.netQty = i % 3 == 0 ? -10 : 10;
        row.net.lots = 1;
        row.net.netAvgPrice = 100 + i % 40;
        row.net.cmp = row.net.netAvgPrice;
        repository->result.positions.append(row);
    }
    // Declared before the window, and so destroyed after it: the services carry a plain pointer to
    // this object into the tab.
    BenchQuotes quotes;
    quotes.prepare(rows);
    quotes.move(0);
    UserActivityTabServices services;
    // The lambda holds its own shared pointer to the repository, so each bloc it makes reads the
    // same prepared rows.
    services.positions = [repository] {
        return std::make_shared<UserPositionBloc>(std::make_shared<GetUserPositions>(repository),
                                                  std::make_shared<GetUserPositionFilterExchanges>(repository),
                                                  std::make_shared<GetUserPositionFilterSymbols>(repository),
                                                  std::make_shared<ImportUserPositions>(repository));
    };
    services.quotes = &quotes;
    auto window = std::make_unique<QWidget>();
    window->resize(1400, 900);
    (new ThemeController(false))->attachTo(window.get());
    QWidget* tab = createUserPositionsTab({QStringLiteral("5"), QStringLiteral("77"), QStringLiteral("ann")}, true,
                                          services, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    window->show();
    auto* count = tab->findChild<QLabel*>(QStringLiteral("activityTabRecordCount"));
    const QString loaded = QStringLiteral("RECORD %1").arg(rows);
    // Pumps events until the footer shows the full count, "RECORD 200" for 200 rows, for at most
    // 1000 passes. This keeps the first load out of the timed loop.
    for (int i = 0; i < 1000 && count->text() != loaded; ++i)
        QCoreApplication::processEvents();
    auto* view = tab->findChild<QAbstractItemView*>();
    QSet<int> changedColumns;
    // Connected only after the load, so the columns that filling the table reports are not
    // counted.
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // Both ends of the reported range are included: a change from column 5 to
                         // 6 adds both. The set keeps a column once, however many rows or updates
                         // report it.
                         for (int c = from.column(); c <= to.column(); ++c)
                             changedColumns.insert(c);
                     });
    // Starts at 1 because book 0 is already in place; the first timed update therefore moves the
    // prices.
    int step = 1;
    for (auto _ : state) {
        quotes.move(step++);
        // Inside the timed loop, so work the tab posts to the event loop, repaints included,
        // counts towards the update.
        QCoreApplication::processEvents();
    }
    state.counters["changedColumns"] = double(changedColumns.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionTabQuoteUpdate)->Arg(200)->Arg(2'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
