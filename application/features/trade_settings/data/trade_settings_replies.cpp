// The readers of the trade settings' and symbol groups' replies, apart from their requests: they
// need no request layer, so they build alone (the fuzz targets link them without it).
#include "features/trade_settings/data/trade_settings_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/trade_settings/data/group_model.h"
#include "features/trade_settings/data/trade_setting_model.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace brakenvale::trade_settings {

namespace {

// The status in a failure's text; "null" when no reply came.
QString groupStatusText(int status) {
    return status != 0 ? QString::number(status) : QStringLiteral("null");
}

// Absent and null give none, while an empty text still comes back as a present value, so callers
// test for blank themselves.
std::optional<QString> groupMessage(const QJsonObject& body) {
    const QJsonValue message = body.value(QLatin1String("message"));
    if (message.isUndefined() || message.isNull())
        return std::nullopt;
    return jsonScalarText(message);
}

// A blank message counts as missing, but a usable one is returned untrimmed. Success and failure
// replies both use it. Given the empty object that toObject() makes of a reply that is no object,
// it yields the fallback.
QString groupMessageOr(const QJsonObject& body, const char* fallback) {
    const std::optional<QString> message = groupMessage(body);
    return message && !message->trimmed().isEmpty() ? *message : QLatin1String(fallback);
}

// The error text of a refused reply: its "message", else its "error", else a text body.
QString groupErrorBody(const QJsonValue& body) {
    if (body.isObject()) {
        // The order matters when a reply carries both keys: "message" is taken first and "error"
        // is read if that gave no text. An empty result tells the caller to word the failure with
        // the status instead.
        for (const char* key : {"message", "error"}) {
            const QString text = jsonScalarText(body.toObject().value(QLatin1String(key)));
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    return body.isString() ? body.toString() : QString();
}

// An empty object is still a body. A 200 with {} therefore goes on to the "success" check in the
// update readers and is refused there, while a 200 with a blank text passes as done.
bool groupNoBody(const QJsonValue& body) {
    return body.isUndefined() || body.isNull() || (body.isString() && body.toString().trimmed().isEmpty());
}

// The first key holding an array wins, even an empty one: {"groups": [], "records": [1, 2]} gives
// no entries. A key holding something other than an array is passed over, and with no array under
// the given keys the list is empty.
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
    // Text is parsed straight to 64 bits, so the limit for doubles does not apply to it. The whole
    // trimmed text must be an integer: " 42 " gives 42, while "42.5" and "" give none.
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

// The second spelling is consulted when the first is absent or null. A first value that is present
// but unreadable, such as "abc", gives none without a look at the second.
std::optional<qint64> groupFirstWhole(const QJsonObject& data, const char* a, const char* b) {
    QJsonValue value = data.value(QLatin1String(a));
    if (value.isUndefined() || value.isNull())
        value = data.value(QLatin1String(b));
    return groupWholeOrNone(value);
}

const QLatin1String kGroupUnreadable("Unexpected response format.");

// The body of a read: a 200 status ("<failed> (<status>)."), a JSON object, and no "success" that
// is false (its message, else "<failed>.").
Result<QJsonObject> groupReadBody(int status, const QJsonValue& reply, const QString& failed) {
    // Reads take 200 alone, so even a 204 is a failure here. With no reply at all the text
    // becomes, for example, "Failed to fetch groups (null)."
    if (status != 200)
        return ServerFailure(failed + QStringLiteral(" (") + groupStatusText(status) + QStringLiteral(")."));
    if (!reply.isObject())
        return ServerFailure(kGroupUnreadable);
    const QJsonObject body = reply.toObject();
    // The presence test comes first so that a reply without "success" is accepted. Once the key is
    // there, the lenient reading of its value decides.
    if (body.contains(QLatin1String("success")) && !jsonLenientFlag(body.value(QLatin1String("success")))) {
        const std::optional<QString> message = groupMessage(body);
        return ServerFailure(message && !message->trimmed().isEmpty() ? *message : failed + u'.');
    }
    return body;
}

// The leading space and the closing full stop belong to the result, so callers append it to a
// phrase without punctuation. Unlike groupStatusText, a status of 0 is printed as "(0)".
QString tradeReplyStatus(int status) {
    return QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

// The reply's "message" (else its "error") as trimmed text; none when blank.
std::optional<QString> tradeReplyMessage(const QJsonObject& body) {
    for (const char* key : {"message", "error"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        // An entry may itself be an object, and then its inner "message" is used: {"error":
        // {"message": "Closed"}} gives "Closed". An inner value that is not a string reads as
        // empty and the loop moves to the next key.
        QString text =
            value.isObject() ? value.toObject().value(QLatin1String("message")).toString() : jsonScalarText(value);
        text = text.trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

// Entries that are no objects are dropped, so the result can be shorter than the array. A caller
// that needs the number of records the server sent must take it from the array.
QList<TradeSetting> tradeRecordsOf(const QJsonArray& records) {
    QList<TradeSetting> out;
    out.reserve(records.size());
    for (const QJsonValue& record : records)
        if (record.isObject())
            out.append(TradeSettingModel::fromJson(record.toObject()));
    return out;
}

std::optional<int> tradeTotalRecordCount(const QJsonObject& data) {
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    if (total.isUndefined() || total.isNull())
        return std::nullopt;
    // A count below 0 is no count: taken as one, the paging would stop short and an update
    // would leave the symbols after it unchanged.
    if (total.isDouble()) {
        // The fraction is cut before the range test, so 12.9 counts as 12 and -0.5 as 0, while -1
        // is refused. The upper bound must hold before the cast, because converting a double
        // outside int's range is undefined behaviour.
        const double number = std::trunc(total.toDouble());
        return std::isfinite(number) && number >= 0 && number < 2e9 ? std::optional<int>(int(number)) : std::nullopt;
    }
    bool ok = false;
    // Any other kind of value goes through its text: " 250 " gives 250, while blank text, "12.5"
    // or a number too large for an int fails the parse and gives none.
    const int parsed = jsonScalarText(total).trimmed().toInt(&ok);
    return ok && parsed >= 0 ? std::optional<int>(parsed) : std::nullopt;
}

// The message of a refused update: the body's "message", else its "error"."message", else the
// fixed sentence with the status.
QString tradeUpdateError(int status, const QJsonValue& reply) {
    if (reply.isObject()) {
        const QJsonObject body = reply.toObject();
        const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
        if (!message.isEmpty())
            return message;
        const QJsonValue error = body.value(QLatin1String("error"));
        // "error" is looked into when it is an object. A plain text there is not used, and the
        // sentence with the status is returned instead.
        if (error.isObject()) {
            const QString inner = jsonScalarText(error.toObject().value(QLatin1String("message"))).trimmed();
            if (!inner.isEmpty())
                return inner;
        }
    }
    return QStringLiteral("Failed to update trade settings") + tradeReplyStatus(status);
}

} // namespace

Result<TradeSettingsBulkUpdateResult> tradeBulkReply(int status, const QJsonValue& body) {
    // This is asked before the status is judged, so its text takes precedence over the refusal
    // texts below. The other readers that call lostAnswer keep the same order.
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, body))
        return ServerFailure(*lost);
    if (status != 200)
        return ServerFailure(tradeUpdateError(status, body));
    TradeSettingsBulkUpdateResult result = TradeSettingsBulkUpdateResponseModel::parse(body);
    // Status 200 alone is not acceptance, since the parsed result must also report success. A
    // caller holding a value can therefore rely on its success being true, and need not test it
    // again.
    if (!result.success)
        return ServerFailure(result.message.trimmed().isEmpty() ? QStringLiteral("Trade settings update failed.")
                                                                : result.message);
    return result;
}

Result<Unit> tradeSaveReply(int status, const QJsonValue& body) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, body))
        return ServerFailure(*lost);
    // The comparison is strict about type: the JSON boolean false refuses, while a missing
    // "success", a null or the text "false" does not. A 2xx with no body, or with one that is no
    // object, is accepted too.
    const bool accepted = status >= 200 && status < 300 &&
                          !(body.isObject() && body.toObject().value(QLatin1String("success")) == QJsonValue(false));
    if (!accepted)
        return ServerFailure(tradeUpdateError(status, body));
    return Unit{};
}

Result<QList<Group>> groupsFromReply(int status, const QJsonValue& reply) {
    const Result<QJsonObject> read = groupReadBody(status, reply, QStringLiteral("Failed to fetch groups"));
    if (read.isFailure())
        return read.failure();
    const QJsonValue data = read.value().value(QLatin1String("data"));
    QList<Group> out;
    // A reply whose "data" is missing or no object is an empty list and not a failure.
    if (!data.isObject())
        return out;
    for (const QJsonValue& value : groupFirstList(data.toObject(), {"groups", "records", "items"})) {
        // The two kinds of bad entry are treated differently. One that is no object is skipped,
        // while an object the model cannot read fails the whole list, so rows already gathered are
        // discarded.
        if (!value.isObject())
            continue;
        const std::optional<Group> row = GroupModel::fromOverviewExchangeItem(value.toObject());
        if (!row)
            return ServerFailure(kGroupUnreadable);
        out.append(*row);
    }
    return out;
}

Result<QList<Group>> exchangeGroupsFromReply(int status, const QJsonValue& reply, const QString& exchangeName) {
    const Result<QJsonObject> read = groupReadBody(status, reply, QStringLiteral("Failed to fetch exchange groups"));
    if (read.isFailure())
        return read.failure();
    const QJsonValue data = read.value().value(QLatin1String("data"));
    QList<Group> out;
    if (!data.isObject())
        return out;
    const QJsonObject dataMap = data.toObject();
    const QJsonArray records = groupFirstList(dataMap, {"groups", "records", "items"});
    qint64 count = 0;
    const QJsonValue meta = dataMap.value(QLatin1String("meta"));
    if (meta.isObject())
        count = groupWholeOrNone(meta.toObject().value(QLatin1String("total"))).value_or(0);
    // A total that is missing, unreadable, zero or negative gives way to the number of entries
    // received. With a total of 37 and 10 entries the rows carry 37, and with a total of 0 they
    // carry 10. Entries skipped below are still counted here.
    if (count < 1)
        count = records.size();
    // The text is made once, before the loop, because the count belongs to the exchange and is the
    // same for every row.
    const QString countText = GroupModel::paddedCount(count);
    for (const QJsonValue& value : records) {
        if (!value.isObject())
            continue;
        const std::optional<Group> row = GroupModel::fromExchangeGroupApi(value.toObject(), exchangeName, countText);
        if (!row)
            return ServerFailure(kGroupUnreadable);
        out.append(*row);
    }
    return out;
}

Result<bool> groupAddedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (status != 200 && status != 201)
        return ServerFailure(QStringLiteral("Failed to create group (%1).").arg(status));
    const QJsonObject body = reply.toObject();
    // A create needs an explicit JSON true. Unlike the update reader, a 200 or 201 without a body
    // is a failure here, as is "success" given as 1 or "true".
    if (reply.isObject() && body.value(QLatin1String("success")) == QJsonValue(true))
        return true;
    return ServerFailure(groupMessageOr(body, "Failed to create group."));
}

