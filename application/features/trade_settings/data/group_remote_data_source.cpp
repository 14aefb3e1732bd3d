#include "features/trade_settings/data/group_model.h"
#include "features/trade_settings/data/trade_settings_endpoints.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/network/form_file_type.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QFile>
#include <QJsonArray>

#include <cmath>

namespace brakenvale::trade_settings {

namespace {

QString groupStatusText(const ApiResponse& reply) {
    return reply.statusCode ? QString::number(*reply.statusCode) : QStringLiteral("null");
}

std::optional<QString> groupMessage(const QJsonObject& body) {
    const QJsonValue message = body.value(QLatin1String("message"));
    if (message.isUndefined() || message.isNull())
        return std::nullopt;
    return jsonScalarText(message);
}

QString groupMessageOr(const QJsonObject& body, const char* fallback) {
    const std::optional<QString> message = groupMessage(body);
    return message && !message->isEmpty() ? *message : QLatin1String(fallback);
}

// The error text of a refused reply: its "message", else its "error", else a text body.
QString groupErrorBody(const QJsonValue& body) {
    if (body.isObject()) {
        for (const char* key : {"message", "error"}) {
            const QString text = jsonScalarText(body.toObject().value(QLatin1String(key)));
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    return body.isString() ? body.toString() : QString();
}

bool groupNoBody(const ApiResponse& reply) {
    return reply.data.isUndefined() || reply.data.isNull() ||
           (reply.data.isString() && reply.data.toString().trimmed().isEmpty());
}

QJsonArray groupFirstList(const QJsonObject& data, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = data.value(QLatin1String(key));
        if (value.isArray())
            return value.toArray();
    }
    return {};
}

std::optional<qint64> groupWholeOrNone(const QJsonValue& value) {
    if (value.isDouble()) {
        // Beyond 9e15 a double no longer holds every whole number: none.
        const double number = value.toDouble();
        return std::fabs(number) < 9e15 ? checkedWholeNumber(number) : std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<qint64> groupFirstWhole(const QJsonObject& data, const char* a, const char* b) {
    QJsonValue value = data.value(QLatin1String(a));
    if (value.isUndefined() || value.isNull())
        value = data.value(QLatin1String(b));
    return groupWholeOrNone(value);
}

QJsonObject groupBody(const QString& name, bool isDefault, bool isHidden) {
    return QJsonObject{{"name", name}, {"is_hidden", isHidden}, {"is_default", isDefault}};
}

const QLatin1String kGroupUnreadable("Unexpected response format.");

// The body of a read: a 200 status ("<failed> (<status>)."), a JSON object, and no "success" that
// is false (its message, else "<failed>.").
Result<QJsonObject> groupReadBody(const ApiResponse& reply, const QString& failed) {
    if (reply.statusCode != 200)
        return ServerFailure(failed + QStringLiteral(" (") + groupStatusText(reply) + QStringLiteral(")."));
    if (!reply.data.isObject())
        return ServerFailure(kGroupUnreadable);
    const QJsonObject body = reply.data.toObject();
    if (body.contains(QLatin1String("success")) && !jsonLenientFlag(body.value(QLatin1String("success")))) {
        const std::optional<QString> message = groupMessage(body);
        return ServerFailure(message && !message->isEmpty() ? *message : failed + u'.');
    }
    return body;
}

} // namespace

QCoro::Task<Result<QList<Group>>> GroupRemoteDataSourceImpl::getGroups() {
    auto request = m_api.getApi(TradeSettingsEndpoints(m_endpoints).groupsOverview());
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> read = groupReadBody(reply, QStringLiteral("Failed to fetch groups"));
    if (read.isFailure())
        co_return read.failure();
    const QJsonObject body = read.value();
    const QJsonValue data = body.value(QLatin1String("data"));
    QList<Group> out;
    if (!data.isObject())
        co_return out;
    for (const QJsonValue& value : groupFirstList(data.toObject(), {"groups", "records", "items"})) {
        if (!value.isObject())
            continue;
        const std::optional<Group> row = GroupModel::fromOverviewExchangeItem(value.toObject());
        if (!row)
            co_return ServerFailure(kGroupUnreadable);
        out.append(*row);
    }
    co_return out;
}

QCoro::Task<Result<QList<Group>>> GroupRemoteDataSourceImpl::getGroupsForExchange(QString exchangeId,
                                                                                  QString exchangeName, int limit) {
    auto request = m_api.getApi(TradeSettingsEndpoints(m_endpoints).groupsForExchange(exchangeId, limit));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> read = groupReadBody(reply, QStringLiteral("Failed to fetch exchange groups"));
    if (read.isFailure())
        co_return read.failure();
    const QJsonObject body = read.value();
    const QJsonValue data = body.value(QLatin1String("data"));
    QList<Group> out;
    if (!data.isObject())
        co_return out;
    const QJsonObject dataMap = data.toObject();
    const QJsonArray records = groupFirstList(dataMap, {"groups", "records", "items"});
    qint64 count = 0;
    const QJsonValue meta = dataMap.value(QLatin1String("meta"));
    if (meta.isObject())
        count = groupWholeOrNone(meta.toObject().value(QLatin1String("total"))).value_or(0);
    if (count < 1)
        count = records.size();
    const QString countText = GroupModel::paddedCount(count);
    for (const QJsonValue& value : records) {
        if (!value.isObject())
            continue;
        const std::optional<Group> row = GroupModel::fromExchangeGroupApi(value.toObject(), exchangeName, countText);
        if (!row)
            co_return ServerFailure(kGroupUnreadable);
        out.append(*row);
    }
    co_return out;
}

QCoro::Task<Result<bool>> GroupRemoteDataSourceImpl::addGroup(QString exchangeId, QString name, bool isDefault,
                                                              bool isHidden) {
    auto request = m_api.postApi(TradeSettingsEndpoints(m_endpoints).groupsCreateForExchange(exchangeId),
                                 QJsonValue(groupBody(name, isDefault, isHidden)));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200 && reply.status() != 201)
        co_return ServerFailure(QStringLiteral("Failed to create group (%1).").arg(reply.status()));
    const QJsonObject body = reply.data.toObject();
    if (reply.data.isObject() && body.value(QLatin1String("success")) == QJsonValue(true))
        co_return true;
    co_return ServerFailure(groupMessageOr(body, "Failed to create group."));
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::updateGroup(QString exchangeId, QString groupId, QString name,
                                                                    bool isDefault, bool isHidden) {
    auto request = m_api.putApi(TradeSettingsEndpoints(m_endpoints).groupsUpdateForExchange(exchangeId, groupId),
                                QJsonValue(groupBody(name, isDefault, isHidden)));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200 && reply.status() != 204)
        co_return ServerFailure(QStringLiteral("Failed to update group (%1).").arg(reply.status()));
    if (reply.status() == 204 || groupNoBody(reply))
        co_return QStringLiteral("Symbol group updated.");
    const QJsonObject body = reply.data.toObject();
    if (reply.data.isObject() && body.value(QLatin1String("success")) == QJsonValue(true))
        co_return groupMessageOr(body, "Symbol group updated.");
    co_return ServerFailure(groupMessageOr(body, "Failed to update group."));
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::deleteGroup(QString exchangeId, QString groupId) {
    auto request = m_api.deleteApi(TradeSettingsEndpoints(m_endpoints).groupsUpdateForExchange(exchangeId, groupId));
    const ApiResponse reply = co_await request;
    if (reply.status() == 204 || (reply.status() == 200 && groupNoBody(reply)))
        co_return QStringLiteral("Group deleted.");
    if (reply.status() == 200) {
        const QJsonObject body = reply.data.toObject();
        if (reply.data.isObject() && jsonLenientFlag(body.value(QLatin1String("success"))))
            co_return groupMessageOr(body, "Group deleted.");
        co_return ServerFailure(groupMessageOr(body, "Failed to delete group."));
    }
    const QString error = groupErrorBody(reply.data);
    co_return ServerFailure(error.isEmpty() ? QStringLiteral("Failed to delete group (%1).").arg(reply.status())
                                            : error);
}

QCoro::Task<Result<QList<GroupSymbol>>> GroupRemoteDataSourceImpl::getGroupSymbols(QString exchangeId,
                                                                                   QString groupId) {
    QList<GroupSymbol> out;
    std::optional<qint64> total;
    for (int pageNumber = 1; pageNumber <= kSymbolPageCeiling; ++pageNumber) {
        auto request =
            m_api.getApi(TradeSettingsEndpoints(m_endpoints).groupsSymbolsForGroup(exchangeId, groupId, pageNumber));
        const ApiResponse reply = co_await request;
        const Result<QJsonObject> read = groupReadBody(reply, QStringLiteral("Failed to fetch group symbols"));
        if (read.isFailure())
            co_return read.failure();
        const QJsonObject body = read.value();
        const QJsonValue data = body.value(QLatin1String("data"));
        QJsonArray records;
        qint64 pageSize = kSymbolPageSize;
        std::optional<qint64> pageTotal;
        if (data.isArray()) {
            records = data.toArray();
        } else if (data.isObject()) {
            const QJsonObject map = data.toObject();
            records = groupFirstList(map, {"records", "symbols", "items"});
            pageTotal = groupFirstWhole(map, "totalRecordCount", "total_record_count");
            pageSize = groupFirstWhole(map, "pageSize", "page_size").value_or(records.size());
            if (pageSize <= 0)
                pageSize = kSymbolPageSize;
        }
        for (const QJsonValue& record : records)
            if (record.isObject())
                out.append(GroupSymbolModel::fromApiMap(record.toObject(), exchangeId, groupId));
        if (!total)
            total = pageTotal;
        if ((total && out.size() >= *total) || records.isEmpty() || records.size() < pageSize)
            co_return out;
    }
    co_return ServerFailure(
        QStringLiteral("The group has more than %1 pages of symbols; the list was not read.").arg(kSymbolPageCeiling));
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::updateGroupSymbol(GroupSymbol symbol) {
    const QJsonObject body{{"symbol_name", symbol.symbolName},
                           {"quantity_max", symbol.quantityMax},
                           {"lot_max", symbol.lotMax},
                           {"break_quantity", symbol.breakQuantity},
                           {"break_up_lot", symbol.breakUpLot}};
    auto request = m_api.putApi(
        TradeSettingsEndpoints(m_endpoints).groupsGroupSymbolUpdate(symbol.exchangeId, symbol.groupId, symbol.id),
        QJsonValue(body));
    const ApiResponse reply = co_await request;
    if (reply.status() != 200 && reply.status() != 204)
        co_return ServerFailure(QStringLiteral("Failed to update symbol (%1).").arg(reply.status()));
    if (reply.status() == 204 || groupNoBody(reply))
        co_return QStringLiteral("Symbol updated.");
    const QJsonObject map = reply.data.toObject();
    if (reply.data.isObject() && map.value(QLatin1String("success")) == QJsonValue(true))
        co_return groupMessageOr(map, "Symbol updated.");
    co_return ServerFailure(groupMessageOr(map, "Failed to update symbol."));
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::importGroupSymbolsCsv(QString exchangeId, QString groupId,
                                                                              QString fileName, QString filePath,
                                                                              QByteArray fileBytes) {
    QByteArray content = fileBytes;
    if (content.isEmpty() && !filePath.isEmpty()) {
        QFile file(filePath);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
    if (content.isEmpty())
        co_return ServerFailure(QStringLiteral("File is empty or unreadable."));
    ApiFormData form;
    form.files.append(ApiFormFile{QStringLiteral("file"), fileName, content, tableFileContentType(fileName)});
    auto request =
        m_api.postMultipartApi(TradeSettingsEndpoints(m_endpoints).groupsSymbolsImportCsv(exchangeId, groupId), form);
    const ApiResponse reply = co_await request;
    if (reply.status() >= 200 && reply.status() < 300) {
        if (groupNoBody(reply) || !reply.data.isObject())
            co_return QStringLiteral("Import completed.");
        const QJsonObject body = reply.data.toObject();
        if (body.value(QLatin1String("success")) == QJsonValue(false))
            co_return ServerFailure(groupMessageOr(body, "Import failed."));
        co_return groupMessageOr(body, "Import completed.");
    }
    const QString error = groupErrorBody(reply.data);
    co_return ServerFailure(error.isEmpty() ? QStringLiteral("Import failed (%1).").arg(reply.status()) : error);
}

} // namespace brakenvale::trade_settings
