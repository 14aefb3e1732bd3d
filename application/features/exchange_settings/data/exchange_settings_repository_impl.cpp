/*
 * Carries out the exchange administration's requests as coroutines: most writes check their input
 * first, each method builds a path and body, awaits the reply and passes its status and data to a
 * reader in exchange_settings_replies. Two sets of watchers are kept, one told after writes to
 * exchanges and symbols, the other after writes to session slots and holidays. A write copies the
 * shared pointer to its set before it awaits and uses the copy afterwards, so that the code after
 * the await touches no member. Parameters are taken by value because a coroutine may outlive the
 * caller's arguments.
 */
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"

#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "features/exchange_settings/data/exchange_settings_endpoints.h"
#include "features/exchange_settings/data/exchange_settings_logging.h"
#include "features/exchange_settings/data/exchange_settings_replies.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brakenvale::exchange_settings {

namespace {

using namespace exchange_settings_replies;

// For input refused before a request is made. The result is an ordinary failure, so callers show
// it like a refusal by the server, and no watcher is told because nothing was sent.
template <class T>
ApiParser<T> exchangeCheckFailed(const QString& message) {
    return exchangeFailed<T>(message);
}

// Callers reject a blank remark first, since trimming would turn it into an empty text here.
QJsonObject exchangeRemarkBody(const QString& remark) {
    return QJsonObject{{QStringLiteral("remark"), remark.trimmed()}};
}

// The raw exchange list holds operator names and audit data: only a debug build writes it out.
void exchangeLogRawList(const QJsonValue& body) {
#ifndef QT_NO_DEBUG
    // QJsonDocument takes an object or an array, so a body that is not an object is logged as its
    // text, which is empty unless the body is a JSON string.
    const QByteArray text =
        body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact) : body.toString().toUtf8();
    qCDebug(lcExchangeSettings, "getExchangeSettings raw response: %s", text.constData());
#else
    Q_UNUSED(body);
#endif
}

// Gives each object as one array element in the caller's order; an empty list gives an empty
// array.
QJsonArray exchangeItemArray(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& item : items)
        out.append(item);
    return out;
}

} // namespace

// Registers for writes to exchanges and symbols. A change made through
// updateExchangeMarketSchedule() is told here too, not to the schedule watchers, because it edits
// the exchange's own record.
void ExchangeSettingsRepositoryImpl::watchWrites(QObject* receiver, std::function<void()> written) {
    m_watchers->watch(receiver, std::move(written));
}

// Registers for writes to session slots and holidays only. A receiver that shows both an exchange
// and its slots has to register with both sets.
void ExchangeSettingsRepositoryImpl::watchScheduleWrites(QObject* receiver, std::function<void()> written) {
    m_scheduleWatchers->watch(receiver, std::move(written));
}

