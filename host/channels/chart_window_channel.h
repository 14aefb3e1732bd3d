#pragma once

#include "host/platform/host_platform.h"
#include "host/window_hub.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace brakenvale::host {

// What the chart-window channel keeps for one chart or binary-trading engine.
struct ChartWindowState {
    QPointer<WindowController> controller;
    QPointer<QWidget> rootWindow; // the window the host's frame rules are installed on
    int minimumWidth = 720;       // logical pixels
    int minimumHeight = 480;
    int attachTries = 0;
    bool attached = false;
    bool closedForLogout = false;
};

// "corvantis/chart_window", in chart and binary-trading engines only, and the frame rules the
// host installs on such a window: a dark title bar, the state's minimum size, and a close
// button that hides the window instead of destroying it, so that only the application decides
// when a chart window goes away. Never acts on the main window. One per process: it keeps the
// states of every chart engine still alive and one attach timer for windows that do not exist
// yet when their engine is registered. Lives on the UI thread.
class ChartWindowChannels : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds attachInterval{50};
    static constexpr int maxAttachTries = 20;

    explicit ChartWindowChannels(WindowChrome& chrome, std::chrono::milliseconds interval = attachInterval,
                                 QObject* parent = nullptr);
    ~ChartWindowChannels() override;

    void registerChannel(WindowController& controller);

    bool attachTimerRunning() const { return m_attachTimer.isActive(); }

private:
    class Frame;

    void handle(const std::shared_ptr<ChartWindowState>& state, const MethodCall& call, MethodReply& reply);
    void attach(const std::shared_ptr<ChartWindowState>& state);
    void onAttachTick();
    void hideChartWindow(QWidget* window);

    WindowChrome& m_chrome;
    std::vector<std::weak_ptr<ChartWindowState>> m_states;
    QTimer m_attachTimer;
};

} // namespace brakenvale::host
