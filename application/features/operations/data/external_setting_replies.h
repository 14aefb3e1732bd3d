#pragma once

#include "core/errors/result.h"
#include "features/operations/domain/external_setting_records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale::operations {

// The trade SL/limit page with how many raw records it held (non-object ones counted).
struct ExternalSettingPageRead {
    ExternalSettingData data{};
    int rawRecordCount = 0;
};

// The readers of the "/admin/external-settings" replies, apart from their requests. A reply
// counts only with status 200, a JSON object and "success" exactly true; a 4xx refusal gives
// "Exception: <message>" where it says why, another status "Exception: <statusText> (<status>).",
// a body that is no object a FormatException, and a refusal its "message" (or `refusedText`).
Result<QJsonObject> externalSettingEnvelope(int status, const QJsonValue& body, const QString& statusText,
                                            const QString& refusedText);
// The VPN restriction of a read or an update: its "data" object, `missing` when it has none.
Result<ExternalSettingVpn> vpnFromExternalSettingReply(const Result<QJsonObject>& envelope, const QString& missing);
// The spot-index selection: the objects of "data".
Result<QList<SpotIndexEntry>> spotIndexFromExternalSettingReply(const Result<QJsonObject>& envelope);
// A trade SL/limit page: the rows of "data"."records"; a record whose "interval_time" cannot be
// read refuses the page (a row shown with a wrong interval would be saved back wrong).
Result<ExternalSettingPageRead> tradeLimitsFromExternalSettingReply(const Result<QJsonObject>& envelope);

} // namespace brakenvale::operations