QCoro::Task<ApiParser<ExchangeSettingsListResponse>>
ExchangeSettingsRepositoryImpl::getExchangeSettings(int pageNumber, int pageSize, QString search) {
    ExchangeSettingsListOptions options;
    options.pageNumber = pageNumber;
    options.pageSize = pageSize;
    options.search = search;
    auto request = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeSettingsList(options));
    const ApiResponse reply = co_await request;
    // Only a 200 is logged, and before parsing, so the raw text is there to look at when
    // readExchangeList() reports a parse error.
    if (reply.status() == 200)
        exchangeLogRawList(reply.data);
    co_return readExchangeList(reply.status(), reply.data);
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::createExchange(ExchangeMarketScheduleInput schedule,
                                                                               QString name, int sequence,
                                                                               QString type) {
    // A schedule that does not pass its own check ends the call here with that check's text,
    // before any request.
    if (auto invalid = schedule.validate())
        co_return exchangeCheckFailed<QString>(*invalid);
    QJsonObject body = schedule.baseScheduleApiJson();
    // insert() replaces an existing key, so these three values win over any of the same name in
    // the schedule's JSON.
    body.insert(QStringLiteral("name"), name.trimmed());
    body.insert(QStringLiteral("type"), type.trimmed());
    body.insert(QStringLiteral("sequence"), sequence);
    // The coroutine's own share keeps the watchers alive while it is suspended, even if the
    // repository is destroyed before the reply arrives. Reading m_watchers after the await would
    // then touch a dead object.
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.postApi(MarketSetupEndpoints(m_endpoints).exchangeSettingsBase(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    // Watchers are told whatever the status says, because a write whose answer was lost may still
    // have been carried out. Telling them before the reply is read also means they have heard of
    // the write before the caller gets its result.
    watchers->tell();
    co_return readConfirmation(
        reply.status(), reply.data,
        {{200}, QStringLiteral("Failed to create exchange."), QStringLiteral("Failed to create exchange")},
        QStringLiteral("Exchange created."));
}

// Sends the base schedule with the trimmed name. Type and sequence are not added here as they are
// in createExchange().
QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
ExchangeSettingsRepositoryImpl::updateExchange(qint64 exchangeId, ExchangeMarketScheduleInput schedule, QString name) {
    if (auto invalid = schedule.validate())
        co_return exchangeCheckFailed<ExchangeSettingApiRecord>(*invalid);
    QJsonObject body = schedule.baseScheduleApiJson();
    body.insert(QStringLiteral("name"), name.trimmed());
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingById(QString::number(exchangeId)),
                                QJsonValue(body));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readExchangeUpdate(
        reply.status(), reply.data,
        {{200}, QStringLiteral("Failed to update exchange."), QStringLiteral("Failed to update exchange")});
}

// Uses the same path as updateExchange() but sends the schedule's full toApiJson() without adding
// a name, and has its own failure texts so that the user can tell which edit failed.
QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
ExchangeSettingsRepositoryImpl::updateExchangeMarketSchedule(qint64 exchangeId, ExchangeMarketScheduleInput schedule) {
    if (auto invalid = schedule.validate())
        co_return exchangeCheckFailed<ExchangeSettingApiRecord>(*invalid);
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingById(QString::number(exchangeId)),
                                QJsonValue(schedule.toApiJson()));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readExchangeUpdate(reply.status(), reply.data,
                                 {{200},
                                  QStringLiteral("Failed to update market schedule."),
                                  QStringLiteral("Failed to update market schedule")});
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteExchange(qint64 exchangeId, QString remark) {
    // A remark of spaces alone is refused as well, since it would be sent as an empty text.
    if (remark.trimmed().isEmpty())
        co_return exchangeCheckFailed<QString>(QStringLiteral("Enter a remark for deleting this exchange."));
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    // The remark travels in the body of the DELETE request, not in the path.
    auto request =
        m_api.deleteApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingById(QString::number(exchangeId)),
                        QJsonValue(exchangeRemarkBody(remark)));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readConfirmation(
        reply.status(), reply.data,
        {{200}, QStringLiteral("Failed to delete exchange."), QStringLiteral("Failed to delete exchange")},
        QStringLiteral("Exchange deleted."));
}

// The items are sent as given, with no local check: an empty list still makes a request with an
// empty "items" array. The caller must look at "success" in the returned data, as the reader does
// not turn a false one into a failure.
QCoro::Task<ApiParser<ExchangeSettingsBatchUpdateResponse>>
ExchangeSettingsRepositoryImpl::batchUpdateExchangeSettings(QList<QJsonObject> items) {
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.updateApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingsBatch(),
                                   QJsonValue(QJsonObject{{QStringLiteral("items"), exchangeItemArray(items)}}));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readBatchUpdate(reply.status(), reply.data);
}

// Reads such as this one tell no watcher, so a watcher may reload from its callback without
// setting off another round.
QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>>
ExchangeSettingsRepositoryImpl::getExchangeSessionSlots(qint64 exchangeId) {
    auto request = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeSessionSlots(exchangeId));
    const ApiResponse reply = co_await request;
    co_return readSessionSlots(reply.status(), reply.data);
}

QCoro::Task<ApiParser<ExchangeSessionSlot>>
ExchangeSettingsRepositoryImpl::createExchangeSessionSlot(qint64 exchangeId, ExchangeSessionSlotInput input) {
    if (auto invalid = input.validate())
        co_return exchangeCheckFailed<ExchangeSessionSlot>(*invalid);
    std::shared_ptr<WriteWatchers> watchers = m_scheduleWatchers;
    auto request = m_api.postApi(MarketSetupEndpoints(m_endpoints).exchangeSessionSlots(exchangeId),
                                 QJsonValue(input.toApiJson()));
    const ApiResponse reply = co_await request;
    watchers->tell();
    // Both 200 and 201 count as created. If the reply then has no slot object, the text says that
    // the slot was created, so that the user does not simply create it again.
    co_return readSessionSlot(
        reply.status(), reply.data,
        {{200, 201}, QStringLiteral("Failed to create session slot."), QStringLiteral("Failed to create session slot")},
        QStringLiteral("Session slot created but response was invalid."));
}

