/*
 * Builds the column sets of the settings tables, pairing a heading and width with a function that
 * draws the cell and one that gives the sort key. Because the two are separate, a column can show
 * a rounded or linked text and still sort by the raw value. The functions keep no state: the rows
 * decide the script quantity layout, and two flags decide which value columns the brokerage and
 * margin tables get. Callbacks for link cells are copied into the cells, so they may be empty and
 * are tested when the link is used.
 */
#include "features/settings_views/presentation/desktop/settings_view_columns.h"

#include "core/utils/quantity_text.h"
#include "core/widgets/desktop/table/cell_content.h"

#include <cmath>

namespace brakenvale::settings_views {

namespace {

// One quantity row and one lot row are enough for true. An empty list or a single row sets at most
// one flag and gives false.
bool sqvHasMixedTypes(const QList<ScriptQuantity>& rows) {
    bool quantity = false;
    bool lot = false;
    for (const ScriptQuantity& row : rows)
        (row.isQuantity ? quantity : lot) = true;
    return rows.size() >= 2 && quantity && lot;
}

// An empty list gives false, not true, so a table without rows falls through to the quantity
// headings.
bool sqvAllLots(const QList<ScriptQuantity>& rows) {
    if (rows.isEmpty())
        return false;
    for (const ScriptQuantity& row : rows)
        if (row.isQuantity)
            return false;
    return true;
}

// Key and title are read as Latin-1 text. The numeric flag also decides the alignment: numbers are
// centred, anything else is left aligned and centred vertically.
ViewTableColumn bmvColumn(const char* key, const char* title, double width, bool numeric) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width};
    c.numeric = numeric;
    c.alignment = numeric ? Qt::Alignment(Qt::AlignCenter) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

} // namespace

// Passes straight to quantityText, so a change of the rule there changes this text too.
QString brokerageText(double value) {
    return quantityText(value);
}

// The table's one column description, its layout by the rows: a type column when both kinds
// are there, the lot or quantity headings otherwise.
TableColumnDescriptions<ScriptQuantity> scriptQuantityColumns(const QList<ScriptQuantity>& rows) {
    using Description = TableColumnDescription<ScriptQuantity>;
    // Replaces the alignment that tableColumn gave, so the headings here are centred unless `left`
    // is passed.
    auto column = [](const char* key, const char* title, double width, bool left = false) {
        ViewTableColumn c = tableColumn(key, title, width);
        c.alignment = left ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
        return c;
    };
    // The cell repeats the left alignment of its column, since the column's setting and the cell's
    // are two separate fields. The sort key is upper-cased, so "abc" and "ABC" get the same key.
    const Description symbol{.column = column("symbol", "SYMBOL", 160, true),
                             .cell =
                                 [](const ScriptQuantity& r) {
                                     CellContent cell = CellContent::textCell(r.displaySymbol());
                                     cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                                     return cell;
                                 },
                             .sortKey = [](const ScriptQuantity& r) { return SortValue(r.displaySymbol().toUpper()); }};
    // The title and width vary with the layout while the id stays "breakup" in all three.
    // Capturing `column` by reference is sound because this helper is called only inside this
    // function; the cell and sort functions it returns capture nothing.
    const auto breakup = [&column](const char* title, double width) {
        return Description{.column = column("breakup", title, width),
                           .cell = [](const ScriptQuantity& r) { return CellContent::numberCell(r.displayBreakup()); },
                           .sortKey = [](const ScriptQuantity& r) { return SortValue(r.displayBreakup()); }};
    };
    // The cell and the sort key both read displayMax(), so the order follows the number shown.
    const auto max = [&column](const char* title, double width) {
        return Description{.column = column("max", title, width),
                           .cell = [](const ScriptQuantity& r) { return CellContent::numberCell(r.displayMax()); },
                           .sortKey = [](const ScriptQuantity& r) { return SortValue(r.displayMax()); }};
    };
    // Mixed rows are tested first and return here, so the code below deals with rows of one kind
    // or with none.
    if (sqvHasMixedTypes(rows)) {
        // The word shown comes from isQuantity, but the sort key is the row's type field, so
        // sorting follows that field and not the displayed word.
        const Description type{.column = column("type", "TYPE", 90),
                               .cell =
                                   [](const ScriptQuantity& r) {
                                       return CellContent::textCell(r.isQuantity ? QStringLiteral("QUANTITY")
                                                                                 : QStringLiteral("LOT"));
                                   },
                               .sortKey = [](const ScriptQuantity& r) { return SortValue(r.type); }};
        // The value columns are narrower here to go with the extra one: 160 + 90 + 120 + 120 =
        // 490, against 160 + 140 + 140 = 440 in the two layouts below.
        return TableColumnDescriptions<ScriptQuantity>({symbol, type, breakup("BREAKUP", 120), max("MAX", 120)});
    }
    if (sqvAllLots(rows))
        return TableColumnDescriptions<ScriptQuantity>({symbol, breakup("BREAKUP LOT", 140), max("MAX LOT", 140)});
    // Reached when the rows are all quantities and also when there are no rows.
    return TableColumnDescriptions<ScriptQuantity>({symbol, breakup("BREAKUP QTY", 140), max("MAX QTY", 140)});
}

