#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/decimal_amount.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale {

// One user's credit wallet: the credits and debits booked to the user in the "FUTURES" and
// "EQUITY" books, and the requests that credit or debit the user. Amounts are exact.

struct UserCreditTransaction {
    QString id{};
    QDateTime dateTime{};
    QString dateTimeLabel{};
    QString type{};          // "Credit" or "Debit"
    DecimalAmount amount{};  // never negative
    DecimalAmount balance{}; // the book's balance after the entry
    QString comment{};
    qint64 createdById = 0;
    QString createdByUsername{};
    QString createdAtLabel{};
    QString creditBook{}; // "FUTURES" or "EQUITY"

    bool operator==(const UserCreditTransaction&) const = default;
};

struct UserCreditSummary {
    DecimalAmount totalReceived{};
    DecimalAmount totalSent{};
    DecimalAmount totalWithdrawn{};
    bool operator==(const UserCreditSummary&) const = default;
};

struct UserCreditHistoryResult {
    QList<UserCreditTransaction> transactions{}; // newest first, without duplicates
    UserCreditSummary summary{};
    bool operator==(const UserCreditHistoryResult&) const = default;
};

struct GetUserCreditParams {
    QString profileId{};
    QString userName{};
    bool operator==(const GetUserCreditParams&) const = default;
};

enum class UserCreditActionType { credit, debit };

struct SubmitUserCreditParams {
    QString profileId{};
    UserCreditActionType action = UserCreditActionType::credit;
    DecimalAmount amount{};
    QString comment{};
    QString book{}; // "FUTURES" or "EQUITY"
    // Made once per entry by the caller (a UUID) and kept when the same entry is sent again, so
    // the server books a retried entry once. The request's key is the book's prefix and this.
    QString entryKey{};
    bool operator==(const SubmitUserCreditParams&) const = default;
};

// The de-duplication keys of a row: "id:<id>" (and the id without a trailing "-c" or "-d"), and
// a fingerprint of type, amount, balance, comment and book.
QSet<QString> userCreditTransactionDedupKeys(const UserCreditTransaction& row);
// The rows in order, each dropped when one of its keys belongs to an earlier row.
QList<UserCreditTransaction> uniqueUserCreditTransactions(const QList<UserCreditTransaction>& rows);

// Failures carry the server's message or the reader's sentence; a profile id below 1 is refused
// with "Exception: Invalid profile id." before anything is sent. A write that got no answer at
// all (the request layer's status 0) is an `UnknownFailure`: it may have been booked, so the
// caller reads the ledger again and, for the same entry, sends the same key.
// The history is read page by page: `stillWanted`, when given, is asked after every page, and a
// false answer (its caller closed) ends the read at once with the cancelled failure, sending no
// further page and keeping none of the rows read.
class UserCreditRepository {
public:
    virtual ~UserCreditRepository() = default;
    virtual QCoro::Task<Result<UserCreditHistoryResult>> getUserCreditHistory(GetUserCreditParams params,
                                                                              std::function<bool()> stillWanted) = 0;
    virtual QCoro::Task<Result<QString>> submitUserCredit(SubmitUserCreditParams params) = 0;
};

using GetUserCredit = RepositoryReadUseCase<UserCreditRepository, UserCreditHistoryResult, GetUserCreditParams,
                                            &UserCreditRepository::getUserCreditHistory>;

using SubmitUserCredit =
    RepositoryUseCase<UserCreditRepository, QString, SubmitUserCreditParams, &UserCreditRepository::submitUserCredit>;

} // namespace brakenvale
