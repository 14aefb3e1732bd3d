// The price list of a price file, paged by 20: each further page is merged into the held prices
// (the two it repeats left out) and handed to the shown table under the same generation, so the
// table appends instead of resetting.
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/settlement/domain/bill_comparison_records.h"
#include "features/settlement/presentation/bill_comparison_bloc.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"
#include "features/settlement/presentation/desktop/bill_comparison_page.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "tests/features/settlement/settlement_fakes.h"

#include <QApplication>
#include <QCoroTask>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace brakenvale;

namespace {

// Pages of 20 at once; every page after the first repeats the last two prices of the one before.
class BenchPriceFiles : public BhavCopyRepository {
public:
    int rows = 0;
    QCoro::Task<Result<BhavCopyImportResult>> importBhavCopy(ImportBhavCopyParams) override {
        co_return BhavCopyImportResult{};
    }
    QCoro::Task<Result<BhavCopyUpdateResult>> updateBhavCopy(UpdateBhavCopyParams) override {
        co_return BhavCopyUpdateResult{};
    }
    QCoro::Task<Result<BhavCopyPricesResult>> getBhavCopyPrices(GetBhavCopyPricesParams params) override {
        BhavCopyPricesResult page;
        const int first = std::max(0, (params.page - 1) * 18 - 2);
        for (int i = first; i < first + 20; ++i) {
            const QString price = QString::number(100 + i % 997) + QStringLiteral(".25");
            page.records.append({QStringLiteral("SYM%1").arg(i), QStringLiteral("Symbol %1").arg(i), params.exchange,
                                 params.date, price, price, price});
        }
        page.totalRecordCount = rows;
        page.pageNumber = params.page;
        page.hasNextPage = true;
        co_return page;
    }
    QCoro::Task<Result<QList<BhavCopySampleRow>>> getBhavCopySampleRows() override {
        co_return QList<BhavCopySampleRow>{};
    }
};

// The loaded price list; a bench whose list did not load fails.
const BhavCopyPriceList& loadedList(const SettlementProgressBloc& bloc) {
    const SettlementProgressState& s = bloc.state();
    if (s.status != LoadStatus::loaded || !s.priceList)
        throw std::logic_error("the price list did not load");
    return *s.priceList;
}

void BM_PriceListPageMergedAndShown(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto repo = std::make_shared<BenchPriceFiles>();
    repo->rows = rows;
    SettlementProgressDeps deps;
    deps.importBhavCopy = std::make_shared<ImportBhavCopyUseCase>(repo);
    deps.updateBhavCopy = std::make_shared<UpdateBhavCopyUseCase>(repo);
    deps.getPrices = std::make_shared<GetBhavCopyPricesUseCase>(repo);
    auto bloc = std::make_shared<SettlementProgressBloc>(std::move(deps));
    BhavCopyPricesDataTable table;
    table.resize(1100, 600);
    table.show();
    quint64 generation = 0;
    const auto restart = [&] {
        bloc->add(LoadBhavCopyPricesEvent{QStringLiteral("NSE"), QStringLiteral("2025-01-03")});
        QCoreApplication::processEvents();
        ++generation;
        table.setPrices(loadedList(*bloc).prices, generation, {});
    };
    restart();
    qsizetype most = 0;
    for (auto _ : state) {
        if (loadedList(*bloc).prices.size() >= rows) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        bloc->add(LoadMoreBhavCopyPricesEvent{});
        const BhavCopyPriceList& loaded = loadedList(*bloc);
        table.setPrices(loaded.prices, generation, {});
        QCoreApplication::processEvents();
        most = std::max(most, loaded.prices.size());
        benchmark::DoNotOptimize(loaded.prices.size());
    }
    state.counters["rows"] = double(most); // the longest list a page was merged into
}
// Enough pages to climb from the first page to the size given (18 new prices a page).
BENCHMARK(BM_PriceListPageMergedAndShown)->Arg(1000)->Iterations(56)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceListPageMergedAndShown)->Arg(10000)->Iterations(556)->Unit(benchmark::kMillisecond);

// Bill comparison rows read from their reply objects and their six amounts written to four places.
void BM_BillAmountsReadAndWritten(benchmark::State& state) {
    QList<QJsonObject> records;
    for (int i = 0; i < state.range(0) / 6; ++i)
        records.append(QJsonObject{{"profile_id", i},
                                   {"bill_total", QString::number(i * 10.5, 'f', 2)},
                                   {"bill_brk", i * 0.25},
                                   {"bill_net_total", QString::number(i * 10.25, 'f', 4)},
                                   {"settlement_total", i * 10.5},
                                   {"settlement_brk", QStringLiteral(" 12.125 ")},
                                   {"settlement_net_total", -i * 1.0001}});
    for (auto _ : state) {
        qsizetype written = 0;
        for (const QJsonObject& record : records) {
            const BillComparisonEntry e = BillComparisonEntry::fromJson(record);
            for (const DecimalAmount& amount :
                 {e.billTotal, e.billBrk, e.billNetTotal, e.settlementTotal, e.settlementBrk, e.settlementNetTotal})
                written += billComparisonAmountText(amount).size();
        }
        benchmark::DoNotOptimize(written);
    }
    state.counters["amounts"] = double(records.size() * 6);
}
BENCHMARK(BM_BillAmountsReadAndWritten)->Arg(50000)->Unit(benchmark::kMillisecond);

