#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One position of the script position tracking report: when it was first opened, the user,
// the symbol, the side, the opening average price and the days it has been held.
struct UserScriptPositionTracking {
    QString id{};
    QString positionDate{};   // "dd/MM/yy hh:mm AM", the text sent when it is no time, else empty
    QDateTime positionTime{}; // the time shown, for sorting (invalid when none)
    QString userName{};
    QString symbol{};
    QString symbolTitle{};
    QString position{};
    double openAPrice = 0;
    qint64 days = 0;
    QString profileId{};
    std::optional<qint64> exchangeId{}; // 1 or more
    QString exchange{};
    std::optional<qint64> symbolId{}; // 1 or more

    // The trimmed title when not empty, else the trimmed symbol.
    QString symbolLabel() const;
    // The row key: the position id, else the profile, symbol and date.
    QString key() const;
    // `utcOffsetSeconds`: the local clock's offset, read once per page (no local-time lookup per
    // row).
    static UserScriptPositionTracking fromApiJson(const QJsonObject& map, int utcOffsetSeconds);
    bool operator==(const UserScriptPositionTracking&) const = default;
};

struct UserScriptPositionTrackingPage {
    QList<UserScriptPositionTracking> records{};
    qint64 totalRecordCount = 0;
    qint64 pageNumber = 1;
    qint64 pageSize = 90;
    bool hasNextPage = false;
    bool operator==(const UserScriptPositionTrackingPage&) const = default;
};

// What one page is asked for: ids above 0 narrow the request, names without an id are matched
// on the rows (the exchange on `exchange`, the symbol on `symbol`, ignoring case).
struct ScriptPositionQuery {
    std::optional<qint64> profileId{};
    QString exchange{};
    std::optional<qint64> exchangeId{};
    QString symbol{};
    std::optional<qint64> symbolId{};
    bool operator==(const ScriptPositionQuery&) const = default;
};

class ScriptPositionTrackingRules {
public:
    static constexpr int kPageSize = 90;
    // "success" exactly true reads the page ("data" not an object: an empty page); else the
    // server's message or "Failed to fetch script position tracking.".
    static Result<UserScriptPositionTrackingPage> readReply(const QJsonValue& body);
    // The page's rows kept by the query's names; the server's totals and flag stay.
    static UserScriptPositionTrackingPage filtered(UserScriptPositionTrackingPage page,
                                                   const ScriptPositionQuery& query);
};

} // namespace brakenvale
