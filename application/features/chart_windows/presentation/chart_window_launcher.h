#pragma once

#include "core/platform/multi_window.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/domain/chart_window_opener.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>

namespace brakenvale {

class ApiEnvironmentState;
class ChartSessionStamp;
class HiveStorage;

// Opens, focuses and closes the chart and binary-trading windows of the main engine through the
// multi-window facility. One window per kind, symbol and login: opens of one symbol and kind are
// serialised by a lock per kind and normalised symbol, a window is reused only while its session stamp (and token)
// match the current login, and windows of an earlier login are closed with session end. Closing hides; the window's
// engine keeps running until its session ends.
//
// The launch arguments carry the session's tokens: no log line of this class holds them
// (every failure text passes `withoutSecrets`). One per main engine; lives on the UI thread.
class ChartWindowLauncher : public QObject, public ChartWindowOpener, public BinaryTradeWindowOpener {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds listing{350};
        std::chrono::milliseconds sessionEndListing{2000};
        std::chrono::milliseconds focus{1200};
        std::chrono::milliseconds close{800};
        std::chrono::milliseconds closeFallback{400};
        std::chrono::milliseconds closeSymbol{500};
        std::chrono::milliseconds create{8000};
    };

    struct Dependencies {
        std::shared_ptr<MultiWindow> windows{};
        // None: the storage services are not registered (the arguments carry no session).
        std::shared_ptr<HiveStorage> storage{};
        std::shared_ptr<ChartSessionStamp> stamp{};
        std::shared_ptr<ApiEnvironmentState> environment{};
        Limits limits{};
    };

    explicit ChartWindowLauncher(Dependencies dependencies, QObject* parent = nullptr);
    ~ChartWindowLauncher() override;

    // The chart window of a symbol (kind "calyxo_chart").
    QCoro::Task<> open(std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                       std::function<void()> onFailure) override;
    // The binary-trading window of a symbol (kind "binary_trade").
    QCoro::Task<> openBinaryTrade(std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                                  std::function<void()> onFailure) override;
    // Closes every chart and binary-trading window; the main window never.
    QCoro::Task<> closeAll(bool endSession = false, std::optional<std::chrono::milliseconds> listingLimit = {});
    QCoro::Task<> closeAllOnSessionEnd();

    // From a window engine: shows the main window and asks its engine to take the focus.
    static QCoro::Task<> focusMainApp(std::shared_ptr<MultiWindow> windows,
                                      std::chrono::milliseconds listingLimit = std::chrono::milliseconds(350));

    // Opens in flight, by lock key.
    int locksHeld() const { return int(m_locks.size()); }
    static QString lockKey(const QString& symbol, const QString& kind = QString::fromLatin1(ChartWindowArgs::kChart));

private:
    class Completion;

    QCoro::Task<> openKind(QString kind, std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                           std::function<void()> onFailure);
    QCoro::Task<> openExclusive(QString kind, std::optional<QString> exchange, QString symbol,
                                std::optional<QString> title, std::function<void()> onFailure);
    QCoro::Task<bool> focusExistingForSymbol(QString kind, QString symbol);
    QCoro::Task<QList<WindowListing>> listWindows(std::chrono::milliseconds limit);
    QCoro::Task<> closeWindow(qint64 id, bool endSession);
    QCoro::Task<> closeAllForSymbol(QString kind, QString symbol);
    QCoro::Task<std::optional<QString>> createWithin(QString encoded, quint64 epoch);
    QCoro::Task<Result<qint64>> createTracked(QString encoded, quint64 epoch, std::shared_ptr<bool> abandoned);
    ChartWindowArgs buildArgs(const QString& kind, const std::optional<QString>& exchange, const QString& symbol,
                              const std::optional<QString>& title);
    bool belongsToCurrentSession(const ChartWindowArgs& args) const;
    // The session's secrets as they stand now, for scrubbing failure texts.
    QStringList secrets() const;

    Dependencies m_deps;
    QHash<QString, std::shared_ptr<Completion>> m_locks;
    // Raised by every close with session end.
    quint64 m_sessionEpoch = 0;
};

} // namespace brakenvale
