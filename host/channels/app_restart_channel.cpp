/*
 * Answers the restart channel's two requests, ending the process directly or through the
 * relauncher, and turns other methods away.
 */
#include "host/channels/app_restart_channel.h"

#include "core/platform/platform_plugins.h"
#include "host/host_logging.h"

#include <QPointer>

namespace brakenvale::host {

void registerAppRestartChannel(PlatformMessenger& messenger, ProcessControl& process, Relauncher& relauncher) {
    // The pointer becomes null if the relauncher is destroyed first, and a restart then only ends
    // the process. The process control is held by plain reference and must outlive the handler.
    QPointer<Relauncher> relaunch(&relauncher);
    messenger.setMethodHandler(native_channels::appRestart(), [&process, relaunch](const MethodCall& call, MethodReply reply) {
        if (call.method == QLatin1String("exit")) {
            reply.success();
            // The reply goes out first, since nothing can be answered after the exit.
            qCInfo(lcHost) << "Exit requested";
            process.exitProcess(0);
        } else if (call.method == QLatin1String("restart")) {
            reply.success();
            qCInfo(lcHost) << "Restart requested";
            if (relaunch)
                relaunch->relaunch();
            else
                process.exitProcess(0);
        } else {
            reply.notImplemented();
        }
    });
}

} // namespace brakenvale::host
