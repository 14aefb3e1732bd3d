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

std::optional<CreditHistory> WalletCreditRows::creditHistoryRow(const WalletCreditStreamMessage& message,
                                                                qint64 profileId, const QString& userName,
                                                                const QDateTime& now) {
    return WsWalletCreditPayloadMapper::toCreditHistory(message, profileId, userName, now);
}

std::optional<CreditHistory> WalletCreditRows::unfilteredCreditHistoryRow(const WalletCreditStreamMessage& message,
                                                                          const QDateTime& now) {
    return WsWalletCreditPayloadMapper::toUnfilteredCreditHistory(message, now);
}

} // namespace brakenvale
