/*
 * Runs the deals tests on time moved by hand and on canned replies. Starting a timer arms the one
 * pending slot of the shared clock, so a second start replaces the first, and advancing the clock
 * fires it. The list and detail calls settle their reply before they wait at the gate, so data a
 * test changes meanwhile does not reach an answer already held.
 */
#include "tests/features/deals/deals_fakes.h"

namespace brakenvale::test {

void FakeTimerClock::advance(qint64 ms) {
    const qint64 until = nowMs + ms;
    // The due moment itself counts: armed at 500 for 1,200 ms it is due at 1700, so reaching 1699
    // leaves it waiting and one more millisecond fires it.
    while (pending->armed && pending->dueMs <= until) {
        nowMs = pending->dueMs;
        // Disarmed and copied before the call, because the callback may start the timer again and
        // replace the stored function while it runs.
        pending->armed = false;
        std::function<void()> fire = pending->fire;
        fire();
    }
    nowMs = until;
}

void FakeDebounceTimer::start(std::chrono::milliseconds delay, std::function<void()> fire) {
    ++m_clock.starts;
    m_clock.pending->dueMs = m_clock.nowMs + delay.count();
    m_clock.pending->fire = std::move(fire);
    m_clock.pending->armed = true;
}

void FakeDebounceTimer::stop() {
    m_clock.pending->armed = false;
}

QCoro::Task<Result<DealsPage>> FakeDealsRepository::getDealsPage(GetDealsPageParams params) {
    asked.append(params);
    const Result<DealsPage> reply = page ? page(params) : Result<DealsPage>(DealsPage{});
    auto passing = gate.pass();
    co_await passing;
    co_return Result<DealsPage>(reply);
}

QCoro::Task<Result<DealDetail>> FakeDealsRepository::getDealDetail(qint64 dealId) {
    const Result<DealDetail> reply = detail ? detail(dealId) : Result<DealDetail>(DealDetail{});
    auto passing = gate.pass();
    co_await passing;
    co_return Result<DealDetail>(reply);
}

QCoro::Task<Result<QList<Deal>>> FakeDealsRepository::getRelatedDeals(GetRelatedDealsParams params) {
    (void)params;
    co_return QList<Deal>();
}

QCoro::Task<Result<QStringList>> FakeDealsRepository::getExchanges() {
    co_return QStringList{QStringLiteral("NSE"), QStringLiteral(" "), QStringLiteral("MCX")};
}

QCoro::Task<Result<QList<SymbolFilterOption>>> FakeDealsRepository::getSymbols(QString exchange) {
    (void)exchange;
    co_return QList<SymbolFilterOption>();
}

Deal testDeal(const QString& id, const QDateTime& at, const QString& user) {
    Deal d;
    d.id = id;
    d.userName = user;
    d.exchange = QStringLiteral("NSE");
    d.symbol = QStringLiteral("NIFTY");
    d.orderDateTime = at;
    d.orderType = QStringLiteral("MARKET");
    d.qty = 10;
    return d;
}

DealsPage testDealsPage(QList<Deal> deals, int total) {
    DealsPage p;
    p.deals = std::move(deals);
    p.pageNumber = 1;
    p.pageSize = 100;
    p.totalRecords = total;
    return p;
}

} // namespace brakenvale::test
