/*
 * Chooses the columns of a back-office change table from the dialog's table kind and its open tab.
 * The public functions pick a layout, and a small builder collects its columns in display order
 * and closes it with the two stamp columns. A column pairs a header with a function that reads
 * text from a change, and that function feeds both the cell and the sort key. Tabs without
 * headings of their own fall back to general old and new value headings.
 */
#include "features/audit_reports/presentation/desktop/backoffice_activity_columns.h"

#include <QHash>

#include <utility>

namespace brakenvale {
namespace {

using Change = BackOfficeActivityChange;
using ChangeColumn = TableColumnDescription<Change>;
using ChangeText = std::function<QString(const Change&)>;

// How a table shows a blank text: "-" for an empty or blank one, or for an empty one only.
enum class Blank { trimmed, empty };

// The columns made here keep the default alignment; the left-aligned variant below serves names
// and long texts.
ViewTableColumn changeHeader(const char* id, QString label, double width) {
    return ViewTableColumn{.id = QLatin1String(id), .label = std::move(label), .width = width};
}
ViewTableColumn changeLeftHeader(const char* id, QString label, double width) {
    ViewTableColumn c = changeHeader(id, std::move(label), width);
    c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return c;
}

// A column showing `text` of the change, sorted by it.
ChangeColumn textColumn(ViewTableColumn column, ChangeText text, Blank blank) {
    // The cell shows a dash for a blank text, but the sort key is the text itself, so blank rows
    // do not sort as "-".
    return {.column = std::move(column),
            .cell =
                [text, blank](const Change& c) {
                    const QString shown = text(c);
                    // For a text of two spaces, Blank::trimmed shows "-" and Blank::empty shows
                    // the spaces. A text that is not blank is shown untrimmed in both modes.
                    const bool none = blank == Blank::trimmed ? shown.trimmed().isEmpty() : shown.isEmpty();
                    return CellContent::textCell(none ? QStringLiteral("-") : shown);
                },
            .sortKey = [text](const Change& c) { return SortValue(text(c)); }};
}

// Falls back on an empty text alone; a text of spaces counts as present.
QString changeOrElse(const QString& first, const QString& second) {
    return first.isEmpty() ? second : first;
}

// A table's columns: `own` then "UPDATED ON" and "UPDATED BY" at the widths given.
class ChangeTable {
public:
    // The blank rule is fixed for the whole table, stamp columns included.
    explicit ChangeTable(Blank blank) : m_blank(blank) {}
    // Columns appear in the order they are added. The returned reference is to this builder, so
    // chained calls extend the same table.
    ChangeTable& add(ViewTableColumn column, ChangeText text) {
        m_out << textColumn(std::move(column), std::move(text), m_blank);
        return *this;
    }
    // Reads the general value fields. Tables whose values may sit in more specific fields add
    // their columns one by one instead.
    ChangeTable& oldNew(ViewTableColumn oldColumn, ViewTableColumn newColumn) {
        return add(std::move(oldColumn), [](const Change& c) { return c.oldValue; })
            .add(std::move(newColumn), [](const Change& c) { return c.newValue; });
    }
    // Must be the last call: it adds the stamps at the right end and moves the columns out, which
    // leaves the builder without them.
    TableColumnDescriptions<Change> stamped(double onWidth, double byWidth) {
        add(changeHeader("updatedOn", QStringLiteral("UPDATED ON"), onWidth),
            [](const Change& c) { return c.updatedOnText; });
        add(changeHeader("updatedBy", QStringLiteral("UPDATED BY"), byWidth),
            [](const Change& c) { return c.updatedBy; });
        return TableColumnDescriptions<Change>(std::move(m_out));
    }

private:
    Blank m_blank;
    QList<ChangeColumn> m_out;
};

// Named so that several tables can share it as their symbol column.
QString symbolText(const Change& c) {
    return c.displaySymbol();
}

// The symbol, the old and new value headed `oldLabel` and `newLabel`.
TableColumnDescriptions<Change> symbolOldNew(const QString& oldLabel, const QString& newLabel, double width) {
    // With a value width of 140 the table is 180 + 140 + 140 + 180 + 120 = 760 wide.
    return ChangeTable(Blank::trimmed)
        .add(changeLeftHeader("symbol", QStringLiteral("SYMBOL"), 180), symbolText)
        .oldNew(changeHeader("oldValue", oldLabel, width), changeHeader("newValue", newLabel, width))
        .stamped(180, 120);
}

// The old and new headers of a tab, by its key; `fallback` for any other.
std::pair<QString, QString> tabLabels(const QHash<QString, std::pair<QString, QString>>& byTab, const QString& tab,
                                      std::pair<QString, QString> fallback) {
    // Returns a copy, so the result does not depend on the table of labels.
    return byTab.value(tab, std::move(fallback));
}

// The tab changes the headings alone; the values come from the same two fields in each case.
// "total_quantity" gives "OLD QTY" and "NEW QTY", and an unknown tab gives "OLD VALUE" and "NEW
// VALUE".
TableColumnDescriptions<Change> bulkOrderColumns(const QString& tab) {
    // Static, so the labels are built on the first call and reused.
    static const QHash<QString, std::pair<QString, QString>> labels{
        {"interval_time", {"OLD INTERVAL", "NEW INTERVAL"}},
        {"total_quantity", {"OLD QTY", "NEW QTY"}},
        {"trade_sl_limit_pct", {"OLD SL/LIMIT %", "NEW SL/LIMIT %"}}};
    const auto [o, n] = tabLabels(labels, tab, {QStringLiteral("OLD VALUE"), QStringLiteral("NEW VALUE")});
    return symbolOldNew(o, n, 140);
}

// Works like the bulk order columns, with wider value columns for these headings.
TableColumnDescriptions<Change> scriptColumns(const QString& tab) {
    static const QHash<QString, std::pair<QString, QString>> labels{{"ban_script", {"OLD STATUS", "NEW STATUS"}},
                                                                    {"split_script", {"OLD CUT DATE", "NEW CUT DATE"}},
                                                                    {"bonus", {"OLD BONUS", "NEW BONUS"}},
                                                                    {"dividend", {"OLD DIVIDEND", "NEW DIVIDEND"}}};
    const auto [o, n] = tabLabels(labels, tab, {QStringLiteral("OLD VALUE"), QStringLiteral("NEW VALUE")});
    return symbolOldNew(o, n, 160);
}

// The symbol dialog heads a tab's values with its field's label (its built-in tabs).
TableColumnDescriptions<Change> symbolColumns(const BackOfficeDialogShape& shape, const QString& tab) {
    // Stays in use when the tab is not among the shape's default tabs.
    QString label = QStringLiteral("VALUE");
    // The loop does not stop at a match, so with duplicate keys the last label wins. A label "Lot
    // Size" becomes "OLD LOT SIZE" and "NEW LOT SIZE".
    for (const BackOfficeActivitySubcategory& f : shape.defaultTabs)
        if (f.key == tab)
            label = f.label.toUpper();
    // Image addresses are long, so that tab gets 280 for each value column instead of 160.
    return symbolOldNew(QStringLiteral("OLD ") + label, QStringLiteral("NEW ") + label,
                        tab == u"image_url" ? 280 : 160);
}

// Names the row by the first of symbol, exchange and entity key that is not blank, so a setting
// made for a whole exchange still has a name.
QString tradeSymbol(const Change& c) {
    return !c.symbol.trimmed().isEmpty() ? c.symbol : !c.exch.trimmed().isEmpty() ? c.exch : c.entityKey;
}
// Takes the first filled field in a fixed order, whatever tab is open: with no leverage, trade
// seconds "30" and value "5", the cell shows "30".
QString tradeOld(const Change& c) {
    return !c.oldLeverage.isEmpty() ? c.oldLeverage : !c.oldTradeSeconds.isEmpty() ? c.oldTradeSeconds : c.oldValue;
}
// Chosen separately from the old value, so a change with only one leverage filled may show
// leverage on one side and another field on the other.
QString tradeNew(const Change& c) {
    return !c.newLeverage.isEmpty() ? c.newLeverage : !c.newTradeSeconds.isEmpty() ? c.newTradeSeconds : c.newValue;
}

// Margin and brokerage changes have fields of their own and return early; the other tabs go
// through tradeOld and tradeNew. The amount flag matters to the margin tab alone.
TableColumnDescriptions<Change> tradeColumns(const QString& tab, bool amount) {
    ChangeTable t(Blank::trimmed);
    if (tab == u"margin") {
        // The flag switches the heading and the field together, so that an amount never stands
        // under a percent heading.
        return t.add(changeLeftHeader("symbol", QStringLiteral("SYMBOL"), 160), tradeSymbol)
            .add(changeHeader("oldInt", amount ? QStringLiteral("OLD INT AMT") : QStringLiteral("OLD INT %"), 110),
                 [amount](const Change& c) { return amount ? c.oldIntMarginAmt : c.oldIntMarginPct; })
            .add(changeHeader("newInt", amount ? QStringLiteral("NEW INT AMT") : QStringLiteral("NEW INT %"), 110),
                 [amount](const Change& c) { return amount ? c.newIntMarginAmt : c.newIntMarginPct; })
            .stamped(160, 110);
    }
    // Two pairs of values need four columns, so they are narrower than in the tabs with one pair.
    if (tab == u"brokerage") {
        return t.add(changeLeftHeader("symbol", QStringLiteral("SYMBOL"), 180), tradeSymbol)
            .add(changeHeader("oldTurnover", QStringLiteral("OLD TURNOVER"), 120),
                 [](const Change& c) { return c.oldTurnoverWise; })
            .add(changeHeader("newTurnover", QStringLiteral("NEW TURNOVER"), 120),
                 [](const Change& c) { return c.newTurnoverWise; })
            .add(changeHeader("oldLotWise", QStringLiteral("OLD LOT WISE"), 120),
                 [](const Change& c) { return c.oldLotWise; })
            .add(changeHeader("newLotWise", QStringLiteral("NEW LOT WISE"), 120),
                 [](const Change& c) { return c.newLotWise; })
            .stamped(160, 110);
    }
    static const QHash<QString, std::pair<QString, QString>> labels{
        {"leverage", {"OLD LEVERAGE", "NEW LEVERAGE"}}, {"trade_seconds", {"OLD TRADE SEC", "NEW TRADE SEC"}}};
    // Being listed in the labels also selects the layout: these tabs head the first column "SYMBOL
    // / EXCH", because tradeSymbol may show an exchange there.
    if (labels.contains(tab)) {
        const auto [o, n] = labels.value(tab);
        return t.add(changeLeftHeader("symbol", QStringLiteral("SYMBOL / EXCH"), 180), tradeSymbol)
            .add(changeHeader("oldValue", o, 140), tradeOld)
            .add(changeHeader("newValue", n, 140), tradeNew)
            .stamped(160, 120);
    }
    return t.add(changeLeftHeader("symbol", QStringLiteral("SYMBOL"), 180), tradeSymbol)
        .add(changeHeader("oldValue", QStringLiteral("OLD VALUE"), 160), tradeOld)
        .add(changeHeader("newValue", QStringLiteral("NEW VALUE"), 160), tradeNew)
        .stamped(160, 120);
}

} // namespace

// Public on its own as well as being one case of backOfficeChangeColumns, so a change here affects
// both ways in.
TableColumnDescriptions<Change> exchangeSettingsChangeColumns(const QString& tab) {
    static const QHash<QString, std::pair<QString, QString>> labels{
        {"high_low_trade_limit", {"OLD BWN H.L. LIMIT PLACE", "NEW BWN H.L. LIMIT PLACE"}},
        {"order_type", {"OLD ORDER TYPE", "NEW ORDER TYPE"}},
        {"odd_lot", {"OLD ODD LOT", "NEW ODD LOT"}},
        {"trade_attribute", {"OLD MARKET PRICE TYPE", "NEW MARKET PRICE TYPE"}},
        {"exchange_sequence", {"OLD SEQUENCE", "NEW SEQUENCE"}},
        {"default_symbol", {"OLD SETTINGS", "NEW SETTINGS"}}};
    const auto [o, n] = tabLabels(labels, tab, {QStringLiteral("OLD VALUE"), QStringLiteral("NEW VALUE")});
    // Unlike the other tables, this one keeps a value made of spaces as it is and shows "-" for an
    // empty one.
    ChangeTable t(Blank::empty);
    // Default symbol changes are listed by symbol; the other tabs of this table are listed by
    // exchange.
    if (tab == u"default_symbol")
        t.add(changeLeftHeader("symbol", QStringLiteral("SYMBOL"), 180), symbolText);
    else
        t.add(changeHeader("exch", QStringLiteral("EXCH"), 130), [](const Change& c) { return c.displayExch(); });
    return t.oldNew(changeHeader("oldValue", o, 200), changeHeader("newValue", n, 200)).stamped(160, 120);
}

// The entry point for a dialog: the shape's table kind selects the layout, and the tab refines it
// for the kinds whose helpers take it.
TableColumnDescriptions<Change> backOfficeChangeColumns(const BackOfficeDialogShape& shape, const QString& tab,
                                                        bool amountMode) {
    // Used by the cases that add their columns here; the helpers called by the others make their
    // own builder and set their own blank rule.
    ChangeTable t(Blank::trimmed);
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a new table kind; until it has a case, such a kind gets the general table at the end.
    switch (shape.table) {
    case BackOfficeTable::exchangeSettings:
        return exchangeSettingsChangeColumns(tab);
    case BackOfficeTable::group:
        return t
            .add(changeLeftHeader("group", QStringLiteral("GROUP"), 180),
                 [](const Change& c) { return c.displayGroup(); })
            .add(changeHeader("groupUpdated", QStringLiteral("GROUP UPDATED"), 160),
                 [](const Change& c) { return c.displayGroupUpdated(); })
            .oldNew(changeHeader("oldValue", QStringLiteral("OLD VALUE"), 120),
                    changeHeader("newValue", QStringLiteral("NEW VALUE"), 120))
            .stamped(180, 120);
    case BackOfficeTable::tradeSetting:
        return tradeColumns(tab, amountMode);
    case BackOfficeTable::dateSetting:
        return symbolOldNew(QStringLiteral("OLD DATE"), QStringLiteral("NEW DATE"), 140);
    case BackOfficeTable::scriptSetting:
        return scriptColumns(tab);
    case BackOfficeTable::symbol:
        return symbolColumns(shape, tab);
    case BackOfficeTable::bulkOrder:
        return bulkOrderColumns(tab);
    // These changes are shown without a name column, just the old and new value with the stamps.
    case BackOfficeTable::vpn:
        return t
            .oldNew(changeHeader("oldValue", QStringLiteral("OLD VALUE"), 180),
                    changeHeader("newValue", QStringLiteral("NEW VALUE"), 180))
            .stamped(180, 140);
    // Shows the title and the new content without an old value. The title is read from the entity
    // key.
    case BackOfficeTable::message:
        return t
            .add(changeLeftHeader("entityKey", QStringLiteral("TITLE"), 160),
                 [](const Change& c) { return c.entityKey; })
            .add(changeLeftHeader("newValue", QStringLiteral("NEW CONTENT"), 220),
                 [](const Change& c) { return c.newValue; })
            .stamped(180, 120);
    // The specific server names come first and the general values stand in when they are empty.
    case BackOfficeTable::server: {
        ViewTableColumn o = changeHeader("oldServerName", QStringLiteral("OLD SERVER NAME"), 200);
        ViewTableColumn n = changeHeader("newServerName", QStringLiteral("NEW SERVER NAME"), 200);
        // Two lines let the long headings wrap within the column width.
        o.headerLines = n.headerLines = 2;
        return t.add(o, [](const Change& c) { return changeOrElse(c.oldServerName, c.oldValue); })
            .add(n, [](const Change& c) { return changeOrElse(c.newServerName, c.newValue); })
            .stamped(180, 140);
    }
    // The role and both day counts fall back separately, so one row may mix specific and general
    // fields.
    case BackOfficeTable::inactivity:
        return t
            .add(changeHeader("role", QStringLiteral("ROLE"), 140),
                 [](const Change& c) { return changeOrElse(c.role, c.entityKey); })
            .add(changeHeader("oldDays", QStringLiteral("OLD DAYS"), 140),
                 [](const Change& c) { return changeOrElse(c.oldDays, c.oldValue); })
            .add(changeHeader("newDays", QStringLiteral("NEW DAYS"), 140),
                 [](const Change& c) { return changeOrElse(c.newDays, c.newValue); })
            .stamped(180, 140);
    // The new value holds the text of the action, so there is no old value to compare it with.
    case BackOfficeTable::settlement:
        return t.add(changeHeader("action", QStringLiteral("ACTION"), 220), [](const Change& c) { return c.newValue; })
            .stamped(180, 120);
    // Leaves the switch for the table below, which has no name column and gives the values 220
    // each.
    case BackOfficeTable::general:
        break;
    }
    return t
        .oldNew(changeHeader("oldValue", QStringLiteral("OLD VALUE"), 220),
                changeHeader("newValue", QStringLiteral("NEW VALUE"), 220))
        .stamped(180, 120);
}

} // namespace brakenvale
