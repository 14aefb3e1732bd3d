#pragma once

#include "features/surveillance/domain/surveillance_alert.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace brakenvale::surveillance {

// One alert as the surveillance stream pushes it. Two live alerts are the same value when their
// id, de-duplication key, type, message and read flag are; the rest is not compared.
struct LiveSurveillanceAlert {
    qint64 id = 0;
    QString alertType{};
    QString message{};
    QString exchange{};
    QString symbolTitle{};
    QString script{};
    QString dedupKey{};
    QDateTime createdAt{};
    bool isRead = false;
    QList<SurveillanceClient> clients{}; // their ids cut toward zero, as the alert's own id is

    // Reads the "data" object of a "surveillance_alert" message; `now` stamps an alert without a
    // readable "createdAt". An alert without an id but with a "dedupKey" gets a positive id
    // from a fixed hash of the key, the same in every run.
    static LiveSurveillanceAlert fromWsData(const QJsonObject& data, const QDateTime& now);

    QString displayTitle() const;
    // The symbol title trimmed, else the script trimmed, else empty.
    QString displaySymbol() const;

    bool operator==(const LiveSurveillanceAlert& other) const {
        return id == other.id && dedupKey == other.dedupKey && alertType == other.alertType &&
               message == other.message && isRead == other.isRead;
    }
};

// The 64-bit FNV-1a hash of the key's UTF-8 bytes, made positive (1 when it comes out 0).
qint64 surveillanceDedupId(const QString& dedupKey);

} // namespace brakenvale::surveillance
