#pragma once

#include "core/export/table_export_service.h"
#include "core/widgets/desktop/screens/list_screen.h"
#include "features/histories/domain/login_history_records.h"
#include "features/histories/presentation/login_history_bloc.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace brakenvale {

class AppTabBar;

class CustomOutlinedActionButton;
class BookFilterOptions;
class LoginHistoryReads;

struct LoginHistoryPageContext {
    LoginHistoryReads* source = nullptr;
    LoginHistoryServices services{};
    bool isClient = false;
    bool isAdministrator = false;
    // The page form exports the history; the dialog has no export.
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr; // the shared user filter's list (none: no list)
    // The profile of a user name chosen in the user filter (none: the server's default scope).
    std::function<std::optional<qint64>(const QString& userName)> profileOf{};
    // Ends this session (its own session was logged out).
    std::function<void()> signOut{};
};

// The login history view of the "/login-history" page and of the client's "Login History"
// dialog: the tabs "Login History" (pages of 50 past sign-ins) and "Active Sessions" (the live
// sessions, each with its logout, and "Logout All" after a confirmation), over the user chosen
// in the shared user filter.
class LoginHistoryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    explicit LoginHistoryPage(LoginHistoryPageContext context, QWidget* parent = nullptr);
    ~LoginHistoryPage() override;

    ListScreen<LoginHistoryEntry>* history() const { return m_history; }
    ListScreen<ActiveSessionEntry>* sessions() const { return m_sessions; }
    LoginHistoryBloc* bloc() const { return m_bloc; }
    QCoro::Task<ScreenExportOutcome> exportHistory(TableExportService::Format format);

    // "Active Sessions", with " (N)" from one session on.
    static QString sessionsChipText(int total);

private:
    void showTab(SessionTab tab);
    void stateChanged();
    void confirmLogoutAll();
    QList<ActiveSessionEntry> heldSessions() const;
    void sessionLoggedOut(const QString& id, bool current, bool earlier);
    void allSessionsLoggedOut(const QStringList& ids, bool current, bool earlier);

    LoginHistoryPageContext m_context;
    LoginHistoryBloc* m_bloc = nullptr;
    AppTabBar* m_tabs = nullptr;
    CustomOutlinedActionButton* m_logoutAll = nullptr;
    QStackedWidget* m_stack = nullptr;
    ListScreen<LoginHistoryEntry>* m_history = nullptr;
    ListScreen<ActiveSessionEntry>* m_sessions = nullptr;
    bool m_sessionsRead = false;
    // The user last applied on either tab (empty: the signed-in user's own scope): the sessions
    // are read for them, as the history was.
    QString m_appliedUser;
};

// Opens the "Login History" dialog (720 × 520, no export) over `context`.
void showLoginHistoryDialog(QWidget* context, LoginHistoryPageContext pageContext);

} // namespace brakenvale
