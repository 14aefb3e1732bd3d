#include "features/exchange_settings/data/exchange_settings_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "features/exchange_settings/data/exchange_settings_endpoints.h"
#include "features/exchange_settings/data/exchange_settings_logging.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace brakenvale::exchange_settings {

namespace {

template <class T>
ApiParser<T> exchangeOk(T value) {
    ApiParser<T> parser;
    parser.data = std::move(value);
    parser.statusType = ApiResponseType::success;
    return parser;
}

template <class T>
ApiParser<T> exchangeFailed(std::optional<QString> message) {
    ApiParser<T> parser;
    parser.message = std::move(message);
    parser.statusType = ApiResponseType::failure;
    return parser;
}

template <class T>
ApiParser<T> exchangeRaised(QString error) {
    ApiParser<T> parser;
    parser.exception = std::move(error);
    parser.statusType = ApiResponseType::exception;
    return parser;
}

QString exchangeNotAnObject() {
    return QStringLiteral("Unexpected response: the body is not a JSON object.");
}

// The reply's "message", trimmed, when it is not empty; none otherwise.
std::optional<QString> exchangeReplyMessage(const QJsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    const QString text = stringFromJsonLoose(body.toObject().value(QLatin1String("message"))).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString exchangeUserMessage(const QJsonObject& body, const QString& fallback) {
    return exchangeReplyMessage(body).value_or(fallback);
}

QString exchangeStatusText(const QString& prefix, int status) {
    return prefix + QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

struct ExchangeReplyRule {
    QList<int> accepted;
    QString falseFallback;
    QString statusPrefix; // empty: a failed status without a message has none
};

// The common reply rule: an accepted status decodes the body as an object and reads "success";
// another status is a failure with the reply's message or the status text.
template <class T, class Value>
ApiParser<T> exchangeCommonReply(const ApiResponse& reply, const ExchangeReplyRule& rule, Value value) {
    const int status = reply.status();
    if (!rule.accepted.contains(status)) {
        if (auto message = exchangeReplyMessage(reply.data))
            return exchangeFailed<T>(message);
        if (rule.statusPrefix.isEmpty())
            return exchangeFailed<T>(std::nullopt);
        return exchangeFailed<T>(exchangeStatusText(rule.statusPrefix, status));
    }
    if (!reply.data.isObject())
        return exchangeRaised<T>(exchangeNotAnObject());
    const QJsonObject body = reply.data.toObject();
    if (!looseBool(body.value(QLatin1String("success"))))
        return exchangeFailed<T>(exchangeUserMessage(body, rule.falseFallback));
    return value(body);
}

template <class T>
ApiParser<T> exchangeCheckFailed(const QString& message) {
    return exchangeFailed<T>(message);
}

// "data" as a list of objects that are not deleted.
QList<QJsonObject> exchangeLiveElements(const QJsonObject& body) {
    QList<QJsonObject> out;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isArray())
        return out;
    for (const QJsonValue& element : data.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        QJsonValue deleted = object.value(QLatin1String("is_deleted"));
        if (deleted.isUndefined() || deleted.isNull())
            deleted = object.value(QLatin1String("isDeleted"));
        if (!looseBool(deleted))
            out.append(object);
    }
    return out;
}

std::optional<int> exchangeSymbolTotal(const QJsonObject& data) {
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    if (total.isDouble()) {
        const double number = std::trunc(total.toDouble());
        return std::isfinite(number) && std::fabs(number) < 2e9 ? std::optional<int>(int(number)) : std::nullopt;
    }
    if (total.isString()) {
        bool ok = false;
        const int parsed = total.toString().trimmed().toInt(&ok);
        return ok ? std::optional<int>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

QJsonObject exchangeRemarkBody(const QString& remark) {
    return QJsonObject{{QStringLiteral("remark"), remark.trimmed()}};
}

// The raw exchange list holds operator names and audit data: only a debug build writes it out.
void exchangeLogRawList(const QJsonValue& body) {
#ifndef QT_NO_DEBUG
    const QByteArray text =
        body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact) : body.toString().toUtf8();
    qCDebug(lcExchangeSettings, "getExchangeSettings raw response: %s", text.constData());
#else
    Q_UNUSED(body);
#endif
}

void exchangeLogParseError() {
    qCWarning(lcExchangeSettings, "getExchangeSettings parse error");
}

QJsonArray exchangeItemArray(const QList<QJsonObject>& items) {
    QJsonArray out;
    for (const QJsonObject& item : items)
        out.append(item);
    return out;
}

} // namespace

QCoro::Task<ApiParser<ExchangeSettingsListResponse>>
ExchangeSettingsRepositoryImpl::getExchangeSettings(int pageNumber, int pageSize, QString search) {
    using P = ApiParser<ExchangeSettingsListResponse>;
    ExchangeSettingsListOptions options;
    options.pageNumber = pageNumber;
    options.pageSize = pageSize;
    options.search = search;
    auto request = m_api.getApi(m_endpoints.exchangeSettingsList(options));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return exchangeFailed<ExchangeSettingsListResponse>(exchangeReplyMessage(reply.data));
    exchangeLogRawList(reply.data);
    if (!reply.data.isObject())
        co_return exchangeFailed<ExchangeSettingsListResponse>(
            QStringLiteral("Failed to load exchange settings. Please try again."));
    const QJsonObject body = reply.data.toObject();
    std::optional<ExchangeSettingsListResponse> list = ExchangeSettingsListResponse::fromJson(body);
    if (!list) {
        exchangeLogParseError();
        co_return exchangeFailed<ExchangeSettingsListResponse>(exchangeUserMessage(
            body, QStringLiteral("Failed to load exchange settings. The server returned an unexpected response.")));
    }
    if (!list->success)
        co_return exchangeFailed<ExchangeSettingsListResponse>(
            exchangeUserMessage(body, QStringLiteral("Failed to load exchange settings.")));
    std::stable_sort(list->data.records.begin(), list->data.records.end(),
                     [](const ExchangeSettingApiRecord& a, const ExchangeSettingApiRecord& b) {
                         if (a.sequence != b.sequence)
                             return a.sequence < b.sequence;
                         return a.name.toLower() < b.name.toLower();
                     });
    P result = exchangeOk(*list);
    co_return result;
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::createExchange(ExchangeMarketScheduleInput schedule,
                                                                               QString name, int sequence,
                                                                               QString type) {
    if (auto invalid = schedule.validate())
        co_return exchangeCheckFailed<QString>(*invalid);
    QJsonObject body = schedule.baseScheduleApiJson();
    body.insert(QStringLiteral("name"), name.trimmed());
    body.insert(QStringLiteral("type"), type.trimmed());
    body.insert(QStringLiteral("sequence"), sequence);
    auto request = m_api.postApi(m_endpoints.exchangeSettingsBase(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200}, QStringLiteral("Failed to create exchange."), QStringLiteral("Failed to create exchange")},
        [](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, QStringLiteral("Exchange created."))); });
}

QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
ExchangeSettingsRepositoryImpl::updateExchange(qint64 exchangeId, ExchangeMarketScheduleInput schedule, QString name) {
    if (auto invalid = schedule.validate())
        co_return exchangeCheckFailed<ExchangeSettingApiRecord>(*invalid);
    QJsonObject body = schedule.baseScheduleApiJson();
    body.insert(QStringLiteral("name"), name.trimmed());
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingById(QString::number(exchangeId)),
                                QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<ExchangeSettingApiRecord>(
        reply, {{200}, QStringLiteral("Failed to update exchange."), QStringLiteral("Failed to update exchange")},
        [](const QJsonObject& b) {
            const auto update = ExchangeSettingUpdateResponse::fromJson(b);
            return update ? exchangeOk(update->data)
                          : exchangeRaised<ExchangeSettingApiRecord>(QStringLiteral("The reply carries no exchange."));
        });
}

QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
ExchangeSettingsRepositoryImpl::updateExchangeMarketSchedule(qint64 exchangeId, ExchangeMarketScheduleInput schedule) {
    if (auto invalid = schedule.validate())
        co_return exchangeCheckFailed<ExchangeSettingApiRecord>(*invalid);
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingById(QString::number(exchangeId)),
                                QJsonValue(schedule.toApiJson()));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<ExchangeSettingApiRecord>(
        reply,
        {{200},
         QStringLiteral("Failed to update market schedule."),
         QStringLiteral("Failed to update market schedule")},
        [](const QJsonObject& b) {
            const auto update = ExchangeSettingUpdateResponse::fromJson(b);
            return update ? exchangeOk(update->data)
                          : exchangeRaised<ExchangeSettingApiRecord>(QStringLiteral("The reply carries no exchange."));
        });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteExchange(qint64 exchangeId, QString remark) {
    if (remark.trimmed().isEmpty())
        co_return exchangeCheckFailed<QString>(QStringLiteral("Enter a remark for deleting this exchange."));
    auto request =
        m_api.deleteApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingById(QString::number(exchangeId)),
                        QJsonValue(exchangeRemarkBody(remark)));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200}, QStringLiteral("Failed to delete exchange."), QStringLiteral("Failed to delete exchange")},
        [](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, QStringLiteral("Exchange deleted."))); });
}

