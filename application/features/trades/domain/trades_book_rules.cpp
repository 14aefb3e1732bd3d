#include "features/trades/domain/trades_book_rules.h"

#include "core/widgets/desktop/table/sort_order.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace brakenvale {
namespace {

constexpr int kTradesFullPage = 100;

int tradesShownTotal(int count, int passing, int effective) {
    if (passing == 0)
        return 0;
    if (passing == count)
        return std::max(count, effective);
    return passing;
}

double tradesSortNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// How a column's key is read from a trade: a number (the common case, sorted without a
// SortValue per row) or any other value.
struct TradesColumnKey {
    std::function<double(const Trade&)> number;
    std::function<SortValue(const Trade&)> value;
    explicit operator bool() const { return number || value; }
};

TradesColumnKey tradesKeyFor(const QString& column) {
    auto text = [](QString Trade::*field) {
        return TradesColumnKey{{}, [field](const Trade& t) { return SortValue(t.*field); }};
    };
    auto number = [](double Trade::*field) {
        return TradesColumnKey{[field](const Trade& t) { return t.*field; }, {}};
    };
    auto numericText = [](QString Trade::*field) {
        return TradesColumnKey{[field](const Trade& t) { return tradesSortNumber(t.*field); }, {}};
    };
    auto optionalText = [](std::optional<QString> Trade::*field) {
        return TradesColumnKey{{}, [field](const Trade& t) { return SortValue((t.*field).value_or(QString())); }};
    };
    if (column == u"userName")
        return text(&Trade::userName);
    if (column == u"pUser")
        return text(&Trade::pUser);
    if (column == u"orderId")
        return TradesColumnKey{{}, [](const Trade& t) {
                                   bool ok = false;
                                   const qint64 id = t.id.trimmed().toLongLong(&ok);
                                   return SortValue(ok ? id : qint64(0));
                               }};
    if (column == u"exchange")
        return text(&Trade::exchange);
    if (column == u"symbol")
        return text(&Trade::symbol);
    if (column == u"orderDateTime")
        return TradesColumnKey{{}, [](const Trade& t) { return SortValue(t.orderDateTime.toMSecsSinceEpoch()); }};
    if (column == u"buySell")
        return text(&Trade::buySell);
    if (column == u"comment")
        return text(&Trade::comment);
    if (column == u"qty")
        return number(&Trade::qty);
    if (column == u"lot")
        return number(&Trade::lot);
    if (column == u"orderType")
        return text(&Trade::orderType);
    if (column == u"pl")
        return number(&Trade::pl);
    if (column == u"triggerPrice")
        return number(&Trade::triggerPrice);
    if (column == u"brokerage")
        return number(&Trade::brokerage);
    if (column == u"rPrice")
        return number(&Trade::rPrice);
    if (column == u"device")
        return optionalText(&Trade::device);
    if (column == u"city")
        return optionalText(&Trade::city);
    if (column == u"intradayAmount")
        return numericText(&Trade::brokerageIntradayAmount);
    if (column == u"cfAmount")
        return numericText(&Trade::brokerageCarryForwardAmount);
    if (column == u"interestPct")
        return numericText(&Trade::interestPctPerAnnum);
    if (column == u"interestStartDay")
        return numericText(&Trade::interestStartDay);
    return {};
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
    out.hasNextPage = pageHasNext && rows < (total > 0 ? total : out.totalRecords);
    return out;
}

TradesBookTotals tradesNextPageTotals(int merged, int passing, int pageTotal, bool pageHasNext, int previousTotal,
                                      bool pageFull) {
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
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return out;
}

QList<int> tradesOfMarket(const QList<Trade>& rows, bool equity) {
    QList<int> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEquity() == equity)
            out.append(int(i));
    }
    return out;
}

QList<int> tradesOrderByColumn(const QList<Trade>& rows, const QList<int>& places, const QString& column,
                               bool ascending) {
    const TradesColumnKey key = tradesKeyFor(column);
    if (!key)
        return places;
    // Each row's key once, then an order of plain keys: no row is copied.
    std::vector<int> order;
    if (key.number) {
        std::vector<KeyedSortItem> items;
        items.reserve(size_t(places.size()));
        for (qsizetype i = 0; i < places.size(); ++i) {
            const int place = places.at(i);
            items.push_back(KeyedSortItem{orderedSortKey(key.number(rows.at(place))), i, place});
        }
        order = sortedKeyedIds(std::move(items), ascending);
    } else {
        std::vector<SortValue> keys;
        keys.reserve(size_t(places.size()));
        for (const int place : places)
            keys.push_back(key.value(rows.at(place)));
        std::vector<SortItem> items;
        items.reserve(keys.size());
        for (qsizetype i = 0; i < places.size(); ++i)
            items.push_back(SortItem{&keys[size_t(i)], i, places.at(i)});
        order = sortedItemIds(std::move(items), ascending);
    }
    return QList<int>(order.begin(), order.end());
}

QList<Trade> sortTradesByColumn(QList<Trade> rows, const QString& column, bool ascending) {
    QList<int> all;
    all.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        all.append(int(i));
    const QList<int> order = tradesOrderByColumn(rows, all, column, ascending);
    if (order == all)
        return rows;
    QList<Trade> sorted;
    sorted.reserve(rows.size());
    for (const int place : order)
        sorted.append(std::move(rows[place])); // copies only when the caller still shares the rows
    return sorted;
}

QString tradesActionMessage(int succeeded, int total, const QString& lastError, const QString& lastSuccess,
                            const QString& successText) {
    if (succeeded <= 0)
        return lastError.isEmpty() ? QStringLiteral("Action failed.") : lastError;
    if (succeeded == total)
        return lastSuccess.isEmpty() ? successText : lastSuccess;
    QString message = QStringLiteral("%1/%2 succeeded").arg(succeeded).arg(total);
    if (!lastError.isEmpty())
        message += QStringLiteral(". Last error: ") + lastError;
    return message;
}

} // namespace brakenvale
