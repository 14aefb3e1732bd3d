#include "features/account_stream/wallet_credit_rows.h"

#include "features/account_stream/data/ws_wallet_payload_mapper.h"

namespace brakenvale {

std::optional<StreamCreditTransaction> WalletCreditRows::forProfile(const WalletCreditStreamMessage& message,
                                                                    qint64 profileId, const QDateTime& now) {
    return WsWalletCreditPayloadMapper::toUserCreditTransaction(message, profileId, now);
}

std::optional<WalletCreditStreamMessage> WalletCreditRows::fromSnapshot(const WalletUpdatedStreamMessage& snapshot,
                                                                        double previousCreditBalance,
                                                                        const QDateTime& now) {
    return WsWalletCreditPayloadMapper::fromWalletUpdated(snapshot, previousCreditBalance, now);
}

} // namespace brakenvale
