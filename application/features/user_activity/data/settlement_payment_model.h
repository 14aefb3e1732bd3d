#pragma once

#include "features/user_activity/domain/user_settlement_payments.h"

#include <QJsonObject>
#include <QJsonValue>

namespace brakenvale {

// The settlement payments' wire forms: one payment as the server lists it, one page of the
// listing, and the bodies of a new payment and of a correction.
struct SettlementPaymentModel {
    static SettlementPayment fromJson(const QJsonObject& json);
};

// One page of GET "/accounting/settlement-payments".
struct SettlementPaymentsPage {
    QList<SettlementPayment> payments{};
    // Another page follows: "hasNextPage" true; or, without the flag, a page of 100 elements or
    // more (of any kind).
    bool hasNextPage = false;
    // Elements of "payments" of any kind: a page without any ends the listing whatever it says.
    qsizetype elementCount = 0;
};

// A reply that is not a JSON object, says no "success", or has no "data" object is a failure
// with the server's message or the reader's sentence.
Result<SettlementPaymentsPage> readSettlementPaymentsPage(const QJsonValue& reply);

// The amount with exactly two places, rounded half away from zero on its exact value, with "-"
// in front for a debit ("-1500.00", "-20.50").
QString settlementPaymentAmountText(DecimalAmount amount, bool debit);

// "cash-<root master>-<dena|lena>-<seconds since 1970>".
QString settlementPaymentRemark(qint64 rootMasterProfileId, SettlementPaymentEntryType entryType, qint64 epochSeconds);

// {"root_master_profile_id", "amount", "note", "remark"} in that order.
QJsonObject settlementPaymentSubmitBody(const SubmitSettlementPaymentParams& params, qint64 epochSeconds);
// {"action": "modify", "amount", "note", "reason"}, all texts.
QJsonObject settlementPaymentModifyBody(const ModifySettlementPaymentParams& params);

// A write reply: the server's message or `successText` when "success" is true; else a failure
// with the server's message or `failureText`.
Result<QString> readSettlementPaymentMutation(const QJsonValue& reply, const QString& successText,
                                              const QString& failureText);

} // namespace brakenvale
