#pragma once

#include "core/widgets/desktop/table/live_table_rows.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/user_directory/presentation/inactive_user_list_bloc.h"
#include "features/users/domain/user_writes.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brakenvale {

class BookFilterOptions;
class CardLoaderList;
class ScreenFilterBar;
class ViewDataTable;
class ViewRecordCount;

struct InactiveUserListPageContext {
    std::unique_ptr<InactiveUserListBloc> bloc{};
    // The shared "Username" list; none: the list stays empty.
    BookFilterOptions* filterOptions = nullptr;
    // A super administrator's, administrator's or master's session reads the admin list.
    bool useAdminEndpoint = false;
    UserDialogOpeners openers{};
    // The session's user writes: a user saved or created from whichever screen reads the list
    // again. None: the list changes only by its own toggles and filters.
    std::shared_ptr<const UserWrites> writes{};
};

// The "In-Active User" page: the users filter bar ("User Type", "Username", "Status"; no dates)
// over the users table, deactivated users at first; each row's switches lock or unlock and
// activate or deactivate the user (a spinner in place of the switch while it runs), its user
// name opens the details. A toggle changes one row of the table, never the whole list.
class InactiveUserListPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr char kUserTypeField[] = "userType";
    static constexpr char kStatusField[] = "userStatus";

    explicit InactiveUserListPage(InactiveUserListPageContext context, QWidget* parent = nullptr);
    ~InactiveUserListPage() override;

    InactiveUserListBloc& bloc() { return *m_bloc; }
    ScreenFilterBar* filterBar() const { return m_bar; }
    ViewDataTable* table() const { return m_table; }
    ViewRecordCount* recordCount() const { return m_count; }
    const LiveTableRows<User>* rows() const { return m_rows.get(); }
    // What the table area shows: "loader", "error", "table" or "empty".
    QString areaShown() const;
    QLabel* errorText() const { return m_errorText; }
    // The action messages shown so far, in order (each once).
    const QStringList& shownMessages() const { return m_shownMessages; }

    // The switch cells' taps, as the table reports them.
    void tapLock(const QString& userId);
    void tapStatus(const QString& userId);

    // The profile id View sends for the chosen user name: the shared filter's id of that name,
    // else of its lower-case form; none when neither is known.
    std::optional<qint64> resolvedProfileId(const QString& userName) const;

private:
    void render();
    void view();
    void reset();
    void reload();
    void showFreshTable(const InactiveUserListState& state);
    void patchTable(const InactiveUserListState& previous, const InactiveUserListState& state);
    // The next share of the users still to be taken into the table, and the turns that take them.
    std::vector<User> nextShare(qsizetype count);
    void fillOnNextTurn();
    void finishFill();
    void openDetails(const QString& userId);

    std::unique_ptr<InactiveUserListBloc> m_bloc;
    InactiveUserListPageContext m_context;
    ScreenFilterBar* m_bar = nullptr;
    ViewRecordCount* m_count = nullptr;
    QStackedWidget* m_area = nullptr;
    CardLoaderList* m_loader = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_tableBox = nullptr;
    ViewDataTable* m_table = nullptr;
    std::shared_ptr<LiveTableRows<User>> m_rows;
    quint64 m_generation = 0;
    // The users of the shown list not yet in the table (from `m_filled` on): a broker's list of
    // 50,000 is taken in a share per turn of the event loop.
    QList<User> m_unfilled;
    qsizetype m_filled = 0;
    InactiveUserListState m_previous;
    // What the switch cells read: the users with a request running.
    QSet<QString> m_lockBusy;
    QSet<QString> m_statusBusy;
    QStringList m_shownMessages;
};

} // namespace brakenvale
