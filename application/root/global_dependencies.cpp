/*
 * Brings one engine into service in a fixed order: environment file and production lock, then
 * storage, then the service registry, then the main window. It is a coroutine holding the engine
 * by reference, so each suspension is followed by a check of `guard`; an engine destroyed
 * meanwhile ends the run quietly, without an error.
 */
#include "root/global_dependencies.h"

#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/utils/env_file.h"
#include "root/desktop_window.h"
#include "root/startup_logging.h"

#include <QCoroTimer>
#include <QTimer>

namespace brakenvale {

QCoro::Task<> yieldToUi() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

QCoro::Task<> configureGlobalDependencies(Engine& engine, GlobalDependencyInputs inputs,
                                          GlobalDependencyOptions options) {
    QPointer<Engine> guard(&engine);
    std::shared_ptr<ApiEnvironmentState> environment = engine.registry().get<ApiEnvironmentState>();
    if (!environment->isEnvLoaded()) {
        Result<EnvFile> env = EnvFile::load(inputs.envFilePath);
        if (env.isOk())
            environment->setEnvFile(env.value());
        else
            logStartup(QStringLiteral("Loading the environment file failed; defaults stay in force: ") +
                       env.failure().message());
    }
    // Runs whether the file was loaded now, earlier or not at all, and before the log line and the
    // storage step, so both come after the lock.
    environment->lockToProdIfNeeded();
    co_await yieldToUi();
    if (!guard)
        co_return;
    logStartup(QStringLiteral("API environment: %1 → %2")
                   .arg(apiEnvironmentName(environment->current()), environment->url()));

    co_await initializeStorage(engine, inputs.storage, options.allowDestructiveHiveRecovery);
    if (!guard)
        co_return;
    co_await yieldToUi();
    if (!guard)
        co_return;

    // An empty `registerServices` throws std::bad_function_call here, which reaches the awaiting
    // caller.
    co_await inputs.registerServices(engine);
    if (!guard)
        co_return;

    if (options.configureDesktopWindow && !engine.isChartWindowEngine() && inputs.window) {
        // After this turn, so that the first view is in place before the window moves.
        QPointer<QWidget> window = inputs.window;
        // The window is also the timer's context, so a window destroyed first cancels the call.
        QTimer::singleShot(0, window, [window] {
            if (window)
                configureDesktopWindow(*window);
        });
    }
    logStartup(QStringLiteral("Desktop Dependencies Injected successfully"));
}

} // namespace brakenvale
