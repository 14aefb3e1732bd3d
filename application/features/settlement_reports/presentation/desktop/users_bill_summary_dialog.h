#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {

class AppDropdown;
class CommonDialog;
class TableBottomPaginationLoader;
class UsersBillSummaryBloc;
class ViewDataTable;
class ViewRecordCount;
class ViewResetButtons;
class ViewUserFilterCubit;
class ViewUsernameFilterDropdown;
struct UsersBillSummaryEntity;

struct UsersBillSummaryServices {
    std::function<std::shared_ptr<UsersBillSummaryBloc>()> newBloc{};
    // A user filter of the dialog's own (its choice never reaches other screens).
    std::function<std::shared_ptr<ViewUserFilterCubit>()> newUserFilter{};
    // The signed-in role ("Client" hides the username choice).
    std::function<QString()> role{};
};

// "User's Bill Summary": a closed period's bills page by page with their totals, for all users
// or one client. The username choice is disabled while the list loads, so a choice always
// reaches the state holder.
class UsersBillSummaryContent : public QWidget {
    Q_OBJECT
public:
    explicit UsersBillSummaryContent(UsersBillSummaryServices services, QWidget* parent = nullptr);
    ~UsersBillSummaryContent() override;

    static CommonDialog* show(QWidget* context, UsersBillSummaryServices services);
    static QString netText(const UsersBillSummaryEntity& e);

    UsersBillSummaryBloc* bloc() const { return m_bloc.get(); }
    ViewDataTable* table() const { return m_table; }
    ViewUsernameFilterDropdown* username() const { return m_username; }
    // The footer's texts over the rows loaded so far.
    QHash<QString, QString> footerValues() const;

private:
    void render();

    std::shared_ptr<UsersBillSummaryBloc> m_bloc;
    std::shared_ptr<ViewUserFilterCubit> m_users;
    AppDropdown* m_period = nullptr;
    ViewUsernameFilterDropdown* m_username = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_skeleton = nullptr;
    ViewDataTable* m_table = nullptr;
    TableBottomPaginationLoader* m_paging = nullptr;
    quint64 m_generation = 0;
    qsizetype m_shownCount = 0;
    qint64 m_shownFirstKey = -1;
    // The choice that held the keyboard when a load began, while the content holds it for it.
    QPointer<QWidget> m_keyboardBack;
};

} // namespace brakenvale
