/*
 * Reads the server-list reply in two stages and writes the same records back as JSON.
 * ServerResponse::read takes an object or JSON text, has normalizeServerListPayload rewrite it
 * into canonical keys and types, and passes the result to the strict fromJson. The strict stage
 * fills nested records through one StrictRead, whose single refusal is shared by all levels, and
 * its result() turns that into either the finished value or a failure. The fromJson methods do no
 * rewriting, so they expect canonical input.
 */
#include "features/auth/domain/server_data.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace brakenvale {
namespace {

// A scalar in its shortest form; a list or an object as compact JSON.
QString textForm(const QJsonValue& value) {
    // The two kinds need different helpers: containers go through stringIdFromJson, while plain
    // values go through jsonScalarText.
    return value.isArray() || value.isObject() ? stringIdFromJson(value) : jsonScalarText(value);
}

// QJsonObject::value gives Undefined for a missing key, so a missing key and an explicit null are
// handled alike.
bool absent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// Never fails: " YES " and 1 give true, while "no", null, a list or an object give false.
bool coerceBool(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
    }
    return false;
}

// Never fails: an absent, unparsable or out-of-range id becomes 0. The text " 42 " gives 42 and
// "abc" gives 0.
qint64 coerceIntId(const QJsonValue& value) {
    if (absent(value))
        return 0;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    const qint64 parsed = textForm(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// Makes a user record that StrictRead::snapshot can read. When created_by is null or not an
// object, it becomes a user with id 0 and empty texts, so the server record is still readable
// without a known user.
QJsonObject normalizeSnapshot(const QJsonValue& value) {
    if (!value.isObject()) {
        return QJsonObject{{"email", ""}, {"first_name", ""}, {"last_name", ""}, {"id", 0}, {"username", ""}};
    }
    QJsonObject out = value.toObject();
    // Fills in missing keys but keeps a value that is already there, even null. The strict stage
    // then accepts null for email and username and refuses it for the two name parts.
    for (const char* key : {"email", "first_name", "last_name", "username"}) {
        if (!out.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), QString());
    }
    // Always written, so a missing id becomes the number 0 and an id sent as text becomes a
    // number.
    out.insert(QLatin1String("id"), coerceIntId(out.value(QLatin1String("id"))));
    return out;
}

// An item that is not an object is passed on unchanged, so that the strict stage refuses it
// instead of it vanishing from the list here.
QJsonValue normalizeRecord(const QJsonValue& item) {
    if (!item.isObject())
        return item;
    QJsonObject out = item.toObject();
    // server_id stands in when id is missing or null: {"server_id": "7"} ends up with id 7. An id
    // that is present but unreadable becomes 0 without trying server_id.
    const QJsonValue id = absent(out.value(QLatin1String("id"))) ? out.value(QLatin1String("server_id"))
                                                                  : out.value(QLatin1String("id"));
    out.insert(QLatin1String("id"), coerceIntId(id));
    out.insert(QLatin1String("created_by"), normalizeSnapshot(out.value(QLatin1String("created_by"))));
    out.insert(QLatin1String("updated_by"), normalizeSnapshot(out.value(QLatin1String("updated_by"))));
    // The strict stage wants text for these keys, so absent values become empty text and a number
    // such as status 1 becomes its text form.
    for (const char* key : {"created_at", "updated_at", "server_name", "logo", "status"}) {
        const QJsonValue value = out.value(QLatin1String(key));
        out.insert(QLatin1String(key), absent(value) ? QString() : textForm(value));
    }
    // A real boolean is left alone; a missing flag counts as not deleted, and 1 or "true" becomes
    // true.
    const QJsonValue deleted = out.value(QLatin1String("is_deleted"));
    if (absent(deleted))
        out.insert(QLatin1String("is_deleted"), false);
    else if (!deleted.isBool())
        out.insert(QLatin1String("is_deleted"), coerceBool(deleted));
    return out;
}

// The strict reading of the canonical shape: the first value of the wrong kind is kept as the
// refusal, and the read goes on with that value's default so that nothing is read twice.
class StrictRead {
public:
    QString text(const QJsonObject& map, const char* key) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!value.isString())
            refuse(key, "text", value);
        return value.toString();
    }
    // Null and a missing key both give an empty string, so the difference is lost and toJson later
    // writes "" for them.
    QString textOrNull(const QJsonObject& map, const char* key) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (absent(value))
            return {};
        if (!value.isString())
            refuse(key, "text or null", value);
        return value.toString();
    }
    // Text is refused even when it holds digits, so numbers must already be JSON numbers when they
    // get here.
    qint64 number(const QJsonObject& map, const char* key) {
        const QJsonValue value = map.value(QLatin1String(key));
        const std::optional<qint64> whole = value.isDouble() ? checkedWholeNumber(value.toDouble()) : std::nullopt;
        if (!whole)
            refuse(key, "a number", value);
        return whole.value_or(0);
    }
    bool boolean(const QJsonObject& map, const char* key) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!value.isBool())
            refuse(key, "a boolean", value);
        return value.toBool();
    }
    // A refused value gives an empty object, and the reads inside it then refuse too. Since the
    // first refusal wins, the error names the outer key, such as "created_by", and not
    // "first_name".
    QJsonObject object(const QJsonObject& map, const char* key) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!value.isObject())
            refuse(key, "an object", value);
        return value.toObject();
    }
    void refuse(const char* key, const char* expected, const QJsonValue& value) {
        if (!m_refusal)
            m_refusal = QStringLiteral("Server list field \"%1\" must be %2 (got %3).")
                            .arg(QLatin1String(key), QLatin1String(expected), ApiJsonHelpers::typeName(value));
    }
    // Call this after the last read. The value may hold defaults put in for refused fields, so it
    // is handed out only when nothing was refused.
    template <class T>
    Result<T> result(T value) const {
        if (m_refusal)
            return UnknownFailure(*m_refusal);
        return value;
    }

    ServerUserSnapshot snapshot(const QJsonObject& map) {
        ServerUserSnapshot out;
        out.email = textOrNull(map, "email");
        out.firstName = text(map, "first_name");
        out.id = number(map, "id");
        out.lastName = text(map, "last_name");
        out.username = textOrNull(map, "username");
        return out;
    }
    // The reads run in the order written, and when several fields are wrong that order decides
    // which one the error names.
    ServerData server(const QJsonObject& map) {
        ServerData out;
        out.createdAt = text(map, "created_at");
        out.createdBy = snapshot(object(map, "created_by"));
        out.id = number(map, "id");
        out.isDeleted = boolean(map, "is_deleted");
        out.logo = text(map, "logo");
        out.serverName = text(map, "server_name");
        out.status = text(map, "status");
        out.updatedAt = text(map, "updated_at");
        out.updatedBy = snapshot(object(map, "updated_by"));
        return out;
    }
    ServerPagedData paged(const QJsonObject& map) {
        ServerPagedData out;
        out.pageNumber = number(map, "pageNumber");
        out.pageSize = number(map, "pageSize");
        out.totalRecordCount = number(map, "totalRecordCount");
        const QJsonValue records = map.value(QLatin1String("records"));
        // After the refusal, toArray() gives an empty array, so the loop below does nothing.
        if (!records.isArray())
            refuse("records", "a list", records);
        for (const QJsonValue& item : records.toArray()) {
            if (!item.isObject()) {
                refuse("records", "a list of objects", item);
                // The read has already failed, so the remaining records cannot change the outcome.
                break;
            }
            out.records.append(server(item.toObject()));
        }
        return out;
    }
    ServerResponse response(const QJsonObject& map) {
        ServerResponse out;
        out.success = boolean(map, "success");
        out.message = text(map, "message");
        out.data = paged(object(map, "data"));
        return out;
    }