Result<QString> groupUpdatedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (status != 200 && status != 204)
        return ServerFailure(QStringLiteral("Failed to update group (%1).").arg(status));
    // An empty reply counts as done and must be settled before "success" is looked for, because a
    // missing body has none and would otherwise be refused.
    if (status == 204 || groupNoBody(reply))
        return QStringLiteral("Symbol group updated.");
    const QJsonObject body = reply.toObject();
    // A body that is present must carry JSON true. Its "message" is then the text of the success,
    // and on the refusal below the same key is the text of the failure.
    if (reply.isObject() && body.value(QLatin1String("success")) == QJsonValue(true))
        return groupMessageOr(body, "Symbol group updated.");
    return ServerFailure(groupMessageOr(body, "Failed to update group."));
}

Result<QString> groupDeletedFromReply(int status, const QJsonValue& reply) {
    // Either form of an empty answer confirms the deletion. A blank body under another status does
    // not, and ends in the sentence with that status.
    if (status == 204 || (status == 200 && groupNoBody(reply)))
        return QStringLiteral("Group deleted.");
    if (status == 200) {
        const QJsonObject body = reply.toObject();
        // "success" is read leniently here, where the create and update readers compare it with
        // JSON true.
        if (reply.isObject() && jsonLenientFlag(body.value(QLatin1String("success"))))
            return groupMessageOr(body, "Group deleted.");
        return ServerFailure(groupMessageOr(body, "Failed to delete group."));
    }
    // For the remaining statuses the server's own text is preferred and returned untrimmed. The
    // sentence with the status stands in when that text is blank.
    const QString error = groupErrorBody(reply);
    return ServerFailure(error.trimmed().isEmpty() ? QStringLiteral("Failed to delete group (%1).").arg(status)
                                                   : error);
}

