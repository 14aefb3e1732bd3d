#pragma once

#include "core/platform/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace brakenvale {

class ChartWindowHost;

// What a window engine's session end runs besides closing its window, each step bounded by its
// owner; a step that fails gives its failure text (logged, and the next step runs).
struct ChartEngineSessionEndSteps {
    // First: the window's content goes while the session's services it holds are still there.
    std::function<void()> closeContent;
    std::function<void()> cancelScheduledRefresh;
    std::function<QCoro::Task<>()> clearSession;
    std::function<QCoro::Task<std::optional<QString>>()> socketLogout;
    // None when the engine has no account stream.
    std::function<QCoro::Task<std::optional<QString>>()> ordersStreamLogout;
};

// Answers the calls the main engine makes into a window engine: "window_session_end",
// "window_close" and "window_focus". Calls arrive from the event loop, one at a time. One per
// window engine; lives on the UI thread.
class ChartWindowEngineBridge : public QObject {
    Q_OBJECT
public:
    ChartWindowEngineBridge(ChartWindowHost& host, ChartEngineSessionEndSteps steps, QObject* parent = nullptr);
    ~ChartWindowEngineBridge() override;

    void handleCall(const MethodCall& call, MethodReply reply);
    QCoro::Task<> endSessionAndClose();

private:
    QCoro::Task<> focus(MethodReply reply);
    QCoro::Task<> endSession(MethodReply reply);
    QCoro::Task<> closeOnly(MethodReply reply);

    QPointer<ChartWindowHost> m_host;
    ChartEngineSessionEndSteps m_steps;
};

} // namespace brakenvale
