// The readers of the settlement requests' replies, apart from the requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).
#include "features/settlement/data/settlement_progress_replies.h"

#include "core/errors/api_parser.h"
#include "core/utils/json_readers.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale {

namespace {

// The reply's body once its status, shape and "success" have been judged.
Result<QJsonObject> settlementJudgedBody(const ApiResponse& reply, QLatin1String what) {
    const int status = reply.status();
    // The status is judged before the body, so a refusal fails even if its body claims success.
    // The server's own words win; without any, the text is built from `what`, as in "Failed to
    // queue settlement (503).".
    if (status < 200 || status > 299) {
        const QString message = settlementApiErrorMessage(reply.data);
        if (!message.isEmpty())
            return ServerFailure(message);
        return ServerFailure(QStringLiteral("Failed to %1 (%2).").arg(what).arg(status));
    }
    // A 2xx reply must still be an object. A plain text body becomes the failure's message, while
    // an array, a number or null gives the fixed text.
    if (!reply.data.isObject()) {
        const QString message = settlementApiErrorMessage(reply.data);
        return ServerFailure(message.isEmpty() ? QStringLiteral("Unreadable settlement reply.") : message);
    }
    const QJsonObject body = reply.data.toObject();
    // Only a JSON false refuses. A missing "success" or the string "false" compares unequal and
    // passes, so a 2xx object without the flag is taken as a success.
    if (body.value(QLatin1String("success")) == QJsonValue(false)) {
        const QString message = jsonScalarText(body.value(QLatin1String("message")));
        // The fallback leaves out the status, which is known to be 2xx here and would explain
        // nothing.
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to %1.").arg(what) : message);
    }
    return body;
}

// Shared path for replies whose result is one object. T needs a static fromJson that copes with an
// empty object, because a reply without a usable "data" still reaches it.
template <class T>
Result<T> settlementObjectReply(const ApiResponse& reply, QLatin1String what) {
    const Result<QJsonObject> judged = settlementJudgedBody(reply, what);
    if (!judged)
        return judged.failure();
    return settlementRead(judged.value(), T::fromJson(settlementDataObject(judged.value())));
}

// Differs from settlementObjectReply in passing on the reply's "message" too: it stands beside
// "data", so fromJson could not find it in the data object alone.
Result<SettlementAsyncRun> settlementRunReply(const ApiResponse& reply, QLatin1String what) {
    const Result<QJsonObject> judged = settlementJudgedBody(reply, what);
    if (!judged)
        return judged.failure();
    const QJsonObject& body = judged.value();
    return settlementRead(body, SettlementAsyncRun::fromJson(settlementDataObject(body),
                                                             jsonScalarText(body.value(QLatin1String("message")))));
}

} // namespace

// A missing, null or non-object "data" becomes an empty object, so parsing goes on with no keys. A
// reader that cannot do without "data" has to test it itself, as readCurrentSettlementPeriodReply
// does.
QJsonObject settlementDataObject(const QJsonObject& body) {
    const QJsonValue data = body.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : QJsonObject();
}

QString settlementApiErrorMessage(const QJsonValue& body) {
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        // "message" is tried before "error", and blank text counts as none: a blank message with
        // the error "Market open" gives "Market open".
        for (const char* key : {"message", "error"}) {
            const QString text = jsonScalarText(object.value(QLatin1String(key))).trimmed();
            if (!text.isEmpty())
                return text;
        }
        return {};
    }
    if (body.isString())
        return body.toString().trimmed();
    // An empty result tells the caller that the server gave no words, and the caller then picks
    // its own fallback.
    return {};
}

Result<QList<SettlementPeriod>> readSettlementPeriodsReply(const ApiResponse& reply) {
    const Result<QJsonObject> judged = settlementJudgedBody(reply, QLatin1String("fetch settlement periods"));
    if (!judged)
        return judged.failure();
    // The raw value is passed on, since settlementDataObject would turn an array into an empty
    // object and lose the list.
    return settlementRead(judged.value(), readSettlementPeriodList(judged.value().value(QLatin1String("data"))));
}

Result<SettlementPeriod> readCurrentSettlementPeriodReply(const ApiResponse& reply) {
    const Result<QJsonObject> judged = settlementJudgedBody(reply, QLatin1String("fetch current settlement period"));
    if (!judged)
        return judged.failure();
    const QJsonValue data = judged.value().value(QLatin1String("data"));
    // Without this test a reply lacking "data" would be parsed from an empty object and pass for a
    // current period.
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Invalid current settlement period response."));
    return settlementRead(judged.value(), SettlementPeriod::fromJson(data.toObject()));
}

Result<SettlementHaltResult> readSettlementHaltReply(const ApiResponse& reply) {
    return settlementObjectReply<SettlementHaltResult>(reply, QLatin1String("halt settlement markets"));
}

Result<SettlementBhavcopyReadiness> readSettlementReadinessReply(const ApiResponse& reply) {
    return settlementObjectReply<SettlementBhavcopyReadiness>(reply, QLatin1String("fetch bhavcopy readiness"));
}

Result<SettlementAsyncRun> readSettlementRunAsyncReply(const ApiResponse& reply) {
    Result<SettlementAsyncRun> run = settlementRunReply(reply, QLatin1String("queue settlement"));
    // A refused reply keeps its own failure; only an accepted one is tested for its id. Zero or
    // less counts as missing, because the status request needs the id to follow the run.
    if (run.isOk() && run.value().runId <= 0)
        return ServerFailure(QStringLiteral("Settlement run-async response missing run_id."));
    return run;
}

Result<SettlementAsyncRun> readSettlementRunStatusReply(const ApiResponse& reply) {
    // The run id is not tested here, as the caller already had to know it to ask for this status.
    return settlementRunReply(reply, QLatin1String("fetch settlement run"));
}

Result<SettlementPeriodOpenResult> readSettlementPeriodOpenReply(const ApiResponse& reply) {
    return settlementObjectReply<SettlementPeriodOpenResult>(reply, QLatin1String("open settlement period"));
}

// Turns the exchange settings list into the choices for a settlement: failures first, then the
// filter, the sort and the cut down to id and name.
Result<QList<SettlementExchangeOption>>
settlementExchangeOptionsFrom(const ApiParser<exchange_settings::ExchangeSettingsListResponse>& listed) {
    // A success without data is a failure too, and this test is what allows listed.data to be
    // dereferenced below.
    if (listed.statusType != ApiResponseType::success || !listed.data) {
        const QString message = listed.message.value_or(QString());
        return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to load exchanges.") : message);
    }
    // A binary exchange settles with its binary trades, not at a closing-price file: the weekly
    // settlement neither halts nor prices it.
    QList<exchange_settings::ExchangeSettingApiRecord> records;
    for (const exchange_settings::ExchangeSettingApiRecord& record : listed.data->data.records) {
        if (!record.isDeleted && record.isActive && !record.isBinaryTrade && !record.name.trimmed().isEmpty())
            records.append(record);
    }
    // Sorting works on the records because the options no longer carry the sequence. It is stable,
    // so equal sequences keep the server's order: A(2), B(1), C(1) becomes B, C, A.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    QList<SettlementExchangeOption> options;
    for (const auto& record : records)
        options.append({record.id, record.name.trimmed()});
    // If the filter leaves nothing, the result is a success with an empty list, not a failure.
    return options;
}

} // namespace brakenvale
