#pragma once

#include "core/errors/result.h"
#include "core/widgets/desktop/screens/live_subscription.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace brakenvale {

// The signed-in session's open net positions for the screens beside the positions book (the
// order ticket's net position summary, the market watch's position markers), one per engine:
// the positions module registers it. Every open position is read (one row each), the account
// stream's position messages are merged into the rows while anybody follows, and everything is
// emptied at sign-out.
class NetPositionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NetPositionSource() override;

    // Held by a screen while it shows the positions and released when it closes: the live
    // merges run while at least one is held, and the first one reads the rows again unless a
    // read is out (messages went unseen while nobody followed).
    virtual LiveSubscription follow() = 0;
    // The rows as last read and merged: the read's order, new positions at the end.
    virtual const QList<NetPosition>& positions() const = 0;
    // A read has succeeded in this session.
    virtual bool isLoaded() const = 0;
    // Reads the rows again and gives them as held afterwards. The newest read wins: an older
    // one, or one that a sign-out overtook, fails and changes nothing; a failed read keeps the
    // rows held.
    virtual QCoro::Task<Result<QList<NetPosition>>> refresh() = 0;

Q_SIGNALS:
    // The rows changed (a read, a merged message, a sign-out).
    void positionsChanged();
};

} // namespace brakenvale