// The brokerage table's one column description: the symbol, and the turnover and lot
// brokerages where they are in force, each shown whole (12.5 shows 13) and sorted by value.
TableColumnDescriptions<Brokerage> brokerageColumns(bool amount, bool percentage) {
    using Description = TableColumnDescription<Brokerage>;
    // The symbol column is there whatever the flags say; with both flags false it is the whole
    // table. The value columns are appended after it, turnover before lot.
    QList<Description> columns{Description{.column = bmvColumn("symbol", "SYMBOL", 200, false),
                                           .cell =
                                               [](const Brokerage& r) {
                                                   CellContent cell = CellContent::textCell(r.displayName());
                                                   cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                                                   return cell;
                                               },
                                           .sortKey = [](const Brokerage& r) { return SortValue(r.displayName()); }}};
    // std::round takes halves away from zero, but the sort key keeps the unrounded value.
    // Brokerages of 11.6 and 12.4 both show 12, and 11.6 still sorts as the smaller.
    if (percentage)
        columns.append(Description{
            .column = bmvColumn("brokerageTurnover", "BROKERAGE TURNOVER", 160, true),
            .cell = [](const Brokerage& r) { return CellContent::numberCell(std::round(r.brokerageTurnover)); },
            .sortKey = [](const Brokerage& r) { return SortValue(r.brokerageTurnover); }});
    // Follows the same split as the turnover: a rounded cell over an unrounded key, so rows that
    // look equal can still have a definite order.
    if (amount)
        columns.append(
            Description{.column = bmvColumn("brokerageLot", "BROKERAGE LOT", 160, true),
                        .cell = [](const Brokerage& r) { return CellContent::numberCell(std::round(r.brokerageLot)); },
                        .sortKey = [](const Brokerage& r) { return SortValue(r.brokerageLot); }});
    return TableColumnDescriptions<Brokerage>(std::move(columns));
}

// The trade margin table's one column description: the symbol (a link to the margin
// calculator through `calculate`), and the percentage and amount margins where in force.
TableColumnDescriptions<TradeMargin> tradeMarginColumns(bool amount, bool percent,
                                                        std::function<void(const TradeMargin&)> calculate) {
    using Description = TableColumnDescription<TradeMargin>;
    // The link action holds its own copies of the callback and of the row, so it does not depend
    // on the row list still being there when it runs. With the default empty `calculate`, the link
    // does nothing.
    QList<Description> columns{
        Description{.column = bmvColumn("symbol", "SYMBOL", 200, false),
                    .cell =
                        [calculate](const TradeMargin& r) {
                            CellContent cell = CellContent::linkCell(r.displaySymbol(), [calculate, r] {
                                if (calculate)
                                    calculate(r);
                            });
                            cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                            return cell;
                        },
                    .sortKey = [](const TradeMargin& r) { return SortValue(r.displaySymbol()); }}};
    // Unlike the brokerages, the margins go to the number cell unrounded: 12.5 is passed as 12.5.
    // Percentage comes before amount when both are in force.
    if (percent)
        columns.append(Description{.column = bmvColumn("marginPct", "MARGIN (%)", 140, true),
                                   .cell = [](const TradeMargin& r) { return CellContent::numberCell(r.marginPct); },
                                   .sortKey = [](const TradeMargin& r) { return SortValue(r.marginPct); }});
    if (amount)
        columns.append(Description{.column = bmvColumn("marginAmt", "MARGIN (AMT)", 160, true),
                                   .cell = [](const TradeMargin& r) { return CellContent::numberCell(r.marginAmt); },
                                   .sortKey = [](const TradeMargin& r) { return SortValue(r.marginAmt); }});
    return TableColumnDescriptions<TradeMargin>(std::move(columns));
}

