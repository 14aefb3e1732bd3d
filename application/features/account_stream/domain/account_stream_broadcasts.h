#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QObject>

namespace brakenvale {

// The account stream's broadcast of live messages, for features that follow them without
// holding the stream service: each message of the stream, in arrival order, emitted before the
// page registry's slots are called for it. One per engine.
class AccountStreamBroadcasts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void orderMessages(const brakenvale::OrderStreamMessage& message);
    void positionMessages(const brakenvale::PositionStreamMessage& message);
    void walletCreditMessages(const brakenvale::WalletCreditStreamMessage& message);
    void walletUpdatedMessages(const brakenvale::WalletUpdatedStreamMessage& message);
    void rejectionLogMessages(const brakenvale::RejectionLogStreamMessage& message);
    void scriptQuantityMessages(const brakenvale::ScriptQuantityStreamMessage& message);
    void brokerageMessages(const brakenvale::BrokerageStreamMessage& message);
    void marketStatusMessages(const brakenvale::MarketStatusStreamMessage& message);
};

} // namespace brakenvale
