#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/decimal_amount.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The cash settlement payments recorded for a root master: the accounting tab's rows, and the
// requests that record and correct them. Amounts are exact: they are summed into balances and
// written with two places.

enum class SettlementPaymentDirection { paid, collected };
enum class SettlementPaymentEntryType { debit, credit };

struct SettlementPayment {
    QString id{};
    DecimalAmount amount{}; // never negative
    DecimalAmount debitAmount{};
    DecimalAmount creditAmount{};
    DecimalAmount currentBalance{};
    QDateTime createdAt{}; // local; the start of 1970 when the server gave none that reads
    SettlementPaymentDirection direction = SettlementPaymentDirection::collected;
    QString comment{};
    QString remark{};
    qint64 rootMasterProfileId = 0;
    qint64 settlementPeriodId = 0;
    std::optional<QString> voidReason{};
    std::optional<QDateTime> voidedAt{};
    std::optional<QDateTime> updatedAt{};
    QString updatedBy{};

    bool operator==(const SettlementPayment&) const = default;
};

// Every payment of a root master, newest first. `truncated`: the listing stopped at its page
// cap, so older payments may be missing.
struct SettlementPaymentList {
    QList<SettlementPayment> payments{};
    bool truncated = false;

    bool operator==(const SettlementPaymentList&) const = default;
};

struct GetSettlementPaymentsParams {
    qint64 profileId = 0;
    bool operator==(const GetSettlementPaymentsParams&) const = default;
};

struct SubmitSettlementPaymentParams {
    qint64 rootMasterProfileId = 0;
    DecimalAmount amount{};
    SettlementPaymentEntryType entryType = SettlementPaymentEntryType::credit;
    QString note{};
    bool operator==(const SubmitSettlementPaymentParams&) const = default;
};

struct ModifySettlementPaymentParams {
    qint64 paymentId = 0;
    DecimalAmount amount{};
    bool isDebit = false; // the payment being corrected is a debit
    QString note{};
    QString reason{};
    bool operator==(const ModifySettlementPaymentParams&) const = default;
};

// Failures carry the server's message or the reader's sentence. A profile id below 1 is refused
// with "Invalid profile id." before anything is sent: the server would read a missing id as
// "every payment" or as root master 0.
class UserAccountingRepository {
public:
    virtual ~UserAccountingRepository() = default;
    virtual QCoro::Task<Result<SettlementPaymentList>> getSettlementPayments(GetSettlementPaymentsParams params) = 0;
    // As above, read page by page while `stillWanted` (asked after every page) answers true; once
    // it answers false the read ends with the cancelled failure and asks for no further page.
    virtual QCoro::Task<Result<SettlementPaymentList>> readSettlementPayments(GetSettlementPaymentsParams params,
                                                                              std::function<bool()>) {
        return getSettlementPayments(std::move(params));
    }
    virtual QCoro::Task<Result<QString>> submitSettlementPayment(SubmitSettlementPaymentParams params) = 0;
    virtual QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params) = 0;
};

using GetSettlementPayments =
    RepositoryReadUseCase<UserAccountingRepository, SettlementPaymentList, GetSettlementPaymentsParams,
                          &UserAccountingRepository::readSettlementPayments>;

using SubmitSettlementPayment = RepositoryUseCase<UserAccountingRepository, QString, SubmitSettlementPaymentParams,
                                                  &UserAccountingRepository::submitSettlementPayment>;

using ModifySettlementPayment = RepositoryUseCase<UserAccountingRepository, QString, ModifySettlementPaymentParams,
                                                  &UserAccountingRepository::modifySettlementPayment>;

// Voiding a payment has no request yet: the use case is registered so the tab can be given it,
// and it offers nothing.
class VoidSettlementPayment {
public:
    explicit VoidSettlementPayment(std::shared_ptr<UserAccountingRepository> repository)
        : m_repository(std::move(repository)) {}

private:
    std::shared_ptr<UserAccountingRepository> m_repository;
};

} // namespace brakenvale
