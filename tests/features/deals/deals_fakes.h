#pragma once

#include "core/utils/search_debouncer.h"
#include "features/deals/domain/deals_repository.h"
#include "tests/support/release_gate.h"

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale::test {

// A manual clock for single-shot timers: `advance` fires what falls due.
struct FakeTimerClock {
    qint64 nowMs = 0;
    struct Pending {
        qint64 dueMs = 0;
        std::function<void()> fire;
        bool armed = false;
    };
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();
    int starts = 0;

    void advance(qint64 ms);
};

class FakeDebounceTimer final : public DebounceTimer {
public:
    explicit FakeDebounceTimer(FakeTimerClock& clock) : m_clock(clock) {}
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void stop() override;

private:
    FakeTimerClock& m_clock;
};

// Pages answered from `pages` (by page number; an empty page past the end); each reply waits
// for the gate while it is held.
class FakeDealsRepository final : public DealsRepository {
public:
    std::function<Result<DealsPage>(const GetDealsPageParams&)> page;
    QList<GetDealsPageParams> asked;
    ReleaseGate gate;
    std::function<Result<DealDetail>(qint64)> detail;

    QCoro::Task<Result<DealsPage>> getDealsPage(GetDealsPageParams params) override;
    QCoro::Task<Result<DealDetail>> getDealDetail(qint64 dealId) override;
    QCoro::Task<Result<QList<Deal>>> getRelatedDeals(GetRelatedDealsParams params) override;
    QCoro::Task<Result<QStringList>> getExchanges() override;
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(QString exchange) override;
};

Deal testDeal(const QString& id, const QDateTime& at, const QString& user = QStringLiteral("c1"));
DealsPage testDealsPage(QList<Deal> deals, int total);

} // namespace brakenvale::test
