#include "core/network/auth_handler.h"

#include "core/network/toast_suppression.h"

#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAuthHandler, "auth")

namespace brakenvale {

namespace {

// Outside the coroutines: the logging macros name the function, which GCC 12 cannot do there.
void logInfo(const QString& text) { qCInfo(lcAuthHandler).noquote() << text; }
void logWarning(const QString& text) { qCWarning(lcAuthHandler).noquote() << text; }

} // namespace

AuthHandler::AuthHandler(SessionValueStore* store, SessionEndHandover& handover, bool isChartWindowEngine,
                         Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_handover(handover), m_isChartWindowEngine(isChartWindowEngine),
      m_clock(std::move(clock)) {}

QDateTime AuthHandler::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QCoro::Task<> AuthHandler::handleUnauthorized() { return endSession(QStringLiteral("401 Unauthorized")); }

QCoro::Task<> AuthHandler::handleSessionGone() { return endSession(QStringLiteral("410 Gone")); }

void AuthHandler::beginSessionEnd() {
    m_sessionEndInProgress = true;
    m_sessionEndReason.clear();
    m_suppressErrorToastsUntil = now().addMSecs(kToastSuppressionWindow.count());
}

void AuthHandler::finishSessionEnd() {
    m_sessionEndInProgress = false;
    m_logoutInProgress = false;
}

QCoro::Task<> AuthHandler::endSession(QString reason) {
    if (m_isChartWindowEngine) {
        logInfo(QStringLiteral("Chart engine ") + reason + QStringLiteral(" — leaving main session intact"));
        co_return;
    }
    if (sessionEndRunning()) {
        logInfo(QStringLiteral("⚠️ Logout already in progress, skipping..."));
        co_return;
    }
    if (!m_store || !sessionFlagIsTrue(m_store->read(SessionKeys::isLoggedIn))) {
        logInfo(QStringLiteral("⚠️ Already logged out — ignoring ") + reason);
        co_return;
    }
    m_sessionEndInProgress = true;
    m_logoutInProgress = true;

    QPointer<AuthHandler> self(this);
    bool handedOver = false;
    try {
        logInfo(QStringLiteral("🔒 ") + reason + QStringLiteral(" detected - Logging out user"));
        if (m_cancelScheduledRefresh)
            m_cancelScheduledRefresh();
        if (m_handover.handOverToSessionHolder()) {
            handedOver = true;
            co_return;
        }
        co_await m_handover.clearSessionCaches();
        if (!self)
            co_return;
        QHash<QString, QString> signedOut;
        signedOut.insert(SessionKeys::isLoggedIn, QStringLiteral("false"));
        co_await m_store->write(std::move(signedOut));
        if (!self)
            co_return;
        logInfo(QStringLiteral("✅ User data cleared successfully"));
        m_handover.clearChartWindowSessionStamp();
        m_handover.closeAllChartWindowsOnSessionEnd();
        m_handover.navigateToSignIn();
        logInfo(QStringLiteral("✅ Redirected to login screen"));
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("❌ Error during logout: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        logWarning(QStringLiteral("❌ Error during logout: unknown error"));
    }
    if (self && !handedOver)
        finishSessionEnd();
}

void AuthHandler::scheduleMarketWatchIfLoggedInWithoutPermission(QObject* page) {
    if (!page)
        return;
    // The page is the timer's context: a page closed before the next frame cancels the redirect.
    QPointer<AuthHandler> self(this);
    QPointer<QObject> pageGuard(page);
    QTimer::singleShot(0, page, [self, pageGuard] {
        if (!self || !pageGuard || self->sessionEndRunning())
            return;
        if (!self->m_handover.sessionHolderHasSignedInUser())
            return;
        self->m_handover.replacePageRouteWithMarketWatch(pageGuard.data());
    });
}

bool AuthHandler::shouldSuppressErrorToast(const QString& message) const {
    if (!m_sessionEndReason.isEmpty() && !m_sessionEndInProgress && message.trimmed() == m_sessionEndReason)
        return false;
    if (m_sessionEndInProgress)
        return true;
    if (m_suppressErrorToastsUntil && now() < *m_suppressErrorToastsUntil)
        return true;
    if (message.trimmed().isEmpty())
        return false;
    if (m_store && !sessionFlagIsTrue(m_store->read(SessionKeys::isLoggedIn)))
        return isSessionNoise(message);
    return false;
}

} // namespace brakenvale
