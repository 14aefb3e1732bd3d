/*
 * Formats a user's share percentages as ready-to-show rows and can write those rows out as JSON.
 * Both lists are built in the same order, upline, self, downline, and the JSON arrays keep it.
 * Rows carry finished text, so nothing can be calculated from them afterwards.
 */
#include "features/user_details/data/user_sharing_details_mapper.h"

#include "core/utils/user_roles.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/user_details.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// The one place where the percent sign is added, so that both lists read alike.
QString sharingPct(double value) {
    return UserHierarchyNode::formatSharePct(value) + QLatin1Char('%');
}

QJsonArray sharingRowsJson(const QList<UserSharingInfoModel>& rows) {
    QJsonArray out;
    for (const UserSharingInfoModel& row : rows)
        out.append(row.toJson());
    return out;
}

} // namespace

QJsonObject UserSharingInfoModel::toJson() const {
    return {{QStringLiteral("person"), person}, {QStringLiteral("share"), share}};
}

QJsonObject UserSharingDetailsModel::toJson() const {
    return {{QStringLiteral("plSharing"), sharingRowsJson(plSharing)},
            {QStringLiteral("brokerageSharing"), sharingRowsJson(brokerageSharing)}};
}

UserSharingDetailsModel UserSharingDetailsMapper::fromProfitLossSharing(const std::optional<QString>& parentRole,
                                                                        const UserDetailsProfitLossSharing& sharing) {
    // A missing role is looked up as empty text, so one test below covers both an absent role and
    // one without a display name.
    QString upline = UserRoles::displayTypeFromApiRole(parentRole.value_or(QString()));
    if (upline.isEmpty())
        upline = QStringLiteral("Upline");
    const QString self = QStringLiteral("Self");
    const QString downline = QStringLiteral("Downline");
    UserSharingDetailsModel out;
    // With 60 for the upline and 25 for the user, the rows read "60%", "25%" and "15%". The
    // downline figure comes from the sharing section's own method and is not stored.
    out.plSharing = {{upline, sharingPct(sharing.upperPlSharePct)},
                     {self, sharingPct(sharing.plSharePct)},
                     {downline, sharingPct(sharing.downlinePlSharePct())}};
    out.brokerageSharing = {{upline, sharingPct(sharing.upperBrokerageSharePct)},
                            {self, sharingPct(sharing.brokerageSharePct)},
                            {downline, sharingPct(sharing.downlineBrokerageSharePct())}};
    return out;
}

} // namespace brakenvale
