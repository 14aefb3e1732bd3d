/*
 * Pure functions that keep a list of trades consistent while fetched pages and stream updates
 * overlap. Merging matches trades by id, fills gaps in the fresh copy from the known one and does
 * not let a settled trade reopen. Comparing the list before and after an update then gives the
 * trades that have just settled, which can be anchored for the chart or turned into sounds. The
 * clock is an argument, so equal inputs give equal results.
 */
#include "features/binary_trading/domain/binary_trade_lists.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace brakenvale::binary {

namespace {

// Uses the best time at hand: settlement, else expiry, else creation. The result is empty if the
// trade has none of them.
std::optional<QDateTime> settledOrderTime(const BinaryTrade& trade) {
    if (trade.settledAt)
        return trade.settledAt;
    if (trade.expiryTime)
        return trade.expiryTime;
    return trade.createdAt;
}

bool newerSettledFirst(const BinaryTrade& a, const BinaryTrade& b) {
    const std::optional<QDateTime> ta = settledOrderTime(a);
    const std::optional<QDateTime> tb = settledOrderTime(b);
    if (ta && tb && *ta != *tb)
        return *ta > *tb;
    return a.id > b.id;
}

bool positive(const std::optional<double>& value) {
    return value && *value > 0;
}

} // namespace

// Fills the times a chart needs around one anchor: the entry time, else the creation time, else
// now. Times already present are kept. With an entry at 12:00:00, no expiry and a duration of 60,
// the expiry becomes 12:01:00.
BinaryTrade enrichBinaryTradeForChart(const BinaryTrade& trade, qint64 fallbackDurationSeconds, const QDateTime& now) {
    const QDateTime anchor = trade.entryTime ? *trade.entryTime : trade.createdAt ? *trade.createdAt : now;
    const qint64 duration =
        trade.timeframeDurationSeconds > 0 ? trade.timeframeDurationSeconds : fallbackDurationSeconds;
    BinaryTrade out = trade;
    if (!out.entryTime)
        out.entryTime = anchor;
    if (!out.createdAt)
        out.createdAt = anchor;
    // With no usable duration the expiry stays empty instead of falling on the entry time.
    if (!out.expiryTime && duration >= 1)
        out.expiryTime = anchor.addSecs(duration);
    if (duration >= 1)
        out.timeframeDurationSeconds = duration;
    return out;
}

// The fresh copy wins except where one of the fields below is blank or not positive. Fields not
// listed here, such as status and profit, are taken from fresh as they are.
BinaryTrade preferBinaryTradeChartFields(const BinaryTrade& known, const BinaryTrade& fresh) {
    BinaryTrade out = fresh;
    // A price of 0 counts as missing. Fresh 0 with known 1.25 gives 1.25; if the known price is
    // absent too, the 0 becomes absent.
    if (!positive(out.entryPrice))
        out.entryPrice = known.entryPrice;
    if (!positive(out.exitPrice))
        out.exitPrice = known.exitPrice;
    if (out.amount <= 0)
        out.amount = known.amount;
    if (out.payoutPercent <= 0)
        out.payoutPercent = known.payoutPercent;
    if (out.symbolId < 1)
        out.symbolId = known.symbolId;
    if (out.timeframeDurationSeconds < 1)
        out.timeframeDurationSeconds = known.timeframeDurationSeconds;
    if (out.assetSymbol.trimmed().isEmpty())
        out.assetSymbol = known.assetSymbol;
    if (out.priceSymbol.trimmed().isEmpty())
        out.priceSymbol = known.priceSymbol;
    if (!out.entryTime)
        out.entryTime = known.entryTime;
    if (!out.expiryTime)
        out.expiryTime = known.expiryTime;
    if (!out.createdAt)
        out.createdAt = known.createdAt;
    if (!out.settledAt)
        out.settledAt = known.settledAt;
    return out;
}

