/*
 * Stands in for what the trading state holder talks to, so a test decides what is answered, when
 * time passes and what arrives from outside. A test scripts the repository's public fields, moves
 * the clock and feeds the channel by hand, then reads back what was recorded. The repository's
 * coroutines await nothing, so a reply is ready when the call returns. Replies are built from the
 * fields at that moment, so a field changed later affects the next call and not an earlier one.
 */
#pragma once

// Fakes of the binary trading state holder's dependencies: a manual clock and timers, a channel
// the test feeds, a recording sound sink and a scripted repository.
#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>

#include <map>

namespace brakenvale::binary::fakes {

class ManualScheduler final : public BinaryScheduler {
public:
    struct Timer {
        qint64 due;
        qint64 interval;
        bool repeating;
        std::function<void()> fire;
    };
    // Ids count up from 1, so 0 is never handed out and an id is not reused after its timer ends.
    quint64 start(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire) override {
        timers[++next] = Timer{nowMs + delay.count(), delay.count(), repeating, std::move(fire)};
        return next;
    }
    void cancel(quint64 id) override { timers.erase(id); }
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC); }
    // Fires due timers in time order, the lower id first when two fall together, with the clock
    // set to each timer's own due time. A 1000 ms repeating timer advanced by 2500 ms fires at
    // 1000 and 2000, stays due at 3000, and the clock ends at 2500. Repeating timers need an
    // interval above zero, or the loop would not end.
    void advance(std::chrono::milliseconds by) {
        const qint64 until = nowMs + by.count();
        while (true) {
            auto due = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it) {
                if (it->second.due <= until && (due == timers.end() || it->second.due < due->second.due))
                    due = it;
            }
            if (due == timers.end())
                break;
            nowMs = due->second.due;
            // The callback is copied and the timer rescheduled or erased before it runs, because
            // the callback may itself start or cancel timers, this one included.
            std::function<void()> fire = due->second.fire;
            if (due->second.repeating)
                due->second.due += due->second.interval;
            else
                timers.erase(due);
            fire();
            // Lets queued work that the callback caused finish before the next timer is picked.
            QCoreApplication::processEvents();
        }
        nowMs = until;
    }
    std::map<quint64, Timer> timers;
    quint64 next = 0;
    qint64 nowMs = 1'760'000'000'000;
};

class FakeChannel final : public BinaryTradesChannel {
public:
    QCoro::Task<> connect() override {
        ++connects;
        co_return;
    }
    void subscribeBinaryTrades(const QStringList& symbols) override { subscribed << symbols; }
    void unsubscribeBinaryTrades(const QStringList& symbols) override { unsubscribed << symbols; }
    // Text that does not parse as JSON gives an empty object here, not an error, so a typing slip
    // in a test shows up as a message without data.
    void send(const char* name, const char* json) {
        Q_EMIT binaryTradeEvents(::brakenvale::BinaryTradeStreamMessage{
            QString::fromLatin1(name), QJsonDocument::fromJson(QByteArray(json)).object(), std::nullopt});
    }
    int connects = 0;
    QStringList subscribed;
    QStringList unsubscribed;
};

class RecordingSounds final : public BinaryTradeSounds {
public:
    void playPlaced() override { played << "placed"; }
    void playFail() override { played << "fail"; }
    void playExpired() override { played << "expired"; }
    void playProfit() override { played << "profit"; }
    // True for the first claim of a trade id and false for repeats.
    bool claimSettlementSound(qint64 id) override {
        if (claimed.contains(id))
            return false;
        claimed.insert(id);
        return true;
    }
    QStringList played;
    QSet<qint64> claimed;
};

class FakeRepository final : public BinaryRepository {
public:
    QCoro::Task<Result<BinaryPage<BinarySymbol>>> getSymbols(bool, int page, int) override {
        if (symbolsFail)
            co_return Failure(CacheFailure(QStringLiteral("symbols down")));
        // A reader that stops just at the last page would never finish on this setting, so it
        // needs a limit of its own.
        if (symbolsGoOn) // every page full and another said to follow
            co_return BinaryPage<BinarySymbol>{symbols, page, 50, 0, true};
        co_return BinaryPage<BinarySymbol>{page == 1 ? symbols : QList<BinarySymbol>(), page, 50, 0, false};
    }
    QCoro::Task<Result<BinaryPage<BinaryTimeframe>>> getTimeframes(int page) override {
        if (timeframesFail)
            co_return Failure(CacheFailure(QStringLiteral("timeframes down")));
        co_return BinaryPage<BinaryTimeframe>{timeframes, page, 20, 0, false};
    }
    QCoro::Task<Result<BinaryPage<BinaryTrade>>> getTrades(GetBinaryTradesParams params) override {
        ++tradeReads;
        tradePagesAsked << int(params.page);
        // With pages 1 to 3 scripted, page 2 reports a next page, page 3 does not, and page 4
        // comes back empty.
        if (!tradePages.empty()) {
            const int last = tradePages.rbegin()->first;
            const auto it = tradePages.find(int(params.page));
            co_return BinaryPage<BinaryTrade>{it == tradePages.end() ? QList<BinaryTrade>() : it->second, params.page,
                                              20, 0, params.page < last};
        }
        co_return BinaryPage<BinaryTrade>{trades, params.page, 20, 0, false};
    }
    QCoro::Task<Result<BinaryTrade>> placeTrade(PlaceBinaryTradeParams params) override {
        placed.append(params);
        // The request is already recorded when the hook runs, and placeResult is read after it, so
        // the hook can inspect the request and still change the outcome.
        if (beforeReply)
            beforeReply();
        co_return placeResult;
    }
    QList<BinarySymbol> symbols;
    QList<BinaryTimeframe> timeframes;
    QList<BinaryTrade> trades;
    bool symbolsFail = false;
    bool symbolsGoOn = false;
    bool timeframesFail = false;
    int tradeReads = 0;
    // When set, the trade history by page (the last one has no next page) in place of `trades`.
    std::map<int, QList<BinaryTrade>> tradePages;
    QList<int> tradePagesAsked;
    QList<PlaceBinaryTradeParams> placed;
    std::function<void()> beforeReply;
    Result<BinaryTrade> placeResult = Failure(CacheFailure(QStringLiteral("not scripted")));
};

inline BinarySymbol symbolOf(qint64 id, const char* symbol, const char* title, bool tradable = true) {
    BinarySymbol s;
    s.id = id;
    s.symbol = QString::fromLatin1(symbol);
    s.title = QString::fromLatin1(title);
    s.allowTrade = tradable;
    s.status = tradable ? QStringLiteral("OPEN") : QStringLiteral("CLOSED");
    return s;
}

inline BinaryTimeframe timeframeOf(qint64 id, qint64 seconds, double min, double max, qint64 order) {
    BinaryTimeframe t;
    t.id = id;
    t.durationSeconds = seconds;
    t.minStake = min;
    t.maxStake = max;
    // Fixed for all timeframes; tests derive amounts from it, such as 850 from a stake of 1000.
    t.payoutPercent = 85;
    t.displayOrder = order;
    return t;
}

} // namespace brakenvale::binary::fakes
