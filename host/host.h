#pragma once

#include <functional>

#include "core/di/engine.h"
#include "core/platform/process_control.h"
#include "core/platform/sound_sink.h"
#include "host/channels/chart_window_channel.h"
#include "host/channels/relauncher.h"
#include "host/channels/trade_sound_channel.h"
#include "host/main_window.h"
#include "host/platform/host_platform.h"
#include "host/window_hub.h"

#include <QIcon>
#include <QObject>

#include <chrono>
#include <memory>

namespace brakenvale::host {

struct HostDependencies {
    HostPlatform platform;
    std::unique_ptr<ProcessControl> process;
    std::unique_ptr<SoundSink> sound;
    SoundFolders soundFolders;
    std::chrono::milliseconds relaunchDelay = std::chrono::seconds(1);
};

// The program: the main engine and its window, the window hub for the further windows, and
// the per-engine registration of plug-ins and native channels. One per process.
class Host : public QObject {
    Q_OBJECT
public:
    static constexpr const char* companyName = "Brakenvale";

    explicit Host(HostDependencies dependencies, QObject* parent = nullptr);
    ~Host() override;

    // Creates the main window and registers the main engine's plug-ins and channels; false when
    // the window could not be created.
    bool createMainWindow();

    Engine& mainEngine() { return *m_mainEngine; }
    MainWindow* mainWindow() { return m_mainWindow.get(); }
    WindowHub& windows() { return m_windows; }

private:
    void onWindowEngineCreated(WindowController& controller);

    HostDependencies m_deps;
    std::unique_ptr<Engine> m_mainEngine;
    std::shared_ptr<PlatformMessenger> m_mainMessenger;
    std::unique_ptr<MainWindow> m_mainWindow;
    WindowHub m_windows;
    ChartWindowChannels m_chartWindows;
    Relauncher m_relauncher;
};

// Runs the program: process set-up, application identity, the one-instance check, the main
// window, the event loop. `startApplications` runs once the main window exists and before it
// is shown; it installs the application in the engines (the main one and every later
// window's). `dataFolder` gives the folder whose stores the program uses (asked once the
// application's identity is set; the platform's application-data folder when empty): while
// one instance runs on it, a second start brings that instance's window to the front and
// ends with 0. Returns 0 when the main window closed, 1 when it could not be created.
int runHost(int argc, char** argv, std::function<void(Host& host, const QString& programDir)> startApplications = {},
            std::function<QString()> dataFolder = {});

// The program's window icon: resources/brakenvale.svg as drawn at the four sizes a window manager
// is handed for a scalable icon, read from the executable's resources.
QIcon programIcon();

// Brings the window to the front: restored when minimised, shown when hidden, raised and
// activated (the desktop may only flash it, as it does with every request to take focus).
void bringToFront(QWidget& window);

} // namespace brakenvale::host