private:
    std::optional<QString> m_refusal;
};

} // namespace

// Starts from a copy, so keys it does not know stay in place. A missing success becomes false and
// a missing message becomes empty text.
QJsonObject normalizeServerListPayload(const QJsonObject& map) {
    QJsonObject out = map;
    out.insert(QLatin1String("success"), coerceBool(map.value(QLatin1String("success"))));
    const QJsonValue message = map.value(QLatin1String("message"));
    out.insert(QLatin1String("message"), absent(message) ? QString() : textForm(message));
    // Nothing can be rewritten inside a missing or wrong data value. It is left as it came, and
    // the strict read then refuses it by name.
    if (!map.value(QLatin1String("data")).isObject())
        return out;
    QJsonObject data = map.value(QLatin1String("data")).toObject();
    const std::pair<const char*, const char*> paging[] = {
        {"pageNumber", "page_number"}, {"pageSize", "page_size"}, {"totalRecordCount", "total_record_count"}};
    for (const auto& [camel, snake] : paging) {
        // The camel-case key wins when both spellings are present; the snake-case one is a
        // fallback, and 0 is used when neither has a value. With page_number 2 alone, pageNumber
        // becomes 2. The types are not converted, so "2" as text is still refused later.
        if (!absent(data.value(QLatin1String(camel))))
            continue;
        const QJsonValue fallback = data.value(QLatin1String(snake));
        data.insert(QLatin1String(camel), absent(fallback) ? QJsonValue(0) : fallback);
    }
    // The capitalised key is looked up only when the first is missing or null; an empty "records"
    // list is used as it is.
    QJsonValue records = data.value(QLatin1String("records"));
    if (absent(records))
        records = data.value(QLatin1String("Records"));
    QJsonArray normalized;
    if (records.isArray()) {
        for (const QJsonValue& item : records.toArray())
            normalized.append(normalizeRecord(item));
    }
    // Always written as a list: an absent value or one that is not a list becomes an empty list,
    // while bad items inside a real list are kept for the strict stage to refuse.
    data.insert(QLatin1String("records"), normalized);
    out.insert(QLatin1String("data"), data);
    return out;
}

