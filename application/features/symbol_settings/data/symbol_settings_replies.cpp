/*
 * Turns the replies of the symbol, rollover, exchange, date setting and session requests into
 * typed results. The usual path is to judge the HTTP status, then the "success" flag, then to read
 * the "data" object; a reply refused by its flag gives the server's message, or a fixed text when
 * that is blank. Readers of pages insist on status 200, while readers of writes accept any 2xx.
 * Nothing is kept between calls except the set of names that the exchange name reader fills for
 * its caller.
 */
#include "features/symbol_settings/data/symbol_settings_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace brakenvale::symbol_settings {

namespace {

// A count: a number truncated, a text read as an integer; `fallback` when absent or unreadable.
int symbolReplyCount(const QJsonObject& data, int fallback) {
    // The second spelling of the key is tried when the first is absent or null.
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    if (total.isDouble()) {
        const double number = std::trunc(total.toDouble());
        // NaN, infinity and anything from 2e9 up give 0, because converting a double outside the
        // range of int is undefined. So 41.9 gives 41 and 3e9 gives 0.
        return std::isfinite(number) && std::fabs(number) < 2e9 ? int(number) : 0;
    }
    if (total.isString()) {
        bool ok = false;
        const int number = total.toString().trimmed().toInt(&ok);
        // Text that is no integer, such as "12a", gives 0; the fallback below is for a value that
        // is neither a number nor text.
        return ok ? number : 0;
    }
    return fallback;
}

// A page's reply once judged: its object when the status is 200 and "success" true; else
// "<failed> (<status>)." or the server's message (`refused` without one).
Result<QJsonObject> symbolPageRoot(const QJsonValue& body, int status, const QString& failed, const QString& refused) {
    // With another status the body is not looked at, so the failure names the status and not the
    // server's message.
    if (status != 200)
        return ServerFailure(failed + symbolReplyStatusText(status));
    // Anything but an object becomes an empty object here and then fails the success test, so a
    // body of the wrong shape needs no check of its own.
    const QJsonObject root = body.toObject();
    if (!symbolReplySucceeded(root)) {
        const QString message = symbolReplyMessage(root);
        return ServerFailure(message.isEmpty() ? refused : message);
    }
    return root;
}

} // namespace

// Only a JSON true counts. The text "true", the number 1 and a missing key are all read as a
// refusal.
bool symbolReplySucceeded(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() && success.toBool();
}

// A blank message comes back empty, which callers test for to fall back on their own wording.
QString symbolReplyMessage(const QJsonObject& body) {
    return jsonScalarText(body.value(QLatin1String("message"))).trimmed();
}

