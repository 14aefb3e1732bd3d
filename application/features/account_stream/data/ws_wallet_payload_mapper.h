#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// Reads credit transfers of the account stream (found inside the event under several shapes
// and key names) and turns them into the rows of the credit history and a user's credit tab.
// `now` is the time of rows and of ids built without a sequence id.
class WsWalletCreditPayloadMapper {
public:
    static bool looksLikeTransfer(const QJsonObject& event);
    static std::optional<WalletCreditStreamMessage>
    fromEventMap(const QJsonObject& event, const QString& eventName, std::optional<qint64> sequenceId,
                 const QDateTime& now = QDateTime::currentDateTimeUtc());
    static std::optional<WalletCreditStreamMessage>
    fromWalletUpdated(const WalletUpdatedStreamMessage& snapshot, double previousCreditBalance,
                      const QDateTime& now = QDateTime::currentDateTimeUtc());
    static std::optional<CreditHistory> toCreditHistory(const WalletCreditStreamMessage& message, qint64 profileId,
                                                        const QString& userName,
                                                        const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<CreditHistory> toUnfilteredCreditHistory(const WalletCreditStreamMessage& message,
                                                                  const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<StreamCreditTransaction>
    toUserCreditTransaction(const WalletCreditStreamMessage& message, qint64 profileId,
                            const QDateTime& now = QDateTime::currentDateTime());
};

class WalletCreditBook {
public:
    // "EQUITY" for the equity credit types, "FUTURES" for anything else.
    static QString normalize(const QString& txnType);
};

class WsWalletUpdatedPayloadMapper {
public:
    static std::optional<WalletUpdatedStreamMessage> fromEventMap(const QJsonObject& event,
                                                                  std::optional<qint64> sequenceId);
    static PositionSummary applyToSummary(const PositionSummary& summary, const WalletUpdatedStreamMessage& snapshot);
};

} // namespace brakenvale
