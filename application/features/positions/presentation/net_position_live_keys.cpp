#include "features/positions/presentation/net_position_live_keys.h"

#include "features/account_stream/domain/view_filter_matcher.h"

#include <QSet>

namespace brakenvale {

bool netPositionFiltersActive(const ScreenFilters& filters) {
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

QString netPositionKey(const PositionStreamMessage& message, bool summaryKeys) {
    const NetPositionModel& row = message.netPosition;
    if (summaryKeys) {
        std::optional<qint64> profile = row.profileId;
        if (!profile) {
            bool ok = false;
            const qint64 id = message.position.profileId.toLongLong(&ok);
            if (ok)
                profile = id;
        }
        std::optional<qint64> symbolId = row.symbolId ? row.symbolId : message.position.symbolId;
        const QString exchange = row.exchange.isEmpty() ? message.position.exchangeName : row.exchange;
        const QString symbol = row.symbol.isEmpty() ? message.position.symbol : row.symbol;
        return NetPosition::summaryId(profile, symbolId, exchange, symbol);
    }
    return row.id.trimmed().isEmpty() ? QString::number(message.position.id) : row.id;
}

LiveChange<NetPosition> netPositionChange(const PositionStreamMessage& message, const NetPosition* known,
                                          bool summaryKeys) {
    NetPosition update = NetPosition::fromStreamRow(message.netPosition);
    update.id = netPositionKey(message, summaryKeys);
    if (message.isClosed())
        return LiveRemoval{update.id};
    if (known)
        return mergeNetPositionRow(*known, update);
    return update;
}

QStringList netPositionQuoteSymbols(const QList<NetPosition>& rows) {
    QStringList out;
    QSet<QString> seen;
    for (const NetPosition& row : rows) {
        const QString title = row.symbolTitle.trimmed();
        for (const QString& candidate : {row.symbol.trimmed(), title, title.isEmpty() ? row.symbol.trimmed() : title})
            if (!candidate.isEmpty() && !seen.contains(candidate)) {
                seen.insert(candidate);
                out << candidate;
            }
    }
    return out;
}

} // namespace brakenvale