QCoro::Task<ApiParser<ExchangeSettingsBatchUpdateResponse>>
ExchangeSettingsRepositoryImpl::batchUpdateExchangeSettings(QList<QJsonObject> items) {
    using R = ExchangeSettingsBatchUpdateResponse;
    auto request = m_api.updateApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSettingsBatch(),
                                   QJsonValue(QJsonObject{{QStringLiteral("items"), exchangeItemArray(items)}}));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return exchangeFailed<R>(exchangeReplyMessage(reply.data));
    if (!reply.data.isObject())
        co_return exchangeRaised<R>(exchangeNotAnObject());
    // The caller reads "success": the reply is the value whatever it says.
    const auto batch = R::fromJson(reply.data.toObject());
    if (!batch)
        co_return exchangeRaised<R>(QStringLiteral("The batch reply's data is not an object."));
    co_return exchangeOk(*batch);
}

QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>>
ExchangeSettingsRepositoryImpl::getExchangeSessionSlots(qint64 exchangeId) {
    auto request = m_api.getApi(m_endpoints.exchangeSessionSlots(exchangeId));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QList<ExchangeSessionSlot>>(
        reply, {{200}, QStringLiteral("Failed to load session slots."), QString()}, [](const QJsonObject& b) {
            QList<ExchangeSessionSlot> slots;
            for (const QJsonObject& element : exchangeLiveElements(b))
                slots.append(ExchangeSessionSlot::fromJson(element));
            std::stable_sort(
                slots.begin(), slots.end(),
                [](const ExchangeSessionSlot& a, const ExchangeSessionSlot& c) { return a.sequence < c.sequence; });
            return exchangeOk(slots);
        });
}

QCoro::Task<ApiParser<ExchangeSessionSlot>>
ExchangeSettingsRepositoryImpl::createExchangeSessionSlot(qint64 exchangeId, ExchangeSessionSlotInput input) {
    if (auto invalid = input.validate())
        co_return exchangeCheckFailed<ExchangeSessionSlot>(*invalid);
    auto request = m_api.postApi(m_endpoints.exchangeSessionSlots(exchangeId), QJsonValue(input.toApiJson()));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<ExchangeSessionSlot>(
        reply,
        {{200, 201}, QStringLiteral("Failed to create session slot."), QStringLiteral("Failed to create session slot")},
        [](const QJsonObject& b) {
            const QJsonValue data = b.value(QLatin1String("data"));
            return data.isObject() ? exchangeOk(ExchangeSessionSlot::fromJson(data.toObject()))
                                   : exchangeFailed<ExchangeSessionSlot>(
                                         QStringLiteral("Session slot created but response was invalid."));
        });
}

