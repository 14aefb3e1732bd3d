#pragma once

#include "core/network/session_end.h"
#include "core/network/session_value_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcAuthHandler)

namespace brakenvale {

// Ends the session exactly once when the server says it is no longer valid (a 401 that a
// refresh cannot cure, a 410, an expired refresh token), however many requests fail at the same
// moment, and keeps error toasts quiet meanwhile. One per engine, on its UI thread.
//
// The guard is the pair of flags, set before the first wait: of any number of overlapping
// calls exactly one passes. A chart-window engine never ends the main window's session.
class AuthHandler : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds kToastSuppressionWindow{4000};

    // `store` may be null (no key-value store registered). `cancelScheduledRefresh` stops the
    // token refresh timer.
    AuthHandler(SessionValueStore* store, SessionEndHandover& handover, bool isChartWindowEngine,
                Clock clock = {}, QObject* parent = nullptr);

    void setCancelScheduledRefresh(std::function<void()> cancel) { m_cancelScheduledRefresh = std::move(cancel); }

    // Session end with the reason "401 Unauthorized" / "410 Gone". Completes when the end is
    // done or handed over; nothing reaches the caller.
    QCoro::Task<> handleUnauthorized();
    QCoro::Task<> handleSessionGone();

    // The sign-out's first step: a session end runs and error toasts are hidden for 4 s.
    void beginSessionEnd();
    // The sign-out's last step (and the end of a handed-over session end): both flags cleared.
    void finishSessionEnd();
    // The reason a session end tells the person (why the server ended the session): its error
    // toast is shown through the quiet time that follows the end. Empty: none.
    void setSessionEndReason(const QString& reason) { m_sessionEndReason = reason.trimmed(); }

    bool sessionEndInProgress() const { return m_sessionEndInProgress; }
    bool logoutInProgress() const { return m_logoutInProgress; }
    // Either flag: no request refreshes the token or starts another session end.
    bool sessionEndRunning() const { return m_sessionEndInProgress || m_logoutInProgress; }
    std::optional<QDateTime> suppressErrorToastsUntil() const { return m_suppressErrorToastsUntil; }

    // Whether an error toast with this message must not be shown.
    bool shouldSuppressErrorToast(const QString& message) const;
    bool toneWouldBeSuppressedBySession(const QString& message) const { return shouldSuppressErrorToast(message); }

    // For a page whose permission the signed-in role lacks: after the next frame, while the
    // page is still open and no session end runs, a session holder signed in with the user's
    // data moves the page's navigator to "/market-watch" in place of the page.
    void scheduleMarketWatchIfLoggedInWithoutPermission(QObject* page);

private:
    QCoro::Task<> endSession(QString reason);
    QDateTime now() const;

    SessionValueStore* m_store;
    SessionEndHandover& m_handover;
    bool m_isChartWindowEngine;
    Clock m_clock;
    std::function<void()> m_cancelScheduledRefresh;
    bool m_sessionEndInProgress = false;
    bool m_logoutInProgress = false;
    std::optional<QDateTime> m_suppressErrorToastsUntil;
    QString m_sessionEndReason;
};

} // namespace brakenvale
