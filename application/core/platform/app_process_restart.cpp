/*
 * Ends the session, then asks the host over a method channel to restart or end the process. After
 * a successful "restart" the end is left to the host, whereas exitCompletely() ends the process
 * here whatever the answer.
 */
#include "core/platform/app_process_restart.h"

#include "core/platform/method_channel.h"
#include "core/platform/platform_logging.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/process_control.h"
#include "core/socket/socket_bootstrap.h"
#include "core/utils/with_timeout.h"

namespace brakenvale {

QCoro::Task<> AppProcessRestart::prepare() {
    if (!m_deps.socketBootstrap)
        co_return;
    // Keeps the bootstrap alive for as long as this coroutine is suspended.
    std::shared_ptr<SocketBootstrap> bootstrap = m_deps.socketBootstrap;
    auto ended = co_await withTimeout(bootstrap->onLogout(), m_deps.teardownLimit);
    // A time-out is only logged, so a hanging teardown cannot hold up the restart or exit.
    if (ended.timedOut())
        logPlatformWarning(QStringLiteral("AppProcessRestart: socket teardown before restart failed: timed out"));
}

QCoro::Task<> AppProcessRestart::restart() {
    co_await prepare();
    // Asked after the teardown, so the session is already closed when the update path takes over.
    // Without both functions the host's restart is used.
    if (m_deps.updateReady && m_deps.updateReady() && m_deps.restartAndApply) {
        co_await m_deps.restartAndApply();
        co_return;
    }
    MethodChannel channel(m_deps.messenger, native_channels::appRestart());
    MethodResult answer = co_await channel.invokeMethod(QStringLiteral("restart"));
    if (answer.isSuccess())
        co_return;
    if (answer.isNotImplemented())
        logPlatformWarning(QStringLiteral("AppProcessRestart: restart plugin missing"));
    else
        logPlatformWarning(QStringLiteral("AppProcessRestart failed: ") + answer.errorMessage());
    // Reached only when the host did not accept the restart: the program ends without being
    // relaunched.
    m_deps.process.exitProcess(0);
}

QCoro::Task<> AppProcessRestart::exitCompletely() {
    co_await prepare();
    MethodChannel channel(m_deps.messenger, native_channels::appRestart());
    MethodResult answer = co_await channel.invokeMethod(QStringLiteral("exit"));
    if (answer.isNotImplemented())
        logPlatformWarning(QStringLiteral("AppProcessRestart: exit plugin missing - ending the process directly"));
    else if (answer.isError())
        logPlatformWarning(QStringLiteral("AppProcessRestart exit failed: ") + answer.errorMessage());
    m_deps.process.exitProcess(0);
}

} // namespace brakenvale
