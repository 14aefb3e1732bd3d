/*
 * Translates settlement payments between the server's JSON and the domain types, in both
 * directions. Reading unwraps the shared reply envelope, walks the "payments" array and builds
 * each payment field by field, with fallbacks where a field may come under another key or not at
 * all; the direction is worked out last from what was read. Writing builds the submit and modify
 * bodies, where the amount's sign carries the debit or credit side. All functions are pure: the
 * time for the remark is handed in by the caller.
 */
#include "features/user_activity/data/settlement_payment_model.h"

#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/user_activity/data/activity_reply_reader.h"

#include <QJsonArray>
#include <QTimeZone>

namespace brakenvale {

namespace {

// Trimmed so that a text of blanks counts as empty in the isEmpty() tests that choose a fallback.
QString settlementText(const QJsonValue& value) {
    return jsonScalarText(value).trimmed();
}

qint64 settlementWhole(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value).value_or(0);
}

// Gives no value for an empty or unparsable text, leaving the fallback to the caller. A time with
// an offset is converted to local time; one without is already taken as local by Qt.
std::optional<QDateTime> settlementTime(const QJsonValue& value) {
    const QString text = settlementText(value);
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

// Tries the sources from most to least explicit: the named direction, the two amounts, the
// presence of "credit" or "debit", then the sign of "amount". An unknown direction name is not an
// error but falls through. With no name, a credit amount of 500 and a debit amount of 0 give paid.
SettlementPaymentDirection settlementDirection(const QJsonObject& json, const SettlementPayment& payment) {
    const QString direction = settlementText(json.value(QLatin1String("direction"))).toUpper();
    if (direction == u"PAID" || direction == u"DENA" || direction == u"TO_PAY")
        return SettlementPaymentDirection::paid;
    if (direction == u"COLLECTED" || direction == u"LENA" || direction == u"TO_COLLECT")
        return SettlementPaymentDirection::collected;
    const DecimalAmount zero;
    if (payment.creditAmount > zero && !(payment.debitAmount > zero))
        return SettlementPaymentDirection::paid;
    if (payment.debitAmount > zero && !(payment.creditAmount > zero))
        return SettlementPaymentDirection::collected;
    // Reached when both amounts are above zero or neither is. Only the presence of text under
    // these keys counts, not its value.
    const bool credit = !settlementText(json.value(QLatin1String("credit"))).isEmpty();
    const bool debit = !settlementText(json.value(QLatin1String("debit"))).isEmpty();
    if (credit && !debit)
        return SettlementPaymentDirection::paid;
    if (!credit && debit)
        return SettlementPaymentDirection::collected;
    // The sign has to be read from the JSON again, since fromJson stores payment.amount without
    // it. An "amount" of -250 gives paid; zero, a missing or an unreadable amount gives collected.
    const DecimalAmount amount =
        DecimalAmount::fromText(settlementText(json.value(QLatin1String("amount")))).value_or(DecimalAmount());
    return amount.isNegative() ? SettlementPaymentDirection::paid : SettlementPaymentDirection::collected;
}

} // namespace

SettlementPayment SettlementPaymentModel::fromJson(const QJsonObject& json) {
    SettlementPayment payment;
    const QJsonValue id = json.value(QLatin1String("id"));
    payment.id = id.isString() ? id.toString() : jsonScalarText(id);
    payment.amount = amountFromJson(json.value(QLatin1String("amount"))).value_or(DecimalAmount()).abs();
    payment.debitAmount = amountFromJson(json.value(QLatin1String("debit_amount"))).value_or(DecimalAmount());
    payment.creditAmount = amountFromJson(json.value(QLatin1String("credit_amount"))).value_or(DecimalAmount());
    payment.currentBalance = amountFromJson(json.value(QLatin1String("current_balance"))).value_or(DecimalAmount());
    // A payment without a readable time gets the start of 1970, so it sorts behind the dated ones
    // when the list is ordered newest first.
    payment.createdAt = settlementTime(json.value(QLatin1String("created_at")))
                            .value_or(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()).toLocalTime());
    payment.remark = settlementText(json.value(QLatin1String("remark")));
    const QString note = settlementText(json.value(QLatin1String("note")));
    payment.comment = note.isEmpty() ? payment.remark : note;
    const QJsonValue rootMaster = json.value(QLatin1String("root_master"));
    // The nested id wins when it is at least 1; a missing, unreadable or zero one gives way to the
    // flat "root_master_profile_id", and if that fails too the field is 0.
    const qint64 nestedRoot =
        rootMaster.isObject() ? settlementWhole(rootMaster.toObject().value(QLatin1String("id"))) : 0;
    payment.rootMasterProfileId =
        nestedRoot >= 1 ? nestedRoot : settlementWhole(json.value(QLatin1String("root_master_profile_id")));
    payment.settlementPeriodId = settlementWhole(json.value(QLatin1String("settlement_period_id")));
    const QString reason = settlementText(jsonFirstGiven(json, {"void_reason", "deleted_reason"}));
    if (!reason.isEmpty())
        payment.voidReason = reason;
    payment.voidedAt = settlementTime(jsonFirstGiven(json, {"voided_at", "deleted_at"}));
    payment.updatedAt = settlementTime(json.value(QLatin1String("updated_at")));
    payment.updatedBy = settlementText(json.value(QLatin1String("updated_by")));
    // Must come after the debit and credit amounts are filled in, because settlementDirection
    // reads them from `payment`.
    payment.direction = settlementDirection(json, payment);
    return payment;
}

