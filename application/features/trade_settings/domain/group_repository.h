#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale::trade_settings {

// One symbol group of an exchange, as the exchange's group list gives it. Ids are texts as the
// server wrote them.
struct Group {
    QString id;
    QString exchangeId;
    QString exchange;  // the exchange name the list was asked for
    QString groupName; // "name", else "group_name"
    QString count;     // the list's size (its "meta" total when given), at least two digits
    bool isDefault = false;
    bool isHidden = false;
    bool operator==(const Group&) const = default;
};

// The one reader of an exchange's symbol groups.
class GroupRepository {
public:
    static constexpr int kExchangeGroupLimit = 100;

    virtual ~GroupRepository() = default;
    // The first `kExchangeGroupLimit` groups of the exchange (an empty search, no cursor); any
    // failure, an id that is no number included, reads "Server error occurred".
    virtual QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName) = 0;
};

} // namespace brakenvale::trade_settings

namespace brakenvale {

using trade_settings::GroupRepository;

} // namespace brakenvale