QCoro::Task<ApiParser<ExchangeSessionSlot>>
ExchangeSettingsRepositoryImpl::updateExchangeSessionSlot(ExchangeSessionSlotInput input, qint64 slotId) {
    if (auto invalid = input.validate())
        co_return exchangeCheckFailed<ExchangeSessionSlot>(*invalid);
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSessionSlotById(slotId),
                                QJsonValue(input.toApiJson()));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<ExchangeSessionSlot>(
        reply,
        {{200}, QStringLiteral("Failed to update session slot."), QStringLiteral("Failed to update session slot")},
        [](const QJsonObject& b) {
            const QJsonValue data = b.value(QLatin1String("data"));
            return data.isObject() ? exchangeOk(ExchangeSessionSlot::fromJson(data.toObject()))
                                   : exchangeFailed<ExchangeSessionSlot>(
                                         QStringLiteral("Session slot updated but response was invalid."));
        });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteExchangeSessionSlot(qint64 slotId) {
    auto request = m_api.deleteApi(ExchangeSettingsEndpoints(m_endpoints).exchangeSessionSlotById(slotId));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200}, QStringLiteral("Failed to delete session slot."), QString()}, [](const QJsonObject& b) {
            return exchangeOk(exchangeUserMessage(b, QStringLiteral("Session slot deleted.")));
        });
}

QCoro::Task<ApiParser<QList<ExchangeHoliday>>>
ExchangeSettingsRepositoryImpl::getExchangeHolidays(qint64 exchangeId, QString exchangeName) {
    auto request = m_api.getApi(m_endpoints.exchangeHolidays(exchangeId));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QList<ExchangeHoliday>>(
        reply, {{200}, QStringLiteral("Failed to load holidays."), QString()}, [&exchangeName](const QJsonObject& b) {
            QList<ExchangeHoliday> holidays;
            for (const QJsonObject& element : exchangeLiveElements(b))
                holidays.append(ExchangeHoliday::fromJson(element, exchangeName));
            return exchangeOk(holidays);
        });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::createExchangeHoliday(qint64 exchangeId, QString name,
                                                                                      QDateTime start, QDateTime end) {
    auto request = m_api.postApi(m_endpoints.exchangeHolidays(exchangeId),
                                 QJsonValue(holidayCreateOrUpdateBody(name, start, end)));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200, 201}, QStringLiteral("Failed to create holiday."), QString()},
        [](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, QStringLiteral("Holiday created."))); });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::updateExchangeHoliday(qint64 holidayId, QString name,
                                                                                      QDateTime start, QDateTime end) {
    auto request = m_api.putApi(ExchangeSettingsEndpoints(m_endpoints).exchangeHolidayById(holidayId),
                                QJsonValue(holidayCreateOrUpdateBody(name, start, end)));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200}, QStringLiteral("Failed to update holiday."), QString()},
        [](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, QStringLiteral("Holiday updated."))); });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteExchangeHoliday(qint64 holidayId) {
    auto request = m_api.deleteApi(ExchangeSettingsEndpoints(m_endpoints).exchangeHolidayById(holidayId));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200}, QStringLiteral("Failed to delete holiday."), QString()},
        [](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, QStringLiteral("Holiday deleted."))); });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::createAdminSymbol(AdminSymbolCreateInput input) {
    if (auto invalid = input.validate())
        co_return exchangeCheckFailed<QString>(*invalid);
    auto request = m_api.postApi(m_endpoints.adminSymbolCreate(), QJsonValue(input.toApiJson()));
    const ApiResponse reply = co_await request;
    co_return exchangeCommonReply<QString>(
        reply, {{200, 201}, QStringLiteral("Failed to create symbol."), QStringLiteral("Failed to create symbol")},
        [](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, QStringLiteral("Symbol created."))); });
}

