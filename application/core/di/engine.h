#pragma once

#include "core/di/service_registry.h"

#include <QObject>
#include <QString>

namespace brakenvale {

// One per window engine: the main window and every chart or binary-trading window run their
// own. Owns the engine's service registry and the per-engine flags; nothing that belongs to an
// engine is a global. Lives on the engine's UI thread.
class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QString name = QStringLiteral("main"), QObject* parent = nullptr);
    ~Engine() override;

    const QString& name() const { return m_name; }
    ServiceRegistry& registry() { return m_registry; }

    // Set by the entry point before anything else runs when the engine was launched with
    // chart-window arguments; what only the main window does is skipped when it is set.
    bool isChartWindowEngine() const { return m_isChartWindowEngine; }
    void setChartWindowEngine(bool value) { m_isChartWindowEngine = value; }

private:
    QString m_name;
    bool m_isChartWindowEngine = false;
    ServiceRegistry m_registry;
};

} // namespace brakenvale