Result<SettlementPaymentsPage> readSettlementPaymentsPage(const QJsonValue& reply) {
    const Result<QJsonObject> data =
        activityReplyData(reply, FailureKind::server, QStringLiteral("Failed to fetch settlement payments."),
                          QStringLiteral("Settlement payments response is missing payload."));
    if (data.isFailure())
        return data.failure();
    const QJsonObject& page = data.value();
    SettlementPaymentsPage out;
    const QJsonArray elements = page.value(QLatin1String("payments")).toArray();
    // Counted before the elements are filtered: 100 elements of which 2 are not objects give 98
    // payments but an elementCount of 100, so the full-page test below still holds.
    out.elementCount = elements.size();
    for (const QJsonValue& element : elements) {
        if (element.isObject())
            out.payments.append(SettlementPaymentModel::fromJson(element.toObject()));
    }
    const QJsonValue flag = page.value(QLatin1String("hasNextPage"));
    // The limit of 100 matches the page size the listing endpoint asks for, so the two must change
    // together. A flag that is present but not the boolean true, such as the text "true", means no
    // further page.
    out.hasNextPage = flag.isUndefined() || flag.isNull() ? out.elementCount >= 100 : flag == QJsonValue(true);
    return out;
}

// The sign comes from `debit` alone and any sign in `amount` is dropped: -20.5 gives "20.50" as a
// credit and "-20.50" as a debit.
QString settlementPaymentAmountText(DecimalAmount amount, bool debit) {
    const QString places = amount.abs().toFixed(2);
    return debit ? QStringLiteral("-") + places : places;
}

// Depends on nothing but its arguments, so a repeated payment with the same seconds gets the same
// remark: profile 42, debit, 1700000000 gives "cash-42-dena-1700000000".
QString settlementPaymentRemark(qint64 rootMasterProfileId, SettlementPaymentEntryType entryType, qint64 epochSeconds) {
    return QStringLiteral("cash-%1-%2-%3")
        .arg(rootMasterProfileId)
        .arg(entryType == SettlementPaymentEntryType::debit ? QStringLiteral("dena") : QStringLiteral("lena"))
        .arg(epochSeconds);
}

// The sign of "amount" and the word in "remark" both come from entryType, so they cannot disagree.
QJsonObject settlementPaymentSubmitBody(const SubmitSettlementPaymentParams& params, qint64 epochSeconds) {
    const bool debit = params.entryType == SettlementPaymentEntryType::debit;
    return QJsonObject{
        {"root_master_profile_id", params.rootMasterProfileId},
        {"amount", settlementPaymentAmountText(params.amount, debit)},
        {"note", params.note.trimmed()},
        {"remark", settlementPaymentRemark(params.rootMasterProfileId, params.entryType, epochSeconds)},
    };
}

QJsonObject settlementPaymentModifyBody(const ModifySettlementPaymentParams& params) {
    return QJsonObject{
        {"action", QStringLiteral("modify")},
        {"amount", settlementPaymentAmountText(params.amount, params.isDebit)},
        {"note", params.note.trimmed()},
        {"reason", params.reason.trimmed()},
    };
}

Result<QString> readSettlementPaymentMutation(const QJsonValue& reply, const QString& successText,
                                              const QString& failureText) {
    return activityWriteReply(reply, FailureKind::server, successText, failureText);
}

} // namespace brakenvale