// The clients table's one column description: the name (a link to the client's breakdown
// through `open`) and the brokerage, sorted by name and by amount.
TableColumnDescriptions<BrokerClient> brokerClientColumns(std::function<void(const BrokerClient&)> open) {
    using Description = TableColumnDescription<BrokerClient>;
    // The amount under the "BROKERAGE" heading, whose id is "brokerage", is read from the client's
    // fee field, for the cell and for the sort key alike.
    return TableColumnDescriptions<BrokerClient>(
        {Description{.column = tableColumn("name", "CLIENT NAME", 100),
                     .cell =
                         [open](const BrokerClient& c) {
                             // The client is copied into the link, and an empty `open` is tested
                             // at the click, so a table built without a callback still shows the
                             // names.
                             return CellContent::linkCell(c.clientName, [open, c] {
                                 if (open)
                                     open(c);
                             });
                         },
                     .sortKey = [](const BrokerClient& c) { return SortValue(c.clientName); }},
         Description{.column = tableColumn("brokerage", "BROKERAGE", 100, true),
                     .cell = [](const BrokerClient& c) { return CellContent::numberCell(c.fee); },
                     .sortKey = [](const BrokerClient& c) { return SortValue(c.fee); }}});
}

// The brokers table's one column description; the clients count is a link to the broker's
// clients through `showClients` (for a broker with any).
TableColumnDescriptions<Broker> brokerColumns(std::function<void(const Broker&)> showClients) {
    using Description = TableColumnDescription<Broker>;
    // The serial number and the clients count go to SortValue as qint64 numbers and not as text,
    // so 9 is not compared with 10 as a string. The creation time is sorted by its stored value
    // and not by the text of its cell.
    return TableColumnDescriptions<Broker>(
        {Description{.column = tableColumn("index", "INDEX", 100, true),
                     .cell = [](const Broker& b) { return CellContent::numberCell(b.serialNumber); },
                     .sortKey = [](const Broker& b) { return SortValue(qint64(b.serialNumber)); }},
         Description{.column = tableColumn("createdAt", "CREATED AT", 200),
                     .cell = [](const Broker& b) { return CellContent::dateTimeCell(b.createdAt); },
                     .sortKey = [](const Broker& b) { return SortValue(b.createdAt); }},
         Description{.column = tableColumn("name", "BROKER NAME", 200),
                     .cell = [](const Broker& b) { return CellContent::textCell(b.name); },
                     .sortKey = [](const Broker& b) { return SortValue(b.name); }},
         Description{.column = tableColumn("clientsCount", "CLIENTS COUNT", 200, true),
                     .cell =
                         [showClients](const Broker& b) {
                             // A broker without clients gets a link cell as well, showing 0; the
                             // count is tested inside the action, so clicking it opens nothing.
                             // The test reads the copy of the broker made with the cell.
                             CellContent cell =
                                 CellContent::linkCell(QString::number(b.clientsCount), [showClients, b] {
                                     if (showClients && b.clientsCount >= 1)
                                         showClients(b);
                                 });
                             // The count is turned into text for the link, so its right alignment
                             // is set by hand.
                             cell.rightAligned = true;
                             return cell;
                         },
                     .sortKey = [](const Broker& b) { return SortValue(qint64(b.clientsCount)); }},
         Description{.column = tableColumn("totalBrokerage", "TOTAL BROKERAGE", 200, true),
                     .cell = [](const Broker& b) { return CellContent::numberCell(b.totalBrokerage); },
                     .sortKey = [](const Broker& b) { return SortValue(b.totalBrokerage); }}});
}

} // namespace brakenvale::settings_views
