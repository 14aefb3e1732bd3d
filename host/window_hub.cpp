#include "host/window_hub.h"

#include "host/host_logging.h"
#include "host/sub_window.h"
#include "host/window_facility.h"

#include <QJsonDocument>
#include <QTimer>

namespace brakenvale::host {

WindowController::WindowController(qint64 id, QString arguments, Engine& engine, PlatformMessenger& messenger,
                                   QObject* parent)
    : QObject(parent), m_id(id), m_arguments(std::move(arguments)), m_engine(engine), m_messenger(messenger) {}

WindowHub::WindowHub(QObject* parent) : QObject(parent) {}

// Windows go before their engines, so that no view outlives the engine it draws for.
WindowHub::~WindowHub() {
    for (auto& [id, sub] : m_windows) {
        sub.window.reset();
        sub.controller.reset();
        sub.engine.reset();
    }
}

std::shared_ptr<PlatformMessenger> WindowHub::installMessenger(Engine& engine) {
    auto messenger = std::make_shared<PlatformMessenger>();
    engine.registry().registerInstance<PlatformMessenger>(messenger);
    return messenger;
}

WindowController& WindowHub::addMainWindow(Engine& engine, PlatformMessenger& messenger, QWidget& view) {
    m_main = std::make_unique<WindowController>(0, QString(), engine, messenger);
    m_main->setView(&view);
    engine.registry().registerInstance<MultiWindow>(std::make_shared<HubWindowFacility>(*this, 0));
    return *m_main;
}

WindowController& WindowHub::createWindow(const QJsonObject& arguments) {
    return createWindowFromText(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
}

WindowController& WindowHub::createWindowFromText(const QString& text) {
    const qint64 id = m_nextId++;
    Entry sub;
    sub.engine = std::make_unique<Engine>(QStringLiteral("window-%1").arg(id));
    sub.engine->setChartWindowEngine(true);
    auto messenger = installMessenger(*sub.engine);
    sub.engine->registry().registerInstance<MultiWindow>(std::make_shared<HubWindowFacility>(*this, id));
    sub.controller = std::make_unique<WindowController>(id, text, *sub.engine, *messenger);
    WindowController& controller = *sub.controller;
    auto [slot, inserted] = m_windows.emplace(id, std::move(sub));
    Q_UNUSED(inserted);

    if (m_windowCreated)
        m_windowCreated(controller);
    auto window = std::make_unique<SubWindow>();
    controller.setView(window->pageArea());
    slot->second.window = std::move(window);
    qCInfo(lcHost) << "Window" << id << "created";
    if (m_engineEntry)
        m_engineEntry(controller);
    Q_EMIT windowCreated(id);
    return controller;
}

QList<qint64> WindowHub::windowIds() const {
    QList<qint64> ids;
    if (m_main)
        ids.append(0);
    for (const auto& [id, sub] : m_windows)
        ids.append(id);
    return ids;
}

WindowController* WindowHub::controller(qint64 id) const {
    if (id == 0)
        return m_main.get();
    const auto found = m_windows.find(id);
    return found == m_windows.end() ? nullptr : found->second.controller.get();
}

WindowController* WindowHub::controllerFor(const Engine& engine) const {
    if (m_main && &m_main->engine() == &engine)
        return m_main.get();
    for (const auto& [id, sub] : m_windows) {
        if (sub.engine.get() == &engine)
            return sub.controller.get();
    }
    return nullptr;
}

bool WindowHub::closeWindow(qint64 id) {
    const auto found = m_windows.find(id);
    if (found == m_windows.end())
        return false;
    Entry sub = std::move(found->second);
    m_windows.erase(found);
    sub.window.reset();
    sub.controller.reset();
    sub.engine.reset();
    qCInfo(lcHost) << "Window" << id << "closed";
    Q_EMIT windowClosed(id);
    return true;
}

namespace {

QWidget* topLevelOf(const WindowController* controller) {
    if (!controller || !controller->view())
        return nullptr;
    return controller->view()->window();
}

} // namespace

bool WindowHub::showWindow(qint64 id) {
    QWidget* window = topLevelOf(controller(id));
    if (!window)
        return false;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool WindowHub::hideWindow(qint64 id) {
    QWidget* window = topLevelOf(controller(id));
    if (!window)
        return false;
    window->hide();
    return true;
}

void WindowHub::invoke(qint64 target, MethodCall call, QObject* context,
                       std::function<void(const MethodResult&)> answer) {
    QPointer<QObject> caller(context);
    // The answer goes back through the event loop as well, so that a handler that answers at
    // once never runs the caller's continuation inside its own frame. It is given once: by the
    // handler, or with an error when the target's engine goes away before it answers.
    struct Once {
        bool given = false;
        QMetaObject::Connection gone;
    };
    auto once = std::make_shared<Once>();
    auto deliver = [caller, once, answer = std::move(answer)](const MethodResult& result) {
        if (once->given)
            return;
        once->given = true;
        QObject::disconnect(once->gone);
        QTimer::singleShot(0, caller.data(), [caller, answer, result] {
            if (caller && answer)
                answer(result);
        });
    };
    // Bound to the caller, not to the hub: a hub that goes first still lets the call end (as
    // "no handler"), so the caller's wait never outlives it.
    QPointer<WindowHub> self(this);
    QTimer::singleShot(0, context ? context : this, [self, target, call = std::move(call), deliver, once] {
        WindowController* controller = self ? self->controller(target) : nullptr;
        if (!controller || !controller->callHandler()) {
            deliver(MethodResult::error(QString::fromLatin1(MultiWindow::kUnregistered),
                                        QStringLiteral("No handler for calls in window %1").arg(target)));
            return;
        }
        once->gone = QObject::connect(&controller->messenger(), &QObject::destroyed, [deliver, target] {
            deliver(MethodResult::error(QString::fromLatin1(MultiWindow::kUnregistered),
                                        QStringLiteral("Window %1 closed before it answered").arg(target)));
        });
        // A copy: the handler may replace itself while it runs. The reply is bound to the
        // target's messenger; if that engine goes away mid-call, the call ends with an error.
        const MethodHandler handler = controller->callHandler();
        handler(call, MethodReply(QPointer<PlatformMessenger>(&controller->messenger()), deliver));
    });
}

} // namespace brakenvale::host
