/*
 * Works out, from plain counts and row lists, what the trades book shows and asks for, without
 * keeping any state between calls. The two totals functions weigh the server's count against the
 * rows gathered and let the local filter have the last word through one shared helper. The
 * remaining functions turn filter texts into request values, join pages without repeats, and
 * derive client names, tab rows and the closing message of a bulk action.
 */
#include "features/trades/domain/trades_book_rules.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {
namespace {

constexpr int kTradesFullPage = 100;

// The server's count is shown only while the local filter hides nothing: with 100 rows and an
// effective 250, 100 passing gives 250, but 40 passing gives 40.
int tradesShownTotal(int count, int passing, int effective) {
    if (passing == 0)
        return 0;
    if (passing == count)
        return std::max(count, effective);
    return passing;
}

} // namespace

TradesBookTotals tradesFirstPageTotals(int rows, int passing, int pageTotal, bool pageHasNext) {
    const int total = std::max(pageTotal, 0);
    int effective = rows;
    if (rows == 0)
        effective = 0;
    else if (pageHasNext && rows >= kTradesFullPage && rows < total)
        effective = total;
    TradesBookTotals out;
    out.totalRecords = tradesShownTotal(rows, passing, effective);
    // Without a page total the shown total is the limit, so 100 rows and a total of 0 end the
    // paging even when the flag is set.
    out.hasNextPage = pageHasNext && rows < (total > 0 ? total : out.totalRecords);
    return out;
}

TradesBookTotals tradesNextPageTotals(int merged, int passing, int pageTotal, bool pageHasNext, int previousTotal,
                                      bool pageFull) {
    // A page that carries no total falls back on the one shown before it, so the count doesn't
    // drop while full pages keep coming.
    const int known = pageTotal > 0 ? pageTotal : previousTotal;
    const int effective = pageHasNext && pageFull && merged < known ? known : merged;
    TradesBookTotals out;
    out.totalRecords = tradesShownTotal(merged, passing, effective);
    out.hasNextPage = pageHasNext && merged < (pageTotal > 0 ? pageTotal : out.totalRecords);
    return out;
}

QString tradesExchangeApiValue(const QString& exchange) {
    const QString trimmed = exchange.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"all", Qt::CaseInsensitive) == 0)
        return {};
    return trimmed;
}

QString tradesOrderTypeApiValue(const QString& orderType) {
    const QString trimmed = orderType.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"all", Qt::CaseInsensitive) == 0)
        return {};
    QString upper = trimmed.toUpper();
    for (QChar& c : upper) {
        if (c.isSpace() || c == u'_')
            c = u'-';
    }
    // Matching ignores separators: "Stop Loss" becomes "STOP-LOSS", then "STOPLOSS", and yields
    // "SL". An unknown type goes out upper-case with its dashes.
    QString compact = upper;
    compact.remove(u'-');
    if (compact == u"MARKET")
        return QStringLiteral("MARKET");
    if (compact == u"LIMIT")
        return QStringLiteral("LIMIT");
    if (compact == u"SLL" || upper == u"SL-L")
        return QStringLiteral("SL-L");
    if (compact == u"SL" || compact == u"STOPLOSS" || compact == u"STOP" || compact == u"SLM")
        return QStringLiteral("SL");
    return upper;
}

// On an id held by both lists the existing row stays, with its old values and place.
QList<Trade> mergeTrades(const QList<Trade>& existing, const QList<Trade>& incoming) {
    if (incoming.isEmpty())
        return existing;
    QSet<QString> seen;
    seen.reserve(existing.size() + incoming.size());
    for (const Trade& t : existing)
        seen.insert(t.id);
    QList<Trade> out = existing;
    for (const Trade& t : incoming) {
        if (seen.contains(t.id))
            continue;
        seen.insert(t.id);
        out.append(t);
    }
    return out;
}

QStringList clientsFromTrades(const QList<Trade>& rows) {
    QSet<QString> names;
    for (const Trade& t : rows) {
        if (!t.userName.trimmed().isEmpty())
            names.insert(t.userName);
    }
    QStringList out(names.begin(), names.end());
    // The set has no order of its own, so sorting keeps the list stable between calls.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return out;
}

// The results are indexes into `rows`, valid only while that list is unchanged.
QList<int> tradesOfMarket(const QList<Trade>& rows, bool equity) {
    QList<int> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEquity() == equity)
            out.append(int(i));
    }
    return out;
}

QString tradesActionMessage(int succeeded, int total, const QString& lastError, const QString& lastSuccess,
                            const QString& successText) {
    if (succeeded <= 0)
        return lastError.isEmpty() ? QStringLiteral("Action failed.") : lastError;
    if (succeeded == total)
        return lastSuccess.isEmpty() ? successText : lastSuccess;
    // Two of three with the error "Timeout" reads "2/3 succeeded. Last error: Timeout".
    QString message = QStringLiteral("%1/%2 succeeded").arg(succeeded).arg(total);
    if (!lastError.isEmpty())
        message += QStringLiteral(". Last error: ") + lastError;
    return message;
}

} // namespace brakenvale
