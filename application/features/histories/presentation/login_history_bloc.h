#pragma once

#include "core/errors/result.h"
#include "core/network/device_identity.h"
#include "core/state/cubit.h"
#include "features/histories/domain/login_history_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

enum class SessionTab { loginHistory, activeSessions };

// What the login history view shows apart from its two tables (which the screen kit holds): the
// tab on show, the sessions total of the chip and the logouts under way.
struct LoginHistoryState {
    SessionTab selectedTab = SessionTab::loginHistory;
    int activeSessionsTotal = 0;
    bool loggingOutAll = false;
    std::optional<QString> loggingOutSessionId{};
    bool operator==(const LoginHistoryState&) const = default;
};

// The calls the holder makes.
struct LoginHistoryServices {
    std::function<QCoro::Task<Result<bool>>(qint64 sessionId)> logoutSession{};
    std::function<QCoro::Task<Result<bool>>(QList<qint64> sessionIds)> logoutSessions{};
    // Whether a listed session is this one's own sign-in (the token's claims, read unverified
    // for this decision only; the server's mark first).
    std::function<bool(const QString& sessionId, const std::optional<AuthSessionRecord>& session)> isCurrent{};
};

// The login history view's state holder: the tab, and the logouts of one session or all of
// them. Every result lands on the state current when it arrives, so a tab chosen while a logout
// ran stays chosen; a second press while a logout of the same kind runs does nothing.
class LoginHistoryBloc final : public Cubit<LoginHistoryState> {
    Q_OBJECT
public:
    explicit LoginHistoryBloc(LoginHistoryServices services, QObject* parent = nullptr);

    void switchTab(SessionTab tab);
    void setActiveSessionsTotal(int total);

    // Logs out the session `id` (its row among `sessions`, if any). An id that is not a whole
    // number is refused with "Invalid session id." and nothing is sent.
    QCoro::Task<void> logoutSession(QString id, QList<ActiveSessionEntry> sessions);
    // Logs out every session of `sessions` whose id is a whole number (nothing when none is).
    QCoro::Task<void> logoutAll(QList<ActiveSessionEntry> sessions);

Q_SIGNALS:
    // "Session logged out."; `current`: it was this session (the view then signs out);
    // `earlier`: the answer was the server's to an earlier press, given again, so that press
    // logged it out.
    void sessionLoggedOut(const QString& id, bool current, bool earlier);
    // "All sessions logged out."; the ids that were sent.
    void allSessionsLoggedOut(const QStringList& ids, bool current, bool earlier);
    void failed(const QString& message);

private:
    LoginHistoryServices m_services;
};

// Whether a session id reads as a whole number, and the number.
std::optional<qint64> loginSessionNumber(const QString& id);

} // namespace brakenvale
