#pragma once

#include "core/errors/result.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_setting.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale::surveillance {

// The readers of the surveillance replies, apart from their requests. The body must be an object
// (else the format error of a body that is not one), and status 200 with "success" true is a
// success; the failure sentence is the reply's "message" when given and not blank, else
// `fallback`.
Result<QJsonObject> surveillanceEnvelope(int status, const QJsonValue& body, const QString& fallback);

// A page of alerts: the "data" object, `missing` (a FormatException) when there is none.
Result<SurveillanceAlertPage> alertPageFromReply(int status, const QJsonValue& body, const QString& fallback,
                                                 const QString& missing);
// The investigated alert: "data"."alert", which must be the alert asked for (`alertId`): a reply
// naming another alert would put its record in the place of the one saved.
Result<SurveillanceAlert> investigatedAlertFromReply(int status, const QJsonValue& body, qint64 alertId);
// How many alerts a mark-read changed: "data"."updatedCount", `count` when not given.
Result<qint64> alertsMarkedReadFromReply(int status, const QJsonValue& body, const QString& fallback, qint64 count);

// The settings of one type: the "data" object read as a settings list.
Result<SurveillanceSettingList> settingsFromReply(int status, const QJsonValue& body, const QString& type);
// How many settings a save or delete changed: the whole number "data".<key>, `count` when not
// given.
Result<qint64> settingsChangedFromReply(int status, const QJsonValue& body, const QString& fallback, const char* key,
                                        qint64 count);
// An import's outcome: its message, "Import completed." without one.
Result<QString> settingsImportedFromReply(int status, const QJsonValue& body);

} // namespace brakenvale::surveillance
