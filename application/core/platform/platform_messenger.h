#pragma once

#include "core/platform/method_channel.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace brakenvale {

class PlatformMessenger;

// What one platform plug-in receives when the host registers it into an engine: its own name
// and the engine's messenger, on which it installs the handlers of its channels.
class PluginRegistrar {
public:
    PluginRegistrar(PlatformMessenger& messenger, QString pluginName)
        : m_messenger(&messenger), m_pluginName(std::move(pluginName)) {}

    PlatformMessenger& messenger() const { return *m_messenger; }
    const QString& pluginName() const { return m_pluginName; }

private:
    PlatformMessenger* m_messenger;
    QString m_pluginName;
};

// One per engine: the native channels the host answers for that engine and the platform
// plug-ins registered into it. Calls on a channel without a handler answer "not implemented",
// which is how an engine experiences a plug-in it was not given. Lives on the UI thread, which
// runs every handler; answers may come from other threads (see MethodReply).
class PlatformMessenger : public QObject {
    Q_OBJECT
public:
    explicit PlatformMessenger(QObject* parent = nullptr);
    ~PlatformMessenger() override;

    // Installs (or, with an empty handler, removes) the handler of a channel; a second
    // installation replaces the first.
    void setMethodHandler(const QString& channel, MethodHandler handler);
    bool hasMethodHandler(const QString& channel) const;
    QStringList channels() const;

    // Delivers a call to the channel's handler; `deliver` receives the one answer on this
    // object's thread, or never when this messenger is destroyed first.
    void send(const QString& channel, const MethodCall& call, MethodReply::Deliver deliver);

    // Records the plug-in as registered into this engine and hands out its registrar (one
    // name, one registration: asking twice for a name is a programmer error).
    PluginRegistrar registrarFor(const QString& pluginName);
    bool hasPlugin(const QString& pluginName) const { return m_plugins.contains(pluginName); }
    // Registration order.
    const QStringList& plugins() const { return m_plugins; }

private:
    QHash<QString, MethodHandler> m_handlers;
    QStringList m_plugins;
};

} // namespace brakenvale
