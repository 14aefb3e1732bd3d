#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brakenvale {

// The user who created or last changed a trading server.
struct ServerUserSnapshot {
    QString email{};
    QString firstName{};
    qint64 id = 0;
    QString lastName{};
    QString username{};

    static Result<ServerUserSnapshot> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

// One trading server of the sign-in pickers.
struct ServerData {
    QString createdAt{};
    ServerUserSnapshot createdBy{};
    qint64 id = 0;
    bool isDeleted = false;
    QString logo{};
    QString serverName{};
    QString status{};
    QString updatedAt{};
    ServerUserSnapshot updatedBy{};

    static Result<ServerData> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

struct ServerPagedData {
    qint64 pageNumber = 0;
    qint64 pageSize = 0;
    qint64 totalRecordCount = 0;
    QList<ServerData> records{};

    static Result<ServerPagedData> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

// The server-list reply. Several shapes of it are accepted: the reply is first rewritten into
// one canonical shape (normalizeServerListPayload) and that is then read strictly; whatever
// still breaks the rules fails the read with the first field of the wrong kind, and no partial
// list is produced.
struct ServerResponse {
    bool success = false;
    QString message{};
    ServerPagedData data{};

    // An object, or JSON text of one.
    static Result<ServerResponse> read(const QJsonValue& payload);
    static Result<ServerResponse> fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
};

// A new, canonical copy of a server-list reply; the input is left as it is.
QJsonObject normalizeServerListPayload(const QJsonObject& map);

} // namespace brakenvale
