#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "features/user_details/data/allowed_exchange_reads.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/users/domain/user_details_repository.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

std::optional<double> positionLimitLots(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    const QString text = settingsText(value);
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

} // namespace

QString UserExchangeWisePositionLimit::displayLimitValue(const std::optional<double>& maxLots) {
    return maxLots ? settingsNumberText(*maxLots) : QString();
}

QJsonObject UpdateUserExchangeWisePositionLimitEntry::toJson() const {
    QJsonValue lots = QJsonValue::Null;
    if (maxLots)
        lots = (*maxLots == std::trunc(*maxLots) && std::fabs(*maxLots) < 9e15) ? QJsonValue(qint64(*maxLots))
                                                                                : QJsonValue(*maxLots);
    return QJsonObject{{"exchange_id", exchangeId}, {"max_lots", lots}};
}

QJsonObject UpdateUserExchangeWisePositionLimitParams::toJson() const {
    QJsonArray exchanges;
    for (const UpdateUserExchangeWisePositionLimitEntry& entry : entries)
        exchanges.append(entry.toJson());
    return QJsonObject{{"exchanges", exchanges}};
}

UserExchangeWisePositionLimit UserExchangeWisePositionLimitModel::fromApiRecord(const QJsonObject& record) {
    QJsonValue name = record.value(QLatin1String("exchange_name"));
    if (name.isUndefined() || name.isNull())
        name = record.value(QLatin1String("exchange"));
    return UserExchangeWisePositionLimit{settingsLenientInt(record.value(QLatin1String("exchange_id"))).value_or(0),
                                         settingsText(name),
                                         positionLimitLots(record.value(QLatin1String("max_lots")))};
}

QList<UserExchangeWisePositionLimit> UserExchangeWisePositionLimitModel::listFromApiRoot(const QJsonObject& root) {
    const QJsonValue data = root.value(QLatin1String("data"));
    QJsonValue records;
    if (data.isArray()) {
        records = data;
    } else if (data.isObject()) {
        records = data.toObject().value(QLatin1String("records"));
        if (records.isUndefined() || records.isNull())
            records = data.toObject().value(QLatin1String("exchanges"));
    }
    QList<UserExchangeWisePositionLimit> out;
    for (const QJsonObject& record : jsonObjectsOf(records)) {
        UserExchangeWisePositionLimit limit = fromApiRecord(record);
        if (limit.exchangeId > 0)
            out.append(std::move(limit));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.exchangeName.isEmpty() != b.exchangeName.isEmpty())
            return !a.exchangeName.isEmpty();
        if (!a.exchangeName.isEmpty())
            return a.exchangeName.toUpper() < b.exchangeName.toUpper();
        return a.exchangeId < b.exchangeId;
    });
    return out;
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitDataSource::getUserExchangeWisePositionLimit(QString userId) {
    auto request = m_api.getApi(m_endpoints.userExchangePositionLimits(userId.trimmed()));
    const ApiResponse reply = co_await request;
    co_return readSettingsReply(reply.data, QStringLiteral("Failed to fetch exchange position limit settings."),
                                UserExchangeWisePositionLimitModel::listFromApiRoot);
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitDataSource::updateUserExchangeWisePositionLimit(
    UpdateUserExchangeWisePositionLimitParams params) {
    auto request =
        m_api.putApi(m_endpoints.userExchangePositionLimits(params.userId.trimmed()), QJsonValue(params.toJson()));
    const ApiResponse reply = co_await request;
    co_return readSettingsReply(reply.data, QStringLiteral("Failed to update exchange position limit settings."),
                                UserExchangeWisePositionLimitModel::listFromApiRoot);
}

QList<UserExchangeWisePositionLimit>
UserExchangeWisePositionLimitRepositoryImpl::mapAndFilter(QList<UserExchangeWisePositionLimit> records,
                                                          const QList<UserDetailsExchangeAllowEntry>& allow) {
    QHash<qint64, QString> names;
    for (const UserDetailsExchangeAllowEntry& entry : allow) {
        const QString name = entry.exchangeName.value_or(QString()).trimmed();
        if (entry.exchangeId >= 1 && !name.isEmpty())
            names.insert(entry.exchangeId, name);
    }
    for (UserExchangeWisePositionLimit& record : records)
        if (record.exchangeName.trimmed().isEmpty() && names.contains(record.exchangeId))
            record.exchangeName = names.value(record.exchangeId);
    return UserDetailsAllowedExchangeFilter::filter(
        records, [](const UserExchangeWisePositionLimit& r) { return r.exchangeId; }, allow);
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitRepositoryImpl::getUserExchangeWisePositionLimit(QString userId) {
    std::shared_ptr<UserExchangeWisePositionLimitDataSource> remote = m_remote;
    return readForAllowedExchanges<UserExchangeWisePositionLimit>(
        m_details, userId, [remote, userId] { return remote->getUserExchangeWisePositionLimit(userId); }, mapAndFilter);
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitRepositoryImpl::updateUserExchangeWisePositionLimit(
    UpdateUserExchangeWisePositionLimitParams params) {
    std::shared_ptr<UserExchangeWisePositionLimitDataSource> remote = m_remote;
    const QString userId = params.userId;
    return readForAllowedExchanges<UserExchangeWisePositionLimit>(
        m_details, userId, [remote, params] { return remote->updateUserExchangeWisePositionLimit(params); },
        mapAndFilter);
}

} // namespace brakenvale