QCoro::Task<ApiParser<QString>> ExchangeSettingsRepositoryImpl::deleteAdminSymbol(qint64 symbolId, QString remark) {
    if (symbolId <= 0)
        co_return exchangeCheckFailed<QString>(QStringLiteral("Symbol is required."));
    if (remark.trimmed().isEmpty())
        co_return exchangeCheckFailed<QString>(QStringLiteral("Enter a remark for deleting this symbol."));
    auto request =
        m_api.deleteApi(m_endpoints.adminSymbol(QString::number(symbolId)), QJsonValue(exchangeRemarkBody(remark)));
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    if (status != 200 && status != 204)
        co_return exchangeFailed<QString>(
            exchangeReplyMessage(reply.data)
                .value_or(exchangeStatusText(QStringLiteral("Failed to delete symbol"), status)));
    if (reply.data.isUndefined() || reply.data.isNull() ||
        (reply.data.isString() && reply.data.toString().trimmed().isEmpty()))
        co_return exchangeOk(QStringLiteral("Symbol deleted."));
    if (!reply.data.isObject())
        co_return exchangeRaised<QString>(exchangeNotAnObject());
    const QJsonObject body = reply.data.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    if (!success.isUndefined() && !looseBool(success))
        co_return exchangeFailed<QString>(exchangeUserMessage(body, QStringLiteral("Failed to delete symbol.")));
    co_return exchangeOk(exchangeUserMessage(body, QStringLiteral("Symbol deleted.")));
}

QCoro::Task<ApiParser<PagedListResult<DefaultSymbol>>>
ExchangeSettingsRepositoryImpl::getDefaultSymbols(QString exchange, std::optional<qint64> exchangeId, int pageNumber,
                                                  std::optional<bool> showInWatchlist) {
    using Page = PagedListResult<DefaultSymbol>;
    constexpr int kDefaultSymbolPageSize = 100;
    QString url = m_endpoints.adminSymbols(exchangeId ? QString::number(*exchangeId) : QString(), pageNumber);
    if (showInWatchlist)
        url +=
            *showInWatchlist ? QStringLiteral("&show_in_watchlist=true") : QStringLiteral("&show_in_watchlist=false");
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return exchangeFailed<Page>(exchangeReplyMessage(reply.data));
    if (!reply.data.isObject())
        co_return exchangeRaised<Page>(exchangeNotAnObject());
    const QJsonObject body = reply.data.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    if (!success.isBool() || !success.toBool())
        co_return exchangeFailed<Page>(exchangeUserMessage(body, QStringLiteral("Failed to load default symbols")));
    Page page;
    page.pageNumber = pageNumber;
    page.pageSize = kDefaultSymbolPageSize;
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue();
    if (!records.isArray()) {
        page.pageNumber = 1;
        co_return exchangeOk(page);
    }
    const QJsonArray list = records.toArray();
    page.itemCount = int(list.size());
    page.totalRecordCount = exchangeSymbolTotal(data.toObject());
    for (const QJsonValue& element : list)
        if (element.isObject())
            page.items.append(DefaultSymbol::fromAdminRecord(element.toObject(), exchange));
    co_return exchangeOk(page);
}

