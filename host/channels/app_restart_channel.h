#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/process_control.h"
#include "host/channels/relauncher.h"

namespace brakenvale::host {

// "com.brakenvale/app_restart", main engine only: "exit" ends the process with code 0,
// "restart" relaunches the program and ends this instance; both answer before they act.
void registerAppRestartChannel(PlatformMessenger& messenger, ProcessControl& process, Relauncher& relauncher);

} // namespace brakenvale::host
