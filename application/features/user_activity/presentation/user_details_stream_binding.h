#pragma once

#include "features/account_stream/domain/orders_stream_page_registry.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace brakenvale {

class AccountStreamBroadcasts;
class UserCreditBloc;
class UserPendingOrderBloc;
class UserPositionBloc;
class UserRejectionLogBloc;
class UserTradesBloc;

// The viewed user of a details dialog, as the user list gives him.
struct UserDetailsStreamUser {
    QString userId{};
    QString authId{};
    QString userName{};
};

// Hands one viewed user's live messages to his activity tabs' state holders while the tabs are
// shown. Each bound tab fills its page-registry slots (the newest dialog wins them) and listens
// to the broadcast, so a message can come twice; the holders' merges make that harmless. Slots
// are released by token when the binding goes, so an older dialog closing never clears a newer
// one's. Either source may be absent (no stream in the run).
class UserDetailsStreamBinding : public QObject {
    Q_OBJECT
public:
    UserDetailsStreamBinding(UserDetailsStreamUser user, StreamPagesHold pages, AccountStreamBroadcasts* broadcasts,
                             QObject* parent = nullptr);
    ~UserDetailsStreamBinding() override;

    void bindPositions(UserPositionBloc& bloc);
    void bindTrades(UserTradesBloc& bloc);
    void bindPendingOrders(UserPendingOrderBloc& bloc);
    void bindRejectionLog(UserRejectionLogBloc& bloc);
    // Credit messages that name the viewed profile as sender or receiver, and his wallet snapshots.
    void bindCredit(UserCreditBloc& bloc);

private:
    UserDetailsStreamUser m_user;
    StreamPagesHold m_pages;

    QPointer<AccountStreamBroadcasts> m_broadcasts;
    std::vector<std::function<void()>> m_releases;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace brakenvale
