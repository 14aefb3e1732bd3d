/*
 * Stands between the screens and the remote data source: it forwards each request and rewords
 * failures through userServerFailure, and it turns user lists into tables for the exporter. The
 * two status writes also tell the registered watchers once their reply is in, before the result is
 * returned. Exports do not touch the remote source; they work on the users the caller hands over
 * and word their own failures.
 */
#include "features/users/data/user_repository_impl.h"

#include "core/export/export_table.h"
#include "core/export/table_export_service.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/lost_answer_words.h"
#include "features/users/data/user_remote_data_source.h"

#include <QLocale>

namespace brakenvale {

namespace {

// Passes a success through untouched and rebuilds any failure as a ServerFailure, whatever kind it
// was. "Failed to fetch users (500). " becomes "Exception: Failed to fetch users (500). ", while
// prefixedUnlessLost decides which messages go without the prefix.
template <class T>
Result<T> userServerFailure(Result<T> result) {
    if (result.isFailure())
        return ServerFailure(
            lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), result.failure().message()));
    return result;
}

QString userExportNumber(double value) {
    return realToFixed(value);
}

ExportTable usersExportTable(const QList<User>& users) {
    ExportTable table;
    table.title = QStringLiteral("Users");
    // Twelve columns, matched to the cells below by position only: a column added, removed or
    // moved here needs the same change in the rows. The extra `true` is set on the four amount
    // columns.
    table.columns = {
        {QStringLiteral("Username")},     {QStringLiteral("Name")},      {QStringLiteral("Type")},
        {QStringLiteral("Parent")},       {QStringLiteral("Leverage")},  {QStringLiteral("Credit"), true},
        {QStringLiteral("Equity"), true}, {QStringLiteral("P/L"), true}, {QStringLiteral("Free Margin"), true},
        {QStringLiteral("Status")},       {QStringLiteral("Locked")},    {QStringLiteral("Created")}};
    table.rows.reserve(users.size());
    for (const User& user : users) {
        // The cells follow the column order above. An invalid creation date gives an empty cell,
        // as QDateTime formats it to an empty string.
        table.rows.append({user.userName, user.name, user.type, user.parentUser, user.leverage,
                           userExportNumber(user.credit), userExportNumber(user.equity), userExportNumber(user.pl),
                           userExportNumber(user.freeMargin), user.status,
                           user.isLocked ? QStringLiteral("Yes") : QStringLiteral("No"),
                           user.createdDate.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
    }
    return table;
}

// Shared by both formats. The users are taken by value, so the list lives as long as the coroutine
// does and not only as long as the caller's copy.
QCoro::Task<Result<std::optional<QString>>> exportUsers(TableExportService* exporter, QList<User> users,
                                                        TableExportService::Format format, QString failed) {
    // The exporter is a plain pointer that may be null; that ends in a worded failure and not in a
    // crash.
    if (!exporter)
        co_return ExportFailure(failed + QStringLiteral("the export is not available."));
    auto exporting = exporter->exportTableTo(usersExportTable(users), format);
    Result<std::optional<QString>> saved = co_await exporting;
    // `failed` already ends in a colon and a blank, so the reason follows directly. A success that
    // holds no value is returned as it is, not as a failure.
    if (saved.isFailure())
        co_return ExportFailure(failed + saved.failure().message());
    co_return saved;
}

} // namespace

// Asks for active users through the admin endpoint and sets neither a filter type nor a user type,
// which in UserRemoteDataSourceImpl leads to clients and masters being read and merged.
QCoro::Task<Result<QList<User>>> UserRepositoryImpl::getUsers() {
    UserFilterParams params;
    params.status = QStringLiteral("Active");
    params.useAdminEndpoint = true;
    auto reading = m_remote->getUsersWithFilters(params);
    co_return userServerFailure(co_await reading);
}

QCoro::Task<Result<QList<User>>> UserRepositoryImpl::getUsersWithFilters(UserFilterParams params) {
    auto reading = m_remote->getUsersWithFilters(std::move(params));
    co_return userServerFailure(co_await reading);
}

QCoro::Task<Result<QList<User>>> UserRepositoryImpl::getUsersByServerId(qint64 serverId) {
    auto reading = m_remote->getUsersByServerId(serverId);
    co_return userServerFailure(co_await reading);
}

QCoro::Task<Result<UserHierarchyTreeResult>> UserRepositoryImpl::getUserHierarchyTree(QString searchQuery,
                                                                                      QString status) {
    auto reading = m_remote->getUserHierarchyTree(std::move(searchQuery), std::move(status));
    co_return userServerFailure(co_await reading);
}

QCoro::Task<Result<QList<User>>> UserRepositoryImpl::getNestedUsers(QString parentId, bool allMasters) {
    auto reading = m_remote->getNestedUsers(std::move(parentId), allMasters);
    co_return userServerFailure(co_await reading);
}

// The user id comes first here and second in the remote source's method, so the arguments change
// places in the call.
QCoro::Task<Result<Unit>> UserRepositoryImpl::updateUserActiveStatus(QString userId, bool isActive) {
    // Copies of both shared pointers are kept in the coroutine's frame: the repository may be
    // destroyed while the reply is awaited, and nothing after the co_await reaches through `this`.
    std::shared_ptr<UserRemoteDataSource> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_statusWatchers;
    auto updating = remote->updateUserActiveStatus(isActive, std::move(userId));
    Result<Unit> updated = co_await updating;
    // Told after failures too: a failed reply does not prove that the server left the user
    // unchanged, so watchers should not read the call as a success.
    watchers->tell();
    co_return userServerFailure(std::move(updated));
}

// Follows the same pattern as updateUserActiveStatus, including the copied pointers, and tells the
// same watchers.
QCoro::Task<Result<Unit>> UserRepositoryImpl::updateUserLockStatus(QString userId, bool lock) {
    std::shared_ptr<UserRemoteDataSource> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_statusWatchers;
    auto updating = remote->updateUserLockStatus(lock, std::move(userId));
    Result<Unit> updated = co_await updating;
    watchers->tell();
    co_return userServerFailure(std::move(updated));
}

// One registration covers both kinds of write, status and lock; the callback gets no argument, so
// it cannot tell which user changed or whether the write succeeded.
void UserRepositoryImpl::watchStatusWrites(QObject* receiver, std::function<void()> written) {
    m_statusWatchers->watch(receiver, std::move(written));
}

QCoro::Task<Result<QStringList>> UserRepositoryImpl::getExchanges() {
    auto reading = m_remote->getExchanges();
    co_return userServerFailure(co_await reading);
}

// Differs from the PDF export only in the format and the failure's opening words; the users are
// moved on, so a large list is not copied on its way to the table.
QCoro::Task<Result<std::optional<QString>>> UserRepositoryImpl::exportToExcel(ExportUsersParams params) {
    auto exporting = exportUsers(m_exporter, std::move(params.users), TableExportService::Format::xlsx,
                                 QStringLiteral("Failed to export Excel: "));
    co_return co_await exporting;
}

QCoro::Task<Result<std::optional<QString>>> UserRepositoryImpl::exportToPdf(ExportUsersParams params) {
    auto exporting = exportUsers(m_exporter, std::move(params.users), TableExportService::Format::pdf,
                                 QStringLiteral("Failed to export PDF: "));
    co_return co_await exporting;
}

} // namespace brakenvale
