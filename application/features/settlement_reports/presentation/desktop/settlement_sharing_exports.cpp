/*
 * Defines the columns of the two export files of the sharing report, one for the page and one for
 * a user's dialog. Both read the same records through the same helpers, so a figure is formatted
 * alike in either file.
 */
#include "features/settlement_reports/presentation/desktop/settlement_sharing_exports.h"

#include "core/widgets/desktop/screens/report_export_text.h"

#include <functional>

namespace brakenvale {
namespace {

using SharingColumn = TableColumnDescription<SettlementSharingEntry>;

// Each column is a heading plus a function that reads its text from a record; `numeric` is true
// for the amounts only.
SharingColumn sharingText(const char* id, const char* label, double width, bool numeric,
                          std::function<QString(const SettlementSharingEntry&)> text) {
    return textColumnDescription<SettlementSharingEntry>(tableColumn(id, label, width, numeric), std::move(text));
}

// An amount of the sharing files, the page's and a user's dialog's alike, in the one money text.
SharingColumn sharingAmount(const char* id, const char* label, double SettlementSharingEntry::*field) {
    return sharingText(id, label, 100, true,
                       [field](const SettlementSharingEntry& r) { return reportNumberText(r.*field); });
}

} // namespace

// Name and type stay in separate columns here, five in all.
TableColumnDescriptions<SettlementSharingEntry> settlementSharingPageExport() {
    return TableColumnDescriptions<SettlementSharingEntry>(
        {sharingText("username", "U.NAME", 120, false, [](const SettlementSharingEntry& r) { return r.username; }),
         sharingText("userType", "TYPE", 80, false, [](const SettlementSharingEntry& r) { return r.userType; }),
         sharingAmount("pnl", "P&L", &SettlementSharingEntry::pnl),
         sharingAmount("percentWise", "% WISE", &SettlementSharingEntry::percentWise),
         sharingAmount("total", "TOTAL", &SettlementSharingEntry::total)});
}

// Four columns, because the type joins the name: username "ram" with type "Client" gives "ram
// [Client]".
TableColumnDescriptions<SettlementSharingEntry> settlementSharingDialogExport() {
    return TableColumnDescriptions<SettlementSharingEntry>(
        {sharingText("username", "USERNAME", 150, false,
                     [](const SettlementSharingEntry& r) -> QString {
                         // The return type is spelled out so that the joined text becomes a
                         // QString here; where Qt's string builder is on, a deduced type would
                         // still refer to temporaries that end with this statement.
                         return r.username + QStringLiteral(" [") + r.userType + QLatin1Char(']');
                     }),
         sharingAmount("pnl", "NET P&L", &SettlementSharingEntry::pnl),
         sharingAmount("percentWise", "% WISE", &SettlementSharingEntry::percentWise),
         sharingAmount("total", "TOTAL", &SettlementSharingEntry::total)});
}

} // namespace brakenvale
