#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale {

class PlatformMessenger;
class ProcessControl;
class SocketBootstrap;

// Restarting or ending the program through the host's "com.brakenvale/app_restart" channel.
// Every path ends the process with exit code 0: the host does it on "restart" (relaunching the
// program about a second later) and "exit"; when the channel is missing in this engine or
// fails, the process is ended here. Before either, the live session is ended, waiting at most
// `teardownLimit`.
class AppProcessRestart {
public:
    struct Dependencies {
        PlatformMessenger& messenger;
        ProcessControl& process;
        std::shared_ptr<SocketBootstrap> socketBootstrap = {};
        // While an update is ready, a restart installs it instead (the update path ends the
        // process); none: no update path.
        std::function<bool()> updateReady = {};
        std::function<QCoro::Task<>()> restartAndApply = {};
        std::chrono::milliseconds teardownLimit{1000};
    };

    explicit AppProcessRestart(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

    QCoro::Task<> restart();
    QCoro::Task<> exitCompletely();

private:
    QCoro::Task<> prepare();

    Dependencies m_deps;
};

} // namespace brakenvale
