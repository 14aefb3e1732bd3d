#include "features/deleted_trades/domain/deleted_trade.h"

#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"

namespace brakenvale {
namespace {

QString deletedTradeTwo(double v) {
    return realToFixed(v);
}

QString deletedTradeOrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

bool deletedTradeSameIgnoringCase(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool deletedTradeChosen(const std::optional<QString>& v) {
    return v && !v->trimmed().isEmpty() && v->trimmed().compare(u"all", Qt::CaseInsensitive) != 0;
}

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
    if (status == u"REJECTED")
        return std::nullopt;
    const bool deleted = status == u"DELETED" || status == u"REVERSED";
    if (!deleted && message.kind != OrderStreamEventKind::deleted)
        return std::nullopt;
    return fromOrderRecord(*message.order);
}

QList<ViewTableColumn> DeletedTradeRules::tableColumns(bool administrator) {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<ViewTableColumn> c{{.id = "userName", .label = "U. NAME", .width = 120, .alignment = left},
                             {.id = "parentUser", .label = "P USER", .width = 120, .alignment = left},
                             {.id = "exchange", .label = "EXCH", .width = 100, .alignment = left},
                             {.id = "symbol", .label = "SYMBOL", .width = 130, .alignment = left},
                             {.id = "orderDateTime", .label = "ORDER D/T", .width = 210, .alignment = right},
                             {.id = "buySell", .label = "B/S", .width = 220},
                             {.id = "qty", .label = "QTY", .width = 100, .numeric = true},
                             {.id = "lot", .label = "LOT", .width = 80, .numeric = true},
                             {.id = "type", .label = "TYPE", .width = 100, .alignment = left},
                             {.id = "deletedBy", .label = "DELETED BY", .width = 140, .alignment = left},
                             {.id = "deletedAt", .label = "DELETED D/T", .width = 210, .alignment = right},
                             {.id = "deleteReason", .label = "REASON", .width = 280, .alignment = left},
                             {.id = "pl", .label = "P/L", .width = 110, .numeric = true},
                             {.id = "tradePrice", .label = "T. PRICE", .width = 120, .numeric = true},
                             {.id = "brokerage", .label = "BRK", .width = 100, .numeric = true},
                             {.id = "ratePrice", .label = "R. PRICE", .width = 120, .numeric = true},
                             {.id = "executionDateTime", .label = "EXECUTION D/T", .width = 210, .alignment = right},
                             {.id = "deviceId", .label = "DEVICE ID", .width = 300, .alignment = left}};
    if (administrator)
        c << ViewTableColumn{.id = "city", .label = "LOCATION", .width = 220, .alignment = left};
    c << ViewTableColumn{.id = "device", .label = "DEVICE", .width = 120, .alignment = left}
      << ViewTableColumn{.id = "ipAddress", .label = "IP ADDRESS", .width = 140, .numeric = true};
    return c;
}

QList<ViewTableColumn> DeletedTradeRules::exportColumns() {
    return {{.id = "userName", .label = "U.NAME", .width = 100},
            {.id = "parentUser", .label = "P.USER", .width = 100},
            {.id = "exchange", .label = "EXCH", .width = 70},
            {.id = "symbol", .label = "SYMBOL", .width = 120},
            {.id = "orderDateTime", .label = "ORDER D/T", .width = 140},
            {.id = "buySell", .label = "B/S", .width = 120},
            {.id = "qty", .label = "QTY", .width = 80, .numeric = true},
            {.id = "lot", .label = "LOT", .width = 70, .numeric = true},
            {.id = "type", .label = "TYPE", .width = 80},
            {.id = "deletedBy", .label = "DELETED BY", .width = 100},
            {.id = "deletedAt", .label = "DELETED D/T", .width = 140},
            {.id = "deleteReason", .label = "REASON", .width = 160},
            {.id = "pl", .label = "P&L", .width = 90, .numeric = true},
            {.id = "tradePrice", .label = "T.PRICE", .width = 90, .numeric = true},
            {.id = "brokerage", .label = "BROK", .width = 90, .numeric = true},
            {.id = "ratePrice", .label = "R.PRICE", .width = 90, .numeric = true},
            {.id = "executionDateTime", .label = "EXEC D/T", .width = 140}};
}

QString DeletedTradeRules::exportCell(const DeletedTrade& r, const ViewTableColumn& column) {
    const QString& c = column.id;
    if (c == u"qty")
        return deletedTradeTwo(r.qty);
    if (c == u"lot")
        return deletedTradeTwo(r.lot);
    if (c == u"pl")
        return deletedTradeTwo(r.pl);
    if (c == u"tradePrice")
        return deletedTradeTwo(r.tradePrice);
    if (c == u"brokerage")
        return deletedTradeTwo(r.brokerage);
    if (c == u"ratePrice")
        return deletedTradeTwo(r.ratePrice);
    if (c == u"deviceId" || c == u"city" || c == u"device" || c == u"ipAddress")
        return QStringLiteral("-");
    return cellText(r, c);
}

QString DeletedTradeRules::cellText(const DeletedTrade& r, const QString& c) {
    if (c == u"userName")
        return r.userName;
    if (c == u"parentUser")
        return r.parentUser;
    if (c == u"exchange")
        return r.exchange;
    if (c == u"symbol")
        return r.symbol;
    if (c == u"buySell")
        return r.buySell;
    if (c == u"type")
        return r.type;
    if (c == u"orderDateTime")
        return DateFormatter::formatToPipeDateTime(r.orderDateTime);
    if (c == u"executionDateTime")
        return DateFormatter::formatToPipeDateTime(r.executionDateTime);
    if (c == u"deletedAt")
        return r.actedAt ? DateFormatter::formatToPipeDateTime(*r.actedAt) : QStringLiteral("-");
    if (c == u"deletedBy")
        return deletedTradeOrDash(r.actedBy);
    if (c == u"deleteReason")
        return deletedTradeOrDash(r.reason);
    if (c == u"deviceId")
        return deletedTradeOrDash(r.deviceId);
    if (c == u"city")
        return deletedTradeOrDash(r.location);
    if (c == u"device")
        return deletedTradeOrDash(r.device);
    if (c == u"ipAddress")
        return deletedTradeOrDash(r.ipAddress);
    return QStringLiteral("-");
}

} // namespace brakenvale
