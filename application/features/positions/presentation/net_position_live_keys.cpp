/*
 * Decides which rows belong under the filters and how a live position message finds and changes
 * its row. The key form is chosen from the rows of the last read, the message is keyed in that
 * form, and the change is then a removal, a new row or a merge that also moves the matching open
 * leg. Keys must come out the same for a read row and a live one, or a message would add a second
 * row instead of updating the first.
 */
#include "features/positions/presentation/net_position_live_keys.h"

#include "features/account_stream/domain/view_filter_matcher.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace brakenvale {

bool netPositionFiltersActive(const ScreenFilters& filters) {
    // These are the same three filters netPositionMatches tests; a filter added to one function
    // has to be added to the other.
    for (const char* id : {book_filter::kUser, book_filter::kExchange, book_filter::kSymbol})
        if (filters.chosen(QString::fromLatin1(id)))
            return true;
    return false;
}

bool netPositionMatches(const NetPosition& row, const ScreenFilters& filters) {
    return ViewFilterMatcher::matchesClient(row.userName, filters.chosen(QString::fromLatin1(book_filter::kUser))) &&
           ViewFilterMatcher::matchesExchange(row.exchange,
                                              filters.chosen(QString::fromLatin1(book_filter::kExchange))) &&
           ViewFilterMatcher::matchesSymbol(row.symbol, filters.chosen(QString::fromLatin1(book_filter::kSymbol)),
                                            row.symbolTitle);
}

std::vector<NetPosition> netPositionRowsUnder(const NetPositionsResult& result, const ScreenFilters& filters) {
    std::vector<NetPosition> rows;
    for (const NetPosition& row : result.positions) {
        if (netPositionMatches(row, filters))
            rows.push_back(row);
    }
    return rows;
}

NetPositionRowKeys netPositionSummaryKeys(const QList<NetPosition>& rows, bool userChosen) {
    if (rows.isEmpty())
        return userChosen ? NetPositionRowKeys::userSymbol : NetPositionRowKeys::symbol;
    // One row naming a profile is enough to key the whole book by user.
    const bool perUser = std::any_of(rows.cbegin(), rows.cend(), [](const NetPosition& r) { return r.profileId; });
    return perUser ? NetPositionRowKeys::userSymbol : NetPositionRowKeys::symbol;
}

QString netPositionKey(const PositionStreamMessage& message, NetPositionRowKeys keys) {
    const NetPositionModel& row = message.netPosition;
    // A blank stream id falls back to the position's number, so a message for position 42 is keyed
    // "42".
    if (keys == NetPositionRowKeys::position)
        return row.id.trimmed().isEmpty() ? QString::number(message.position.id) : row.id;
    std::optional<qint64> profile;
    if (keys == NetPositionRowKeys::userSymbol) {
        profile = row.profileId;
        if (!profile) {
            bool ok = false;
            // The position carries its profile as text; when that is not a whole number the key is
            // built without a profile.
            const qint64 id = message.position.profileId.toLongLong(&ok);
            if (ok)
                profile = id;
        }
    }
    // Symbol id, exchange and symbol fall back to the position one by one, so a partly filled
    // stream row still gets a full key.
    std::optional<qint64> symbolId = row.symbolId ? row.symbolId : message.position.symbolId;
    const QString exchange = row.exchange.isEmpty() ? message.position.exchangeName : row.exchange;
    const QString symbol = row.symbol.isEmpty() ? message.position.symbol : row.symbol;
    return NetPosition::summaryId(profile, symbolId, exchange, symbol);
}

LiveChange<NetPosition> netPositionChange(const PositionStreamMessage& message, const NetPosition* known,
                                          NetPositionRowKeys keys) {
    NetPosition update = NetPosition::fromStreamRow(message.netPosition);
    // Set before the closed test because the removal is sent under this key too.
    update.id = netPositionKey(message, keys);
    if (message.isClosed())
        return LiveRemoval{update.id};
    if (!known)
        return update;
    NetPosition merged = mergeNetPositionRow(*known, update);
    // A symbol's node names no user, whichever user's message moved it.
    if (keys == NetPositionRowKeys::symbol)
        merged.profileId = known->profileId;
    // Comes after the merge so that the leg is changed in the row that is returned.
    netPositionTakeLeg(merged, message);
    return merged;
}

void netPositionTakeLeg(NetPosition& row, const PositionStreamMessage& message) {
    const qint64 positionId = message.position.id;
    if (positionId <= 0)
        return;
    const NetPositionModel& live = message.netPosition;
    // When no leg has this position id the row is left as it is; no leg is added.
    for (qsizetype i = 0; i < row.openPositions.size(); ++i) {
        ProfitAndLossOpenPosition& leg = row.openPositions[i];
        if (leg.positionId != positionId)
            continue;
        // The return straight after the removal matters: the leg reference and the loop's index no
        // longer fit the shortened list.
        if (message.isClosed() || live.netQty == 0) {
            row.openPositions.removeAt(i);
            return;
        }
        // The sign moves into the side and the quantity keeps the size: -75 becomes SELL 75.
        leg.side = live.netQty < 0 ? QStringLiteral("SELL") : QStringLiteral("BUY");
        leg.quantity = std::fabs(live.netQty);
        leg.entryPrice = live.netAvgPrice;
        leg.currentPrice = live.cmp;
        leg.unrealizedPnl = live.m2mAmount;
        return;
    }
}

QStringList netPositionQuoteSymbols(const QList<NetPosition>& rows) {
    QStringList out;
    QSet<QString> seen;
    for (const NetPosition& row : rows) {
        const QString title = row.symbolTitle.trimmed();
        // The third candidate stands for the display symbol and repeats one of the first two, so
        // the seen set drops it.
        for (const QString& candidate : {row.symbol.trimmed(), title, title.isEmpty() ? row.symbol.trimmed() : title})
            if (!candidate.isEmpty() && !seen.contains(candidate)) {
                seen.insert(candidate);
                out << candidate;
            }
    }
    return out;
}

} // namespace brakenvale
