/*
 * Fetches the symbol trade context, margin summary and wallet balance through one shared
 * coroutine. Each method supplies a URL, two failure messages and a parser; the coroutine makes
 * the request, opens the reply's envelope and parses its data object.
 */
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "features/order_entry/data/order_entry_replies.h"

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

// One read of the wallet's API: the envelope's data object through `parse`.
template <class T>
QCoro::Task<Result<T>> walletRead(ApiType& api, QString url, QString missingPayload, QString failed,
                                  T (*parse)(const QJsonObject&)) {
    // The texts were taken by value, so this coroutine's frame owns them through the wait.
    // References would dangle, since two of the callers return the task without awaiting it.
    auto loading = api.getApi(url);
    const ApiResponse reply = co_await loading;
    const Result<QJsonObject> data = walletEnvelope(reply.status(), reply.data, missingPayload, failed);
    // The envelope's failure is passed on as it is, and the parser runs only on a data object that
    // exists.
    if (data.isFailure())
        co_return Failure(data.failure());
    co_return parse(data.value());
}

} // namespace

QCoro::Task<Result<SymbolTradeContext>>
TradeWalletRepositoryImpl::getSymbolTradeContext(qint64 symbolId, std::optional<qint64> profileId) {
    // Being a coroutine itself lets this method answer with a failure before a URL is built.
    if (symbolId < 1)
        co_return Failure(CacheFailure(QStringLiteral("Invalid symbol id.")));
    co_return co_await walletRead(
        m_api, OrderEntryEndpoints(m_endpoints).adminSymbolTradeContext(QString::number(symbolId), profileId),
        QStringLiteral("Symbol response is missing payload."), QStringLiteral("Failed to fetch symbol trade context."),
        symbolTradeContextFromApiData);
}

QCoro::Task<Result<MarginSummary>> TradeWalletRepositoryImpl::getMarginSummary() {
    // Hands back the running task without a coroutine of its own.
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
