/*
 * Tells the kinds of watchlist id apart by their text and applies the rules for tab names.
 * serverWatchlistNumber holds the whole test for a server id, and isServerWatchlistId only asks
 * whether it gave a number. The name checks build on one another, from a single name to the count
 * to the permission to create.
 */
#include "features/market_watch/domain/watchlist_id_utils.h"

#include <QRegularExpression>
#include <QSet>

namespace brakenvale::watchlist_id_utils {

bool isTempWatchlistId(const QString& id) {
    return !id.isEmpty() && id.startsWith(QLatin1String("temp_"));
}

bool isClientOnlyWatchlistId(const QString& id) {
    return id.isEmpty() || isTempWatchlistId(id) || id.startsWith(QLatin1String("mobile_")) ||
           id.startsWith(QLatin1String("desktop_"));
}

std::optional<qint64> serverWatchlistNumber(const std::optional<QString>& id) {
    if (!id || id->isEmpty() || isTempWatchlistId(*id))
        return std::nullopt;
    const QString text = id->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // toLongLong would accept a sign, so "+5" has to be turned away here, before the parse.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    // Digits beyond the 64-bit range leave ok false, while "0" parses and is refused by its value;
    // "007" gives 7.
    if (!ok || number <= 0)
        return std::nullopt;
    return number;
}

bool isServerWatchlistId(const std::optional<QString>& id) {
    return serverWatchlistNumber(id).has_value();
}

bool countsAsCustomWatchlist(const std::optional<QString>& name) {
    if (!name)
        return false;
    const QString key = name->trimmed().toLower();
    return !key.isEmpty() && key != QLatin1String("all") && key != QLatin1String("favorites") &&
           key != QLatin1String("indices");
}

int customWatchlistCount(const QStringList& names) {
    int count = 0;
    for (const QString& name : names) {
        if (countsAsCustomWatchlist(name))
            ++count;
    }
    return count;
}

bool canCreateCustomWatchlist(const QStringList& names) {
    return customWatchlistCount(names) < kMaxCustomWatchlists;
}

QString nextWatchlistName(const QStringList& names) {
    static const QRegularExpression numbered(QStringLiteral("^watchlist\\s*(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<qint64> taken;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = numbered.match(name.trimmed());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 number = match.captured(1).toLongLong(&ok);
        // Zero and numbers too large for 64 bits reserve nothing.
        if (ok && number > 0)
            taken.insert(number);
    }
    qint64 next = 1;
    // With "watchlist1" and "Watchlist 3" taken, the loop stops at 2, so gaps are filled first.
    while (taken.contains(next))
        ++next;
    return QStringLiteral("watchlist") + QString::number(next);
}

} // namespace brakenvale::watchlist_id_utils