// Rows sorted by an amount column through the sort keys the table is given.
void BM_BillRowsSortedByAmount(benchmark::State& state) {
    std::vector<DecimalAmount> amounts;
    for (int i = 0; i < state.range(0); ++i)
        amounts.push_back(*DecimalAmount::fromText(QString(QString::number((i * 7919) % 100003 - 50000) + u".25")));
    for (auto _ : state) {
        std::vector<std::pair<SortValue, int>> keyed;
        keyed.reserve(amounts.size());
        for (int i = 0; i < int(amounts.size()); ++i)
            keyed.emplace_back(bhavCopyPriceSortKey(amounts[i].toText()), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return sortValueLess(a.first, b.first); });
        benchmark::DoNotOptimize(keyed.front().second);
    }
}
BENCHMARK(BM_BillRowsSortedByAmount)->Arg(20000)->Unit(benchmark::kMillisecond);

// Bill comparison pages of 100 users, answered at once, up to `users`.
class BenchBillRows : public BillComparisonRepository {
public:
    int users = 0;
    QCoro::Task<Result<BillComparisonPageData>> getBillComparison(GetBillComparisonDataParams params) override {
        BillComparisonPageData page;
        const int first = (params.pageNumber - 1) * 100;
        for (int i = first; i < std::min(users, first + 100); ++i) {
            BillComparisonEntry e;
            e.profileId = i + 1;
            e.username = QStringLiteral("bcuser%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            e.parentUsername = QStringLiteral("master");
            e.rootMasterUsername = QStringLiteral("root");
            e.billTotal = *DecimalAmount::fromText(QString(QString::number(i % 997) + QStringLiteral(".25")));
            e.settlementTotal = e.billTotal;
            e.billBrk = *DecimalAmount::fromText(QString(QString::number(i % 13) + QStringLiteral(".5")));
            e.settlementBrk = e.billBrk;
            if (i % 50 == 7)
                e.brkDiff = *DecimalAmount::fromText(u"0.5");
            page.rows.append(e);
        }
        page.totalRecordCount = users;
        page.pageNumber = params.pageNumber;
        page.pageSize = 100;
        page.hasNextPage = params.pageNumber * 100 < users;
        co_return page;
    }
};

// The bill comparison page climbing to `users` rows: each further page of 100 merged by profile
// into the held rows and handed to the shown table, which appends it (the counter "resets" says
// how many times the table's model was reset after the first page; it must stay 0).
void BM_BillComparisonPageMergedAndShown(benchmark::State& state) {
    const int users = int(state.range(0));
    auto repo = std::make_shared<BenchBillRows>();
    repo->users = users;
    auto bloc = std::make_shared<BillComparisonBloc>(
        std::make_shared<GetBillComparisonData>(repo),
        std::make_shared<GetSettlementPeriodsUseCase>(
            std::make_shared<test::SettlementPeriodsDesk>(test::oneClosedPeriod())));
    BillComparisonPage page(bloc);
    page.resize(1600, 800);
    page.show();
    int resets = 0;
    const auto restart = [&] {
        bloc->add(ResetBillComparisonFiltersEvent{});
        while (bloc->state().isLoadingData || bloc->state().comparisonData.isEmpty())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        resets = 0;
    };
    while (bloc->state().comparisonData.isEmpty())
        QCoreApplication::processEvents();
    QObject::connect(&page.table()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    restart();
    int worstResets = 0;
    qsizetype most = 0;
    for (auto _ : state) {
        if (!bloc->state().hasNextPage) {
            state.PauseTiming();
            worstResets = std::max(worstResets, resets);
            restart();
            state.ResumeTiming();
        }
        bloc->add(LoadMoreBillComparisonEvent{});
        QCoreApplication::processEvents();
        most = std::max(most, bloc->state().comparisonData.size());
        benchmark::DoNotOptimize(bloc->state().comparisonData.size());
    }
    state.counters["rows"] = double(most);
    state.counters["resets"] = double(std::max(worstResets, resets));
}
// 199 further pages climb from the first page to 20,000 users.
BENCHMARK(BM_BillComparisonPageMergedAndShown)->Arg(20000)->Iterations(199)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
