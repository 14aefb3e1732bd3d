#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::trade_settings {

// One group inside an overview row.
struct GroupSubgroup {
    QString id{};
    QString name{};
    bool isDefault = false;
    bool isHidden = false;
    QString updatedOn{}; // display text
    QString updatedBy{}; // display name
    QString createdBy{}; // display name
    bool operator==(const GroupSubgroup&) const = default;
};

// One row of the group overview (one per exchange) or of an exchange's group list. Ids are
// texts as the server wrote them.
struct Group {
    QString id{}; // overview row: the exchange id; group row: the group id
    QString exchangeId{};
    QString exchange{};  // the exchange name
    QString groupName{}; // group row: its name; overview row: every group's name, " | " between
    QString count{};     // a count, at least two digits ("07")
    QString updatedOn{}; // display text
    QString updatedBy{}; // display name
    QString createdBy{}; // display name
    bool isDefault = false;
    bool isHidden = false;
    std::optional<QList<GroupSubgroup>> groups{}; // overview row with groups only
    bool operator==(const Group&) const = default;
};

// One symbol of a group with its four limits.
struct GroupSymbol {
    QString id{};
    QString exchangeId{}; // the exchange the symbols were asked for
    QString groupId{};    // the group the symbols were asked for
    QString symbolName{};
    QString symbolTitle{};
    QString type = QStringLiteral("QUANTITY");
    qint64 quantityMax = 0;
    qint64 lotMax = 0;
    qint64 breakQuantity = 0;
    qint64 breakUpLot = 0;
    qint64 lotSize = 0;
    QString updatedOn{};
    QString updatedBy{};
    bool operator==(const GroupSymbol&) const = default;
};

} // namespace brakenvale::trade_settings
