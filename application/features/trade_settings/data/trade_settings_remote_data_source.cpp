/*
 * Reads trade settings page by page and saves them, singly or in bulk. The bulk save is the
 * involved part: given symbols, it sends them in chunks; given exchanges, it first collects the
 * ids of their symbols, then saves the exchanges, then pushes the same settings to those symbols
 * in chunks. Several requests thus belong to one press of a form, so the form is taken at the
 * start and each later request is sent from it. There is no rollback: once a request is accepted,
 * a later failure says how far the save got.
 */
#include "features/trade_settings/data/trade_settings_remote_data_source.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "features/trade_settings/data/trade_settings_endpoints.h"
#include "features/trade_settings/data/trade_settings_replies.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QJsonArray>
#include <QSet>

namespace brakenvale::trade_settings {

namespace {

QJsonArray tradeIdArray(const QList<int>& ids) {
    QJsonArray out;
    for (int id : ids)
        out.append(id);
    return out;
}

// The ids go in last and replace a field of the same name; the caller's fields are copied, so one
// set can serve many chunks.
QJsonObject tradeBulkBody(const char* idsKey, const QList<int>& ids, const QJsonObject& fields) {
    QJsonObject body = fields;
    body.insert(QLatin1String(idsKey), tradeIdArray(ids));
    return body;
}

// Joins the two halves of an exchange save. The message keeps the exchanges' words and adds the
// symbol count, and the counts are summed: 2 exchanges and 340 symbols give 342. The earlier-press
// marks are not set here; updateTradeSettings adds them.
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
// `chunksByEarlierPress`: the chunks answered with the server's answer to an earlier press.
struct TradeSettingsRemoteDataSourceImpl::ChunkRun {
    TradeSettingsBulkUpdateResult result;
    std::optional<Failure> failure;
    int chunksDone = 0;
    int chunkCount = 0;
    int chunksByEarlierPress = 0;
};

// Gathers the symbol ids of all given exchanges, each id once and in the order first met. One
// failed page fails the whole collection, so no caller works with a partial list.
QCoro::Task<Result<QList<int>>> TradeSettingsRemoteDataSourceImpl::collectSymbolIds(QList<int> exchangeIds) {
    QList<int> out;
    QSet<int> seen;
    for (int exchangeId : exchangeIds) {
        bool ended = false;
        for (int pageNumber = 1; pageNumber <= kSymbolPageCeiling && !ended; ++pageNumber) {
            // The empty search matters: a filter would leave symbols out of the save without
            // notice.
            auto reading = getTradeSettingsSymbols(exchangeId, pageNumber, QString());
            Result<PagedListResult<TradeSetting>> page = co_await reading;
            if (page.isFailure())
                co_return page.failure();
            bool broughtNew = false;
            for (const TradeSetting& row : page.value().items) {
                int id = row.symbolId.value_or(0);
                // A row without a symbol id may still carry it as text in id. A text that is no
                // number gives 0, and such a row is skipped.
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
        // Still open here means that the page ceiling was reached first. The message holds true
        // because updateTradeSettings collects before it sends a change.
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
    // Division rounded up: 250 ids in chunks of 100 give (250 + 99) / 100 = 3, and no ids give 0.
    // The count is known before sending, so a failure can name it.
    run.chunkCount = int((symbolIds.size() + kSymbolChunk - 1) / kSymbolChunk);
    const QString url = TradeSettingsEndpoints(m_endpoints).tradeSettingsSymbolsBulk();
    // Every chunk belongs to the form the save was pressed in.
    const ActingForm::Weak form = ActingForm::current();
    for (qsizetype at = 0; at < symbolIds.size(); at += kSymbolChunk) {
        const QList<int> chunk = symbolIds.mid(at, kSymbolChunk);
        // The lambda captures by reference, which holds because chunk, url and fields live in this
        // coroutine's frame until the reply is in.
        auto request = ActingForm::sendFrom(
            form, [&] { return m_api.putApi(url, QJsonValue(tradeBulkBody("symbol_ids", chunk, fields))); });
        const ApiResponse reply = co_await request;
        Result<TradeSettingsBulkUpdateResult> accepted = tradeBulkReply(reply.status(), reply.data);
        // The first refused chunk ends the run. Chunks before it stay saved on the server, and
        // chunksDone tells how many there were.
        if (accepted.isFailure()) {
            run.failure = accepted.failure();
            co_return run;
        }
        const TradeSettingsBulkUpdateResult& part = accepted.value();
        // A reply without a usable count is taken to cover the whole chunk: 100 ids answered with
        // 0 add 100.
        run.result.updatedCount += part.updatedCount < 1 ? int(chunk.size()) : part.updatedCount;
        run.result.updatedSymbolIds += part.updatedSymbolIds;
        run.result.success = part.success;
        run.result.message = part.message;
        run.result.updatedExchangeIds = part.updatedExchangeIds;
        ++run.chunksDone;
        // Asked after each reply, so that every chunk is judged by its own answer.
        if (ActingForm::answeredEarlierPress(form)) {
            ++run.chunksByEarlierPress;
            run.result.symbolsByEarlierPress += int(chunk.size());
        }
    }
    // True just when every chunk was answered that way; 2 of 3 leave it false, and
    // symbolsByEarlierPress then tells how many symbols were concerned. An empty run is not
    // counted as such.
    run.result.byEarlierPress = run.chunkCount > 0 && run.chunksByEarlierPress == run.chunkCount;
    co_return run;
}

// Given symbols take precedence: if symbolIds is not empty, exchangeIds is not used at all.
// Exchanges are saved just when no symbol was passed, and then their symbols follow.
QCoro::Task<Result<TradeSettingsBulkUpdateResult>>
TradeSettingsRemoteDataSourceImpl::updateTradeSettings(TradeSettingsUpdatePayload payload, QList<int> exchangeIds,
                                                       QList<int> symbolIds) {
    if (exchangeIds.isEmpty() && symbolIds.isEmpty())
        co_return ServerFailure(QStringLiteral("Please select at least one exchange or symbol."));
    const QJsonObject symbolFields = payload.toSymbolBulkJson();
    if (!symbolIds.isEmpty()) {
        if (symbolFields.isEmpty())
            co_return ServerFailure(QStringLiteral("Please provide at least one field to update."));
        // Nothing has been awaited yet, so the form that putSymbolChunks finds as current is still
        // the one the save was pressed in.
        auto pushing = putSymbolChunks(symbolFields, symbolIds);
        const ChunkRun run = co_await pushing;
        if (run.failure) {
            // With no chunk accepted, the server's own failure is passed on as it is; a progress
            // text would add nothing.
            if (run.chunksDone == 0)
                co_return *run.failure;
            // The server's message is filled in last, so a percent sign with a digit inside it is
            // not taken for a placeholder by a later arg.
            co_return ServerFailure(QStringLiteral("Updating symbols failed after %1 of %2 chunks: %3")
                                        .arg(run.chunksDone)
                                        .arg(run.chunkCount)
                                        .arg(run.failure->message()));
        }
        co_return run.result;
    }

    // Taken before the first co_await, because another form may be the current one when the
    // coroutine resumes.
    const ActingForm::Weak form = ActingForm::current();
    // Collecting comes before the exchange request so that an unreadable symbol list fails while
    // nothing has been changed.
    auto collecting = collectSymbolIds(exchangeIds);
    Result<QList<int>> collected = co_await collecting;
    if (collected.isFailure())
        co_return collected.failure();

    // The exchanges get payload.toJson(), the symbols get toSymbolBulkJson(); the two sets of
    // fields may differ, so neither can replace the other.
    auto request = ActingForm::sendFrom(form, [&] {
        return m_api.putApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchangesBulk(),
                            QJsonValue(tradeBulkBody("exchange_ids", exchangeIds, payload.toJson())));
    });
    const ApiResponse reply = co_await request;
    // Kept in a local now, before the symbol chunks are sent from the same form.
    const bool exchangesByEarlierPress = ActingForm::answeredEarlierPress(form);
    Result<TradeSettingsBulkUpdateResult> exchangeResult = tradeBulkReply(reply.status(), reply.data);
    if (exchangeResult.isFailure())
        co_return exchangeResult;
    // With no symbols found, or no field that applies to symbols, the save is complete here and
    // the server's message is left without a symbol count.
    if (collected.value().isEmpty() || symbolFields.isEmpty()) {
        TradeSettingsBulkUpdateResult alone = exchangeResult.value();
        alone.byEarlierPress = exchangesByEarlierPress;
        co_return alone;
    }

    // putSymbolChunks asks for the current form itself, so it has to be started through sendFrom;
    // called directly after these waits, it could pick up another form.
    auto pushing = ActingForm::sendFrom(form, [&] { return putSymbolChunks(symbolFields, collected.value()); });
    const ChunkRun run = co_await pushing;
    // The exchanges are saved by now, so the text says so even if the very first chunk was
    // refused.
    if (run.failure)
        co_return ServerFailure(QStringLiteral("Exchange settings saved; updating symbols failed after %1 of %2 "
                                               "chunks: %3")
                                    .arg(run.chunksDone)
                                    .arg(run.chunkCount)
                                    .arg(run.failure->message()));
    TradeSettingsBulkUpdateResult merged = tradeMergedResult(exchangeResult.value(), run.result);
    // The overall mark and the partial ones exclude each other. If the exchanges and 200 of 500
    // symbols were answered by an earlier press, the overall mark is false,
    // exchangesByEarlierPress is true and symbolsByEarlierPress is 200; if everything was, the
    // overall mark alone is set.
    merged.byEarlierPress = exchangesByEarlierPress && run.result.byEarlierPress;
    merged.exchangesByEarlierPress = !merged.byEarlierPress && exchangesByEarlierPress;
    merged.symbolsByEarlierPress = merged.byEarlierPress ? 0 : run.result.symbolsByEarlierPress;
    co_return merged;
}

// The body is sent as given; the symbol is named by the path alone, so symbolId must belong to the
// body's record.
QCoro::Task<Result<Unit>> TradeSettingsRemoteDataSourceImpl::saveSymbol(QJsonObject body, int symbolId) {
    auto request =
        m_api.putApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsSymbolById(symbolId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return tradeSaveReply(reply.status(), reply.data);
}

QCoro::Task<Result<Unit>> TradeSettingsRemoteDataSourceImpl::saveExchange(QJsonObject body, int exchangeId) {
    auto request =
        m_api.putApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchangeById(exchangeId), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return tradeSaveReply(reply.status(), reply.data);
}

QCoro::Task<Result<QList<TradeSetting>>>
TradeSettingsRemoteDataSourceImpl::getTradeSettings(int pageNumber, int pageSize, QString search) {
    auto request =
        m_api.getApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchanges(pageNumber, pageSize, search));
    const ApiResponse reply = co_await request;
    co_return tradeSettingsFromReply(reply.status(), reply.data);
}

// Reads one page. collectSymbolIds relies on it to walk a whole exchange.
QCoro::Task<Result<PagedListResult<TradeSetting>>>
TradeSettingsRemoteDataSourceImpl::getTradeSettingsSymbols(int exchangeId, int pageNumber, QString search) {
    auto request =
        m_api.getApi(TradeSettingsEndpoints(m_endpoints).tradeSettingsExchangeSymbols(exchangeId, pageNumber, search));
    const ApiResponse reply = co_await request;
    // The reader gets the requested page number and kSymbolPageSize, which has to agree with the
    // size written into the address.
    co_return tradeSettingsSymbolsPageFromReply(reply.status(), reply.data, pageNumber, kSymbolPageSize);
}

QCoro::Task<Result<QList<ExchangeModel>>>
ExchangeSettingsRemoteDataSourceImpl::getExchangeSettings(int pageNumber, int pageSize, QString search) {
    ExchangeSettingsListOptions options;
    options.pageNumber = pageNumber;
    options.pageSize = pageSize;
    options.search = search;
    // This list is addressed through MarketSetupEndpoints, so changes to the trade settings paths
    // do not touch it.
    auto request = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeSettingsList(options));
    const ApiResponse reply = co_await request;
    co_return exchangeSettingsFromReply(reply.status(), reply.data);
}

} // namespace brakenvale::trade_settings
