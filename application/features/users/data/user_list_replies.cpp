// The readers of the user lists' and the hierarchy tree's replies, apart from their requests:
// they need no request layer, so they build alone (the fuzz targets link them without it).
#include "features/users/data/user_list_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "features/hierarchy/user_records.h"

namespace brakenvale {

namespace {

// A reply that is an array, a string or null becomes an empty object here, so the readers below
// look up keys without checking first: a missing key comes back undefined, and toObject() on it is
// empty as well.
QJsonObject userListBody(const QJsonValue& reply) {
    return reply.isObject() ? reply.toObject() : QJsonObject();
}

// Takes the first spelling with a usable count and passes over an unusable one, so
// {"totalRecords": -1, "total_count": "250"} gives 250. A "data" that is no object has none of the
// keys and gives no count.
std::optional<qint64> userListTotalRecords(const QJsonObject& body) {
    const QJsonObject map = body.value(QLatin1String("data")).toObject();
    for (const char* key : {"totalRecords", "total_records", "totalCount", "total_count"}) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (value.isDouble()) {
            const std::optional<qint64> whole = checkedExactWholeNumber(value.toDouble());
            if (whole && *whole >= 0)
                return whole;
            continue;
        }
        // A count sent as text is taken too; text that is no number leaves `ok` false and the next
        // key is tried.
        if (value.isString()) {
            bool ok = false;
            const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
            if (ok && parsed >= 0)
                return parsed;
        }
    }
    return std::nullopt;
}

// The first evidence found decides: a boolean flag, then the page count, then how full the page
// is. With a page count of 3, page 2 has a next one (2 < 3) and page 3 has none.
bool userListPageHasNext(const QJsonObject& body, int page, int pageSize, qsizetype read) {
    const QJsonValue data = body.value(QLatin1String("data"));
    if (data.isObject()) {
        const QJsonObject map = data.toObject();
        QJsonValue next = map.value(QLatin1String("hasNextPage"));
        // Only a missing or null flag gives way to the other spelling; a flag that is present but
        // no boolean leads on to the page count.
        if (next.isUndefined() || next.isNull())
            next = map.value(QLatin1String("has_next_page"));
        if (next.isBool())
            return next.toBool();
        QJsonValue total = map.value(QLatin1String("totalPageCount"));
        if (total.isUndefined() || total.isNull())
            total = map.value(QLatin1String("total_page_count"));
        std::optional<qint64> pages;
        if (total.isDouble())
            pages = checkedExactWholeNumber(total.toDouble());
        else if (total.isString()) {
            bool ok = false;
            const qint64 parsed = total.toString().trimmed().toLongLong(&ok);
            if (ok)
                pages = parsed;
        }
        if (pages)
            return page < *pages;
    }
    // A list that ends on a full page costs one more request: with 200 users at 100 a page, page 2
    // still answers true, and the empty page 3 ends the reading in fetchUserListPages.
    return read >= pageSize;
}

} // namespace

Result<UserListPage> readUserListPage(int status, const QJsonValue& reply, int page, int pageSize) {
    const QJsonObject body = userListBody(reply);
    const QString message = userListErrorMessage(body).value_or(QString());
    if (status != 200)
        return ServerFailure(QStringLiteral("Failed to fetch users (") + QString::number(status) +
                             QStringLiteral("). ") + message);
    // A missing "success" passes here, which is why contains() is asked first: an absent key reads
    // as undefined, and that differs from true.
    if (body.contains(QLatin1String("success")) && body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to fetch users") : message);
    const QList<QJsonObject> records = extractUserListRecords(body);
    UserListPage out;
    out.users = parseUserListRecords(records);
    // The fullness test gets the number of raw records, not of the users parsed from them, since
    // the page size counts what the server sent.
    out.hasNextPage = userListPageHasNext(body, page, pageSize, records.size());
    out.totalRecords = userListTotalRecords(body);
    return out;
}

Result<QJsonObject> userTreeBody(int status, const QJsonValue& reply, const QString& what) {
    const QJsonObject body = userListBody(reply);
    const QString message = userListErrorMessage(body).value_or(QString());
    if (status != 200)
        return ServerFailure(QStringLiteral("Failed to fetch ") + what + QStringLiteral(" (") +
                             QString::number(status) + QStringLiteral("). ") + message);
    // Stricter than readUserListPage: a missing "success" is a failure here, as is one that is the
    // text "true" or the number 1.
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to fetch ") + what : message);
    return body;
}

bool userRecordIsMaster(const QJsonObject& record) {
    for (const char* key : {"type", "user_type", "userType", "role"}) {
        const QJsonValue value = record.value(QLatin1String(key));
        // The first key with a value settles the answer, whatever the later ones hold: {"type":
        // "client", "role": "master"} is no master.
        if (!value.isUndefined() && !value.isNull())
            return userRecordText(value).trimmed().toLower().contains(QLatin1String("master"));
    }
    return false;
}

Result<Unit> readUserUpdateReply(int status, const QJsonValue& reply, const QString& failed) {
    // Asked before the status and the body are looked at, so its wording wins over any message in
    // the reply and is passed on unchanged.
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    const QJsonObject body = userListBody(reply);
    const std::optional<QString> message = userListErrorMessage(body);
    // Without a message in the reply the status is added to the caller's words: 404 with "Failed
    // to update user status" gives "Failed to update user status (404)".
    if (status < 200 || status > 299)
        return ServerFailure(
            message.value_or(failed + QStringLiteral(" (") + QString::number(status) + QLatin1Char(')')));
    if (body.contains(QLatin1String("success")) && body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(message.value_or(failed));
    return Unit{};
}

QStringList hierarchyNodeUserAliases(const QJsonObject& node) {
    return hierarchyUserIdAliases(node.value(QLatin1String("user")).toObject());
}

} // namespace brakenvale
