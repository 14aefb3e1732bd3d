/*
 * Holds the value side of the user hierarchy: changed copies of a user, the label texts for
 * dialogs and tree rows, and the deep comparison of trees. Both label builders put shares through
 * formatSharePct, so a share reads the same in either place. GetUserHierarchy adds no logic of its
 * own and hands the search to the repository.
 */
#include "features/hierarchy/domain/user_hierarchy.h"

#include "core/utils/user_roles.h"

#include <QLocale>

#include <cmath>

namespace brakenvale {

User User::withPlPercent(double value) const {
    User out = *this;
    out.plPercent = value;
    return out;
}

User User::withStatus(QString value) const {
    User out = *this;
    out.status = std::move(value);
    return out;
}

QString User::detailsHeaderLabelWith(const std::optional<QString>& nameOverride,
                                     std::optional<double> shareOverride) const {
    const QString login = userName.trimmed();
    const QString other = nameOverride ? nameOverride->trimmed() : name.trimmed();
    QString label = login;
    if (!other.isEmpty()) {
        if (login.isEmpty())
            label = other;
        else if (login.compare(other, Qt::CaseInsensitive) != 0)
            label = login + QStringLiteral(" (") + other + QLatin1Char(')');
    }
    if (!isMaster())
        return label;
    const QString share = UserHierarchyNode::formatSharePct(shareOverride.value_or(plPercent));
    // The share goes inside a closing bracket when there is one: "m1 (Meera)" becomes "m1 (Meera -
    // 25%)", plain "m1" becomes "m1 - 25%". The test looks at the text, so a login that itself
    // ends in brackets is treated the same way.
    if (label.contains(QLatin1Char('(')) && label.endsWith(QLatin1Char(')')))
        return label.left(label.size() - 1) + QStringLiteral(" - ") + share + QStringLiteral("%)");
    return label + QStringLiteral(" - ") + share + QLatin1Char('%');
}

bool UserHierarchyNode::operator==(const UserHierarchyNode& other) const {
    // The sizes are compared first because the pointer test and the index loop below both rely on
    // equal lengths. The expanded flag counts too, so opening a row makes two trees differ.
    if (user != other.user || isExpanded != other.isExpanded || plSharePct != other.plSharePct ||
        upperPlSharePct != other.upperPlSharePct || brokerageSharePct != other.brokerageSharePct ||
        children.size() != other.children.size())
        return false;
    // Shared lists (an untouched subtree) are equal without a walk.
    if (children.constData() == other.children.constData())
        return true;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children.at(i) == other.children.at(i)))
            return false;
    return true;
}

bool UserHierarchyTreeResult::operator==(const UserHierarchyTreeResult& other) const {
    if (counts != other.counts || roots.size() != other.roots.size())
        return false;
    if (roots.constData() == other.roots.constData())
        return true;
    for (qsizetype i = 0; i < roots.size(); ++i)
        if (!(roots.at(i) == other.roots.at(i)))
            return false;
    return true;
}

QString UserHierarchyNode::formatSharePct(double value) {
    // The bound lies just below 2^53, where doubles still hold each whole number exactly and the
    // cast to qint64 cannot overflow. So 25.0 gives "25"; 12.5, larger values, infinities and NaN
    // take the general form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString UserHierarchyNode::rowLabel(bool isSessionUser) const {
    const QString type = user.type.trimmed();
    const QString login = user.userName.trimmed();
    const QString person = user.name.trimmed();
    // The share is the node's plSharePct, whereas the details header uses the user's plPercent.
    const QString share = formatSharePct(plSharePct) + QLatin1Char('%');
    const QString identity =
        login.isEmpty() ? person : QString(QStringLiteral("(") + login + QStringLiteral(") - ") + person);
    QString label;
    if (!type.isEmpty() && UserRoles::displayTypeFromApiRole(type) == u"Master") {
        if (!person.isEmpty())
            label = type + QLatin1Char(' ') + identity + QStringLiteral(" - ") + share;
        else
            label = type + QStringLiteral(" (") + login + QStringLiteral(" - ") + share + QLatin1Char(')');
    } else if (!type.isEmpty()) {
        label = type + QStringLiteral(" - ") + (person.isEmpty() ? login : person);
    } else {
        label = person.isEmpty() ? login : identity;
    }
    if (isSessionUser)
        label += QStringLiteral(" (You)");
    return label;
}

QCoro::Task<Result<UserHierarchyTreeResult>> GetUserHierarchy::operator()(GetUserHierarchyParams params) {
    // No coroutine runs here: the repository's task is returned as it is. That holds because
    // getUserHierarchyTree takes its strings by value and params ends with this call.
    return m_repository->getUserHierarchyTree(params.searchQuery, params.status);
}

} // namespace brakenvale