// Ends a sentence begun by the caller: "Import failed" and 500 give "Import failed (500).", so the
// text before it must come without a full stop.
QString symbolReplyStatusText(int status) {
    return QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

Result<SymbolAdminPage> readAdminSymbolPageReply(const QJsonValue& body, int status) {
    const Result<QJsonObject> judged = symbolPageRoot(body, status, QStringLiteral("Failed to fetch symbol settings"),
                                                      QStringLiteral("Symbol settings request failed."));
    if (judged.isFailure())
        return judged.failure();
    const QJsonObject& root = judged.value();
    SymbolAdminPage page;
    const QJsonValue data = root.value(QLatin1String("data"));
    // A reply that succeeded but has no data object is an empty page, not a failure.
    if (!data.isObject())
        return page;
    const QJsonObject map = data.toObject();
    const QJsonValue records = map.value(QLatin1String("records"));
    if (records.isArray()) {
        const QJsonArray list = records.toArray();
        // Counts the entries as sent, before those that are not objects are skipped. The
        // datasource compares this with the page size to find the last page, so 100 entries with
        // one unreadable must still count as 100.
        page.pageRecordCount = int(list.size());
        page.symbols.reserve(list.size());
        for (const QJsonValue& record : list)
            if (record.isObject())
                page.symbols.append(SymbolSettingReader::fromAdminApiRecord(record.toObject()));
    }
    // When the reply gives no total, the number of entries on this page stands in for it.
    page.totalRecordCount = symbolReplyCount(map, page.pageRecordCount);
    const QJsonValue next = map.value(QLatin1String("hasNextPage"));
    page.hasNextPage = next.isBool() && next.toBool();
    return page;
}

Result<PagedListResult<RolloverMapping>> readRolloverMappingsPageReply(const QJsonValue& body, int status,
                                                                       int pageNumber, int pageSize) {
    const Result<QJsonObject> judged = symbolPageRoot(body, status, QStringLiteral("Failed to fetch rollover mappings"),
                                                      QStringLiteral("Failed to fetch rollover mappings."));
    if (judged.isFailure())
        return judged.failure();
    const QJsonObject& root = judged.value();
    PagedListResult<RolloverMapping> page;
    page.pageSize = pageSize;
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject()) {
        // Set outright, so that a reply without data reads as the end of an empty list.
        page.totalRecordCount = 0;
        page.hasNextPage = false;
        return page;
    }
    const QJsonObject map = data.toObject();
    for (const QJsonValue& record : map.value(QLatin1String("records")).toArray())
        if (record.isObject())
            page.items.append(RolloverMapping::fromJson(record.toObject()));
    // Counts the mappings kept, unlike pageRecordCount of the admin page, which includes skipped
    // entries.
    page.itemCount = int(page.items.size());
    const QJsonValue total = map.contains(QLatin1String("totalRecordCount"))
                                 ? map.value(QLatin1String("totalRecordCount"))
                                 : map.value(QLatin1String("total_record_count"));
    if (total.isDouble() || total.isString()) {
        // The count is read as a 64-bit whole number first, so that its range can be tested before
        // it is narrowed to int. For text, toLongLong sets ok.
        bool ok = total.isDouble() && checkedWholeNumber(total.toDouble());
        const qint64 count = total.isDouble() ? checkedWholeNumber(total.toDouble()).value_or(0)
                                              : total.toString().trimmed().toLongLong(&ok);
        // A readable count outside the range of int fails the page, while an unreadable one is
        // passed over and leaves the total at its default: "3000000000" is a failure, "abc" is
        // not.
        if (ok && (count < 0 || count > std::numeric_limits<int>::max()))
            return ServerFailure(QStringLiteral("Rollover mappings count is out of range."));
        if (ok)
            page.totalRecordCount = int(count);
    }
    page.pageNumber = pageNumber;
    const QJsonValue next = map.value(QLatin1String("hasNextPage"));
    page.hasNextPage = next.isBool() && next.toBool();
    return page;
}

