/*
 * Turns the replies for brokers and for one broker's clients into page values. Both readers pass
 * the reply through blData, which yields the "data" object or a failure that is handed on
 * unchanged. After that nothing fails: the record readers replace missing or unreadable fields by
 * defaults, so one odd field does not cost the whole page.
 */
#include "features/settings_views/domain/broker_list.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QVariant>

#include <cmath>
#include <initializer_list>

namespace brakenvale::settings_views {

namespace {

// Missing and null both give an empty text, so callers can't tell them from an empty value.
QString blText(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() ? QString() : jsonScalarText(value);
}

bool blPresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// The envelope every broker reply shares; the "data" object on success.
Result<QJsonObject> blData(int status, const QJsonValue& body, const char* what, const char* missing) {
    // The status is judged before the body, so a failed status gives this general text and a
    // message inside its body is not read.
    if (status < 200 || status > 299)
        return ServerFailure(
            QStringLiteral("Exception: Failed to fetch %1 (%2).").arg(QLatin1String(what)).arg(status));
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject map = body.toObject();
    const QJsonValue success = map.value(QLatin1String("success"));
    // A boolean false is needed to fail here. A missing "success", or the text "false", goes on to
    // the check of "data".
    if (success.isBool() && !success.toBool())
        return ServerFailure(
            QStringLiteral("Exception: ") +
            ApiJsonHelpers::apiMessage(map).value_or(QStringLiteral("Failed to fetch %1.").arg(QLatin1String(what))));
    const QJsonValue data = map.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QLatin1String(missing));
    return data.toObject();
}

// A real JSON true is required; 1 or the text "true" counts as no next page, which ends the
// paging.
bool blNextPage(const QJsonObject& data) {
    const QJsonValue next = data.value(QLatin1String("hasNextPage"));
    return next.isBool() && next.toBool();
}

} // namespace

int brokerLenientInt(const QJsonValue& value, int fallback) {
    if (value.isDouble()) {
        return checkedWholeInt(value.toDouble()).value_or(fallback);
    }
    bool ok = false;
    const int parsed = jsonScalarText(value).toInt(&ok);
    // The isString test keeps non-text values on the fallback whatever their text parses to: "42"
    // gives 42, while true or null gives the fallback.
    return ok && value.isString() ? parsed : fallback;
}

double brokerLenientReal(const QJsonValue& value) {
    return lenientRealFromJson(value);
}

// serialNumber stays 0 here, because a single record does not know its place in the joined list.
Broker brokerFromApiRecord(const QJsonObject& record, const QDateTime& now) {
    Broker b;
    b.id = brokerLenientInt(record.value(QLatin1String("id")), 0);
    const std::optional<QDateTime> created =
        DateFormatter::parseApiDateTime(record.value(QLatin1String("created_at")).toVariant());
    // A missing or unreadable creation time becomes `now`, so createdAt takes a value either way;
    // updatedAt below stays empty instead.
    b.createdAt = created && created->isValid() ? *created : now;
    b.name = blText(record, "name");
    b.username = blText(record, "username");
    b.clientsCount = brokerLenientInt(record.value(QLatin1String("clients_count")), 0);
    b.totalBrokerage = brokerLenientReal(record.value(QLatin1String("total_brokerage")));
    const std::optional<QDateTime> updated =
        DateFormatter::parseApiDateTime(record.value(QLatin1String("updated_at")).toVariant());
    if (updated && updated->isValid())
        b.updatedAt = *updated;
    return b;
}

BrokerClient brokerClientFromApiRecord(const QJsonObject& record) {
    BrokerClient c;
    const QJsonValue clientId = record.value(QLatin1String("client_profile_id"));
    // Presence decides, not readability: a client_profile_id of "abc" beside an id of 7 gives 0,
    // not 7.
    c.id = brokerLenientInt(blPresent(clientId) ? clientId : record.value(QLatin1String("id")), 0);
    const QJsonValue name = record.value(QLatin1String("client_name"));
    if (blPresent(name)) {
        c.clientName = jsonScalarText(name);
    } else {
        QStringList parts;
        // Blank parts are left out so that a lone first or last name gets no stray space around
        // it.
        for (const char* key : {"first_name", "last_name"}) {
            const QString part = blText(record, key);
            if (!part.trimmed().isEmpty())
                parts.append(part);
        }
        c.clientName = parts.join(u' ');
    }
    c.username = blText(record, "username");
    // The first key present wins, even at zero: an introducer_fee of 0 beside a brokerage of 5
    // gives 0. The order of the keys is therefore their priority.
    for (const char* key : {"introducer_fee", "introducer_fee_total", "brokerage", "total_brokerage"}) {
        const QJsonValue fee = record.value(QLatin1String(key));
        if (blPresent(fee)) {
            c.fee = brokerLenientReal(fee);
            break;
        }
    }
    return c;
}

Result<BrokerListPage> readBrokerListReply(int status, const QJsonValue& body, const QDateTime& now) {
    const Result<QJsonObject> data = blData(status, body, "brokers", "Brokers response is missing data.");
    if (data.isFailure())
        return data.failure();
    const QJsonObject& map = data.value();
    BrokerListPage page;
    page.pageNumber = brokerLenientInt(map.value(QLatin1String("pageNumber")), 1);
    page.pageSize = brokerLenientInt(map.value(QLatin1String("pageSize")), 50);
    // Entries that are no objects are skipped, and a "records" that is no array reads as empty,
    // giving a page without brokers rather than a failure.
    for (const QJsonValue& record : map.value(QLatin1String("records")).toArray())
        if (record.isObject())
            page.brokers.append(brokerFromApiRecord(record.toObject(), now));
    // Must follow the loop, since the fallback is the number of brokers just read.
    page.totalRecordCount = brokerLenientInt(map.value(QLatin1String("totalRecordCount")), int(page.brokers.size()));
    page.hasNextPage = blNextPage(map);
    return page;
}

Result<BrokerClientsPage> readBrokerClientsReply(int status, const QJsonValue& body, qint64 requestedBrokerId) {
    const Result<QJsonObject> data = blData(status, body, "broker clients", "Broker clients response is missing data.");
    if (data.isFailure())
        return data.failure();
    const QJsonObject& map = data.value();
    BrokerClientsPage page;
    page.pageNumber = brokerLenientInt(map.value(QLatin1String("pageNumber")), 1);
    page.pageSize = brokerLenientInt(map.value(QLatin1String("pageSize")), 50);
    for (const QJsonValue& record : map.value(QLatin1String("records")).toArray())
        if (record.isObject())
            page.clients.append(brokerClientFromApiRecord(record.toObject()));
    page.brokerProfileId = brokerLenientInt(map.value(QLatin1String("broker_profile_id")), int(requestedBrokerId));
    page.totalRecordCount = brokerLenientInt(map.value(QLatin1String("totalRecordCount")), int(page.clients.size()));
    page.hasNextPage = blNextPage(map);
    const QJsonValue total = map.value(QLatin1String("introducer_fee_total"));
    // The older-style choice by presence again: total_brokerage is read when introducer_fee_total
    // is missing or null, not when it is 0.
    page.introducerFeeTotal = brokerLenientReal(blPresent(total) ? total : map.value(QLatin1String("total_brokerage")));
    return page;
}

} // namespace brakenvale::settings_views
