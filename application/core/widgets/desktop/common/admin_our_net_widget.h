#pragma once

#include "core/widgets/desktop/common/live_pnl_sources.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

class NetPositionLivePnlWidget;

// A master's live our-net figure of the default profit-and-loss report, redrawn with the live
// quotes of the report's open positions. Outside a master session it is an empty box.
class AdminOurNetWidget : public QWidget {
    Q_OBJECT

public:
    AdminOurNetWidget(PnlSessionSource* session, LiveQuotesSource* quotes, DefaultOurNetSource* report,
                      QWidget* parent = nullptr);
    ~AdminOurNetWidget() override;

    static bool isMasterSession(const PnlSession& session);
    const QStringList& heldSymbols() const { return m_held; }
    NetPositionLivePnlWidget* figure() const { return m_figure; }

private:
    void ensureLoaded();
    void onSessionChanged();
    void onReportChanged();
    void onQuotesChanged();
    void refresh();

    QPointer<PnlSessionSource> m_session;
    QPointer<LiveQuotesSource> m_quotes;
    QPointer<DefaultOurNetSource> m_report;
    NetPositionLivePnlWidget* m_figure;
    PnlSession m_lastSession;
    QString m_userId;
    QStringList m_held;
};

} // namespace brakenvale
