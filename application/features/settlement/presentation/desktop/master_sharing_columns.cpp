/*
 * Describes the columns of the master sharing table, pairing cells with sort values and making
 * some of them links. One link maker serves both link columns and puts the callback and a copy of
 * the entry into each cell, so a press needs nothing from the table.
 */
#include "features/settlement/presentation/desktop/master_sharing_columns.h"

namespace brakenvale {
namespace {

ViewTableColumn sharingColumn(const char* key, const char* title, double width, Qt::Alignment alignment) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width};
    c.alignment = alignment;
    return c;
}

} // namespace

// The action column has no sort key, as its text is the same in each row.
TableColumnDescriptions<MasterSharingEntry> masterSharingColumns(std::function<void(const MasterSharingEntry&)> open) {
    using Entry = MasterSharingEntry;
    using SharingColumn = TableColumnDescription<Entry>;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto link = [open](const QString& text, const Entry& e) {
        // The entry is captured by value, so the link stays valid after the row it was built from
        // is gone. With an empty `open`, the default, a press does nothing.
        return CellContent::linkCell(text, [open, e] {
            if (open)
                open(e);
        });
    };
    return TableColumnDescriptions<Entry>(
        {SharingColumn{.column = sharingColumn("index", "INDEX", 80, Qt::AlignCenter),
                       .cell =
                           [](const Entry& e) {
                               // Index 7 shows as "07" and 123 stays "123". The sort key is the
                               // number, since as text "100" would come before "99".
                               CellContent cell =
                                   CellContent::textCell(QStringLiteral("%1").arg(e.index, 2, 10, QLatin1Char('0')));
                               cell.alignment = Qt::AlignCenter;
                               return cell;
                           },
                       .sortKey = [](const Entry& e) { return SortValue(double(e.index)); }},
         SharingColumn{.column = sharingColumn("username", "USERNAME", 200, left),
                       .cell = [](const Entry& e) { return CellContent::textCell(e.name); },
                       .sortKey = [](const Entry& e) { return SortValue(e.name); }},
         SharingColumn{.column = sharingColumn("assignedMaster", "ASSIGNED MASTER", 250, left),
                       .cell =
                           [link](const Entry& e) {
                               // A count of 3 gives the link "3 Master"; zero or less gives plain
                               // text that cannot be pressed.
                               return e.masterCount < 1 ? CellContent::textCell(QStringLiteral("No Master Assigned"))
                                                        : link(QStringLiteral("%1 Master").arg(e.masterCount), e);
                           },
                       .sortKey = [](const Entry& e) { return SortValue(double(e.masterCount)); }},
         SharingColumn{.column = sharingColumn("action", "ACTION", 200, left),
                       .cell = [link](const Entry& e) { return link(QStringLiteral("Assign Master"), e); }}});
}

} // namespace brakenvale