namespace {

const QString kSymbolFormatError = QStringLiteral("Unexpected response format.");

bool symbolStatusOk(int status) {
    return status >= 200 && status <= 299;
}

// An import count: absent gives 0, a number is a whole one, anything else makes the reply unreadable.
std::optional<qint64> symbolImportCount(const QJsonObject& data, const char* key) {
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        return std::nullopt;
    return checkedWholeNumber(value.toDouble());
}

// Puts "Exception: " before the failures of the date settings reader, the server's own messages
// included.
Failure dateSettingsException(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

// "message" when given and not blank, else `fallback`.
QString messageOr(const QJsonValue& message, const QString& fallback) {
    // Trimming serves only the test for blank; the text is returned with its surrounding spaces,
    // unlike in symbolReplyMessage.
    const QString text = message.isUndefined() || message.isNull() ? QString() : jsonScalarText(message);
    return text.trimmed().isEmpty() ? fallback : text;
}

} // namespace

// A refusal, by status or by flag, is returned as an ok result with success false and a message.
// Only a 2xx reply whose body is not an object is a Failure, so callers have to test
// value().success as well as isOk().
Result<SymbolBulkUpdateResult> readSymbolBulkReply(const QJsonValue& reply, int status, const SymbolBulkTexts& texts) {
    SymbolBulkUpdateResult result;
    if (!symbolStatusOk(status)) {
        result.success = false;
        // The status is judged before the shape of the body, so an error status is not reported as
        // a format error. The server's own explanation comes first, the text with the status
        // second.
        const QString error = SymbolSettingReader::refusalMessage(reply);
        result.message = error.isEmpty() ? texts.failed + symbolReplyStatusText(status) : error;
        return result;
    }
    if (!reply.isObject())
        return ServerFailure(kSymbolFormatError);
    const QJsonObject body = reply.toObject();
    const QString message = symbolReplyMessage(body);
    if (!symbolReplySucceeded(body)) {
        result.success = false;
        result.message = message.isEmpty() ? texts.refused : message;
        return result;
    }
    result.message = message.isEmpty() ? texts.finished : message;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (texts.readFailures && data.isObject()) {
        // A missing key or a value that is no array gives an empty array, and so no failures.
        for (const QJsonValue& entry : data.toObject().value(QLatin1String("failures")).toArray()) {
            if (!entry.isObject())
                continue;
            const QJsonObject failure = entry.toObject();
            const QString id = jsonScalarText(failure.value(QLatin1String("symbol_id")));
            // Without an id the reason could not be tied to a symbol, so the entry is dropped.
            if (id.isEmpty())
                continue;
            result.failures.append({id, jsonScalarText(failure.value(QLatin1String("reason")))});
        }
    }
    return result;
}

// Unlike the bulk reader, this one turns a refusal into a Failure, since without a saved record
// there is no setting to return.
Result<SymbolSetting> readSymbolEditReply(const QJsonValue& reply, int status) {
    if (!symbolStatusOk(status)) {
        const QString error = SymbolSettingReader::refusalMessage(reply);
        return ServerFailure(error.isEmpty() ? QStringLiteral("Symbol update failed") + symbolReplyStatusText(status)
                                             : error);
    }
    if (!reply.isObject())
        return ServerFailure(kSymbolFormatError);
    const QJsonObject body = reply.toObject();
    if (!symbolReplySucceeded(body)) {
        const QString message = symbolReplyMessage(body);
        return ServerFailure(message.isEmpty() ? QStringLiteral("Symbol update failed.") : message);
    }
    const QJsonValue data = body.value(QLatin1String("data"));
    // The result is the record the server sent back, so a success without one cannot be passed on
    // as a setting.
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Symbol update returned no data."));
    return SymbolSettingReader::fromAdminApiRecord(data.toObject());
}

// The counts are optional but their kind is not: a reply without data is a finished import, yet a
// count that cannot be read fails the whole reply.
Result<SymbolExcelImportResult> readSymbolImportReply(const QJsonValue& reply, int status) {
    if (!symbolStatusOk(status)) {
        const QString error = SymbolSettingReader::refusalMessage(reply);
        return ServerFailure(error.isEmpty() ? QStringLiteral("Import failed") + symbolReplyStatusText(status) : error);
    }
    if (!reply.isObject())
        return ServerFailure(kSymbolFormatError);
    const QJsonObject body = reply.toObject();
    const QString message = symbolReplyMessage(body);
    if (!symbolReplySucceeded(body))
        return ServerFailure(message.isEmpty() ? QStringLiteral("Import failed.") : message);
    SymbolExcelImportResult result;
    result.message = message.isEmpty() ? QStringLiteral("Symbol import finished.") : message;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (data.isObject()) {
        const std::optional<qint64> created = symbolImportCount(data.toObject(), "created_count");
        const std::optional<qint64> updated = symbolImportCount(data.toObject(), "updated_count");
        // An absent count arrives here as 0; empty means it was of the wrong kind, such as the
        // text "5". The refused count is read more mildly: there the same text gives 0.
        if (!created || !updated)
            return ServerFailure(kSymbolFormatError);
        result.createdCount = *created;
        result.updatedCount = *updated;
        // Absent from a reply that refused nothing.
        result.refusedCount = symbolImportCount(data.toObject(), "refused_count").value_or(0);
    }
    return result;
}

// Searches one page of exchanges for the name wanted. The caller passes the same seen set for each
// page, so that fresh counts only names not met before and 0 shows a page that brought nothing
// new. A reply that cannot be used returns the page before readable is set, which tells it apart
// from a page without the exchange.
ExchangeNamePage readExchangeNamePage(const QJsonValue& reply, int status, const QString& wanted, QSet<QString>& seen) {
    ExchangeNamePage page;
    if (status != 200)
        return page;
    const QJsonObject body = reply.toObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!symbolReplySucceeded(body) || !data.isObject())
        return page;
    const QJsonValue records = data.toObject().value(QLatin1String("records"));
    if (!records.isArray())
        return page;
    page.readable = true;
    const QJsonArray list = records.toArray();
    page.recordCount = list.size();
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        const QString recordName = jsonScalarText(record.value(QLatin1String("name"))).trimmed();
        // Names are compared in lower case and entered straight after the test, so a name that
        // stands twice on a page is fresh once.
        if (!seen.contains(recordName.toLower()))
            ++page.fresh;
        seen.insert(recordName.toLower());
        if (recordName.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        QJsonValue id = record.value(QLatin1String("exchange_id"));
        // The other keys are tried only while the value is absent or null. An exchange_id of 0 is
        // therefore kept, and then fails the test for a positive id.
        for (const char* key : {"exchangeId", "id"})
            if (id.isUndefined() || id.isNull())
                id = record.value(QLatin1String(key));
        // A matching name without a positive id does not end the search, as a later record of that
        // name may have one. On a hit the function returns at once, so fresh covers only the
        // records up to it.
        if (const qint64 found = SymbolSettingReader::wholeNumber(id); found > 0) {
            page.found = found;
            return page;
        }
    }
    return page;
}

