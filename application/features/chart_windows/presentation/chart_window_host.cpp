#include "features/chart_windows/presentation/chart_window_host.h"

#include "core/platform/multi_window.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/with_timeout.h"
#include "features/chart_windows/domain/chart_windows_logging.h"

#include <QCoroTimer>
#include <QPointer>

namespace brakenvale {
namespace {

constexpr QLatin1StringView kNoWindow{"NO_WINDOW"};
constexpr QLatin1StringView kSessionEnded{"SESSION_ENDED"};

QString describe(const MethodResult& result) {
    if (result.isNotImplemented())
        return QStringLiteral("no handler for the chart window channel in this engine");
    return result.errorCode() + QStringLiteral(": ") + result.errorMessage();
}

QVariantMap sizeArguments(QSizeF size) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("width"), size.width());
    arguments.insert(QStringLiteral("height"), size.height());
    return arguments;
}

QCoro::Task<Result<qint64>> askOwnWindow(std::shared_ptr<MultiWindow> windows) {
    Result<qint64> id = co_await windows->ownWindowId();
    co_return id;
}

} // namespace

ChartWindowHost::ChartWindowHost(PlatformMessenger& messenger, std::shared_ptr<MultiWindow> windows, Timing timing,
                                 QObject* parent)
    : QObject(parent), m_messenger(messenger), m_windows(std::move(windows)), m_timing(timing) {}

ChartWindowHost::~ChartWindowHost() = default;

QCoro::Task<bool> ChartWindowHost::invokeUntilAttached(QString method, QVariantMap arguments) {
    QPointer<ChartWindowHost> self(this);
    MethodChannel channel(m_messenger, native_channels::chartWindow());
    for (int attempt = 1; attempt <= m_timing.attempts; ++attempt) {
        MethodResult result = co_await channel.invokeMethod(method, arguments);
        if (!self)
            co_return false;
        if (result.isSuccess()) {
            m_attached = true;
            co_return true;
        }
        if (result.isError() && result.errorCode() == kSessionEnded) {
            m_ended = true;
            co_return false;
        }
        const bool noWindow = result.isError() && result.errorCode() == kNoWindow;
        if (noWindow && m_attached)
            co_return false;
        if (!noWindow || attempt == m_timing.attempts) {
            chartWindowWarn(QStringLiteral("ChartWindowHost.") + method + QStringLiteral(" failed: ") +
                            describe(result));
            co_return false;
        }
        co_await QCoro::sleepFor(m_timing.retryInterval);
        if (!self)
            co_return false;
    }
    co_return false;
}

QCoro::Task<bool> ChartWindowHost::setTitle(QString title) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("title"), title);
    bool done = co_await invokeUntilAttached(QStringLiteral("setTitle"), arguments);
    co_return done;
}

QCoro::Task<bool> ChartWindowHost::setMinimumSize(QSizeF size) {
    bool done = co_await invokeUntilAttached(QStringLiteral("setMinimumSize"), sizeArguments(size));
    co_return done;
}

QCoro::Task<bool> ChartWindowHost::setSize(QSizeF size) {
    bool done = co_await invokeUntilAttached(QStringLiteral("setSize"), sizeArguments(size));
    co_return done;
}

QCoro::Task<bool> ChartWindowHost::center() {
    bool done = co_await invokeUntilAttached(QStringLiteral("center"), QVariantMap());
    co_return done;
}

QCoro::Task<std::optional<QString>> ChartWindowHost::throughFacility(bool showIt) {
    if (!m_windows)
        co_return QStringLiteral("no window facility in this engine");
    std::shared_ptr<MultiWindow> windows = m_windows;
    auto own = co_await withTimeout(askOwnWindow(windows), m_timing.facilityLimit);
    if (!own.finished() || !own.value)
        co_return QStringLiteral("the window facility did not answer in time");
    if (own.value->isFailure())
        co_return own.value->failure().message();
    const qint64 id = own.value->value();
    if (showIt) {
        Result<Unit> shown = co_await windows->show(id);
        if (shown.isFailure())
            co_return shown.failure().message();
    } else {
        Result<Unit> hidden = co_await windows->hide(id);
        if (hidden.isFailure())
            co_return hidden.failure().message();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ChartWindowHost::showLegacy() {
    QPointer<ChartWindowHost> self(this);
    const bool shown = co_await invokeUntilAttached(QStringLiteral("show"), QVariantMap());
    if (shown)
        co_return true;
    if (!self || m_ended || m_attached)
        co_return false;
    // The host never attached the window: the facility shows it.
    std::optional<QString> failed = co_await throughFacility(true);
    if (failed) {
        chartWindowWarn(QStringLiteral("ChartWindowHost.show fallback failed: ") + *failed);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ChartWindowHost::show() {
    if (m_ended)
        co_return false;
    bool shown = co_await showLegacy();
    co_return shown;
}

QCoro::Task<bool> ChartWindowHost::presentAsNormalWindow(QSizeF size) {
    if (m_ended)
        co_return false;
    QPointer<ChartWindowHost> self(this);
    co_await setSize(size);
    if (!self)
        co_return false;
    co_await center();
    if (!self)
        co_return false;
    bool shown = co_await showLegacy();
    co_return shown;
}

QCoro::Task<> ChartWindowHost::close(bool endSession) {
    if (endSession)
        m_ended = true;
    QPointer<ChartWindowHost> self(this);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("endSession"), endSession);
    MethodChannel channel(m_messenger, native_channels::chartWindow());
    MethodResult result = co_await channel.invokeMethod(QStringLiteral("close"), arguments);
    if (!self || result.isSuccess())
        co_return;
    chartWindowWarn(QStringLiteral("ChartWindowHost.close channel failed: ") + describe(result));
    std::optional<QString> failed = co_await throughFacility(false);
    if (failed)
        chartWindowWarn(QStringLiteral("ChartWindowHost.close fallback failed: ") + *failed);
}

} // namespace brakenvale
