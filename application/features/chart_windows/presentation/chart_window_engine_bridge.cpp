#include "features/chart_windows/presentation/chart_window_engine_bridge.h"

#include "features/chart_windows/domain/chart_windows_logging.h"
#include "features/chart_windows/presentation/chart_window_host.h"

#include <QCoroTimer>

namespace brakenvale {

ChartWindowEngineBridge::ChartWindowEngineBridge(ChartWindowHost& host, ChartEngineSessionEndSteps steps,
                                                 QObject* parent)
    : QObject(parent), m_host(&host), m_steps(std::move(steps)) {}

ChartWindowEngineBridge::~ChartWindowEngineBridge() = default;

void ChartWindowEngineBridge::handleCall(const MethodCall& call, MethodReply reply) {
    if (call.method == QLatin1String("window_session_end"))
        auto running = endSession(std::move(reply));
    else if (call.method == QLatin1String("window_close"))
        auto running = closeOnly(std::move(reply));
    else if (call.method == QLatin1String("window_focus"))
        auto running = focus(std::move(reply));
    else
        reply.success();
}

QCoro::Task<> ChartWindowEngineBridge::endSession(MethodReply reply) {
    co_await endSessionAndClose();
    reply.success();
}

QCoro::Task<> ChartWindowEngineBridge::closeOnly(MethodReply reply) {
    QPointer<ChartWindowHost> host = m_host;
    if (host)
        co_await host->close(false);
    reply.success();
}

QCoro::Task<> ChartWindowEngineBridge::focus(MethodReply reply) {
    QPointer<ChartWindowHost> host = m_host;
    if (!host || host->ended()) {
        reply.error(QStringLiteral("SESSION_ENDED"), QStringLiteral("Chart window session ended"));
        co_return;
    }
    const bool shown = co_await host->show();
    if (!shown) {
        reply.error(QStringLiteral("SHOW_FAILED"), QStringLiteral("Chart window is closed"));
        co_return;
    }
    reply.success();
    // Once more after the frame, unless the session ended meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (host && !host->ended())
        co_await host->show();
}

QCoro::Task<> ChartWindowEngineBridge::endSessionAndClose() {
    QPointer<ChartWindowEngineBridge> self(this);
    QPointer<ChartWindowHost> host = m_host;
    const ChartEngineSessionEndSteps steps = m_steps;
    if (host)
        host->markEnded();
    if (steps.closeContent)
        steps.closeContent();
    if (steps.cancelScheduledRefresh)
        steps.cancelScheduledRefresh();
    if (steps.clearSession)
        co_await steps.clearSession();
    if (steps.socketLogout) {
        std::optional<QString> failed = co_await steps.socketLogout();
        if (failed)
            chartWindowWarn(QStringLiteral("Chart engine socket logout failed: ") + *failed);
    }
    if (steps.ordersStreamLogout) {
        std::optional<QString> failed = co_await steps.ordersStreamLogout();
        if (failed)
            chartWindowWarn(QStringLiteral("Chart engine orders stream logout failed: ") + *failed);
    }
    if (host)
        co_await host->close(true);
}

} // namespace brakenvale
