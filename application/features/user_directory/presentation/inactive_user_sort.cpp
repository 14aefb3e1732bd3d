/*
 * Maps column ids to functions that draw a SortValue out of a user, and sorts user lists with
 * them. The map sits in a function-local static, inactiveUserSortKey() looks a column up in it,
 * and inactiveUsersSortedBy() hands the key it finds to sortedBySortKey().
 */
#include "features/user_directory/presentation/inactive_user_sort.h"

#include "core/widgets/desktop/table/table_column_description.h"

#include <QDateTime>
#include <QHash>

namespace brakenvale {

namespace {

using SortKey = std::function<SortValue(const User&)>;

QString orEmpty(const std::optional<QString>& text) {
    return text.value_or(QString());
}

// Stands in for a missing last login, so such users sort together, as if they had logged in at the
// start of 1970.
QDateTime epochLocal() {
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

const QHash<QString, SortKey>& inactiveUserSortKeys() {
    // Built on the first call and shared by later ones; the lambdas capture nothing, so no user is
    // held here.
    static const QHash<QString, SortKey> keys{
        {QStringLiteral("userName"), [](const User& u) { return SortValue(u.userName); }},
        {QStringLiteral("type"), [](const User& u) { return SortValue(u.type); }},
        {QStringLiteral("name"), [](const User& u) { return SortValue(u.name); }},
        {QStringLiteral("status"), [](const User& u) { return SortValue(u.status); }},
        {QStringLiteral("loginId"), [](const User& u) { return SortValue(orEmpty(u.loginId)); }},
        {QStringLiteral("accountType"), [](const User& u) { return SortValue(orEmpty(u.accountType)); }},
        {QStringLiteral("tier"), [](const User& u) { return SortValue(orEmpty(u.tier)); }},
        {QStringLiteral("server"),
         [](const User& u) { return SortValue(u.serverName ? *u.serverName : orEmpty(u.serverId)); }},
        {QStringLiteral("locked"), [](const User& u) { return SortValue(qint64(u.isLocked)); }},
        {QStringLiteral("createdDate"), [](const User& u) { return SortValue(u.createdDate); }},
        {QStringLiteral("lastLoginDateTime"),
         [](const User& u) { return SortValue(u.lastLoginDt.value_or(epochLocal())); }},
    };
    return keys;
}

} // namespace

SortKey inactiveUserSortKey(const QString& columnId) {
    // An id the map lacks gives an empty std::function, which a caller must test before calling
    // it.
    return inactiveUserSortKeys().value(columnId);
}

QList<User> inactiveUsersSortedBy(QList<User> users, const QString& columnId, bool ascending) {
    const SortKey key = inactiveUserSortKey(columnId);
    return key ? sortedBySortKey(users, key, ascending) : users;
}

} // namespace brakenvale