// The slot's id alone addresses it, so no exchange id is needed as it is for a create. Only 200 is
// accepted here, and a 201 would be reported as a failure.
QCoro::Task<ApiParser<ExchangeSessionSlot>>
ExchangeSettingsRepositoryImpl::updateExchangeSessionSlot(ExchangeSessionSlotInput input, qint64 slotId) {
    if (auto invalid = input.validate())
        co_return exchangeCheckFailed<ExchangeSessionSlot>(*invalid);
    std::shared_ptr<WriteWatchers> watchers = m_scheduleWatchers;
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSessionSlotById(slotId),
                                QJsonValue(input.toApiJson()));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readSessionSlot(
        reply.status(), reply.data,
        {{200}, QStringLiteral("Failed to update session slot."), QStringLiteral("Failed to update session slot")},
        QStringLiteral("Session slot updated but response was invalid."));
}

// Takes no remark, unlike the deletion of an exchange or a symbol. The rule's prefix is empty, so
// a bad status without a server message gives a failure with no text.
QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteExchangeSessionSlot(qint64 slotId) {
    std::shared_ptr<WriteWatchers> watchers = m_scheduleWatchers;
    auto request = m_api.deleteApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSessionSlotById(slotId));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readConfirmation(reply.status(), reply.data,
                               {{200}, QStringLiteral("Failed to delete session slot."), QString()},
                               QStringLiteral("Session slot deleted."));
}

// The name is not part of the request; it is kept across the await only to be handed to the
// holidays that are read.
QCoro::Task<ApiParser<QList<ExchangeHoliday>>>
ExchangeSettingsRepositoryImpl::getExchangeHolidays(qint64 exchangeId, QString exchangeName) {
    auto request = m_api.getApi(MarketSetupEndpoints(m_endpoints).exchangeHolidays(exchangeId));
    const ApiResponse reply = co_await request;
    co_return readHolidays(reply.status(), reply.data, exchangeName);
}

// Start and end go straight to holidayCreateOrUpdateBody(), and their order is not checked in this
// method. A caller that needs end to follow start has to make sure of it first.
QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::createExchangeHoliday(qint64 exchangeId, QString name,
                                                                                      QDateTime start, QDateTime end) {
    std::shared_ptr<WriteWatchers> watchers = m_scheduleWatchers;
    auto request = m_api.postApi(MarketSetupEndpoints(m_endpoints).exchangeHolidays(exchangeId),
                                 QJsonValue(holidayCreateOrUpdateBody(name, start, end)));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readConfirmation(reply.status(), reply.data,
                               {{200, 201}, QStringLiteral("Failed to create holiday."), QString()},
                               QStringLiteral("Holiday created."));
}

// Builds its body with the same function as the create, so both writes send the same fields; only
// the path, the verb and the accepted statuses differ.
QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::updateExchangeHoliday(qint64 holidayId, QString name,
                                                                                      QDateTime start, QDateTime end) {
    std::shared_ptr<WriteWatchers> watchers = m_scheduleWatchers;
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeHolidayById(holidayId),
                                QJsonValue(holidayCreateOrUpdateBody(name, start, end)));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readConfirmation(reply.status(), reply.data,
                               {{200}, QStringLiteral("Failed to update holiday."), QString()},
                               QStringLiteral("Holiday updated."));
}

// The holiday's id is the whole request: no body and no remark are sent.
QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteExchangeHoliday(qint64 holidayId) {
    std::shared_ptr<WriteWatchers> watchers = m_scheduleWatchers;
    auto request = m_api.deleteApi(ExchangeSettingsEndpoints(m_endpoints).exchangeHolidayById(holidayId));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readConfirmation(reply.status(), reply.data,
                               {{200}, QStringLiteral("Failed to delete holiday."), QString()},
                               QStringLiteral("Holiday deleted."));
}

