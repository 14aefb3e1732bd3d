#pragma once
// The settlement cards' one column description: what a card's table shows and sorts by of each
// column (its export writes the cells as shown). The cards, the reports' exports and their tests
// read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"

#include <QFont>
#include <QList>

namespace brakenvale {

// A card's layout: its side, its columns' labels, whether the optional "INT" and "Broker Fee"
// columns show, and what a master's chip calls.
struct SettlementCardLayout {
    bool profitSide = true;
    QString pnlLabel = QStringLiteral("P&L");
    QString middleLabel = QStringLiteral("Brk");
    QString interestLabel = QStringLiteral("INT");
    QString brokerFeeLabel = QStringLiteral("Broker Fee");
    bool interest = false;
    bool brokerFee = false;
    SharedSettlementTable::UserTap onUserTap{};
};

// The name (a master's as a chip in the side's colour that calls `onUserTap`; its tooltip, the
// whole label when the cell cuts it short), the P&L, the middle figure, the optional interest and
// broker fee, and the total in the side's tone; amounts grouped the Indian way with up to four
// places. Every column sorts by its value; the footer sums each figure under "TOTAL".
QList<SettlementCardColumn> settlementCardColumnList(const SettlementCardLayout& layout);
// The table's part of the same columns.
TableColumnDescriptions<SettlementCardRow> settlementCardColumns(const SettlementCardLayout& layout);

// An amount as the cards show it.
QString settlementCardAmount(double v);
// The chip's label font and the room its label has in a cell of `cellWidth` (the chip's margin,
// paddings and chevron take the rest).
QFont settlementChipFont(QFont base);
double settlementChipTextRoom(double cellWidth);

} // namespace brakenvale
