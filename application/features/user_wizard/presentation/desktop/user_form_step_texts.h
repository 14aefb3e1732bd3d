#pragma once

#include <QString>

namespace brakenvale::user_form_step_texts {

// The brokerage view modes of the wizard's table steps and the messages of their bulk bars.
inline const QString kBrkStepTurnover = QStringLiteral("Turnover Wise");
inline const QString kBrkStepLot = QStringLiteral("Lot Wise");
inline const QString kBrkStepBoth = QStringLiteral("Both");
inline const QString kBrkNoRow = QStringLiteral("Please select at least one row to apply.");
inline const QString kBrkNoLotRows = QStringLiteral("No lot-wise exchanges in the current selection.");
inline const QString kBrkNoTurnoverRows = QStringLiteral("No turnover-wise exchanges in the current selection.");
inline const QString kBrkInvalidAmount =
    QStringLiteral("Enter a valid brokerage amount. Only numbers 0 or greater are allowed.");

} // namespace brakenvale::user_form_step_texts