// Tells the watchers of exchanges, not those of schedules, since a symbol belongs to the first
// set. Its result is only the confirming text, so a caller that wants the new symbol has to load
// it.
QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::createAdminSymbol(AdminSymbolCreateInput input) {
    if (auto invalid = input.validate())
        co_return exchangeCheckFailed<QString>(*invalid);
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.postApi(MarketSetupEndpoints(m_endpoints).adminSymbolCreate(), QJsonValue(input.toApiJson()));
    const ApiResponse reply = co_await request;
    watchers->tell();
    co_return readConfirmation(
        reply.status(), reply.data,
        {{200, 201}, QStringLiteral("Failed to create symbol."), QStringLiteral("Failed to create symbol")},
        QStringLiteral("Symbol created."));
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteAdminSymbol(qint64 symbolId, QString remark) {
    // The id is checked before the remark, so a call with neither reports the missing symbol
    // first. Zero and negative ids never reach the server.
    if (symbolId <= 0)
        co_return exchangeCheckFailed<QString>(QStringLiteral("Symbol is required."));
    if (remark.trimmed().isEmpty())
        co_return exchangeCheckFailed<QString>(QStringLiteral("Enter a remark for deleting this symbol."));
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.deleteApi(MarketSetupEndpoints(m_endpoints).adminSymbol(QString::number(symbolId)),
                                   QJsonValue(exchangeRemarkBody(remark)));
    const ApiResponse reply = co_await request;
    watchers->tell();
    // Deletion has its own reader because a 204 or an empty body is a success here, which the
    // common rule would refuse.
    co_return readSymbolDeletion(reply.status(), reply.data);
}

QCoro::Task<ApiParser<PagedListResult<DefaultSymbol>>>
ExchangeSettingsRepositoryImpl::getDefaultSymbols(QString exchange, std::optional<qint64> exchangeId, int pageNumber,
                                                  std::optional<bool> showInWatchlist) {
    // Goes only to the reader, to be reported in the returned page; adminSymbols() is not given
    // it. Changing this number alone therefore does not change what this method asks for.
    constexpr int kDefaultSymbolPageSize = 100;
    QString url = MarketSetupEndpoints(m_endpoints)
                      .adminSymbols(exchangeId ? QString::number(*exchangeId) : QString(), pageNumber);
    // The filter has three states: none leaves the parameter out, while true and false are each
    // sent in words. It is joined with "&", so the path from adminSymbols() must already hold a
    // query.
    if (showInWatchlist)
        url +=
            *showInWatchlist ? QStringLiteral("&show_in_watchlist=true") : QStringLiteral("&show_in_watchlist=false");
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    co_return readDefaultSymbols(reply.status(), reply.data, exchange, pageNumber, kDefaultSymbolPageSize);
}

// Sends the items in the given order, repeated symbols included. The same list is kept for the
// reader, which takes the last item of a symbol and fills in rows that the server leaves out.
QCoro::Task<ApiParser<DefaultSymbolWatchlistBulkUpdateResult>>
ExchangeSettingsRepositoryImpl::bulkUpdateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId,
                                                                 QList<DefaultSymbolBulkUpdateItem> items) {
    using R = DefaultSymbolWatchlistBulkUpdateResult;
    // An empty selection is refused here, so the server is not asked to update nothing.
    if (items.isEmpty())
        co_return exchangeFailed<R>(QStringLiteral("Select at least one symbol."));
    QJsonArray itemArray;
    for (const DefaultSymbolBulkUpdateItem& item : items)
        itemArray.append(item.toApiJson());
    auto request = m_api.putApi(
        MarketSetupEndpoints(m_endpoints).adminSymbolBulkUpdate(),
        QJsonValue(QJsonObject{{QStringLiteral("exchange_id"), exchangeId}, {QStringLiteral("items"), itemArray}}));
    const ApiResponse reply = co_await request;
    co_return readWatchlistBulkUpdate(reply.status(), reply.data, exchange, items);
}

// Runs the bulk update with a list of one and narrows its result to a single symbol, so both share
// the same request and the same reading of failures.
QCoro::Task<ApiParser<DefaultSymbolWatchlistUpdateResult>>
ExchangeSettingsRepositoryImpl::updateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId, int sequence,
                                                             bool showInWatchlist, qint64 symbolId) {
    using R = DefaultSymbolWatchlistUpdateResult;
    auto bulkTask = bulkUpdateDefaultSymbolWatchlist(exchange, exchangeId, {{symbolId, showInWatchlist, sequence}});
    const ApiParser<DefaultSymbolWatchlistBulkUpdateResult> bulk = co_await bulkTask;
    ApiParser<R> out;
    // Status, message and exception are copied before the success check, so a failed bulk update
    // reaches the caller with its reason unchanged and no data.
    out.statusType = bulk.statusType;
    out.message = bulk.message;
    out.exception = bulk.exception;
    if (bulk.statusType != ApiResponseType::success || !bulk.data)
        co_return out;
    R value;
    value.message = bulk.data->message;
    // These values are a stand-by for a result without the symbol's row. As the reader gives a
    // success for a single item only with that item's row in it, the loop below replaces them with
    // the fuller one.
    value.symbol.symbolId = symbolId;
    value.symbol.exchange = exchange;
    value.symbol.showInWatchlist = showInWatchlist;
    for (const DefaultSymbol& row : bulk.data->symbols)
        if (row.symbolId == symbolId)
            value.symbol = row;
    out.data = value;
    co_return out;
}

} // namespace brakenvale::exchange_settings
