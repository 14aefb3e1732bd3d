/*
 * Answers the use cases of the settlement reports from memory, so tests need no server. Each fake
 * notes the call, sleeps on a coroutine timer and then replies from the fields the test has set,
 * read after the sleep, so a change made meanwhile shows in the reply.
 */
#pragma once

#include "features/settlement_reports/presentation/settlement_report_bloc.h"

#include <QCoroTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale::test {

// Periods and statements on call, each reply after the delay its test gives. A test lets every
// call it started answer before the fakes go (`asked`/`calls` against `answered`).
class FakeSettlementPeriods final : public SettlementPeriodsUseCase {
public:
    QList<SettlementPeriod> periods;
    std::optional<QString> failure;
    int calls = 0, answered = 0;
    QCoro::Task<Result<QList<SettlementPeriod>>> operator()(NoParams) override {
        ++calls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        ++answered;
        // A set failure wins over the list.
        if (failure)
            co_return Result<QList<SettlementPeriod>>(ServerFailure(*failure));
        QList<SettlementPeriod> copy = periods;
        co_return copy;
    }
};

class FakeSettlementStatements final : public SettlementReportUseCase {
public:
    QList<GetSettlementReportParams> asked;
    int answered = 0;
    std::function<std::chrono::milliseconds(const GetSettlementReportParams&)> delay =
        [](const GetSettlementReportParams&) { return std::chrono::milliseconds(1); };
    std::function<Result<SettlementReport>(const GetSettlementReportParams&)> answer;
    QCoro::Task<Result<SettlementReport>> operator()(GetSettlementReportParams params) override {
        asked.append(params);
        // The delay depends on the request, so a test can let an earlier call answer after a later
        // one.
        const std::chrono::milliseconds wait = delay(params);
        co_await QCoro::sleepFor(wait);
        ++answered;
        Result<SettlementReport> out = answer ? answer(params) : Result<SettlementReport>(SettlementReport{});
        co_return out;
    }
};

inline SettlementEntry settlementRow(QString id, QString name, QString type, double pnl, double brk, double total,
                                     double share = 0) {
    SettlementEntry e;
    e.profileId = std::move(id);
    e.username = std::move(name);
    e.userType = std::move(type);
    e.pnl = pnl;
    e.brokerage = brk;
    e.total = total;
    e.pnlSharingPct = share;
    // Two figures are derived: a pnl of 500 gives an interest of 5, and a brokerage of 20 a fee of
    // 2. The total is taken as given and not computed.
    e.interest = pnl / 100;
    e.brokerFee = brk / 10;
    return e;
}

} // namespace brakenvale::test
