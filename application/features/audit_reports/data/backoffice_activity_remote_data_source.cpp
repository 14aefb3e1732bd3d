/*
 * Fetches the back-office activity categories and changes through an injected request function.
 * Both calls follow one path: the API base and path are joined, the reply is awaited, and its body
 * goes to a reader in activity_replies that returns either the records or a failure. Only the body
 * is passed on, so no decision is taken here on the rest of the reply.
 */
#include "features/audit_reports/data/backoffice_activity_remote_data_source.h"

#include "features/audit_reports/data/activity_query.h"
#include "features/audit_reports/data/activity_replies.h"

namespace brakenvale {

BackOfficeActivityRemoteDataSource::BackOfficeActivityRemoteDataSource(Get get, std::function<QString()> root)
    : m_get(std::move(get)), m_root(std::move(root)) {}

QString BackOfficeActivityRemoteDataSource::changesPath(const BackOfficeChangesQuery& q) {
    return QStringLiteral("/admin/backoffice-activity") +
           activity_query::backOfficeChangesQuery(q.category, q.pageNumber, q.subcategory, q.fieldName, q.from, q.to);
}

QCoro::Task<Result<QList<BackOfficeActivityReport>>> BackOfficeActivityRemoteDataSource::getCategories() {
    // The base is asked for on every call instead of being kept, so a changed base applies from
    // the next request.
    auto request = m_get(m_root() + QStringLiteral("/admin/backoffice-activity/categories"));
    const ApiResponse reply = co_await request;
    Result<QList<BackOfficeActivityReport>> read = activity_replies::readBackOfficeCategories(reply.data);
    co_return read;
}

QCoro::Task<Result<BackOfficeActivityChangePage>>
BackOfficeActivityRemoteDataSource::getChanges(BackOfficeChangesQuery query) {
    auto request = m_get(m_root() + changesPath(query));
    const ApiResponse reply = co_await request;
    Result<BackOfficeActivityChangePage> read = activity_replies::readBackOfficeChanges(reply.data);
    co_return read;
}

} // namespace brakenvale