Result<GroupSymbolsPage> groupSymbolsPageFromReply(int status, const QJsonValue& reply, const QString& exchangeId,
                                                   const QString& groupId, qint64 defaultPageSize) {
    const Result<QJsonObject> read = groupReadBody(status, reply, QStringLiteral("Failed to fetch group symbols"));
    if (read.isFailure())
        return read.failure();
    const QJsonValue data = read.value().value(QLatin1String("data"));
    QJsonArray records;
    GroupSymbolsPage page;
    page.pageSize = defaultPageSize;
    // "data" may be the bare list of records. It then has no place for a total or a page size, so
    // the total stays none and the page size stays the default.
    if (data.isArray()) {
        records = data.toArray();
    } else if (data.isObject()) {
        const QJsonObject map = data.toObject();
        records = groupFirstList(map, {"records", "symbols", "items"});
        page.total = groupFirstWhole(map, "totalRecordCount", "total_record_count");
        // A total below 0 is none: taken as one, the read would stop after this page.
        if (page.total && *page.total < 0)
            page.total.reset();
        // Without a stated size, 120 records give a page size of 120. With no records either the
        // value is 0, and the test below puts the default back, so the size is above 0 as long as
        // the default is.
        page.pageSize = groupFirstWhole(map, "pageSize", "page_size").value_or(records.size());
        if (page.pageSize <= 0)
            page.pageSize = defaultPageSize;
    }
    // This counts the records as sent, before those that are no objects are left out. A page of
    // 500 with 2 such entries reports 500 but holds 498 symbols, so the symbols' number must not
    // be used to judge how full the page was.
    page.recordCount = records.size();
    for (const QJsonValue& record : records)
        if (record.isObject())
            page.symbols.append(GroupSymbolModel::fromApiMap(record.toObject(), exchangeId, groupId));
    return page;
}

