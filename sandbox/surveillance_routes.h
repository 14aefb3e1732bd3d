#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The surveillance desk of one server: the alerts in the server's record form (newest last)
// and the settings per alert type.
class SurveillanceDesk : public QObject {
    Q_OBJECT
public:
    explicit SurveillanceDesk(QObject* parent = nullptr);

    QList<QJsonObject> alerts;
    qint64 nextAlertId = 1;
    QList<QJsonObject> settings; // each with its "type"
    qint64 nextSettingId = 1;

    // Stores a new alert of `type` with two clients and one trade, and returns it.
    QJsonObject raise(const QString& type, const QString& exchange, const QString& symbol, const QString& message);
};

SurveillanceDesk* surveillanceDesk(SandboxServer& server);

// Sends one stream message to the surveillance sockets of the administrators who reach every
// user its alert names; how many got it.
int pushSurveillanceAlert(SandboxServer& server, const QJsonObject& message);

// Trade surveillance (every route answers 403 to a caller who is no administrator or super
// administrator, 401 without a caller; an administrator lists, marks and investigates only the
// alerts whose users it reaches, any other is "Alert not found."):
// - GET "/surveillance/modules/{code}" ("pageNumber", "pageSize" 100, "exchangeId", "symbolId",
//   "fromDate", "toDate" as yyyy-MM-dd of "createdAt"); the page under "data" with "records".
// - GET "/surveillance/alerts" (the inbox over every type, the same filters and "alertType",
//   empty dates meaning none); POST "/surveillance/alerts/{id}/investigate"
//   ({"investigateStatus", "investigateComment"}: {"alert"}), ".../{id}/read" and
//   "/surveillance/alerts/read-all" ({"updatedCount"}).
// - GET "/surveillance/settings/type/{type}" ("exchangeId", "symbolId"), POST
//   "/surveillance/settings" ({"settings": rows}: "upsertedCount"), DELETE ({"ids"}:
//   "deletedCount"), POST ".../type/{type}/import" (a multipart "file" part of CSV rows
//   "exchangeName,symbolName,<value columns>,isActive") and GET ".../type/{type}/sample.csv".
// - The stream "/ws/v1/surveillance" answers nothing but takes the client's pongs; the alerts of
//   the detector over the trading engine (sandbox/surveillance_detector.h) go out on it; test control
//   POST "/api/v1/test/surveillance/alerts?type=T&count=N[&form=text|typed|noid|dedup]" stores
//   N alerts and pushes each to the administrators' sockets (form: "event" by default,
//   "SURVEILLANCE_ALERT" under "type", an alert without id, one with only a "dedupKey").
void registerSurveillanceRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
