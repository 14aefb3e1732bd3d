#pragma once

#include "core/di/engine.h"
#include "core/platform/platform_messenger.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace brakenvale::host {

// One window of the process and its engine: the window's id, its launch arguments (JSON text;
// empty for the main window), the engine with its messenger, and the view the engine draws
// into. The view is set once the window exists; until then the window counts as not
// attached. Lives on the UI thread.
class WindowController : public QObject {
    Q_OBJECT
public:
    WindowController(qint64 id, QString arguments, Engine& engine, PlatformMessenger& messenger,
                     QObject* parent = nullptr);

    qint64 id() const { return m_id; }
    const QString& arguments() const { return m_arguments; }
    Engine& engine() const { return m_engine; }
    PlatformMessenger& messenger() const { return m_messenger; }

    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }

    // The engine's handler of calls from other engines; none until the application installs it.
    const MethodHandler& callHandler() const { return m_callHandler; }
    void setCallHandler(MethodHandler handler) { m_callHandler = std::move(handler); }

private:
    qint64 m_id;
    QString m_arguments;
    Engine& m_engine;
    PlatformMessenger& m_messenger;
    QPointer<QWidget> m_view;
    MethodHandler m_callHandler;
};

// The multi-window facility, one per process: creates the chart and binary-trading windows,
// each with an engine of its own, lists them and closes them. The main window joins it under
// id 0. The host installs the window-created callback, which runs for every new window after
// its engine exists and before its view has a window; the engine entry, when set, then starts
// the application in the new engine.
class WindowHub : public QObject {
    Q_OBJECT
public:
    using WindowCallback = std::function<void(WindowController&)>;

    explicit WindowHub(QObject* parent = nullptr);
    ~WindowHub() override;

    void setWindowCreatedCallback(WindowCallback callback) { m_windowCreated = std::move(callback); }
    void setEngineEntry(WindowCallback entry) { m_engineEntry = std::move(entry); }

    // The main window's engine and view, under id 0; the hub does not own them.
    WindowController& addMainWindow(Engine& engine, PlatformMessenger& messenger, QWidget& view);

    // A new top-level window with its own engine (a chart-window engine), hidden until its
    // application shows it. Returns its controller.
    WindowController& createWindow(const QJsonObject& arguments);
    WindowController& createWindowFromText(const QString& arguments);

    QList<qint64> windowIds() const;
    WindowController* controller(qint64 id) const;
    WindowController* controllerFor(const Engine& engine) const;

    // Destroys the window and its engine; false for an unknown id or the main window.
    bool closeWindow(qint64 id);

    // Shows (restored, raised, activated) or hides the top-level window of `id`; false when
    // there is no such window or it has no view yet.
    bool showWindow(qint64 id);
    bool hideWindow(qint64 id);

    // Calls `call.method` in the engine of window `target`, from the event loop: the handler
    // never runs inside this call, and `answer` is called later, from the event loop as well,
    // as long as `context` lives. A target without a handler (or an unknown one) answers the
    // error "CHANNEL_UNREGISTERED".
    void invoke(qint64 target, MethodCall call, QObject* context, std::function<void(const MethodResult&)> answer);

    // Every engine's messenger is registered in its engine's registry under this type.
    static std::shared_ptr<PlatformMessenger> installMessenger(Engine& engine);

Q_SIGNALS:
    void windowCreated(qint64 id);
    void windowClosed(qint64 id);

private:
    struct Entry {
        std::unique_ptr<Engine> engine;
        std::unique_ptr<WindowController> controller;
        std::unique_ptr<QWidget> window;
    };

    WindowCallback m_windowCreated;
    WindowCallback m_engineEntry;
    std::unique_ptr<WindowController> m_main;
    std::map<qint64, Entry> m_windows;
    qint64 m_nextId = 1;
};

} // namespace brakenvale::host
