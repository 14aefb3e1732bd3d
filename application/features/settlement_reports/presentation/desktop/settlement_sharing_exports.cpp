#include "features/settlement_reports/presentation/desktop/settlement_sharing_exports.h"

#include "core/widgets/desktop/screens/report_export_text.h"

#include <functional>

namespace brakenvale {
namespace {

using SharingColumn = TableColumnDescription<SettlementSharingEntry>;

SharingColumn sharingText(const char* id, const char* label, double width, bool numeric,
                          std::function<QString(const SettlementSharingEntry&)> text) {
    return textColumnDescription<SettlementSharingEntry>(tableColumn(id, label, width, numeric), std::move(text));
}

SharingColumn sharingAmount(const char* id, const char* label, double SettlementSharingEntry::*field, int decimals) {
    return sharingText(id, label, 100, true, [field, decimals](const SettlementSharingEntry& r) {
        return reportNumberText(r.*field, decimals);
    });
}

} // namespace

TableColumnDescriptions<SettlementSharingEntry> settlementSharingPageExport() {
    return TableColumnDescriptions<SettlementSharingEntry>(
        {sharingText("username", "U.NAME", 120, false, [](const SettlementSharingEntry& r) { return r.username; }),
         sharingText("userType", "TYPE", 80, false, [](const SettlementSharingEntry& r) { return r.userType; }),
         sharingAmount("pnl", "P&L", &SettlementSharingEntry::pnl, 2),
         sharingAmount("percentWise", "% WISE", &SettlementSharingEntry::percentWise, 2),
         sharingAmount("total", "TOTAL", &SettlementSharingEntry::total, 2)});
}

TableColumnDescriptions<SettlementSharingEntry> settlementSharingDialogExport() {
    return TableColumnDescriptions<SettlementSharingEntry>(
        {sharingText("username", "USERNAME", 150, false,
                     [](const SettlementSharingEntry& r) -> QString {
                         return r.username + QStringLiteral(" [") + r.userType + QLatin1Char(']');
                     }),
         sharingAmount("pnl", "NET P&L", &SettlementSharingEntry::pnl, 0),
         sharingAmount("percentWise", "% WISE", &SettlementSharingEntry::percentWise, 0),
         sharingAmount("total", "TOTAL", &SettlementSharingEntry::total, 0)});
}

} // namespace brakenvale
