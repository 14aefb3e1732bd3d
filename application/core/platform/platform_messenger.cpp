/*
 * Keeps one engine's table of channel handlers and routes calls through it. The caller's callback
 * is wrapped in a reply before the lookup, so a missing handler and an installed one answer by the
 * same path.
 */
#include "core/platform/platform_messenger.h"

#include "core/platform/platform_logging.h"
#include "core/utils/soft_assert.h"

namespace brakenvale {

PlatformMessenger::PlatformMessenger(QObject* parent) : QObject(parent) {}

PlatformMessenger::~PlatformMessenger() = default;

void PlatformMessenger::setMethodHandler(const QString& channel, MethodHandler handler) {
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool PlatformMessenger::hasMethodHandler(const QString& channel) const { return m_handlers.contains(channel); }

QStringList PlatformMessenger::channels() const { return m_handlers.keys(); }

void PlatformMessenger::send(const QString& channel, const MethodCall& call, MethodReply::Deliver deliver) {
    MethodReply reply(QPointer<PlatformMessenger>(this), std::move(deliver));
    const auto found = m_handlers.constFind(channel);
    if (found == m_handlers.constEnd()) {
        qCDebug(lcPlatform) << "No handler for" << channel << "in this engine";
        reply.notImplemented();
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const MethodHandler handler = found.value();
    // The reply is moved into the handler, which may answer at once or keep it for later; nothing
    // here waits for the answer.
    handler(call, std::move(reply));
}

PluginRegistrar PlatformMessenger::registrarFor(const QString& pluginName) {
    BV_SOFT_ASSERT(!m_plugins.contains(pluginName), "a plug-in was registered twice into one engine");
    // A repeated name still gets a registrar but is listed only once.
    if (!m_plugins.contains(pluginName))
        m_plugins.append(pluginName);
    return PluginRegistrar(*this, pluginName);
}

} // namespace brakenvale
