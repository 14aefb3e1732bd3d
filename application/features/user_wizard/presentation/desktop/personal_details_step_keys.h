#pragma once

#include <QString>
#include <QStringList>

// The box keys the personal details step's files share.
namespace brakenvale::personal_details_keys {

inline const QString kServerKey = QStringLiteral("server");
inline const QString kMasterKey = QStringLiteral("master");
inline const QString kMasterOnlyKey = QStringLiteral("masterOnly");
inline const QString kInvestorSwitchKey = QStringLiteral("investorSwitch");
inline const QString kEquityKey = QStringLiteral("equity");
inline const QString kRentalKey = QStringLiteral("rental");
inline const QString kLeverageKey = QStringLiteral("leverage");
inline const QString kDeviceKey = QStringLiteral("allowedDevice");

// The fields Enter walks and the pulse may point at.
inline const QStringList& pdGuidedKeys() {
    static const QStringList keys{
        "name",   "username",    "password", "confirmPassword", "investorPassword", "confirmInvestorPassword",
        "credit", "creditLimit", "cutOff",   "remark",          "allowedDevice"};
    return keys;
}

} // namespace brakenvale::personal_details_keys
