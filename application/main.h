#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class Engine;
class PlatformMessenger;
class ProcessControl;
class SecureStorage;

// What the host gives the application when it starts it in an engine.
struct ApplicationWindow {
    Engine& engine;
    PlatformMessenger& messenger;
    // The top-level window, and the area inside it that the application fills.
    QPointer<QWidget> window{};
    QPointer<QWidget> pageArea{};
    // The launch arguments (JSON text; empty for the main window).
    QString arguments{};
    // Closes every chart and binary-trading window (not awaited).
    std::function<void()> closeSubWindows;
    // The process's credential store, shared by every engine.
    std::shared_ptr<SecureStorage> secureStorage{};
    // The folder of ".env" (the executable's folder).
    QString programFolder{};
};

// The application's entry in one engine: network settings, the environment file, production
// as the environment, then the start-up screen and, after its first frame, the global
// configuration and the root view at "/". A failed start shows "App failed to start." with
// the error and keeps the process up.
void startApplication(ApplicationWindow window);

} // namespace brakenvale
