/*
 * Turns order records into deleted trades and decides which of them the book shows. Fetched
 * records go through fromOrderRecord and passesLocal, stream messages through liveRow and
 * passesLive. The two filter rules differ on purpose-relevant points such as letter case and blank
 * exchanges, so a change to one does not carry over to the other.
 */
#include "features/deleted_trades/domain/deleted_trade.h"

#include "core/utils/date_formatter.h"

namespace brakenvale {
namespace {

bool deletedTradeSameIgnoringCase(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Unset, blank and "all" in any case, such as " All ", mean no filter.
bool deletedTradeChosen(const std::optional<QString>& v) {
    return v && !v->trimmed().isEmpty() && v->trimmed().compare(u"all", Qt::CaseInsensitive) != 0;
}

// Both ends are included, and an invalid date leaves its end open. The day is the local one: at
// UTC+5:30, a trade of 23:30 UTC on the 4th counts as the 5th.
bool deletedTradeInRange(const DeletedTrade& row, const DeletedTradeFilters& f) {
    const QDate day = row.orderDateTime.toLocalTime().date();
    if (f.startDate.isValid() && day < f.startDate)
        return false;
    if (f.endDate.isValid() && f.endDate < day)
        return false;
    return true;
}

} // namespace

DeletedTrade DeletedTradeRules::fromOrderRecord(const OrderRecord& r, const QDateTime& now) {
    // The shared administrator values are those of the other administrators' rows.
    DeletedTrade row{OrderToAdminTradeMapper::toRejected(r, now)};
    row.type = QStringLiteral("Deleted");
    row.reason = r.deleteReason.trimmed();
    row.actedBy = r.deletedBy.trimmed();
    // Cleared first, so a blank or unreadable deletion time leaves none instead of whatever the
    // mapper set.
    row.actedAt.reset();
    if (!r.deletedAt.trimmed().isEmpty()) {
        std::optional<QDateTime> at = DateFormatter::parseApiDateTime(QVariant(r.deletedAt.trimmed()));
        if (at && at->isValid())
            row.actedAt = at;
    }
    return row;
}

DeletedTradeTotals DeletedTradeRules::pageTotals(int rows, int pageRows, int pageTotal, bool pageHasNext) {
    DeletedTradeTotals t;
    if (rows == 0)
        return t;
    // With a total of 250, page 1 (100 rows held) keeps 250 and has a next page. Page 3 brings 50,
    // is short, and ends the list at 250. An empty page is not counted as short.
    const bool shortPage = pageRows >= 1 && pageRows <= kPageSize - 1;
    t.totalRecords = (!pageHasNext || shortPage || rows >= pageTotal) ? rows : pageTotal;
    t.hasNextPage = pageHasNext && rows < t.totalRecords;
    return t;
}

bool DeletedTradeRules::passesLocal(const DeletedTrade& row, const DeletedTradeFilters& f) {
    if (!deletedTradeInRange(row, f))
        return false;
    if (f.user && !f.user->trimmed().isEmpty() && row.userName.trimmed() != f.user->trimmed())
        return false;
    if (deletedTradeChosen(f.exchange) && !row.exchange.trimmed().isEmpty() &&
        !deletedTradeSameIgnoringCase(row.exchange, *f.exchange))
        return false;
    return true;
}

bool DeletedTradeRules::passesLive(const DeletedTrade& row, const DeletedTradeFilters& f) {
    if (!deletedTradeInRange(row, f))
        return false;
    if (deletedTradeChosen(f.user) && !deletedTradeSameIgnoringCase(row.userName, *f.user))
        return false;
    // Unlike passesLocal, a row without an exchange fails once an exchange is chosen.
    if (deletedTradeChosen(f.exchange) && !deletedTradeSameIgnoringCase(row.exchange, *f.exchange))
        return false;
    if (deletedTradeChosen(f.symbol) && !deletedTradeSameIgnoringCase(row.symbol, *f.symbol))
        return false;
    return true;
}

std::optional<DeletedTrade> DeletedTradeRules::liveRow(const OrderStreamMessage& message) {
    if (!message.order || message.kind == OrderStreamEventKind::rejected)
        return std::nullopt;
    const QString status = message.order->status.trimmed().toUpper();
    // Tested before the kind, so a message of kind deleted with status "REJECTED" gives no row,
    // while one with a blank status does.
    if (status == u"REJECTED")
        return std::nullopt;
    const bool deleted = status == u"DELETED" || status == u"REVERSED";
    if (!deleted && message.kind != OrderStreamEventKind::deleted)
        return std::nullopt;
    return fromOrderRecord(*message.order);
}

} // namespace brakenvale
