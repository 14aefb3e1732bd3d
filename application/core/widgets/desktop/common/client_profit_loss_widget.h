#pragma once

#include "core/widgets/desktop/common/live_pnl_sources.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace brakenvale {

class NetPositionLivePnlWidget;

// How a client's net positions are asked for again after a failed load: after `initial`, then
// `factor` times longer each time, never longer than `max`; a successful load or a new session
// starts over.
struct PnlRetryPolicy {
    std::chrono::milliseconds initial{1000};
    double factor = 2.0;
    std::chrono::milliseconds max{30000};

    std::chrono::milliseconds delayFor(int attempt) const;
};

// A client's live profit or loss over its net positions, redrawn with the live quotes of those
// positions.
class ClientProfitLossWidget : public QWidget {
    Q_OBJECT

public:
    ClientProfitLossWidget(PnlSessionSource* session, LiveQuotesSource* quotes, NetPositionsSource* positions,
                           PnlRetryPolicy retry = {}, QWidget* parent = nullptr);
    ~ClientProfitLossWidget() override;

    static bool isClientSession(const PnlSession& session);
    const QStringList& heldSymbols() const { return m_held; }
    NetPositionLivePnlWidget* figure() const { return m_figure; }
    bool loadRequested() const { return m_loadRequested; }
    // The pending retry's delay, or none when no retry waits.
    std::optional<std::chrono::milliseconds> pendingRetry() const;

private:
    void ensurePositionsLoaded();
    void onSessionChanged();
    void onPositionsChanged();
    void onQuotesChanged();
    void syncSubscriptions(const NetPositionsSnapshot& snapshot);
    void startOver();
    void refresh();

    QPointer<PnlSessionSource> m_session;
    QPointer<LiveQuotesSource> m_quotes;
    QPointer<NetPositionsSource> m_positions;
    PnlRetryPolicy m_policy;
    NetPositionLivePnlWidget* m_figure;
    QTimer m_retry;
    int m_failures = 0;
    PnlSession m_lastSession;
    QString m_userId;
    QStringList m_held;
    bool m_loadRequested = false;
};

} // namespace brakenvale
