#include "features/order_entry/data/trade_wallet_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/order_entry/data/order_entry_endpoints.h"

#include <QDate>
#include <QJsonValue>

#include <cmath>

namespace brakenvale {

namespace {

qint64 walletWhole(const QJsonValue& v, qint64 fallback = 0) {
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble())
        return checkedWholeNumber(v.toDouble()).value_or(fallback);
    if (v.isString()) {
        bool ok = false;
        const qint64 parsed = v.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

double walletReal(const QJsonValue& v, double fallback = 0) {
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double parsed = v.toString().trimmed().toDouble(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

QJsonObject walletMap(const QJsonValue& v) {
    return v.isObject() ? v.toObject() : QJsonObject();
}

QString walletExpiry(const QJsonValue& v) {
    const QString raw = v.isString() ? v.toString() : QString();
    if (raw.trimmed().isEmpty())
        return QString();
    const QString datePart = raw.trimmed().section(u'T', 0, 0);
    const QDate date = QDate::fromString(datePart, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yy")) : raw.trimmed();
}

// Reads the envelope: the data object, or the failure with the resource's messages.
Result<QJsonObject> walletEnvelope(const ApiResponse& reply, const QString& missingPayload, const QString& failed) {
    const QJsonObject map = ApiJsonHelpers::asMap(reply.data);
    if (map.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = map.value(QLatin1String("data"));
        if (!data.isObject())
            return Failure(CacheFailure(missingPayload));
        return data.toObject();
    }
    const std::optional<QString> message = reply.status() == 0 ? std::nullopt : ApiJsonHelpers::apiMessage(map);
    return Failure(CacheFailure(message.value_or(failed)));
}

// One read of the wallet's API: the envelope's data object through `parse`.
template <class T>
QCoro::Task<Result<T>> walletRead(ApiType& api, QString url, QString missingPayload, QString failed,
                                  T (*parse)(const QJsonObject&)) {
    auto loading = api.getApi(url);
    const ApiResponse reply = co_await loading;
    const Result<QJsonObject> data = walletEnvelope(reply, missingPayload, failed);
    if (data.isFailure())
        co_return Failure(data.failure());
    co_return parse(data.value());
}

} // namespace

SymbolTradeContext symbolTradeContextFromApiData(const QJsonObject& data) {
    const QJsonObject trade = walletMap(data.value(QLatin1String("trade_context")));
    const QJsonObject summary = walletMap(trade.value(QLatin1String("margin_summary")));
    const QJsonObject settings = walletMap(trade.value(QLatin1String("margin_settings")));
    const QJsonObject group = walletMap(trade.value(QLatin1String("group_symbol")));
    const QJsonObject exchange = walletMap(data.value(QLatin1String("exchange")));

    SymbolTradeContext c;
    const double pct = walletReal(data.value(QLatin1String("margin_pct")));
    const double amt = walletReal(data.value(QLatin1String("margin_amt")));
    const QString marginType = data.value(QLatin1String("margin_type")).toString().trimmed().toUpper();
    c.marginSettings.marginPct = walletReal(settings.value(QLatin1String("margin_pct")), pct);
    c.marginSettings.marginAmt = walletReal(settings.value(QLatin1String("margin_amt")), amt);
    c.marginSettings.marginPctEnabled = jsonLenientFlag(settings.value(QLatin1String("margin_pct_enabled"))) ||
                                        marginType == u"PERCENTAGE" || marginType == u"BOTH";
    c.marginSettings.marginAmtEnabled = jsonLenientFlag(settings.value(QLatin1String("margin_amt_enabled"))) ||
                                        marginType == u"AMOUNT" || marginType == u"BOTH";
    for (const QJsonValue& v :
         {data.value(QLatin1String("exchange_name")), exchange.value(QLatin1String("name")),
          exchange.value(QLatin1String("exchange_name")), exchange.value(QLatin1String("exchange"))}) {
        if (!v.isUndefined() && !v.isNull()) {
            c.exchangeName = jsonScalarText(v).trimmed();
            break;
        }
    }
    const QJsonValue symbolId = data.value(QLatin1String("symbol_id"));
    c.symbolId = walletWhole(symbolId.isUndefined() || symbolId.isNull() ? data.value(QLatin1String("id")) : symbolId);
    c.symbol = data.value(QLatin1String("symbol")).toString();
    c.title = data.value(QLatin1String("title")).toString();
    c.expiryDate = walletExpiry(data.value(QLatin1String("expiry_date")));
    const QString attribute = data.value(QLatin1String("trade_attribute")).toString().trimmed();
    c.tradeAttribute = attribute.isEmpty() ? QString() : attribute.left(1).toUpper() + attribute.mid(1).toLower();
    for (const QJsonValue& v : {data.value(QLatin1String("odd_lot")), data.value(QLatin1String("odd_lot_trade")),
                                data.value(QLatin1String("allow_odd_lot")), trade.value(QLatin1String("odd_lot")),
                                trade.value(QLatin1String("odd_lot_trade")), exchange.value(QLatin1String("odd_lot")),
                                exchange.value(QLatin1String("odd_lot_trade"))}) {
        if (!v.isUndefined() && !v.isNull()) {
            c.oddLot = jsonLenientFlag(v);
            break;
        }
    }
    c.lotSize = walletWhole(data.value(QLatin1String("lot_size")), 1);
    c.tickSize = walletReal(data.value(QLatin1String("tick_size")));
    const QJsonValue free = summary.value(QLatin1String("free_margin"));
    c.marginSummary.freeMargin =
        walletReal(free.isUndefined() || free.isNull() ? summary.value(QLatin1String("available_margin")) : free);
    c.marginSummary.availableMargin = walletReal(summary.value(QLatin1String("available_margin")));
    c.marginSummary.usedMargin = walletReal(summary.value(QLatin1String("used_margin")));
    c.marginSummary.creditBalance = walletReal(summary.value(QLatin1String("credit_balance")));
    c.marginSummary.leverage = walletReal(summary.value(QLatin1String("leverage")));
    const QJsonValue type = group.value(QLatin1String("type"));
    c.groupSymbol.type = type.isUndefined() || type.isNull() ? QStringLiteral("LOT") : type.toString();
    c.groupSymbol.qtyEnabled = jsonLenientFlag(group.value(QLatin1String("qty_enabled")));
    c.groupSymbol.breakUpLot = walletReal(group.value(QLatin1String("break_up_lot")));
    c.groupSymbol.lotMax = walletReal(group.value(QLatin1String("lot_max")));
    c.groupSymbol.breakQuantity = walletReal(group.value(QLatin1String("break_quantity")));
    c.groupSymbol.quantityMax = walletReal(group.value(QLatin1String("quantity_max")));
    return c;
}

MarginSummary marginSummaryFromJson(const QJsonObject& data) {
    return MarginSummary{
        walletReal(data.value(QLatin1String("available_margin"))), walletReal(data.value(QLatin1String("used_margin"))),
        walletReal(data.value(QLatin1String("credit_balance"))), walletReal(data.value(QLatin1String("leverage")))};
}

WalletBalance walletBalanceFromJson(const QJsonObject& data) {
    return WalletBalance{walletWhole(data.value(QLatin1String("profile_id"))),
                         walletReal(data.value(QLatin1String("equity"))),
                         walletReal(data.value(QLatin1String("binary_pnl")))};
}

QCoro::Task<Result<SymbolTradeContext>>
TradeWalletRepositoryImpl::getSymbolTradeContext(qint64 symbolId, std::optional<qint64> profileId) {
    if (symbolId < 1)
        co_return Failure(CacheFailure(QStringLiteral("Invalid symbol id.")));
    co_return co_await walletRead(
        m_api, OrderEntryEndpoints(m_endpoints).adminSymbolTradeContext(QString::number(symbolId), profileId),
        QStringLiteral("Symbol response is missing payload."), QStringLiteral("Failed to fetch symbol trade context."),
        symbolTradeContextFromApiData);
}

QCoro::Task<Result<MarginSummary>> TradeWalletRepositoryImpl::getMarginSummary() {
    return walletRead(m_api, OrderEntryEndpoints(m_endpoints).walletMarginSummary(),
                      QStringLiteral("Margin summary response is missing payload."),
                      QStringLiteral("Failed to fetch margin summary."), marginSummaryFromJson);
}

QCoro::Task<Result<WalletBalance>> TradeWalletRepositoryImpl::getWalletBalance() {
    return walletRead(m_api, OrderEntryEndpoints(m_endpoints).walletBalance(),
                      QStringLiteral("Wallet balance response is missing payload."),
                      QStringLiteral("Failed to fetch wallet balance."), walletBalanceFromJson);
}

} // namespace brakenvale
