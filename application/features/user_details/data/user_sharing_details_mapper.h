#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

struct UserDetailsProfitLossSharing;

// One row of a sharing list: who takes the share and the share as shown ("25%").
struct UserSharingInfoModel {
    QString person{};
    QString share{};
    QJsonObject toJson() const;
    bool operator==(const UserSharingInfoModel&) const = default;
};

// How a user's profit and loss, and its brokerage, split between upline, user and downline.
struct UserSharingDetailsModel {
    QList<UserSharingInfoModel> plSharing{};
    QList<UserSharingInfoModel> brokerageSharing{};
    QJsonObject toJson() const;
    bool operator==(const UserSharingDetailsModel&) const = default;
};

// Turns a user's profit/loss sharing section into the sharing tab's two lists: the upline (named
// by the parent's role, "Upline" when it has none), "Self" and "Downline". The downline share is
// what is left of 100 and is shown as it is, negative too.
struct UserSharingDetailsMapper {
    static UserSharingDetailsModel fromProfitLossSharing(const std::optional<QString>& parentRole,
                                                         const UserDetailsProfitLossSharing& sharing);
};

} // namespace brakenvale
