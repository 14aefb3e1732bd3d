#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QDateTime>

#include <optional>

namespace brakenvale {

// The account stream's credit messages as rows of one profile's credit book, for the screens of
// other features: the same reading the credit history uses.
class WalletCreditRows {
public:
    // The row as the profile sees it (a credit when he receives, a debit when he sends, with his
    // balance after it); none when he is neither side.
    static std::optional<StreamCreditTransaction> forProfile(const WalletCreditStreamMessage& message, qint64 profileId,
                                                             const QDateTime& now = QDateTime::currentDateTime());
    // The credit history's row of a message seen from `profileId` (named `userName`), and its
    // row when no profile is chosen (the receiving side, or the sending one of a debit).
    static std::optional<CreditHistory> creditHistoryRow(const WalletCreditStreamMessage& message, qint64 profileId,
                                                         const QString& userName,
                                                         const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<CreditHistory> unfilteredCreditHistoryRow(const WalletCreditStreamMessage& message,
                                                                   const QDateTime& now = QDateTime::currentDateTime());
    // A wallet snapshot that says credit was received or withdrawn, as a credit message moving the
    // difference from the balance known so far; none for any other snapshot.
    static std::optional<WalletCreditStreamMessage>
    fromSnapshot(const WalletUpdatedStreamMessage& snapshot, double previousCreditBalance,
                 const QDateTime& now = QDateTime::currentDateTimeUtc());
};

} // namespace brakenvale
