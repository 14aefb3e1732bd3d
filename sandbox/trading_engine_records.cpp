#include "sandbox/trading_engine.h"

#include "sandbox/ledger.h"
#include "sandbox/money_text.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/user_directory.h"

#include <QLocale>

#include <cmath>

// The engine's records as the server writes them: orders, rejections, positions and wallets.
namespace brakenvale::sandbox {

namespace {

QString engineTimeText(const QDateTime& at) {
    return at.isValid() ? at.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// Prices and lots as the server writes them: plain decimals with at most four places (a price
// below 10 has four), rounded from the exact decimal half away from zero (never through a
// binary product), "0" for none. Amounts of money are `moneyText`'s, to the paisa.
QString engineAmountText(double value) {
    const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(value);
    return amount ? amount->rounded(4).toText() : QStringLiteral("0");
}

// A position's average price, whole: the REST reads write it as the number it is, and a live
// message must give the same figure, or the M2M the client prices from it moves by a paisa when
// the book is read again.
QString engineAverageText(double value) {
    return QString::number(value == 0 ? 0.0 : value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QJsonObject TradingEngine::pricedOrderRecord(const EngineOrder& o) const {
    return withSpreadOf(orderRecord(o), o.profileId, o.symbolId, QStringLiteral("spread_use_floor_ceiling"));
}

QJsonObject TradingEngine::rejectionRecord(const EngineOrder& o) const {
    QJsonObject record = pricedOrderRecord(o);
    record.insert(QStringLiteral("username"), directoryUserNameOf(m_server, o.profileId));
    record.insert(QStringLiteral("order_datetime"), engineTimeText(o.updatedAt.isValid() ? o.updatedAt : o.createdAt));
    // Where the refused order came from, as the server records it.
    record.insert(QStringLiteral("device_id"), QStringLiteral("sandbox-device-%1").arg(o.profileId));
    record.insert(QStringLiteral("device_type"), QStringLiteral("windows"));
    record.insert(QStringLiteral("ip_address"), QStringLiteral("127.0.0.1"));
    record.insert(QStringLiteral("location"), QStringLiteral("Loopback, Sandbox"));
    return record;
}

QJsonObject TradingEngine::namedOrderRecord(const EngineOrder& o) const {
    QJsonObject record = pricedOrderRecord(o);
    record.insert(QStringLiteral("username"), directoryUserNameOf(m_server, o.profileId));
    const UserDirectory* directory = userDirectory(m_server);
    record.insert(QStringLiteral("parent_username"), directory ? directory->parentUserNameOf(o.profileId) : QString());
    return record;
}

QJsonObject TradingEngine::orderRecord(const EngineOrder& o) {
    QJsonObject record{
        {QStringLiteral("id"), o.id},
        {QStringLiteral("profile_id"), o.profileId},
        {QStringLiteral("symbol_id"), o.symbolId},
        {QStringLiteral("symbol"), o.symbol},
        {QStringLiteral("exchange_name"), o.exchange},
        {QStringLiteral("side"), sideText(o.side)},
        {QStringLiteral("order_type"), typeText(o.type)},
        {QStringLiteral("lots"), engineAmountText(o.lots)},
        {QStringLiteral("quantity"), QString::number(o.quantity)},
        {QStringLiteral("price"), o.type == EngineOrderType::limit ? engineAmountText(o.price) : QString()},
        {QStringLiteral("stop_price"), o.type == EngineOrderType::stop ? engineAmountText(o.price) : QString()},
        {QStringLiteral("status"), statusText(o.status)},
        {QStringLiteral("time_in_force"), o.timeInForce},
        {QStringLiteral("created_at"), engineTimeText(o.createdAt)},
        {QStringLiteral("updated_at"), engineTimeText(o.updatedAt)}};
    if (o.status == EngineOrderStatus::filled) {
        record.insert(QStringLiteral("execution_price"), engineAmountText(o.executionPrice));
        record.insert(QStringLiteral("average_price"), engineAmountText(o.executionPrice));
        record.insert(QStringLiteral("filled_lots"), engineAmountText(o.lots));
        record.insert(QStringLiteral("executed_at"), engineTimeText(o.filledAt));
        record.insert(QStringLiteral("brokerage_intraday_amount"), moneyText(o.brokerage));
        record.insert(QStringLiteral("brokerage_total"), moneyText(o.brokerage));
        // What the fill realised, to the paisa as the books show it (0 for an opening fill).
        record.insert(QStringLiteral("realized_gross_pnl"), moneyText(o.realisedPnl));
    }
    if (o.status == EngineOrderStatus::cancelled) {
        record.insert(QStringLiteral("cancelled_at"), engineTimeText(o.cancelledAt));
        if (!o.actedBy.isEmpty())
            record.insert(QStringLiteral("cancelled_by"), o.actedBy);
    }
    if (!o.rejectReason.isEmpty())
        record.insert(QStringLiteral("reject_reason"), o.rejectReason);
    if (o.actedAt.isValid()) {
        // An executed order taken back keeps its execution and names who took it back.
        record.insert(QStringLiteral("execution_price"), engineAmountText(o.executionPrice));
        record.insert(QStringLiteral("executed_at"), engineTimeText(o.filledAt));
        const bool deleted = o.status == EngineOrderStatus::deleted;
        record.insert(deleted ? QStringLiteral("delete_reason") : QStringLiteral("reject_reason"), o.actionReason);
        record.insert(deleted ? QStringLiteral("deleted_by") : QStringLiteral("rejected_by"), o.actedBy);
        record.insert(deleted ? QStringLiteral("deleted_at") : QStringLiteral("rejected_at"),
                      engineTimeText(o.actedAt));
    }
    // The order's remark is the books' comment.
    if (!o.remark.isEmpty())
        record.insert(QStringLiteral("comment"), o.remark);
    return record;
}

QJsonObject TradingEngine::positionRecord(const EnginePosition& held,
                                          std::optional<DecimalAmount> periodBrokerage) const {
    const EnginePosition p = withLotsNow(held);
    // The brokerage the user's fills of the symbol were charged this period, as the net summary's
    // row of the position gives it: a live message moves a book's brokerage with its row.
    DecimalAmount brokerage = periodBrokerage.value_or(DecimalAmount());
    if (!periodBrokerage) {
        const int profile = p.profileId;
        for (const LedgerPosition& booked : ledgerOpenPeriod(m_server, [profile](int id) { return id == profile; }))
            if (booked.symbolId == p.symbolId)
                brokerage += booked.brokerage;
    }
    const EngineSpread spread = spreadOf(p.profileId, p.symbolId);
    const std::optional<EngineQuote> now = quoteUnder(p.symbol, spread);
    // A long position is valued at the bid it could sell at, a short one at the ask its user buys at.
    const double current = !now ? p.averagePrice : p.netQuantity >= 0 ? now->bid : now->ask;
    // Worked in exact decimals: a binary product of a price and a quantity writes a tail.
    const DecimalAmount unrealised = p.isOpen() ? (DecimalAmount::fromReal(current).value_or(DecimalAmount()) -
                                                   DecimalAmount::fromReal(p.averagePrice).value_or(DecimalAmount()))
                                                      .times(p.netQuantity)
                                                      .value_or(DecimalAmount())
                                                : DecimalAmount();
    const QJsonObject record{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("profile_id"), p.profileId},
        {QStringLiteral("symbol_id"), p.symbolId},
        {QStringLiteral("symbol"), p.symbol},
        {QStringLiteral("exchange_name"), p.exchange},
        {QStringLiteral("lot_size"), p.lotSize},
        // Quantities in units and the net in lots beside them, as the positions
        // read and the net summary send them: a live message and a read agree
        // on every quantity of a position.
        {QStringLiteral("net_qty"), double(p.netQuantity)},
        {QStringLiteral("lots"), p.netLots},
        {QStringLiteral("net_units"), double(p.netQuantity)},
        {QStringLiteral("net_quantity"), QString::number(p.netQuantity)},
        {QStringLiteral("side"), p.netQuantity >= 0 ? QStringLiteral("BUY") : QStringLiteral("SELL")},
        {QStringLiteral("quantity"), QString::number(std::llabs(p.netQuantity))},
        {QStringLiteral("total_buy_qty"), QString::number(p.boughtQuantity)},
        {QStringLiteral("total_sell_qty"), QString::number(p.soldQuantity)},
        {QStringLiteral("entry_price"), engineAverageText(p.averagePrice)},
        {QStringLiteral("net_avg_price"), engineAverageText(p.averagePrice)},
        {QStringLiteral("current_price"), engineAmountText(current)},
        {QStringLiteral("unrealized_pnl"), moneyText(unrealised)},
        {QStringLiteral("realized_pnl"), moneyText(p.realisedPnl)},
        {QStringLiteral("brokerage_realized"), ledgerMoney(brokerage)},
        {QStringLiteral("margin_used"), moneyText(marginOf(p.profileId, p.symbolId, p.netQuantity, p.averagePrice))},
        {QStringLiteral("opened_at"), engineTimeText(p.openedAt)},
        {QStringLiteral("updated_at"), engineTimeText(p.updatedAt)},
        {QStringLiteral("status"), p.isOpen() ? QStringLiteral("OPEN") : QStringLiteral("CLOSED")}};
    // The sell spread the position trades under: its user's.
    return withSpread(record, spread, QStringLiteral("use_floor_ceiling"));
}

QJsonObject TradingEngine::withSpreadOf(QJsonObject record, int profileId, qint64 symbolId,
                                        const QString& roundingKey) const {
    return withSpread(std::move(record), spreadOf(profileId, symbolId), roundingKey);
}

QJsonObject TradingEngine::withSpread(QJsonObject record, const EngineSpread& spread, const QString& roundingKey) {
    record.insert(QStringLiteral("spread_pct"), spread.active ? spread.pct : 0.0);
    if (record.contains(QLatin1String("spread_is_active")))
        record.insert(QStringLiteral("spread_is_active"), spread.active);
    if (!roundingKey.isEmpty())
        record.insert(roundingKey, spread.wholeRupees);
    return record;
}

QJsonObject TradingEngine::walletRecord(const EngineWallet& w) {
    // A settled bill is booked into the credit and the brokerage is the open period's, so that
    // credit + realised + unrealised - brokerage is the equity written beside them.
    return QJsonObject{{QStringLiteral("profile_id"), w.profileId},
                       {QStringLiteral("credit_balance"), moneyText(w.bookedCredit())},
                       {QStringLiteral("equity"), moneyText(w.equity())},
                       {QStringLiteral("used_margin"), moneyText(w.usedMargin)},
                       {QStringLiteral("free_margin"), moneyText(w.freeMargin())},
                       {QStringLiteral("available_margin"), moneyText(w.freeMargin())},
                       {QStringLiteral("realized_pnl"), moneyText(w.realisedPnl)},
                       // What the header's realised P&L reads from a wallet update.
                       {QStringLiteral("released_pnl"), moneyText(w.realisedPnl)},
                       {QStringLiteral("unrealized_pnl"), moneyText(w.unrealisedPnl)},
                       {QStringLiteral("brokerage"), moneyText(w.periodBrokerage)},
                       {QStringLiteral("binary_pnl"), moneyText(w.binaryPnl)},
                       {QStringLiteral("leverage"), w.leverage}};
}

} // namespace brakenvale::sandbox
