/*
 * Builds the column descriptions of the credit history table, where each column carries its
 * heading, its cell and its sort key together. The role decides which user columns come first, and
 * the rest follow in a fixed order that is the same for every role. Plain text columns go through
 * one helper, while time, type and figures set their own cells so that colour, wording and
 * ordering can differ from the raw field.
 */
#include "features/audit_reports/presentation/desktop/credit_history_columns.h"

namespace brakenvale {
namespace {

using CreditColumn = TableColumnDescription<CreditHistory>;

// The cell and the sort key read the same member, so such a column orders by the text it shows
// unless the caller replaces sortKey afterwards.
CreditColumn creditText(const char* id, const char* label, double width, QString CreditHistory::*field) {
    return {.column = tableColumn(id, label, width),
            .cell = [field](const CreditHistory& r) { return CellContent::textCell(r.*field); },
            .sortKey = [field](const CreditHistory& r) { return SortValue(r.*field); }};
}

// Milliseconds since the epoch fit a double exactly, so two movements a millisecond apart still
// sort apart.
SortValue creditTime(const CreditHistory& r) {
    return SortValue(double(r.time.toMSecsSinceEpoch()));
}

} // namespace

TableColumnDescriptions<CreditHistory> creditHistoryColumns(const QString& role) {
    // " Master " and "master" count as the same role. An empty or unfamiliar role gets the user
    // name column without the parent one.
    const QString r = role.trimmed().toLower();
    QList<CreditColumn> out;
    if (r != u"client")
        out << creditText("userName", "U.NAME", r == u"master" ? 90 : 100, &CreditHistory::userName);
    if (r == u"master") {
        CreditColumn parent = creditText("parentUserName", "P.U.NAME", 90, &CreditHistory::parentName);
        // Only the file's heading changes; the table keeps "P.U.NAME".
        parent.exportLabel = QStringLiteral("P.USER");
        out << parent;
    }
    ViewTableColumn dateTime = tableColumn("dateTime", "DATE TIME", 210);
    dateTime.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    out << CreditColumn{.column = dateTime,
                        .cell =
                            [](const CreditHistory& row) {
                                // The ready label wins when there is one; otherwise the time is
                                // written out to the millisecond, ending for instance in
                                // "09:05:07.042". Sorting uses the time in both cases, so the
                                // label's format cannot disturb the order.
                                CellContent cell = CellContent::textCell(
                                    row.timeLabel.isEmpty()
                                        ? row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                        : row.timeLabel);
                                cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                                return cell;
                            },
                        .sortKey = creditTime};
    out << CreditColumn{
        .column = tableColumn("type", "TYPE", 100),
        .cell =
            [](const CreditHistory& row) {
                // A credit reads in the positive figures' colour and a debit in
                // the negative ones'.
                CellContent cell = CellContent::numberCell(
                    row.isCredit() ? 1.0 : (row.type.compare(u"debit", Qt::CaseInsensitive) == 0 ? -1.0 : 0.0));
                // The number serves only to pick the colour: 1 for a credit, -1 for "debit" in any
                // letter case, 0 for another type. The text has to replace it, or the cell would
                // show the figure instead of the type.
                cell.text = row.type;
                cell.colorBySign = true;
                cell.fontWeight = 400;
                return cell;
            },
        .sortKey = [](const CreditHistory& row) { return SortValue(row.type); }};
    out << CreditColumn{.column = tableColumn("amount", "AMOUNT", 200, true),
                        .cell =
                            [](const CreditHistory& row) {
                                CellContent cell = CellContent::numberCell(row.amount);
                                // The wording comes from amountText, while the cell keeps the
                                // signed number that colorBySign reads.
                                cell.text = credit_history::amountText(row.amount);
                                cell.colorBySign = true;
                                cell.fontWeight = 700;
                                return cell;
                            },
                        .sortKey = [](const CreditHistory& row) { return SortValue(row.amount); }};
    out << CreditColumn{.column = tableColumn("balance", "BALANCE", 200, true),
                        .cell =
                            [](const CreditHistory& row) {
                                CellContent cell = CellContent::numberCell(row.balance);
                                cell.colorBySign = true;
                                cell.fontWeight = 400;
                                return cell;
                            },
                        .sortKey = [](const CreditHistory& row) { return SortValue(row.balance); }};
    out << creditText("comment", "COMMENT", 150, &CreditHistory::comment);
    CreditColumn created = creditText("createdAt", "CREATED AT", 210, &CreditHistory::createdAtLabel);
    // Replaces the text key set by creditText, so the column orders by the movement's time and not
    // by the characters of its label.
    created.sortKey = creditTime;
    out << created << creditText("createdByUsername", "CREATED BY", 120, &CreditHistory::createdByUsername);
    return TableColumnDescriptions<CreditHistory>(std::move(out));
}

} // namespace brakenvale
