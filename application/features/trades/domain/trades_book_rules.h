#pragma once

#include "features/trades/domain/trade.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale {

// The count shown for the book and whether a further page may be asked for.
struct TradesBookTotals {
    int totalRecords = 0;
    bool hasNextPage = false;
    bool operator==(const TradesBookTotals&) const = default;
};

// The totals after page 1: `rows` on the page, `passing` of them through the local filter,
// the page's total record count and has-next flag. A short page is believed over the count.
TradesBookTotals tradesFirstPageTotals(int rows, int passing, int pageTotal, bool pageHasNext);
// The totals after a further page: `merged` rows gathered, `passing` of them, the page's total
// and flag, the total shown before it and whether the page was full.
TradesBookTotals tradesNextPageTotals(int merged, int passing, int pageTotal, bool pageHasNext, int previousTotal,
                                      bool pageFull);

// The filters as the orders list reads them: blank or "All" is no filter; order types are
// written as the server knows them ("Stop Loss" is "SL", "sl-l" is "SL-L").
QString tradesExchangeApiValue(const QString& exchange);
QString tradesOrderTypeApiValue(const QString& orderType);

// The rows followed by each incoming row whose id is neither among them nor earlier incoming.
QList<Trade> mergeTrades(const QList<Trade>& existing, const QList<Trade>& incoming);
// The distinct non-blank user names of the rows, in text order.
QStringList clientsFromTrades(const QList<Trade>& rows);
// The places in `rows` of the trades of one market tab (equity or futures), in their order.
QList<int> tradesOfMarket(const QList<Trade>& rows, bool equity);
// What a delete or reject of `total` trades says when `succeeded` of them went through: the last
// reply (or `successText`) when all did, the count with the last error when some did, the last
// error (or "Action failed.") when none did.
QString tradesActionMessage(int succeeded, int total, const QString& lastError, const QString& lastSuccess,
                            const QString& successText);

} // namespace brakenvale
