#pragma once

#include "features/trade_settings/domain/group_records.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace brakenvale::trade_settings {

// The readers of the group records. They fall back to defaults for any missing or odd value,
// except a present "is_default" or "is_hidden" that is not a JSON boolean, or an overview
// "groups" that is not a list: such a record is unreadable (none), and so is its whole reply.
struct GroupModel {
    static std::optional<Group> fromOverviewExchangeItem(const QJsonObject& item);
    // `count` is the reply's padded count, the same for every row.
    static std::optional<Group> fromExchangeGroupApi(const QJsonObject& record, const QString& exchangeName,
                                                     const QString& count);
    // The display texts as they stand, snake_case keys; `groups` is not written.
    static QJsonObject toJson(const Group& group);

    // "3" gives "03"; longer counts stay.
    static QString paddedCount(qint64 count);
    // first and last name, else the user name; empty for anything but an object.
    static QString userName(const QJsonValue& user);
    // Empty for none; an ISO time as local "dd/MM/yy | hh:mm:ss AM"; other text as received.
    static QString timeText(const QJsonValue& value);
};

struct GroupSymbolModel {
    static GroupSymbol fromApiMap(const QJsonObject& record, const QString& exchangeId, const QString& groupId);
    // An integer as it is, a real number rounded half away from zero, a text parsed as a
    // decimal integer; 0 otherwise ("15.0" gives 0).
    static qint64 wholeNumber(const QJsonValue& value);
};

} // namespace brakenvale::trade_settings
