/*
 * Turns the server's JSON replies about past sign-ins and live sessions into typed records, and
 * works out the total a paged history shows. Both replies take the same path: a root reader checks
 * the "data" object, reads its counts, and hands the elements that are objects to a per-record
 * reader built on the shared field helpers. A login history without "data" is a failure, while a
 * sessions reply without it is simply empty. Odd or missing fields never fail a reply; they become
 * empty text, no time or a fallback number.
 */
#include "features/histories/domain/login_history_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale {
namespace {

QString historyText(const QJsonObject& map, const char* key) {
    return stringIdFromJson(map.value(QLatin1String(key)));
}

// An integer as it is, else the value's text read as a whole number; none otherwise.
std::optional<qint64> historyWhole(const QJsonValue& value) {
    // The 9e15 bound stays under 2^53 (about 9.007e15), below which a double holds each integer
    // exactly. A number that is not whole or is too large falls through to the text reading.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (const std::optional<qint64> whole = checkedExactWholeNumber(number); whole && std::fabs(number) < 9e15)
            return whole;
    }
    bool read = false;
    // The flag tells a real 0 from text that is no number: "42" gives 42 and "0" gives 0, while ""
    // and "12.5" give none.
    const qint64 whole = jsonScalarText(value).trimmed().toLongLong(&read);
    return read ? std::optional<qint64>(whole) : std::nullopt;
}

// A "user" that is missing or not an object gives empty text, so a record without its user still
// loads.
QString historyUserField(const QJsonObject& map, const char* key) {
    const QJsonValue user = map.value(u"user");
    return user.isObject() ? historyText(user.toObject(), key) : QString();
}

std::optional<QDateTime> historyTime(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

// The fallback stands in only when no whole number can be read; a 0 that was sent is kept.
int historyInt(const QJsonObject& map, const char* key, int fallback) {
    const std::optional<qint64> value = historyWhole(map.value(QLatin1String(key)));
    return value ? int(*value) : fallback;
}

// A type of spaces only counts as missing. " mobile " becomes "MOBILE", while the description
// keeps its letter case.
QString historyDeviceLabel(const QString& type, const QString& info) {
    const QString trimmed = type.trimmed();
    return trimmed.isEmpty() ? info.trimmed() : trimmed.toUpper();
}

} // namespace

QString LoginHistoryEntry::deviceLabel() const {
    return historyDeviceLabel(device, deviceInfo);
}

LoginHistoryEntry LoginHistoryEntry::fromApiRecord(const QJsonObject& record, int index) {
    LoginHistoryEntry e;
    e.id = historyText(record, "id");
    e.index = index;
    // The login time must hold a value, so an absent or unreadable one becomes the moment of
    // reading. The logout time below has no such fallback and stays empty.
    e.loginTime = historyTime(jsonFirstGiven(record, {"login_at", "loginTime", "created_at"}))
                      .value_or(QDateTime::currentDateTime());
    e.logoutTime = historyTime(jsonFirstGiven(record, {"logout_at", "logout_time", "logoutTime"}));
    e.userName = historyUserField(record, "username");
    e.userType = historyUserField(record, "role");
    e.ipAddress = historyText(record, "ip_address");
    e.deviceId = historyText(record, "device_id");
    e.device = historyText(record, "device_type");
    e.deviceInfo = historyText(record, "device_info");
    e.status = historyText(record, "status");
    e.city = stringIdFromJson(jsonFirstGiven(record, {"location", "device_location"}));
    return e;
}

Result<LoginHistoryPageData> LoginHistoryPageData::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return Failure(ServerFailure(QStringLiteral("FormatException: Login history response is missing data.")));
    const QJsonObject data = dataValue.toObject();
    LoginHistoryPageData page;
    page.pageNumber = historyInt(data, "pageNumber", 1);
    page.pageSize = historyInt(data, "pageSize", 20);
    const QJsonValue records = data.value(u"records");
    if (records.isArray()) {
        const QJsonArray list = records.toArray();
        // The rows before this page, counted wide: page fields a reply sends may be any int. A
        // row's number beyond an int's range shows as the last one an int holds.
        const qint64 first = qint64(page.pageSize) * (qint64(page.pageNumber) - 1);
        for (qsizetype i = 0; i < list.size(); ++i) {
            // With pageSize 20 and pageNumber 3, `first` is 40 and the rows are numbered from 41.
            // If the second element is not an object, 42 is left out and the third is still 43.
            const int index = int(
                std::clamp<qint64>(first + i + 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            if (list.at(i).isObject())
                page.records.append(LoginHistoryEntry::fromApiRecord(list.at(i).toObject(), index));
        }
    }
    // Read after the rows because its fallback is the number of rows kept.
    page.totalRecordCount = historyInt(data, "totalRecordCount", int(page.records.size()));
    // Only a JSON true counts; the text "true" or the number 1 reads as no further page.
    page.hasNextPage = data.value(u"hasNextPage") == QJsonValue(true);
    return page;
}

int historyPageShownTotal(int heldRows, int pageRows, int pageSize, bool hasNextPage, int serverTotal) {
    // With 40 rows held, more pages to come and a server total of 95, a full page of 20 shows 95,
    // but a page of 15 out of 20 is short and shows 40. An empty page, or a page size below 1, is
    // not treated as short.
    const bool shortPage = pageSize >= 1 && pageRows >= 1 && pageRows < pageSize;
    if (heldRows > 0 && hasNextPage && !shortPage && serverTotal > heldRows)
        return serverTotal;
    return heldRows;
}

QString ActiveSessionEntry::deviceLabel() const {
    return historyDeviceLabel(deviceType, deviceInfo);
}

ActiveSessionEntry ActiveSessionEntry::fromJson(const QJsonObject& map) {
    ActiveSessionEntry s;
    s.id = historyText(map, "id");
    s.createdAt = historyTime(map.value(u"created_at")).value_or(QDateTime::currentDateTime());
    s.expiresAt = historyTime(map.value(u"expires_at"));
    s.userName = historyUserField(map, "username");
    s.role = historyUserField(map, "role");
    s.ipAddress = historyText(map, "ip_address");
    s.deviceId = historyText(map, "device_id");
    s.deviceType = historyText(map, "device_type");
    s.deviceInfo = historyText(map, "device_info");
    s.location = stringIdFromJson(jsonFirstGiven(map, {"device_location", "location"}));
    s.current = map.value(u"is_current") == QJsonValue(true) || map.value(u"current") == QJsonValue(true);
    return s;
}

ActiveSessionsData ActiveSessionsData::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return {};
    const QJsonObject data = dataValue.toObject();
    ActiveSessionsData read;
    read.sessions = jsonObjectList(data.value(u"sessions"), ActiveSessionEntry::fromJson);
    // Without a readable total, the number of sessions read stands in for it.
    read.total = int(historyWhole(data.value(u"total")).value_or(read.sessions.size()));
    return read;
}

} // namespace brakenvale