// Reads one page of date settings and, when needed, narrows it to one exchange by name.
Result<PagedListResult<DateSetting>> readDateSettingsPageReply(const QJsonValue& reply, int status, int pageNumber,
                                                               int pageSize, const QString& exchange,
                                                               bool exchangeFound) {
    if (status != 200)
        return dateSettingsException(QStringLiteral("Failed to fetch date settings (%1).").arg(status));
    const QJsonObject body = reply.toObject();
    if (!symbolReplySucceeded(body)) {
        const QString message = symbolReplyMessage(body);
        return dateSettingsException(message.isEmpty() ? QStringLiteral("Date settings request failed.") : message);
    }
    PagedListResult<DateSetting> page;
    page.pageNumber = pageNumber;
    page.pageSize = pageSize;
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue();
    // A success without a list of records is an empty page, not a failure.
    if (!records.isArray())
        return page;
    const QJsonArray list = records.toArray();
    // Taken before the name filter, so it can exceed the number of items: 50 entries with 20 on
    // the named exchange give 50 here and 20 rows.
    page.itemCount = int(list.size());
    const QString name = exchange.trimmed();
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            continue;
        DateSetting row = DateSetting::fromJson(value.toObject());
        // Rows are compared by name only when a name was given and exchangeFound is false;
        // otherwise each row that is an object is kept.
        if (!name.isEmpty() && !exchangeFound && row.exchange.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        page.items.append(std::move(row));
    }
    return page;
}

Result<IndianMarketSessionStatus> readSessionStatusReply(const QJsonValue& reply, int status) {
    if (status != 200)
        return ServerFailure(QStringLiteral("Failed to load session status (%1).").arg(status));
    if (!reply.isObject())
        return ServerFailure(QStringLiteral("Unexpected response format."));
    const QJsonObject body = reply.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    // The same strict test as symbolReplySucceeded, but a refusal goes through messageOr, which
    // keeps the server's text untrimmed.
    if (!(success.isBool() && success.toBool()))
        return ServerFailure(
            messageOr(body.value(QLatin1String("message")), QStringLiteral("Failed to load session status.")));
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Session status response is missing data."));
    return IndianMarketSessionStatus::fromJson(data.toObject());
}

Result<QString> readSessionUpdateReply(const QJsonValue& reply, int status) {
    // Asked before the status test, so that its text wins over the plain status text for the
    // replies it recognises.
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, reply))
        return ServerFailure(*lost);
    if (!symbolStatusOk(status))
        return ServerFailure(QStringLiteral("Failed to update session (%1).").arg(status));
    if (!reply.isObject())
        return ServerFailure(QStringLiteral("Unexpected response format."));
    const QJsonObject body = reply.toObject();
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonObject inner = data.isObject() ? data.toObject() : QJsonObject();
    const QJsonValue ok = inner.value(QLatin1String("ok"));
    const QJsonValue innerMessage = inner.value(QLatin1String("message"));
    // An inner message that is present wins even when blank; a blank one then leads to the fixed
    // texts below and not to the outer message.
    const QString message = !innerMessage.isUndefined() && !innerMessage.isNull()
                                ? jsonScalarText(innerMessage).trimmed()
                                : jsonScalarText(body.value(QLatin1String("message"))).trimmed();
    const QJsonValue success = body.value(QLatin1String("success"));
    // Both flags have to be true: "success" on the reply and "ok" inside data. Without a data
    // object there is no "ok", so the update counts as failed even when "success" is true.
    if (!(success.isBool() && success.toBool()) || !(ok.isBool() && ok.toBool()))
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to update Indian market session.") : message);
    return message.isEmpty() ? QStringLiteral("Session updated.") : message;
}

} // namespace brakenvale::symbol_settings
