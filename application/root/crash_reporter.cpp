/*
 * Uses the presence of a connection string as the switch for logging start-up failures; without
 * one, starting and capturing do nothing.
 */
#include "root/crash_reporter.h"

#include "core/network/api_environment_state.h"
#include "root/startup_logging.h"

namespace brakenvale {

std::optional<QString> CrashReporter::sentryDsn(const ApiEnvironmentState& environment) {
    if (!environment.isEnvLoaded())
        return std::nullopt;
    // Trimming first makes a value of only spaces count as absent.
    const QString dsn = environment.readEnv(QLatin1String(kDsnKey)).trimmed();
    if (dsn.isEmpty())
        return std::nullopt;
    return dsn;
}

void CrashReporter::start(bool isSecondaryEngine) {
    if (!isEnabled() || m_started)
        return;
    m_started = true;
    // The connection string is a credential of the reporting service: never logged.
    logStartup(QStringLiteral("Crash reporting on (no reporting client on this platform: events are logged only%1)")
                   .arg(isSecondaryEngine ? QStringLiteral(", no session tracking") : QString()));
}

void CrashReporter::setEnvironmentTag(const QString& tag) { m_environmentTag = tag; }

void CrashReporter::captureStartupFailure(const QString& error, const QString& context) {
    // Capturing does not depend on start having run, only on the connection string.
    if (!isEnabled())
        return;
    // The multi-argument form substitutes in one pass, so a "%1" inside the error text stays as it
    // is.
    logStartupWarning(QStringLiteral("Crash report (%1, environment %2): %3")
                          .arg(context, m_environmentTag.isEmpty() ? QStringLiteral("unknown") : m_environmentTag, error));
}

} // namespace brakenvale
