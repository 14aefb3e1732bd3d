#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/domain/user_group_settings.h"
#include "features/user_details/presentation/user_group_settings_bloc.h"
#include "features/user_details/presentation/user_sharing_bloc.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace brakenvale {

class ViewDataTable;

// The Group Settings tab: the allowed groups of the user's allowed exchanges, each with a
// VIEW that asks the dialog to open the group's Quantity Settings tab.
class UserGroupSettingsTab final : public QWidget {
    Q_OBJECT
public:
    UserGroupSettingsTab(std::shared_ptr<UserGroupSettingsBloc> bloc, const User& user,
                         std::function<void(const UserGroupSettingsSelection&)> onView, QWidget* parent = nullptr);
    ~UserGroupSettingsTab() override;

    ViewDataTable* table() const { return m_table; }

private:
    void render();

    std::shared_ptr<UserGroupSettingsBloc> m_bloc;
    std::function<void(const UserGroupSettingsSelection&)> m_onView;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
    ViewDataTable* m_table = nullptr;
    quint64 m_generation = 0;
};

// The weight of a share in the sharing bar: the text without "%", read as a number and
// rounded half away from zero; 0 when it does not read.
int userSharePercentWeight(const QString& share);

// One segment of a sharing bar: whom it stands for and its weight (1..100).
struct UserShareSegment {
    QString person{};
    int weight = 0;
    bool operator==(const UserShareSegment&) const = default;
};

// The segments of a bar, in list order: "remaining" entries and those below 1 drop out.
QList<UserShareSegment> userShareSegments(const QList<UserSharingInfo>& entries);

// The Sharing Details tab: how the user's profit and loss and brokerage split between the
// upline, the user and the downline, as two cards with a proportional bar each.
class UserSharingDetailsTab final : public QWidget {
    Q_OBJECT
public:
    UserSharingDetailsTab(std::shared_ptr<UserSharingBloc> bloc, const User& user, QWidget* parent = nullptr);
    ~UserSharingDetailsTab() override;

private:
    void render();
    QWidget* card(const QString& title, const QString& subtitle, const QList<UserSharingInfo>& entries);

    std::shared_ptr<UserSharingBloc> m_bloc;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
};

} // namespace brakenvale
