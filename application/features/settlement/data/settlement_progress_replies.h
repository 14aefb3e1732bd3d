#pragma once

#include "core/network/api_response.h"
#include "features/settlement/domain/settlement_progress_repository.h"

#include <QJsonObject>
#include <QJsonValue>

namespace brakenvale {

namespace exchange_settings {
struct ExchangeSettingsListResponse;
} // namespace exchange_settings

template <class T>
struct ApiParser;

// How a reply of the settlement requests is judged, one reader per operation. A status outside
// 2xx fails with the body's "message" or "error" (trimmed), its text, or "Failed to <what>
// (<status>)."; a 2xx body must be an object whose "success" is not the boolean false; a field of
// the wrong type fails with the body's message when it has one. Status 0 carries the request
// layer's own message under "error", so a time-out reads as such.
QString settlementApiErrorMessage(const QJsonValue& body);
// A reader's failure, worded by the body's own message when it has one.
template <class T>
Result<T> settlementRead(const QJsonObject& body, Result<T> read) {
    if (read.isOk())
        return read;
    const QString message = settlementApiErrorMessage(body);
    return ServerFailure(message.isEmpty() ? read.failure().message() : message);
}
// The body's "data" when it is an object; else an empty one.
QJsonObject settlementDataObject(const QJsonObject& body);
Result<QList<SettlementPeriod>> readSettlementPeriodsReply(const ApiResponse& reply);
Result<SettlementPeriod> readCurrentSettlementPeriodReply(const ApiResponse& reply);
Result<SettlementHaltResult> readSettlementHaltReply(const ApiResponse& reply);
Result<SettlementBhavcopyReadiness> readSettlementReadinessReply(const ApiResponse& reply);
Result<SettlementAsyncRun> readSettlementRunAsyncReply(const ApiResponse& reply);
Result<SettlementAsyncRun> readSettlementRunStatusReply(const ApiResponse& reply);
Result<SettlementPeriodOpenResult> readSettlementPeriodOpenReply(const ApiResponse& reply);
// The exchanges the wizard offers out of the exchange list: active, not deleted, not binary,
// named, by sequence; a failed list fails with its message or "Failed to load exchanges.".
Result<QList<SettlementExchangeOption>>
settlementExchangeOptionsFrom(const ApiParser<exchange_settings::ExchangeSettingsListResponse>& listed);

} // namespace brakenvale