Result<QString> groupSymbolUpdatedFromReply(int status, const QJsonValue& reply) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (status != 200 && status != 204)
        return ServerFailure(QStringLiteral("Failed to update symbol (%1).").arg(status));
    // The same rule as for a group's update: an empty answer is success, and a body that is
    // present must carry JSON true.
    if (status == 204 || groupNoBody(reply))
        return QStringLiteral("Symbol updated.");
    const QJsonObject map = reply.toObject();
    if (reply.isObject() && map.value(QLatin1String("success")) == QJsonValue(true))
        return groupMessageOr(map, "Symbol updated.");
    return ServerFailure(groupMessageOr(map, "Failed to update symbol."));
}

Result<QString> groupSymbolsImportedFromReply(int status, const QJsonValue& reply) {
    if (status >= 200 && status < 300) {
        // Within the 2xx range an import is taken as completed unless an object says otherwise, so
        // a plain text or an array as the body gives the fixed sentence and its content is not
        // shown.
        if (groupNoBody(reply) || !reply.isObject())
            return QStringLiteral("Import completed.");
        const QJsonObject body = reply.toObject();
        // JSON false is the one value that refuses. An object without "success" is a completed
        // import, and its "message", if not blank, is the text returned.
        if (body.value(QLatin1String("success")) == QJsonValue(false))
            return ServerFailure(groupMessageOr(body, "Import failed."));
        return groupMessageOr(body, "Import completed.");
    }
    const QString error = groupErrorBody(reply);
    return ServerFailure(error.trimmed().isEmpty() ? QStringLiteral("Import failed (%1).").arg(status) : error);
}

