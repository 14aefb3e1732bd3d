#include "host/window_hub.h"

#include "host/host_logging.h"
#include "host/sub_window.h"

#include <QJsonDocument>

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
    return *m_main;
}

WindowController& WindowHub::createWindow(const QJsonObject& arguments) {
    const qint64 id = m_nextId++;
    Entry sub;
    sub.engine = std::make_unique<Engine>(QStringLiteral("window-%1").arg(id));
    sub.engine->setChartWindowEngine(true);
    auto messenger = installMessenger(*sub.engine);
    const QString text = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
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

} // namespace brakenvale::host
