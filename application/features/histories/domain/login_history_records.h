#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One past sign-in of a user.
struct LoginHistoryEntry {
    QString id{};
    int index = 0; // 1-based position in the whole history
    QDateTime loginTime{};
    std::optional<QDateTime> logoutTime{};
    QString userName{};
    QString userType{};
    QString ipAddress{};
    QString deviceId{};
    QString device{};
    QString deviceInfo{};
    QString status{};
    QString city{};

    // The device type trimmed and upper-cased, else the device description trimmed.
    QString deviceLabel() const;
    // One element of a page's "records"; `index` is its place in the whole history.
    static LoginHistoryEntry fromApiRecord(const QJsonObject& record, int index);
    bool operator==(const LoginHistoryEntry&) const = default;
};

struct LoginHistoryPageData {
    QList<LoginHistoryEntry> records{};
    int pageNumber = 1;
    int pageSize = 20;
    int totalRecordCount = 0;
    bool hasNextPage = false;

    // The reply's root; a failure when its "data" is not an object. Records are numbered
    // pageSize × (pageNumber − 1) + position + 1, where elements that are not objects are skipped
    // but keep their position.
    static Result<LoginHistoryPageData> fromApiRoot(const QJsonObject& root);
    bool operator==(const LoginHistoryPageData&) const = default;
};

// The total a paged history shows once `heldRows` rows are held after reading a page of
// `pageRows` rows: the rows held, or the server's total when it is larger, more pages follow and
// the page read was not short. The login history and the rejection log share it.
int historyPageShownTotal(int heldRows, int pageRows, int pageSize, bool hasNextPage, int serverTotal);

// One live sign-in session.
struct ActiveSessionEntry {
    QString id{};
    QDateTime createdAt{};
    std::optional<QDateTime> expiresAt{};
    QString userName{};
    QString role{};
    QString ipAddress{};
    QString deviceId{};
    QString deviceType{};
    QString deviceInfo{};
    QString location{};
    bool current = false; // the server marks it as the caller's own

    QString deviceLabel() const;
    static ActiveSessionEntry fromJson(const QJsonObject& map);
    bool operator==(const ActiveSessionEntry&) const = default;
};

struct ActiveSessionsData {
    QList<ActiveSessionEntry> sessions{};
    int total = 0;

    // Never fails: a reply without a "data" object has no sessions.
    static ActiveSessionsData fromApiRoot(const QJsonObject& root);
    bool operator==(const ActiveSessionsData&) const = default;
};

} // namespace brakenvale
