#include "features/audit_reports/data/backoffice_activity_remote_data_source.h"

#include "core/utils/api_json_helpers.h"
#include "features/audit_reports/data/activity_query.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

std::optional<Failure> backOfficeEnvelopeFailure(const QJsonValue& body, const QString& fallback) {
    if (!body.isObject())
        return ServerFailure(
            QStringLiteral("API must return a JSON object (got %1).").arg(ApiJsonHelpers::typeName(body)));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(root).value_or(fallback));
    return std::nullopt;
}

} // namespace

BackOfficeActivityRemoteDataSource::BackOfficeActivityRemoteDataSource(Get get, std::function<QString()> root)
    : m_get(std::move(get)), m_root(std::move(root)) {}

QString BackOfficeActivityRemoteDataSource::changesPath(const BackOfficeChangesQuery& q) {
    return QStringLiteral("/admin/backoffice-activity") +
           activity_query::backOfficeChangesQuery(q.category, q.pageNumber, q.subcategory, q.fieldName, q.from, q.to);
}

Result<QList<BackOfficeActivityReport>> BackOfficeActivityRemoteDataSource::readCategories(const QJsonValue& body) {
    if (std::optional<Failure> failed =
            backOfficeEnvelopeFailure(body, QStringLiteral("Failed to fetch backoffice activity categories.")))
        return *failed;
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    const QJsonValue records = data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue();
    QList<BackOfficeActivityReport> out;
    if (records.isArray())
        for (const QJsonValue& item : records.toArray())
            if (item.isObject())
                out.append(BackOfficeActivityReport::fromCategoriesJson(item.toObject()));
    return out;
}

Result<BackOfficeActivityChangePage> BackOfficeActivityRemoteDataSource::readChanges(const QJsonValue& body) {
    if (std::optional<Failure> failed =
            backOfficeEnvelopeFailure(body, QStringLiteral("Failed to fetch backoffice activity.")))
        return *failed;
    return BackOfficeActivityChangePage::fromApiRoot(body.toObject());
}

QCoro::Task<Result<QList<BackOfficeActivityReport>>> BackOfficeActivityRemoteDataSource::getCategories() {
    auto request = m_get(m_root() + QStringLiteral("/admin/backoffice-activity/categories"));
    const ApiResponse reply = co_await request;
    Result<QList<BackOfficeActivityReport>> read = readCategories(reply.data);
    co_return read;
}

QCoro::Task<Result<BackOfficeActivityChangePage>>
BackOfficeActivityRemoteDataSource::getChanges(BackOfficeChangesQuery query) {
    auto request = m_get(m_root() + changesPath(query));
    const ApiResponse reply = co_await request;
    Result<BackOfficeActivityChangePage> read = readChanges(reply.data);
    co_return read;
}

} // namespace brakenvale
