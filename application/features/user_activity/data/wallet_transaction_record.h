#pragma once

#include "features/user_activity/domain/user_credit.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace brakenvale {

// One record of GET "/wallet/transactions" (every key optional; texts trimmed, integers lenient).
struct WalletTransactionRecordApiModel {
    qint64 id = 0;
    qint64 fromProfileId = 0;
    qint64 toProfileId = 0;
    QString amount{};
    QString signedAmount{};
    QString balance{};
    QString comment{};
    QString displayType{};
    QString entrySide{};
    QString type{};
    QString dateTimeLabel{};
    QDateTime dateTime{};
    qint64 createdById = 0;
    QString createdByUsername{};
    QString createdAtLabel{};
    QString creditBook{}; // "EQUITY" or "FUTURES"

    static WalletTransactionRecordApiModel fromJson(const QJsonObject& json);

    DecimalAmount parsedAmount() const;
    DecimalAmount parsedSignedAmount() const;
    DecimalAmount parsedBalance() const;
    // |signed amount| when it is not 0, else |amount|.
    DecimalAmount resolvedAmount() const;
    bool operator==(const WalletTransactionRecordApiModel&) const = default;
};

struct WalletCreditSummaryApiModel {
    DecimalAmount totalReceived{};
    DecimalAmount totalSent{};
    DecimalAmount totalWithdrawn{};
    static WalletCreditSummaryApiModel fromJson(const QJsonObject& json);
    bool operator==(const WalletCreditSummaryApiModel&) const = default;
};

struct WalletTransactionsPageApiModel {
    QList<WalletTransactionRecordApiModel> records{};
    int pageNumber = 1;
    int pageSize = 0;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    WalletCreditSummaryApiModel creditSummary{};
    bool operator==(const WalletTransactionsPageApiModel&) const = default;
};

// A reply without "success" true, or without a "data" object, is a failure with the server's
// message or the reader's sentence.
Result<WalletTransactionsPageApiModel> readWalletTransactionsPage(const QJsonValue& reply);

struct WalletTransactionToUserCreditMapper {
    static UserCreditTransaction fromApiRecord(const WalletTransactionRecordApiModel& record, qint64 viewingProfileId);
};

// The request of a credit (POST "/wallet/transfer-credit") or debit (POST
// "/wallet/withdraw-client-credit"): the amount rounded half away from zero to a whole number,
// the key "xfer-", "eq-xfer-", "wcw-" or "eq-wd-" followed by the entry's key.
struct UserCreditWriteRequest {
    bool isTransfer = true;
    QJsonObject body{};
};
UserCreditWriteRequest userCreditWriteRequest(qint64 profileId, const SubmitUserCreditParams& params);

// The write reply's message, or `successText` when it has none; a failure when "success" is not
// true. `answered`: false for the request layer's status 0, which gives an `UnknownFailure`.
Result<QString> readUserCreditWriteReply(const QJsonValue& reply, bool answered, const QString& successText);

} // namespace brakenvale
