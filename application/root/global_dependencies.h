#pragma once

#include "root/storage_startup.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace brakenvale {

class Engine;

struct GlobalDependencyOptions {
    // Passed to the box store's opening.
    bool allowDestructiveHiveRecovery = true;
    // Whether the main window is configured (never in a chart-window engine).
    bool configureDesktopWindow = true;
};

// What the entry point hands to the global configuration.
struct GlobalDependencyInputs {
    // The environment file, read when the engine has none loaded yet.
    QString envFilePath{};
    StorageStartup storage{};
    // The window to size and show.
    QPointer<QWidget> window{};
    // The registry set-up; the application's own unless a test replaces it.
    std::function<QCoro::Task<>(Engine&)> registerServices;
};

// Brings an engine's storage and service registry into service: the environment file and its
// production lock, the local storage (never failing for storage reasons), the registry, and in
// the main engine the window. The engine's `ApiEnvironmentState` must be registered before.
// Completes when storage and the registry are ready; fails with whatever the registry set-up
// throws, which the caller shows as a failed start.
QCoro::Task<> configureGlobalDependencies(Engine& engine, GlobalDependencyInputs inputs,
                                          GlobalDependencyOptions options = {});

// Hands the UI thread back to its event loop once.
QCoro::Task<> yieldToUi();

} // namespace brakenvale