// Fetched trades come first in their own order, followed by known ones that were not fetched:
// known 1, 2 and fetched 3, 2 give 3, 2, 1. An id appears once in the result.
QList<BinaryTrade> mergeBinaryTradeLists(const QList<BinaryTrade>& known, const QList<BinaryTrade>& fetched) {
    QHash<qint64, BinaryTrade> stored;
    for (const BinaryTrade& trade : known)
        stored.insert(trade.id, trade);
    // The order is kept apart from the hash because QHash iterates in no useful order.
    QList<qint64> order;
    QSet<qint64> listed;
    for (const BinaryTrade& trade : fetched) {
        const auto it = stored.constFind(trade.id);
        const bool knownBefore = it != stored.constEnd();
        if (knownBefore && it->isSettled() && trade.isOpen()) {
            // a settled trade never goes back to open
        } else {
            // The stored copy is updated inside the loop, so a second fetched copy of the same id
            // is merged with the first.
            stored.insert(trade.id, knownBefore ? preferBinaryTradeChartFields(*it, trade) : trade);
        }
        // Runs for a kept settled trade as well: its stored copy takes the position of the fetched
        // one.
        if (!listed.contains(trade.id)) {
            listed.insert(trade.id);
            order.append(trade.id);
        }
    }
    for (const BinaryTrade& trade : known) {
        if (!listed.contains(trade.id)) {
            listed.insert(trade.id);
            order.append(trade.id);
        }
    }
    QList<BinaryTrade> out;
    out.reserve(order.size());
    for (qint64 id : order)
        out.append(stored.value(id));
    return out;
}

// Reports trades that were open in previous and are settled in updated. If there are none and the
// fallback is allowed, settled trades with unseen ids stand in for open ones that disappeared.
// With 7 open before and only 9, a win, now, one trade has vanished and 9 is reported.
QList<BinaryTrade> newlySettledBinaryTrades(bool allowFallback, const QList<BinaryTrade>& updated,
                                            const QList<BinaryTrade>& previous) {
    // Points into previous, which must not change while this runs. For a repeated id the first
    // copy is kept.
    QHash<qint64, const BinaryTrade*> before;
    QSet<qint64> previouslyOpen;
    for (const BinaryTrade& trade : previous) {
        if (!before.contains(trade.id))
            before.insert(trade.id, &trade);
        if (trade.id > 0 && trade.isOpen())
            previouslyOpen.insert(trade.id);
    }
    QSet<qint64> updatedIds;
    for (const BinaryTrade& trade : updated) {
        if (trade.id > 0)
            updatedIds.insert(trade.id);
    }
    int vanished = 0;
    for (qint64 id : previouslyOpen) {
        if (!updatedIds.contains(id))
            ++vanished;
    }
    QList<BinaryTrade> out;
    for (const BinaryTrade& trade : updated) {
        const BinaryTrade* old = before.value(trade.id, nullptr);
        if (trade.isSettled() && old && old->isOpen())
            out.append(trade);
    }
    // One direct match is enough to skip the fallback, even if other open trades have vanished.
    if (!allowFallback || !out.isEmpty() || vanished <= 0)
        return out;
    QList<BinaryTrade> candidates;
    for (const BinaryTrade& trade : updated) {
        if (trade.isSettled() && trade.id >= 1 && !before.contains(trade.id))
            candidates.append(trade);
    }
    std::stable_sort(candidates.begin(), candidates.end(), newerSettledFirst);
    // mid() stops at the end of the list, so fewer candidates than vanished trades is fine.
    return candidates.mid(0, vanished);
}

QList<BinaryTrade> settledTradesWithChartResult(const QList<BinaryTrade>& trades, const QDateTime& now) {
    QList<BinaryTrade> out;
    for (const BinaryTrade& trade : trades) {
        const BinaryTrade anchored = trade.withChartResultAnchorFallback(now);
        // The entry price stands in when there is no exit price, so a trade can still be placed on
        // the chart.
        const std::optional<double> price = anchored.exitPrice ? anchored.exitPrice : anchored.entryPrice;
        const std::optional<qint64> at = anchored.chartResultEpochMs();
        // Checked on the anchored copy, after the fallback has had its chance to fill gaps. A
        // trade still without a positive price or time is left out.
        if (anchored.isSettled() && price && *price > 0 && at && *at > 0)
            out.append(anchored);
    }
    return out;
}

// A loss and a draw share the expired sound. Unsettled trades add nothing, so positions in the
// result need not match those in the input.
QList<BinarySettlementSound> binarySettlementSoundsFor(const QList<BinaryTrade>& trades) {
    QList<BinarySettlementSound> out;
    for (const BinaryTrade& trade : trades) {
        if (trade.isWin())
            out.append(BinarySettlementSound::profit);
        else if (trade.isSettled())
            out.append(BinarySettlementSound::expired);
    }
    return out;
}

} // namespace brakenvale::binary
