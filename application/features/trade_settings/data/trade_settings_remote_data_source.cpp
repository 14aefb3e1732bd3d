#include "features/trade_settings/data/trade_settings_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/json_readers.h"
#include "features/trade_settings/data/trade_setting_model.h"
#include "features/trade_settings/data/trade_settings_endpoints.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace brakenvale::trade_settings {

namespace {

QString tradeReplyStatus(int status) {
    return QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

// The reply's "message" (else its "error") as trimmed text; none when blank.
std::optional<QString> tradeReplyMessage(const QJsonObject& body) {
    for (const char* key : {"message", "error"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        QString text =
            value.isObject() ? value.toObject().value(QLatin1String("message")).toString() : jsonScalarText(value);
        text = text.trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

QList<TradeSetting> tradeRecordsOf(const QJsonArray& records) {
    QList<TradeSetting> out;
    out.reserve(records.size());
    for (const QJsonValue& record : records)
        if (record.isObject())
            out.append(TradeSettingModel::fromJson(record.toObject()));
    return out;
}

std::optional<int> tradeTotalRecordCount(const QJsonObject& data) {
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    if (total.isUndefined() || total.isNull())
        return std::nullopt;
    if (total.isDouble()) {
        const double number = std::trunc(total.toDouble());
        return std::isfinite(number) && std::fabs(number) < 2e9 ? std::optional<int>(int(number)) : std::nullopt;
    }
    bool ok = false;
    const int parsed = jsonScalarText(total).trimmed().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

// The message of a refused update: the body's "message", else its "error"."message", else the
// fixed sentence with the status.
QString tradeUpdateError(const ApiResponse& reply) {
    if (reply.data.isObject()) {
        const QJsonObject body = reply.data.toObject();
        const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
        if (!message.isEmpty())
            return message;
        const QJsonValue error = body.value(QLatin1String("error"));
        if (error.isObject()) {
            const QString inner = jsonScalarText(error.toObject().value(QLatin1String("message"))).trimmed();
            if (!inner.isEmpty())
                return inner;
        }
    }
    return QStringLiteral("Failed to update trade settings") + tradeReplyStatus(reply.status());
}

QJsonArray tradeIdArray(const QList<int>& ids) {
    QJsonArray out;
    for (int id : ids)
        out.append(id);
    return out;
}

QJsonObject tradeBulkBody(const char* idsKey, const QList<int>& ids, const QJsonObject& fields) {
    QJsonObject body = fields;
    body.insert(QLatin1String(idsKey), tradeIdArray(ids));
    return body;
}

// The bulk reply of an accepted (200) request, or its refusal.
Result<TradeSettingsBulkUpdateResult> tradeBulkReply(const ApiResponse& reply) {
    if (reply.status() != 200)
        return ServerFailure(tradeUpdateError(reply));
    TradeSettingsBulkUpdateResult result = TradeSettingsBulkUpdateResponseModel::parse(reply.data);
    if (!result.success)
        return ServerFailure(result.message.isEmpty() ? QStringLiteral("Trade settings update failed.")
                                                      : result.message);
    return result;
}

Result<Unit> tradeSaveReply(const ApiResponse& reply) {
    const bool accepted =
        reply.status() >= 200 && reply.status() < 300 &&
        !(reply.data.isObject() && reply.data.toObject().value(QLatin1String("success")) == QJsonValue(false));
    if (!accepted)
        return ServerFailure(tradeUpdateError(reply));
    return Unit{};
}

TradeSettingsBulkUpdateResult tradeMergedResult(const TradeSettingsBulkUpdateResult& exchanges,
                                                const TradeSettingsBulkUpdateResult& symbols) {
    TradeSettingsBulkUpdateResult out;
    out.success = exchanges.success && symbols.success;
    QString lead = exchanges.message.trimmed();
    if (lead.isEmpty())
        lead = QStringLiteral("Exchange settings updated successfully.");
    out.message = lead + u' ' +
                  (symbols.updatedCount == 1 ? QStringLiteral("1 symbol was updated with the same settings.")
                                             : QString::number(symbols.updatedCount) +
                                                   QStringLiteral(" symbols were updated with the same settings."));
    out.updatedCount = exchanges.updatedCount + symbols.updatedCount;
    out.updatedExchangeIds = exchanges.updatedExchangeIds;
    out.updatedSymbolIds = symbols.updatedSymbolIds;
    return out;
}

} // namespace

// How far a run of symbol chunks got: the merged result of the chunks sent, or the failure of
// the first refused one after `chunksDone` of `chunkCount`.
struct TradeSettingsRemoteDataSourceImpl::ChunkRun {
    TradeSettingsBulkUpdateResult result;
    std::optional<Failure> failure;
    int chunksDone = 0;
    int chunkCount = 0;
};

QCoro::Task<Result<QList<int>>> TradeSettingsRemoteDataSourceImpl::collectSymbolIds(QList<int> exchangeIds) {
    QList<int> out;
    QSet<int> seen;
    for (int exchangeId : exchangeIds) {
        bool ended = false;
        for (int pageNumber = 1; pageNumber <= kSymbolPageCeiling && !ended; ++pageNumber) {
            auto reading = getTradeSettingsSymbols(exchangeId, pageNumber, QString());
            Result<PagedListResult<TradeSetting>> page = co_await reading;
            if (page.isFailure())
                co_return page.failure();
            bool broughtNew = false;
            for (const TradeSetting& row : page.value().items) {
                int id = row.symbolId.value_or(0);
                if (id == 0)
                    id = row.id.trimmed().toInt();
                if (id == 0 || seen.contains(id))
                    continue;
                seen.insert(id);
                out.append(id);
                broughtNew = true;
            }
            // A page of nothing new ends the exchange as a last page does; the ceiling catches a
            // server whose pages never end.
            ended = !broughtNew || isLastTradeSettingsSymbolPage(page.value(), pageNumber);
        }
        if (!ended)
            co_return ServerFailure(QStringLiteral("The exchange has more than %1 symbol pages; nothing was changed.")
                                        .arg(kSymbolPageCeiling));
    }
    co_return out;
}

QCoro::Task<TradeSettingsRemoteDataSourceImpl::ChunkRun>
TradeSettingsRemoteDataSourceImpl::putSymbolChunks(QJsonObject fields, QList<int> symbolIds) {
    ChunkRun run;
    run.result.success = true;
    run.chunkCount = int((symbolIds.size() + kSymbolChunk - 1) / kSymbolChunk);
    const QString url = TradeSettingsEndpoints(m_endpoints).tradeSettingsSymbolsBulk();
    for (qsizetype at = 0; at < symbolIds.size(); at += kSymbolChunk) {
        const QList<int> chunk = symbolIds.mid(at, kSymbolChunk);
        auto request = m_api.putApi(url, QJsonValue(tradeBulkBody("symbol_ids", chunk, fields)));
        const ApiResponse reply = co_await request;
        Result<TradeSettingsBulkUpdateResult> accepted = tradeBulkReply(reply);
        if (accepted.isFailure()) {
            run.failure = accepted.failure();
            co_return run;
        }
        const TradeSettingsBulkUpdateResult& part = accepted.value();
        run.result.updatedCount += part.updatedCount < 1 ? int(chunk.size()) : part.updatedCount;
        run.result.updatedSymbolIds += part.updatedSymbolIds;
        run.result.success = part.success;
        run.result.message = part.message;
        run.result.updatedExchangeIds = part.updatedExchangeIds;
        ++run.chunksDone;
    }
    co_return run;
}

QCoro::Task<Result<TradeSettingsBulkUpdateResult>>
TradeSettingsRemoteDataSourceImpl::updateTradeSettings(TradeSettingsUpdatePayload payload, QList<int> exchangeIds,
                                                       QList<int> symbolIds) {
    if (exchangeIds.isEmpty() && symbolIds.isEmpty())
        co_return ServerFailure(QStringLiteral("Please select at least one exchange or symbol."));
    const QJsonObject symbolFields = payload.toSymbolBulkJson();
    if (!symbolIds.isEmpty()) {
        if (symbolFields.isEmpty())
            co_return ServerFailure(QStringLiteral("Please provide at least one field to update."));
        auto pushing = putSymbolChunks(symbolFields, symbolIds);
        const ChunkRun run = co_await pushing;
        if (run.failure) {
            if (run.chunksDone == 0)
                co_return *run.failure;
            co_return ServerFailure(QStringLiteral("Updating symbols failed after %1 of %2 chunks: %3")
                                        .arg(run.chunksDone)
                                        .arg(run.chunkCount)
                                        .arg(run.failure->message()));
        }
        co_return run.result;
    }

    auto collecting = collectSymbolIds(exchangeIds);
    Result<QList<int>> collected = co_await collecting;
    if (collected.isFailure())
        co_return collected.failure();

    auto request = m_api.putApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchangesBulk(),
                                QJsonValue(tradeBulkBody("exchange_ids", exchangeIds, payload.toJson())));
    const ApiResponse reply = co_await request;
    Result<TradeSettingsBulkUpdateResult> exchangeResult = tradeBulkReply(reply);
    if (exchangeResult.isFailure() || collected.value().isEmpty() || symbolFields.isEmpty())
        co_return exchangeResult;

    auto pushing = putSymbolChunks(symbolFields, collected.value());
    const ChunkRun run = co_await pushing;
    if (run.failure)
        co_return ServerFailure(QStringLiteral("Exchange settings saved; updating symbols failed after %1 of %2 "
                                               "chunks: %3")
                                    .arg(run.chunksDone)
                                    .arg(run.chunkCount)
                                    .arg(run.failure->message()));
    co_return tradeMergedResult(exchangeResult.value(), run.result);
}

QCoro::Task<Result<Unit>> TradeSettingsRemoteDataSourceImpl::saveSymbol(QJsonObject body, int symbolId) {
    auto request =
        m_api.putApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsSymbolById(symbolId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return tradeSaveReply(reply);
}

QCoro::Task<Result<Unit>> TradeSettingsRemoteDataSourceImpl::saveExchange(QJsonObject body, int exchangeId) {
    auto request =
        m_api.putApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchangeById(exchangeId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return tradeSaveReply(reply);
}

QCoro::Task<Result<QList<TradeSetting>>>
TradeSettingsRemoteDataSourceImpl::getTradeSettings(int pageNumber, int pageSize, QString search) {
    auto request =
        m_api.getApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchanges(pageNumber, pageSize, search));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return ServerFailure(QStringLiteral("Failed to fetch trade settings") + tradeReplyStatus(reply.status()));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("Unexpected response format."));
    const QJsonValue data = reply.data.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        co_return QList<TradeSetting>();
    co_return tradeRecordsOf(data.toObject().value(QLatin1String("records")).toArray());
}

QCoro::Task<Result<PagedListResult<TradeSetting>>>
TradeSettingsRemoteDataSourceImpl::getTradeSettingsSymbols(int exchangeId, int pageNumber, QString search) {
    auto request =
        m_api.getApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchangeSymbols(exchangeId, pageNumber, search));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return ServerFailure(QStringLiteral("Failed to fetch trade settings symbols") +
                                tradeReplyStatus(reply.status()));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("Unexpected response format."));
    PagedListResult<TradeSetting> page;
    page.pageNumber = pageNumber;
    page.pageSize = kSymbolPageSize;
    const QJsonValue data = reply.data.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        co_return page;
    const QJsonObject map = data.toObject();
    const QJsonArray records = map.value(QLatin1String("records")).toArray();
    page.items = tradeRecordsOf(records);
    page.itemCount = int(records.size());
    page.totalRecordCount = tradeTotalRecordCount(map);
    page.hasNextPage = pagedHasNextFromApi(map);
    co_return page;
}

QCoro::Task<Result<QList<ExchangeModel>>>
ExchangeSettingsRemoteDataSourceImpl::getExchangeSettings(int pageNumber, int pageSize, QString search) {
    ExchangeSettingsListOptions options;
    options.pageNumber = pageNumber;
    options.pageSize = pageSize;
    options.search = search;
    auto request = m_api.getApi(m_endpoints.exchangeSettingsList(options));
    const ApiResponse reply = co_await request;
    const QJsonObject body = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    if (reply.status() == 0)
        co_return ServerFailure(QStringLiteral("Failed to load exchange settings. Please try again."));
    if (reply.status() != 200)
        co_return ServerFailure(tradeReplyMessage(body).value_or(QStringLiteral("Failed to fetch exchanges.")));
    if (!reply.data.isObject())
        co_return ServerFailure(
            QStringLiteral("Failed to load exchange settings. The server returned an unexpected response."));
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        co_return ServerFailure(tradeReplyMessage(body).value_or(QStringLiteral("Failed to fetch exchanges.")));
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.isArray() ? data : data.toObject().value(QLatin1String("records"));
    if (!records.isArray())
        co_return ServerFailure(QStringLiteral("Failed to fetch exchanges."));
    QList<ExchangeModel> out;
    for (const QJsonValue& record : records.toArray())
        if (record.isObject())
            out.append(ExchangeModel::fromJson(record.toObject()));
    sortExchangesBySequence(out);
    co_return out;
}

} // namespace brakenvale::trade_settings
