// A burst of deal messages over a long deals list: what each message costs the UI thread in
// the deals state holder and in the deals book's keyed table, and that the burst ends in
// exactly one silent reload.
#include "features/deals/presentation/deals_bloc.h"
#include "features/deals/presentation/desktop/deals_book.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace brakenvale;

namespace {

// Two benches share one in-memory repository of 2,000 deals, one generator of numbered stream
// messages and one hand-fired timer. Each asks for the list first, then in every round times only
// the delivery of 1,000 messages; building them and firing the timer fall under PauseTiming. The
// timer leaves its callback in a local `due`, which the bench calls after the burst. The growth of
// the resync count around that call becomes resyncs_per_burst, so 1.0 means one reload per burst
// on average.
constexpr int kListed = 2000;
constexpr int kBurst = 1000;

// Fires by hand: the bench decides when the burst's 1,200 ms have passed.
class HandTimer final : public DebounceTimer {
public:
    explicit HandTimer(std::function<void()>* slot) : m_slot(slot) {}
    // The delay is ignored and each start overwrites the slot, so however often a burst restarts
    // the timer, at most one callback waits at its end.
    void start(std::chrono::milliseconds, std::function<void()> fire) override { *m_slot = std::move(fire); }
    void stop() override { *m_slot = {}; }

private:
    std::function<void()>* m_slot;
};

class ListedDeals final : public DealsRepository {
public:
    ListedDeals() {
        const QDateTime at = QDateTime::currentDateTime();
        for (int i = 0; i < kListed; ++i) {
            Deal d;
            d.id = QString::number(i + 1);
            d.userName = QStringLiteral("client%1").arg(i % 40);
            d.exchange = QStringLiteral("NSE");
            d.symbol = QStringLiteral("NIFTY");
            d.orderDateTime = at;
            d.orderType = QStringLiteral("MARKET");
            d.qty = 10;
            page.deals.append(d);
        }
        page.pageSize = 100;
        page.totalRecords = kListed;
    }
    // Answers each request with a copy of the whole list, whatever the parameters, and without
    // suspending.
    QCoro::Task<Result<DealsPage>> getDealsPage(GetDealsPageParams) override {
        ++reads;
        co_return DealsPage(page);
    }
    QCoro::Task<Result<DealDetail>> getDealDetail(qint64) override { co_return DealDetail{}; }
    QCoro::Task<Result<QList<Deal>>> getRelatedDeals(GetRelatedDealsParams) override { co_return QList<Deal>(); }
    QCoro::Task<Result<QStringList>> getExchanges() override { co_return QStringList(); }
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(QString) override {
        co_return QList<SymbolFilterOption>();
    }
    DealsPage page;
    int reads = 0;
};

QList<DealStreamMessage> burstMessages(qint64 firstSeq) {
    QList<DealStreamMessage> out;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (int i = 0; i < kBurst; ++i) {
        DealStreamMessage m;
        m.kind = i % 4 == 0 ? DealStreamEventKind::created : DealStreamEventKind::updated;
        // Every fourth message creates: i = 8 gives id 100008, beyond the listed ids. The others
        // update a listed deal: i = 5 gives 1 + 35 = 36, i = 999 gives 1 + 6993 % 2000 = 994. As 7
        // and 2,000 share no factor, no id comes twice in one burst; the next burst uses the same
        // ids again.
        m.deal.id = QString::number(i % 4 == 0 ? 100000 + i : 1 + (i * 7) % kListed);
        m.deal.username = QStringLiteral("client%1").arg(i % 40);
        m.deal.exchangeName = QStringLiteral("NSE");
        m.deal.symbol = QStringLiteral("NIFTY");
        m.deal.netRealizedPnl = QString::number(i);
        m.deal.openedAt = now;
        m.deal.closedAt = now;
        m.sequenceId = firstSeq + i;
        out.append(m);
    }
    return out;
}

void BM_DealsBlocBurst(benchmark::State& state) {
    ListedDeals repo;
    // Declared before the bloc so that it is destroyed after it: the timer the bloc owns keeps a
    // pointer to it.
    std::function<void()> due;
    DealsBloc::Deps deps;
    deps.deals = &repo;
    deps.resyncTimer = std::make_unique<HandTimer>(&due);
    DealsBloc bloc(std::move(deps));
    auto loading = bloc.load(false);
    qint64 seq = 1;
    int resyncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DealStreamMessage> burst = burstMessages(seq);
        // Sequence ids go on across rounds, 1 to 1000, then 1001 to 2000, so a later burst never
        // reuses an earlier number.
        seq += kBurst;
        state.ResumeTiming();
        for (const DealStreamMessage& m : burst)
            bloc.handleDealMessage(m);
        bloc.flushLive(); // the frame's application of the burst
        state.PauseTiming();
        const int before = bloc.state().resyncs;
        if (due)
            due();
        resyncs += bloc.state().resyncs - before;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["resyncs_per_burst"] = double(resyncs) / double(state.iterations());
}
BENCHMARK(BM_DealsBlocBurst)->Unit(benchmark::kMillisecond);

void BM_DealsBookBurst(benchmark::State& state) {
    ListedDeals repo;
    std::function<void()> due;
    OrdersStreamPageRegistry pages;
    DealsBookContext context;
    context.deals = &repo;
    context.pages = &pages;
    context.today = [] { return QDate::currentDate(); };
    context.resyncTimer = std::make_unique<HandTimer>(&due);
    DealsBook book(std::move(context));
    book.resize(1400, 800);
    QElapsedTimer waited;
    waited.start();
    // The burst should meet a filled table, so the event loop turns until the rows are there and
    // the load has ended, giving up after 10 s.
    while ((!book.screen()->rows() || book.screen()->loadStatus().loading) && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    qint64 seq = 1;
    int resyncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DealStreamMessage> burst = burstMessages(seq);
        seq += kBurst;
        state.ResumeTiming();
        for (const DealStreamMessage& m : burst)
            pages.dispatchDeal(m);
        state.PauseTiming();
        const int before = book.resyncs();
        if (due)
            due();
        // Runs the events queued by the burst and the reload before the count is read. It lies
        // outside the timed part, so painting done here is not in the figure.
        QCoreApplication::processEvents();
        resyncs += book.resyncs() - before;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["resyncs_per_burst"] = double(resyncs) / double(state.iterations());
    state.counters["rows"] = double(book.screen()->rows() ? book.screen()->rows()->size() : 0);
}
BENCHMARK(BM_DealsBookBurst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