Result<QList<TradeSetting>> tradeSettingsFromReply(int status, const QJsonValue& reply) {
    if (status != 200)
        return ServerFailure(QStringLiteral("Failed to fetch trade settings") + tradeReplyStatus(status));
    if (!reply.isObject())
        return ServerFailure(QStringLiteral("Unexpected response format."));
    const QJsonValue data = reply.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return QList<TradeSetting>();
    // toArray() gives an empty array for anything that is no array, so missing "records" end as an
    // empty page just like missing "data".
    return tradeRecordsOf(data.toObject().value(QLatin1String("records")).toArray());
}

Result<PagedListResult<TradeSetting>> tradeSettingsSymbolsPageFromReply(int status, const QJsonValue& reply,
                                                                        int pageNumber, int pageSize) {
    if (status != 200)
        return ServerFailure(QStringLiteral("Failed to fetch trade settings symbols") + tradeReplyStatus(status));
    if (!reply.isObject())
        return ServerFailure(QStringLiteral("Unexpected response format."));
    PagedListResult<TradeSetting> page;
    // The page number and size are the caller's own and are not read from the reply. They are set
    // before the early return below, so an empty page carries them as well.
    page.pageNumber = pageNumber;
    page.pageSize = pageSize;
    const QJsonValue data = reply.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return page;
    const QJsonObject map = data.toObject();
    const QJsonArray records = map.value(QLatin1String("records")).toArray();
    page.items = tradeRecordsOf(records);
    // The count comes from the raw array, not from the items, which leave out entries that are no
    // objects. With 100 records of which 1 is null, the page has 99 items and a count of 100.
    page.itemCount = int(records.size());
    page.totalRecordCount = tradeTotalRecordCount(map);
    page.hasNextPage = pagedHasNextFromApi(map);
    return page;
}

Result<QList<ExchangeModel>> exchangeSettingsFromReply(int status, const QJsonValue& reply) {
    // The body is made before the status is judged because the refusals below read their message
    // from it. For a reply that is no object it is empty, and they fall back to the fixed
    // sentence.
    const QJsonObject body = reply.isObject() ? reply.toObject() : QJsonObject();
    // Status 0 must be settled first, or the test for 200 below would catch it and a request
    // without a reply would read like a refusal by the server.
    if (status == 0)
        return ServerFailure(QStringLiteral("Failed to load exchange settings. Please try again."));
    if (status != 200)
        return ServerFailure(tradeReplyMessage(body).value_or(QStringLiteral("Failed to fetch exchanges.")));
    if (!reply.isObject())
        return ServerFailure(
            QStringLiteral("Failed to load exchange settings. The server returned an unexpected response."));
    // Here "success" must be present and JSON true, which is stricter than the other lists'
    // readers: a 200 without the key is refused even if it holds records.
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(tradeReplyMessage(body).value_or(QStringLiteral("Failed to fetch exchanges.")));
    const QJsonValue data = body.value(QLatin1String("data"));
    // Both shapes are read, the list directly under "data" or under its "records". With neither,
    // the value is no array and the reply is refused, where tradeSettingsFromReply would return an
    // empty list. An empty array is accepted.
    const QJsonValue records = data.isArray() ? data : data.toObject().value(QLatin1String("records"));
    if (!records.isArray())
        return ServerFailure(QStringLiteral("Failed to fetch exchanges."));
    QList<ExchangeModel> out;
    for (const QJsonValue& record : records.toArray())
        if (record.isObject())
            out.append(ExchangeModel::fromJson(record.toObject()));
    // The list is sorted in place once it is complete, so the server's order is not relied on.
    sortExchangesBySequence(out);
    return out;
}

} // namespace brakenvale::trade_settings
