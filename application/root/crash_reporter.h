#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

class ApiEnvironmentState;

// Crash reporting of one engine. No client for the reporting service is available on this
// platform, so the reporter only writes what it would send to the log. It is enabled exactly
// when the environment file is loaded and holds a non-blank "SENTRY_DSN"; personal data and
// session replay are always off. The environment tag is set once the saved environment is
// known.
class CrashReporter {
public:
    static constexpr auto kDsnKey = "SENTRY_DSN";

    // The trimmed connection string, or none when the file is not loaded or the value is blank.
    static std::optional<QString> sentryDsn(const ApiEnvironmentState& environment);

    explicit CrashReporter(std::optional<QString> dsn) : m_dsn(std::move(dsn)) {}

    bool isEnabled() const { return m_dsn.has_value(); }
    bool sendsPersonalData() const { return false; }
    bool recordsSessionReplay() const { return false; }

    // Starts reporting (only when enabled); a sub-window engine does no automatic session
    // tracking.
    void start(bool isSecondaryEngine);
    bool isStarted() const { return m_started; }
    void setEnvironmentTag(const QString& tag);
    const QString& environmentTag() const { return m_environmentTag; }

    // Reports an error that ended the start-up (only when enabled).
    void captureStartupFailure(const QString& error, const QString& context);

private:
    std::optional<QString> m_dsn;
    bool m_started = false;
    QString m_environmentTag;
};

} // namespace brakenvale
