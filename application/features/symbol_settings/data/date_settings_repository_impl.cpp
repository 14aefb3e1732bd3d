#include "features/symbol_settings/data/date_settings_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/json_readers.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <QJsonArray>
#include <QSet>

namespace brakenvale::symbol_settings {

namespace {

Failure dsrException(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

bool dsrSucceeded(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() && success.toBool();
}

} // namespace

QCoro::Task<std::optional<qint64>> DateSettingsRepositoryImpl::exchangeIdForName(QString name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        co_return std::nullopt;
    ApiType* api = &m_api;
    const Api* endpoints = &m_endpoints;
    QSet<QString> seen;
    for (int pageNumber = 1; pageNumber <= kExchangePageCeiling; ++pageNumber) {
        ExchangeSettingsListOptions options;
        options.pageNumber = pageNumber;
        options.pageSize = kExchangePageSize;
        auto request = api->getApi(endpoints->exchangeSettingsList(options));
        const ApiResponse reply = co_await request;
        if (reply.status() != 200)
            co_return std::nullopt;
        const QJsonObject body = reply.data.toObject();
        const QJsonValue data = body.value(QLatin1String("data"));
        if (!dsrSucceeded(body) || !data.isObject())
            co_return std::nullopt;
        const QJsonValue records = data.toObject().value(QLatin1String("records"));
        if (!records.isArray())
            co_return std::nullopt;
        const QJsonArray list = records.toArray();
        int fresh = 0;
        for (const QJsonValue& value : list) {
            if (!value.isObject())
                continue;
            const QJsonObject record = value.toObject();
            const QString recordName = jsonScalarText(record.value(QLatin1String("name"))).trimmed();
            if (!seen.contains(recordName.toLower()))
                ++fresh;
            seen.insert(recordName.toLower());
            if (recordName.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            QJsonValue id = record.value(QLatin1String("exchange_id"));
            for (const char* key : {"exchangeId", "id"})
                if (id.isUndefined() || id.isNull())
                    id = record.value(QLatin1String(key));
            if (const qint64 found = SymbolSettingReader::wholeNumber(id); found > 0)
                co_return found;
        }
        // The last page, or a server repeating itself: the name is not there.
        if (list.size() < kExchangePageSize || fresh == 0)
            break;
    }
    co_return std::nullopt;
}

QCoro::Task<Result<PagedListResult<DateSetting>>>
DateSettingsRepositoryImpl::getDateSettings(QString exchange, int pageNumber, QString search) {
    auto finding = exchangeIdForName(exchange);
    const std::optional<qint64> exchangeId = co_await finding;
    AdminSymbolsOptions options;
    options.pageSize = kPageSize;
    options.search = search.trimmed();
    auto request = m_api.getApi(
        m_endpoints.adminSymbols(exchangeId ? QString::number(*exchangeId) : QString(), pageNumber, options));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return dsrException(QStringLiteral("Failed to fetch date settings (%1).").arg(reply.status()));
    const QJsonObject body = reply.data.toObject();
    if (!dsrSucceeded(body)) {
        const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
        co_return dsrException(message.isEmpty() ? QStringLiteral("Date settings request failed.") : message);
    }
    PagedListResult<DateSetting> page;
    page.pageNumber = pageNumber;
    page.pageSize = kPageSize;
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue();
    if (!records.isArray())
        co_return page;
    const QJsonArray list = records.toArray();
    page.itemCount = int(list.size());
    const QString name = exchange.trimmed();
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            continue;
        DateSetting row = DateSetting::fromJson(value.toObject());
        if (!name.isEmpty() && !exchangeId && row.exchange.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        page.items.append(std::move(row));
    }
    co_return page;
}

QCoro::Task<Result<bool>> DateSettingsRepositoryImpl::updateDateSettings(QString exchange, QStringList symbolIds,
                                                                         SymbolBulkDates dates) {
    if (symbolIds.isEmpty())
        co_return dsrException(QStringLiteral("No symbols selected."));
    if (!dates.expiryDate && !dates.launchDate && !dates.closeDate && !dates.cutDate)
        co_return dsrException(QStringLiteral("Set at least one of expiry, launch, close, or cut date."));
    QList<qint64> ids;
    for (const QString& text : std::as_const(symbolIds)) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    if (ids.isEmpty())
        co_return dsrException(QStringLiteral("No valid symbols selected."));
    auto finding = exchangeIdForName(exchange);
    const std::optional<qint64> exchangeId = co_await finding;
    if (!exchangeId)
        co_return dsrException(QStringLiteral("Could not resolve exchange id for ") + exchange + u'.');
    std::shared_ptr<SymbolMasterSource> symbols = m_symbols;
    auto sending = symbols->bulkUpdateSymbolDatesOnly(dates, *exchangeId, ids);
    const Result<SymbolBulkUpdateResult> sent = co_await sending;
    if (sent.isFailure())
        co_return dsrException(sent.failure().message());
    co_return true;
}

} // namespace brakenvale::symbol_settings
