#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One kind of setting whose changes the server recorded for a profile.
struct ProfileActivityCategory {
    QString key{};
    QString activityName{}; // "Fresh Limit SL" for the fresh-order category
    qint64 profileId = 0;
    QString createdBy{};
    std::optional<QDateTime> createdOn{};
    QString updatedBy{};
    std::optional<QDateTime> updatedOn{};

    // The key, else the activity name: a category's identity in the report table.
    QString id() const { return key.isEmpty() ? activityName : key; }
    static ProfileActivityCategory fromJson(const QJsonObject& json);
    bool operator==(const ProfileActivityCategory&) const = default;
};

// One recorded change of a profile's setting: every value is the wire value as trimmed text.
struct ProfileActivityChange {
    QString id{};
    QString category{};
    QString exchange{};
    QString fieldName{};
    QString oldValue, newValue;
    QString oldDetails, newDetails;
    QString oldLeverage, newLeverage;
    QString oldTurnoverLotWise, newTurnoverLotWise;
    QString oldLotWise, newLotWise;
    QString oldTurnoverWise, newTurnoverWise;
    QString oldGroup, newGroup;
    QString oldIntMarginAmt, newIntMarginAmt;
    QString oldIntMarginPct, newIntMarginPct;
    QString oldCfMarginAmt, newCfMarginAmt;
    QString oldCfMarginPct, newCfMarginPct;
    QString updatedBy{};
    QString updatedOnText{}; // the local pipe format of `updatedOn`, else the raw "updated_on"
    std::optional<QDateTime> updatedOn{};

    static ProfileActivityChange fromJson(const QJsonObject& json);
    // "exchange", "exchange_name", "exch", "entity_key" in this order, each without a trailing
    // "/ symbol: ..." part; the first that is not empty.
    static QString resolveExchange(const QJsonObject& json);
    bool operator==(const ProfileActivityChange&) const = default;
};

struct ProfileActivityChangePage {
    QList<ProfileActivityChange> records{};
    qint64 totalRecordCount = 0;
    bool hasNextPage = false;
    int pageNumber = 1;
    int pageSize = 100;

    // From a reply's root object ("data" inside it).
    static ProfileActivityChangePage fromApiRoot(const QJsonObject& root);
    bool operator==(const ProfileActivityChangePage&) const = default;
};

} // namespace brakenvale