QCoro::Task<ApiParser<DefaultSymbolWatchlistBulkUpdateResult>>
ExchangeSettingsRepositoryImpl::bulkUpdateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId,
                                                                 QList<DefaultSymbolBulkUpdateItem> items) {
    using R = DefaultSymbolWatchlistBulkUpdateResult;
    if (items.isEmpty())
        co_return exchangeFailed<R>(QStringLiteral("Select at least one symbol."));
    QJsonArray itemArray;
    for (const DefaultSymbolBulkUpdateItem& item : items)
        itemArray.append(item.toApiJson());
    auto request = m_api.putApi(
        m_endpoints.adminSymbolBulkUpdate(),
        QJsonValue(QJsonObject{{QStringLiteral("exchange_id"), exchangeId}, {QStringLiteral("items"), itemArray}}));
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    const QJsonObject body = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    if (!reply.data.isObject() && status >= 200 && status < 300)
        co_return exchangeRaised<R>(exchangeNotAnObject());
    const QString message = exchangeReplyMessage(body).value_or(QString());
    if (status < 200 || status > 299)
        co_return exchangeFailed<R>(
            message.isEmpty() ? exchangeStatusText(QStringLiteral("Failed to update watchlist"), status) : message);
    const QJsonValue success = body.value(QLatin1String("success"));
    if (!success.isBool() || !success.toBool())
        co_return exchangeFailed<R>(message.isEmpty() ? QStringLiteral("Update was not successful.") : message);

    QSet<qint64> failed;
    QStringList failureLines;
    QHash<qint64, DefaultSymbol> rows;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (data.isObject()) {
        const QJsonValue failures = data.toObject().value(QLatin1String("failures"));
        for (const QJsonValue& failure : failures.toArray()) {
            if (!failure.isObject())
                continue;
            const QJsonObject f = failure.toObject();
            const QJsonValue idValue = f.value(QLatin1String("symbol_id"));
            const QString id = idValue.isUndefined() || idValue.isNull() ? QString() : stringFromJsonLoose(idValue);
            const QJsonValue reasonValue = f.value(QLatin1String("reason"));
            const QString reason = reasonValue.isUndefined() || reasonValue.isNull()
                                       ? QStringLiteral("Failed to update watchlist.")
                                       : stringFromJsonLoose(reasonValue).trimmed();
            bool numeric = false;
            const qint64 parsed = id.trimmed().toLongLong(&numeric);
            if (numeric)
                failed.insert(parsed);
            if (!id.isEmpty())
                failureLines.append(QStringLiteral("Symbol ") + id + QStringLiteral(": ") + reason);
        }
        for (const QJsonValue& row : data.toObject().value(QLatin1String("rows")).toArray()) {
            if (!row.isObject())
                continue;
            const DefaultSymbol symbol = DefaultSymbol::fromAdminRecord(row.toObject(), exchange);
            rows.insert(symbol.symbolId, symbol);
        }
    }
    QHash<qint64, DefaultSymbolBulkUpdateItem> lastItem;
    QList<qint64> order;
    for (const DefaultSymbolBulkUpdateItem& item : items) {
        if (!lastItem.contains(item.symbolId))
            order.append(item.symbolId);
        lastItem.insert(item.symbolId, item);
    }
    R result;
    for (qint64 id : order) {
        if (failed.contains(id))
            continue;
        DefaultSymbol row = rows.value(id);
        if (!rows.contains(id)) {
            row.symbolId = id;
            row.exchange = exchange;
        }
        row.showInWatchlist = lastItem.value(id).showInWatchlist;
        row.sequence = lastItem.value(id).sequence;
        result.symbols.append(row);
    }
    if (result.symbols.isEmpty() && !failureLines.isEmpty())
        co_return exchangeFailed<R>(failureLines.join(QLatin1Char('\n')));
    // A server text that reads as plain success must not hide the symbols it refused.
    if (!message.isEmpty() && !failureLines.isEmpty())
        result.message = QStringLiteral("%1 (%2 failed)").arg(message).arg(failureLines.size());
    else if (!message.isEmpty())
        result.message = message;
    else if (!failureLines.isEmpty())
        result.message =
            QStringLiteral("Updated %1 symbol(s). %2 failed.").arg(result.symbols.size()).arg(failureLines.size());
    else
        result.message = QStringLiteral("Watchlist setting updated.");
    co_return exchangeOk(result);
}

QCoro::Task<ApiParser<DefaultSymbolWatchlistUpdateResult>>
ExchangeSettingsRepositoryImpl::updateDefaultSymbolWatchlist(QString exchange, qint64 exchangeId, int sequence,
                                                             bool showInWatchlist, qint64 symbolId) {
    using R = DefaultSymbolWatchlistUpdateResult;
    auto bulkTask = bulkUpdateDefaultSymbolWatchlist(exchange, exchangeId, {{symbolId, showInWatchlist, sequence}});
    const ApiParser<DefaultSymbolWatchlistBulkUpdateResult> bulk = co_await bulkTask;
    ApiParser<R> out;
    out.statusType = bulk.statusType;
    out.message = bulk.message;
    out.exception = bulk.exception;
    if (bulk.statusType != ApiResponseType::success || !bulk.data)
        co_return out;
    R value;
    value.message = bulk.data->message;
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
