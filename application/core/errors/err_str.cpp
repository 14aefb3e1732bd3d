/*
 * Builds the wizard's limit messages by putting the caller's exchange name or limit into fixed
 * English sentences. Nothing is compared or checked here: the caller decides that a limit is
 * broken and passes the parent's value, not the rejected one. The functions share no state and can
 * be called in any order.
 */
#include "core/errors/err_str.h"

#include "core/utils/number_to_text.h"

namespace brakenvale {

// For exchange "NSE" and 15 minutes this gives "Time restriction for NSE must be >= parent (15
// min)."
QString ErrStr::userFormSlLimitTimeBelowParent(const QString& exchange, double parentMinutes) {
    return QStringLiteral("Time restriction for ") + exchange + QStringLiteral(" must be >= parent (") +
           numberToText(parentMinutes) + QStringLiteral(" min).");
}

QString ErrStr::userFormProfitSquareOffBelowParent(const QString& exchange, double parentMinutes) {
    return QStringLiteral("Profit square off for ") + exchange + QStringLiteral(" must be >= parent (") +
           numberToText(parentMinutes) + QStringLiteral(" min).");
}

QString ErrStr::userFormParentExchangeSettingsRequired(const QString& exchange) {
    return QStringLiteral("Exchange ") + exchange +
           QStringLiteral(" requires parent exchange settings to be configured.");
}

// Device counts are integers, so they are written with QString::number and do not go through
// numberToText as the double limits do.
QString ErrStr::userFormAllowedDeviceExceedsParent(qint64 parentMaximum) {
    return QStringLiteral("Max login devices must be <= parent max (") + QString::number(parentMaximum) +
           QStringLiteral(").");
}

QString ErrStr::userFormCreditExceedsParent(double parentCredit) {
    return QStringLiteral("Credit must be <= parent credit (") + numberToText(parentCredit) + QStringLiteral(").");
}

// The names arrive already joined and are inserted as they are; for a single name the next
// function has wording without "for each".
QString ErrStr::userFormBrokerageNotSetForAllowedExchanges(const QString& exchanges) {
    return QStringLiteral("You allowed ") + exchanges +
           QStringLiteral(" but did not set brokerage. Please apply brokerage for each.");
}

QString ErrStr::userFormBrokerageNotSetForAllowedExchange(const QString& exchange) {
    return QStringLiteral("You allowed ") + exchange + QStringLiteral(" but did not set brokerage. Please apply brokerage.");
}

// The argument is the highest share still allowed, not the one entered: 40 ends the text with
// "(max 40%)". The signature must stay the same as that of the P/L builder below, because the
// header exposes both through one function pointer type.
QString ErrStr::userFormBrokerageSharingExceedsDownline(double maximum) {
    return QStringLiteral("Brokerage sharing is too high. Our + upline must not exceed 100% (max ") +
           numberToText(maximum) + QStringLiteral("%).");
}

QString ErrStr::userFormPlSharingExceedsDownline(double maximum) {
    return QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max ") + numberToText(maximum) +
           QStringLiteral("%).");
}

QString ErrStr::userFormLeverageExceedsParent(qint64 parentLeverage) {
    return QStringLiteral("Leverage must be <= parent leverage (") + QString::number(parentLeverage) +
           QStringLiteral(").");
}

// Differs from the plain credit limit message below only in naming equity credit, so a change of
// wording usually concerns both.
QString ErrStr::userFormEquityCreditLimitExceedsParent(double parentLimit) {
    return QStringLiteral("Equity credit limit per client must be <= parent equity credit limit (") +
           numberToText(parentLimit) + QStringLiteral(").");
}

QString ErrStr::userFormCreditLimitExceedsParent(double parentLimit) {
    return QStringLiteral("Credit limit per client must be <= parent credit limit (") + numberToText(parentLimit) +
           QStringLiteral(").");
}

} // namespace brakenvale