// A new reader for each call, because a refusal is never cleared once set.
Result<ServerUserSnapshot> ServerUserSnapshot::fromJson(const QJsonObject& map) {
    StrictRead read;
    ServerUserSnapshot out = read.snapshot(map);
    return read.result(std::move(out));
}

QJsonObject ServerUserSnapshot::toJson() const {
    return QJsonObject{{"email", email}, {"first_name", firstName}, {"id", id}, {"last_name", lastName},
                       {"username", username}};
}

Result<ServerData> ServerData::fromJson(const QJsonObject& map) {
    StrictRead read;
    ServerData out = read.server(map);
    return read.result(std::move(out));
}

// Writes the keys that StrictRead::server reads, so a key renamed here must be renamed there too.
QJsonObject ServerData::toJson() const {
    return QJsonObject{{"created_at", createdAt}, {"created_by", createdBy.toJson()}, {"id", id},
                       {"is_deleted", isDeleted}, {"logo", logo},  {"server_name", serverName},
                       {"status", status},        {"updated_at", updatedAt}, {"updated_by", updatedBy.toJson()}};
}

Result<ServerPagedData> ServerPagedData::fromJson(const QJsonObject& map) {
    StrictRead read;
    ServerPagedData out = read.paged(map);
    return read.result(std::move(out));
}

QJsonObject ServerPagedData::toJson() const {
    QJsonArray list;
    for (const ServerData& record : records)
        list.append(record.toJson());
    return QJsonObject{
        {"pageNumber", pageNumber}, {"pageSize", pageSize}, {"totalRecordCount", totalRecordCount}, {"records", list}};
}

// The entry point for a raw reply. A success of 1 is accepted here as true, while fromJson refuses
// it because it skips the rewriting.
Result<ServerResponse> ServerResponse::read(const QJsonValue& payload) {
    QJsonObject map;
    if (payload.isObject()) {
        map = payload.toObject();
    } else {
        bool ok = false;
        // Blank text is not parsed at all. Text that is broken JSON, or JSON with a list at the
        // top, leaves ok false.
        if (payload.isString() && !payload.toString().trimmed().isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(payload.toString().toUtf8());
            ok = doc.isObject();
            map = doc.object();
        }
        // Names the kind of the payload itself, so JSON text holding a list is reported as the
        // kind of the text, not as a list.
        if (!ok)
            return UnknownFailure(QStringLiteral("Server list API must return a JSON object (got %1).")
                                      .arg(ApiJsonHelpers::typeName(payload)));
    }
    return fromJson(normalizeServerListPayload(map));
}

Result<ServerResponse> ServerResponse::fromJson(const QJsonObject& map) {
    StrictRead read;
    ServerResponse out = read.response(map);
    return read.result(std::move(out));
}

QJsonObject ServerResponse::toJson() const {
    return QJsonObject{{"success", success}, {"message", message}, {"data", data.toJson()}};
}

} // namespace brakenvale
