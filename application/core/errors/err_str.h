#pragma once

#include <QString>

namespace brakenvale {

// Parent-limit messages of the user wizard. E is an exchange name (or names joined as one text),
// N a number written in its usual text form (whole numbers without a fraction).
class ErrStr {
public:
    static QString userFormSlLimitTimeBelowParent(const QString& exchange, double parentMinutes);
    static QString userFormProfitSquareOffBelowParent(const QString& exchange, double parentMinutes);
    static QString userFormParentExchangeSettingsRequired(const QString& exchange);
    static QString userFormAllowedDeviceExceedsParent(qint64 parentMaximum);
    static QString userFormCreditExceedsParent(double parentCredit);
    static QString userFormBrokerageNotSetForAllowedExchanges(const QString& exchanges);
    static QString userFormBrokerageNotSetForAllowedExchange(const QString& exchange);
    static QString userFormBrokerageSharingExceedsDownline(double maximum);
    static QString userFormPlSharingExceedsDownline(double maximum);
    static QString userFormLeverageExceedsParent(qint64 parentLeverage);
    static QString userFormEquityCreditLimitExceedsParent(double parentLimit);
    static QString userFormCreditLimitExceedsParent(double parentLimit);

    // The two sharing builders as plain routines, so one validation can produce either text.
    using SharingMessage = QString (*)(double maximum);
    static constexpr SharingMessage brokerageSharingMessage = &userFormBrokerageSharingExceedsDownline;
    static constexpr SharingMessage plSharingMessage = &userFormPlSharingExceedsDownline;
};

} // namespace brakenvale
