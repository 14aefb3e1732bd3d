/*
 * Decides which columns the trades book shows and builds the cells it paints itself, the check box
 * and the Delete and Reject pills. An ordered list of ids is chosen from the roles and the tab,
 * and each id is then looked up in a hash of full column definitions built from the same input, so
 * order and definition are changed in separate places. The book feeds that input with callbacks
 * that reach it through a guarded pointer, stores the finished descriptions in m_columns and hands
 * the table the plain columns. Pill geometry comes from one function shared by painting, taps and
 * key handling, so the three agree.
 */
#include "features/trades/presentation/trades_book_columns.h"

#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/table/staff_document_layout.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/trades/domain/trades_table_export.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale {
namespace {

ViewTableColumn tradesRightAligned(ViewTableColumn column) {
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

// Two decimals throughout; colouring by sign also brings bold, so the two can't be chosen apart
// here.
CellContent tradesNumber(double value, bool bySign) {
    CellContent c = CellContent::numberCell(value);
    c.decimals = 2;
    c.colorBySign = bySign;
    if (bySign)
        c.fontWeight = QFont::Bold;
    return c;
}

// A quantity or lots, in the one quantity text of every book ("100", "0.50").
CellContent tradesQuantity(double value, bool bySign) {
    CellContent c = tradesNumber(value, bySign);
    // Clears the two decimals tradesNumber has just set, so no fixed count overrides the
    // quantity's own text. The sign colour and the bold weight stay.
    c.decimals.reset();
    return c;
}

// For amounts that arrive as text. Text that can't be read as a number gives a centred dash rather
// than 0.00, so a missing amount doesn't look like a real zero.
CellContent tradesRawNumber(const QString& text) {
    const std::optional<double> value = realFromText(text);
    if (!value) {
        CellContent dash = CellContent::textCell(QStringLiteral("-"));
        dash.centered = true;
        return dash;
    }
    return tradesNumber(*value, false);
}

// An absent, empty or all-space value becomes a dash; otherwise the text is shown as it came,
// untrimmed.
CellContent tradesTextOrDash(const std::optional<QString>& text) {
    return CellContent::textCell(text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-"));
}

// The two pills of the action cell, laid out from the cell's size: delete first, then reject.
struct TradesActionPills {
    // Both rectangles are measured from the cell's own top left corner, and an empty one means
    // that pill isn't offered. A painter has to translate them to where the cell lies.
    std::optional<QRectF> remove;
    std::optional<QRectF> reject;
};

// Centres the pills as one group. In a cell of 180 by 30 both pills take 2 * 58 + 6 = 122, so x
// starts at 29 and y at 4: delete spans 29 to 87 and reject 93 to 151. A single pill starts at
// (180 - 58) / 2 = 61.
TradesActionPills tradesActionPills(QSizeF cell, bool withDelete, bool withReject) {
    const double w = 58, h = 22, gap = 6;
    const int count = int(withDelete) + int(withReject);
    double x = (cell.width() - (count * w + (count - 1) * gap)) / 2;
    const double y = (cell.height() - h) / 2;
    TradesActionPills out;
    if (withDelete) {
        out.remove = QRectF(x, y, w, h);
        // Moves on only past a delete pill that exists, so a lone reject pill keeps the centred
        // start.
        x += w + gap;
    }
    if (withReject)
        out.reject = QRectF(x, y, w, h);
    return out;
}

// Leaves its font and pen set on the painter, so the caller must save and restore around it. The
// font size comes to 8.25 points.
void tradesPaintPill(QPainter& p, const QRectF& r, const QColor& fill, const QString& label) {
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p.fillPath(path, fill);
    QFont font = p.font();
    font.setPointSizeF(11 * 0.75);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, label);
}

using TradesColumn = TableColumnDescription<Trade>;

SortValue tradesNumberText(const QString& text) {
    return SortValue(text.trimmed().toDouble());
}

CellContent tradesCentred(CellContent cell) {
    cell.centered = true;
    return cell;
}

// Returns plain text rather than a cell, so a column can use the same result for what it shows and
// for what it measures.
QString tradesDashIfBlank(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Every column the book may show, by id, with the labels and widths of the input's layout.
QHash<QString, TradesColumn> tradesEveryColumn(const TradesColumnsInput& in) {
    const bool client = in.roles.client;
    const bool equity = in.tab == TradesBookTab::equity;
    // A copy, because the symbol cell's lambda keeps it and lives on after the input reference is
    // gone.
    const auto symbols = in.symbols;
    QHash<QString, TradesColumn> all;
    // Stores a column under its id and returns a reference into the hash. A later insertion may
    // move the entries, so a returned reference must be finished with before the next add. A
    // left-out sort key or fit text stays an empty function.
    auto add = [&all](ViewTableColumn column, std::function<CellContent(const Trade&)> cell,
                      std::function<SortValue(const Trade&)> sortKey = {},
                      std::function<QString(const Trade&)> fitText = {}) -> TradesColumn& {
        // Copied before the column is moved away: in an assignment the right side is evaluated
        // first, so all[column.id] would read an id already moved from.
        const QString id = column.id;
        return all[id] = TradesColumn{.column = std::move(column),
                                      .cell = std::move(cell),
                                      .sortKey = std::move(sortKey),
                                      .fitText = std::move(fitText)};
    };
    // The entry is made even when the input has no selection callback; it reaches the table only
    // if tradesBookColumns lists its id.
    TradesColumn& selection = add(tableColumn("checkbox", "", 48), in.selection);
    // A tick belongs to the screen and not to the trade, so there is nothing to sort by or export.
    selection.column.sortable = false;
    selection.column.noCellPadding = true;
    selection.exported = false;
    TradesColumn& actions = add(tableColumn("actions", "ACTION", 180), in.actions);
    actions.column.sortable = false;
    actions.exported = false;

    // Sorted as a number, so 9 comes before 10, where text order would put 10 first. An id that
    // isn't a whole number sorts as 0.
    add(
        tableColumn("orderId", "ORDER ID", 100, true),
        [](const Trade& t) {
            CellContent c = tradesCentred(CellContent::textCell(tradesDashIfBlank(t.id)));
            c.color = ViewTableCellStyles::mutedCellColor();
            return c;
        },
        [](const Trade& t) { return SortValue(qint64(t.id.toLongLong())); });
    add(
        tableColumn("userName", "U. NAME", 100), [](const Trade& t) { return CellContent::textCell(t.userName); },
        [](const Trade& t) { return SortValue(t.userName); });
    add(
        tableColumn("pUser", "P USER", 90), [](const Trade& t) { return CellContent::textCell(t.pUser); },
        [](const Trade& t) { return SortValue(t.pUser); });
    add(
        tableColumn("exchange", "EXCH", 120), [](const Trade& t) { return CellContent::textCell(t.exchange); },
        [](const Trade& t) { return SortValue(t.exchange); });
    add(
        tableColumn("symbol", "SYMBOL", 170),
        [symbols](const Trade& t) {
            // The options are asked for each time a cell is built, so labels that arrive after the
            // columns were made still show. Sorting and measuring use tradesDisplaySymbol instead
            // and don't depend on the options.
            CellContent c = CellContent::textCell(
                TradesTableExport::symbolLabel(t, symbols ? symbols() : QList<SymbolFilterOption>()));
            c.fontWeight = QFont::Bold;
            return c;
        },
        [](const Trade& t) { return SortValue(tradesDisplaySymbol(t)); }, tradesDisplaySymbol);
    add(
        tradesRightAligned(tableColumn("orderDateTime", client ? "Order D/T" : "ORDER D/T", 200)),
        [](const Trade& t) { return CellContent::dateTimeCell(t.orderDateTime); },
        [](const Trade& t) { return SortValue(t.orderDateTime); });
    add(
        tableColumn("buySell", "B/S", 180),
        [](const Trade& t) {
            CellContent c = CellContent::buySellCell(t.buySell);
            c.startAligned = true;
            return c;
        },
        [](const Trade& t) { return SortValue(t.buySell); }, [](const Trade& t) { return t.buySell; });
    // The dash is for showing and measuring only; a blank comment sorts by its own blank text.
    add(
        tableColumn("comment", "COMMENT", 150),
        [](const Trade& t) { return CellContent::textCell(tradesDashIfBlank(t.comment)); },
        [](const Trade& t) { return SortValue(t.comment); },
        [](const Trade& t) { return tradesDashIfBlank(t.comment); });
    add(
        tableColumn("qty", "QTY", 90, true), [](const Trade& t) { return tradesQuantity(t.qty, true); },
        [](const Trade& t) { return SortValue(t.qty); });
    add(
        tableColumn("lot", client ? "Lot" : "LOT", 70, true),
        [](const Trade& t) { return tradesQuantity(t.lot, false); }, [](const Trade& t) { return SortValue(t.lot); });
    add(
        tableColumn("orderType", client ? "Type" : "TYPE", 100),
        [](const Trade& t) { return CellContent::textCell(t.orderType); },
        [](const Trade& t) { return SortValue(t.orderType); }, [](const Trade& t) { return t.orderType; });
    add(
        tableColumn("pl", "P/L", 90, true), [](const Trade& t) { return tradesNumber(t.pl, true); },
        [](const Trade& t) { return SortValue(t.pl); });
    add(
        tableColumn("rPrice", "R. PRICE", client ? 100 : 90, true),
        [](const Trade& t) { return CellContent::priceCell(t.rPrice); },
        [](const Trade& t) { return SortValue(t.rPrice); });
    // The value shown and sorted is the trade's tradedPrice, although the column's id is
    // triggerPrice.
    add(
        tableColumn("triggerPrice", "T. PRICE", 100, true),
        [](const Trade& t) { return CellContent::priceCell(t.tradedPrice); },
        [](const Trade& t) { return SortValue(t.tradedPrice); });
    // Both forms keep the id and read the same field; only heading and width differ, so the id
    // lists needn't know about the tab.
    add(
        equity ? tableColumn("brokerage", "TOTAL BRK", 110, true)
               : tableColumn("brokerage", client ? "Brk" : "BRK", 90, true),
        [](const Trade& t) { return tradesNumber(t.brokerage, false); },
        [](const Trade& t) { return SortValue(t.brokerage); });
    // The cell shows the parsed number with two decimals, while the text handed over for measuring
    // is the raw one.
    add(
        tableColumn("intradayAmount", "INTRADAY BRK AMOUNT", 170, true),
        [](const Trade& t) { return tradesRawNumber(t.brokerageIntradayAmount); },
        [](const Trade& t) { return tradesNumberText(t.brokerageIntradayAmount); },
        [](const Trade& t) { return t.brokerageIntradayAmount; });
    add(
        tableColumn("cfAmount", "CF BRK AMOUNT", 150, true),
        [](const Trade& t) { return tradesRawNumber(t.brokerageCarryForwardAmount); },
        [](const Trade& t) { return tradesNumberText(t.brokerageCarryForwardAmount); },
        [](const Trade& t) { return t.brokerageCarryForwardAmount; });
    TradesColumn& interest = add(
        tableColumn("interestPct", "INTEREST %\n(PER MONTH)", 130, true),
        [](const Trade& t) { return tradesRawNumber(t.interestPctPerAnnum); },
        [](const Trade& t) { return tradesNumberText(t.interestPctPerAnnum); },
        [](const Trade& t) { return t.interestPctPerAnnum; });
    // The label contains a line break, so the header needs two lines; the export label carries the
    // same words on one.
    interest.column.headerLines = 2;
    interest.exportLabel = QStringLiteral("INTEREST % (PER MONTH)");
    // Shown as text, so 5 stays 5 and doesn't become 5.00, yet sorted as a number.
    add(
        tableColumn("interestStartDay", "INT. START DAY", 120, true),
        [](const Trade& t) { return tradesCentred(CellContent::textCell(tradesDashIfBlank(t.interestStartDay))); },
        [](const Trade& t) { return tradesNumberText(t.interestStartDay); },
        [](const Trade& t) { return t.interestStartDay; });
    add(
        tradesRightAligned(tableColumn("executionDateTime", client ? "Execution D/T" : "EXECUTION D/T", 200)),
        [](const Trade& t) {
            if (t.executionDateTime)
                return CellContent::dateTimeCell(*t.executionDateTime);
            CellContent dash = CellContent::textCell(QStringLiteral("-"));
            // Set by hand so the dash lines up with the right-aligned dates of the other rows.
            dash.alignment = Qt::AlignRight | Qt::AlignVCenter;
            return dash;
        },
        [](const Trade& t) { return t.executionDateTime ? SortValue(*t.executionDateTime) : SortValue(); });
    add(tableColumn("deviceId", "DEVICE ID", 300), [](const Trade& t) { return tradesTextOrDash(t.deviceId); });
    add(
        tableColumn("device", "DEVICE", 100), [](const Trade& t) { return tradesTextOrDash(t.device); },
        [](const Trade& t) { return SortValue(t.device.value_or(QString())); });
    add(
        tableColumn("city", "LOCATION", 220), [](const Trade& t) { return tradesTextOrDash(t.city); },
        [](const Trade& t) { return SortValue(t.city.value_or(QString())); });
    add(tableColumn("ipAddress", "IP ADDRESS", 130, true),
        [](const Trade& t) { return tradesCentred(tradesTextOrDash(t.ipAddress)); });
    return all;
}

} // namespace

// A title of only spaces counts as none, and whichever text is used is trimmed: a blank title with
// the code " ABC " gives "ABC".
QString tradesDisplaySymbol(const Trade& t) {
    const QString title = t.symbolTitle.trimmed();
    return title.isEmpty() ? t.symbol.trimmed() : title;
}

TableColumnDescriptions<Trade> tradesBookColumns(const TradesColumnsInput& in) {
    const bool equity = in.tab == TradesBookTab::equity;
    const bool bulk = in.roles.bulkSelection();
    // Holding bare pointers works because the ids are string literals, which last as long as the
    // program.
    QList<const char*> ids;
    // Appends in call order, so the sequence of put calls below is the sequence of the columns.
    auto put = [&ids](bool when, std::initializer_list<const char*> more) {
        if (when)
            ids.append(QList<const char*>(more));
    };
    const std::initializer_list<const char*> equityIds{"intradayAmount", "cfAmount", "interestPct", "interestStartDay"};
    if (in.roles.client) {
        put(true, {"exchange", "symbol", "qty", "lot", "rPrice", "triggerPrice", "buySell", "comment", "orderDateTime",
                   "orderType", "pl", "brokerage"});
        put(equity, equityIds);
        put(true, {"executionDateTime"});
    } else {
        // Without extras this branch lists 18 columns: 14 in the main group, three after the
        // equity slot and the IP address. Equity adds four, an administrator two and bulk
        // selection two, so the longest list has 26.
        put(bulk, {"checkbox"});
        put(in.roles.admin, {"orderId"});
        put(true, {"userName", "pUser", "exchange", "symbol", "orderDateTime", "buySell", "comment", "qty", "lot",
                   "orderType", "pl", "rPrice", "triggerPrice", "brokerage"});
        put(equity, equityIds);
        put(true, {"executionDateTime", "deviceId", "device"});
        put(in.roles.admin, {"city"});
        put(true, {"ipAddress"});
        put(bulk, {"actions"});
    }
    const QHash<QString, TradesColumn> all = tradesEveryColumn(in);
    QList<TradesColumn> out;
    out.reserve(ids.size());
    // An id with no entry in the hash yields a default-built column and no error, so each id
    // listed above must be spelled exactly as in tradesEveryColumn.
    for (const char* id : ids)
        out.append(all.value(QString::fromLatin1(id)));
    // The back office's futures layout is the one the server's document of the trades writes.
    if (!in.roles.client && !equity)
        out = staffDocumentLayout(std::move(out), u"trades");
    return TableColumnDescriptions<Trade>(std::move(out));
}

QList<ViewTableColumn> TradesBook::tableColumns() {
    // The callbacks below may be called after the book is destroyed; the pointer is then null and
    // they fall back to empty cells or do nothing.
    QPointer<TradesBook> self(this);
    TradesColumnsInput input{.roles = m_roles, .tab = m_tab};
    input.symbols = [self] {
        return self && self->m_feed ? self->m_feed->symbolOptions() : QList<SymbolFilterOption>();
    };
    input.selection = [self](const Trade& t) { return self ? self->selectionCell(t) : CellContent::textCell({}); };
    input.actions = [self](const Trade& t) { return self ? self->actionsCell(t) : CellContent::textCell({}); };
    // Replaced as a whole on each call and never edited, so a holder of the earlier descriptions
    // keeps a consistent set.
    m_columns = std::make_shared<const TableColumnDescriptions<Trade>>(tradesBookColumns(input));
    // A copy, so the select-all header added below goes to the table only and not into m_columns.
    QList<ViewTableColumn> columns = m_columns->columns();
    for (ViewTableColumn& c : columns) {
        if (c.id != u"checkbox")
            continue;
        // The select-all box: checked when every row of the tab is ticked.
        HeaderContent box;
        // Asks the book at each paint, so the header follows the selection without new columns.
        box.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            const bool all = self && self->allVisibleSelected();
            TableSelectionCheckbox::paintOnHeader(p, cell, all ? 1.0 : 0.0, dark);
        };
        // Ignored while a bulk action runs, so the ticks it works from don't change from here.
        // With 3 of 5 rows ticked a tap selects all; with 5 of 5 it clears them.
        box.onTap = [self] {
            if (self && !self->m_bulkActioning)
                self->selectAllVisible(!self->allVisibleSelected());
        };
        c.headerContent = box;
    }
    return columns;
}

// The tick is read once, when the cell is built, so a changed selection shows only after the cell
// is built again. The box character gives the drawn cell a text form.
CellContent TradesBook::selectionCell(const Trade& t) const {
    const bool checked = m_selected.contains(t.id);
    return CellContent::customCell(
        [checked](QPainter& p, const QRectF& r, bool dark) {
            TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
        },
        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

CellContent TradesBook::actionsCell(const Trade& t) const {
    // Busy means this trade's own action is running, or a bulk action is running and the row is
    // ticked. Unticked rows keep their pills during a bulk action.
    const bool busy = m_actioning == t.id || (m_bulkActioning && m_selected.contains(t.id));
    const bool withDelete = m_roles.deleteAllowed, withReject = m_roles.rejectAllowed;
    if (!withDelete && !withReject)
        return CellContent::textCell(QString());
    // The painter captures only flags, so it needs neither the book nor the trade. The cell's text
    // is "busy" or the offered labels; for reject alone the join gives " Reject", which the trim
    // puts right.
    CellContent cell = CellContent::customCell(
        [busy, withDelete, withReject](QPainter& p, const QRectF& r, bool dark) {
            // The fills made for white text, in the theme the row is painted in.
            const ThemePalette palette(dark);
            const QColor negative = palette.role(VisualRole::negativeFill);
            const QColor accent = palette.role(VisualRole::accentFill);
            // Pairs with the restore below, so the pen, font and antialiasing set here don't leak
            // into the next cell.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            if (busy) {
                // A still ring where a spinner turns: 18 by 18 in the centre.
                p.setPen(QPen(accent, 2));
                // Qt counts arc angles in sixteenths of a degree, anticlockwise from three
                // o'clock. The arc starts at the top and runs 270 degrees by way of the left,
                // leaving the top right quarter open.
                p.drawArc(QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), 90 * 16, 270 * 16);
            } else {
                const TradesActionPills pills = tradesActionPills(r.size(), withDelete, withReject);
                if (pills.remove)
                    tradesPaintPill(p, pills.remove->translated(r.topLeft()), negative, QStringLiteral("Delete"));
                if (pills.reject)
                    tradesPaintPill(p, pills.reject->translated(r.topLeft()), accent, QStringLiteral("Reject"));
            }
            p.restore();
        },
        busy ? QStringLiteral("busy")
             : QStringList{withDelete ? QStringLiteral("Delete") : QString(),
                           withReject ? QStringLiteral("Reject") : QString()}
                   .join(QLatin1Char(' '))
                   .trimmed());
    // A busy cell gets no handlers, so a second action on the same trade can't start from it.
    if (!busy) {
        // This method is const, but a tap later opens a confirmation on the book, so the handler
        // needs a non-const pointer.
        QPointer<TradesBook> self(const_cast<TradesBook*>(this));
        // Copied because the trade is only a reference and may be gone when the tap comes.
        const QString tradeId = t.id;
        // The tap position is relative to the cell, like the pills. In the 180 by 30 cell, at mid
        // height, x = 40 deletes, x = 120 rejects and x = 90 falls in the gap and does nothing.
        cell.onTapAt = [self, tradeId, withDelete, withReject](QPointF at, QSizeF size) {
            if (!self)
                return;
            const TradesActionPills pills = tradesActionPills(size, withDelete, withReject);
            if (pills.remove && pills.remove->contains(at))
                self->confirmDelete(tradeId);
            else if (pills.reject && pills.reject->contains(at))
                self->confirmReject(tradeId);
        };
        // Returns the same rectangles the tap handler tests, delete before reject, leaving out a
        // pill that isn't offered.
        cell.keyParts = [withDelete, withReject](QSizeF size) {
            const TradesActionPills pills = tradesActionPills(size, withDelete, withReject);
            QList<QRectF> parts;
            for (const std::optional<QRectF>& pill : {pills.remove, pills.reject})
                if (pill)
                    parts.append(*pill);
            return parts;
        };
    }
    return cell;
}

} // namespace brakenvale
