#include "features/trades/presentation/trades_book.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/trades/domain/trades_book_rules.h"
#include "features/trades/domain/trades_table_export.h"
#include "features/trades/presentation/trades_book_internal.h"

#include <QPainter>
#include <QPainterPath>

namespace brakenvale {
namespace {

ViewTableColumn tradesColumn(const char* id, const char* label, double width, bool numeric = false) {
    return ViewTableColumn{
        .id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .width = width, .numeric = numeric};
}

ViewTableColumn tradesRightAligned(ViewTableColumn column) {
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

QList<ViewTableColumn> tradesEquityTableColumns() {
    ViewTableColumn interest = tradesColumn("interestPct", "INTEREST %\n(PER MONTH)", 130, true);
    interest.headerLines = 2;
    return {tradesColumn("intradayAmount", "INTRADAY BRK AMOUNT", 170, true),
            tradesColumn("cfAmount", "CF BRK AMOUNT", 150, true), interest,
            tradesColumn("interestStartDay", "INT. START DAY", 120, true)};
}

CellContent tradesNumber(double value, bool bySign) {
    CellContent c = CellContent::numberCell(value);
    c.decimals = 2;
    c.colorBySign = bySign;
    if (bySign)
        c.fontWeight = QFont::Bold;
    return c;
}

CellContent tradesRawNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        CellContent dash = CellContent::textCell(QStringLiteral("-"));
        dash.centered = true;
        return dash;
    }
    return tradesNumber(value, false);
}

CellContent tradesTextOrDash(const std::optional<QString>& text) {
    return CellContent::textCell(text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-"));
}

// The two pills of the action cell, laid out from the cell's size: delete first, then reject.
struct TradesActionPills {
    std::optional<QRectF> remove;
    std::optional<QRectF> reject;
};

TradesActionPills tradesActionPills(QSizeF cell, bool withDelete, bool withReject) {
    const double w = 58, h = 22, gap = 6;
    const int count = int(withDelete) + int(withReject);
    double x = (cell.width() - (count * w + (count - 1) * gap)) / 2;
    const double y = (cell.height() - h) / 2;
    TradesActionPills out;
    if (withDelete) {
        out.remove = QRectF(x, y, w, h);
        x += w + gap;
    }
    if (withReject)
        out.reject = QRectF(x, y, w, h);
    return out;
}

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

SortValue tradesNumberText(const QString& text) {
    return SortValue(text.trimmed().toDouble());
}

} // namespace

QString tradesDisplaySymbol(const Trade& t) {
    const QString title = t.symbolTitle.trimmed();
    return title.isEmpty() ? t.symbol.trimmed() : title;
}

SortValue tradesSortValue(const Trade& t, const QString& id) {
    if (id == u"userName")
        return SortValue(t.userName);
    if (id == u"pUser")
        return SortValue(t.pUser);
    if (id == u"orderId")
        return SortValue(qint64(t.id.toLongLong()));
    if (id == u"exchange")
        return SortValue(t.exchange);
    if (id == u"symbol")
        return SortValue(tradesDisplaySymbol(t));
    if (id == u"orderDateTime")
        return SortValue(t.orderDateTime);
    if (id == u"buySell")
        return SortValue(t.buySell);
    if (id == u"comment")
        return SortValue(t.comment);
    if (id == u"qty")
        return SortValue(t.qty);
    if (id == u"lot")
        return SortValue(t.lot);
    if (id == u"orderType")
        return SortValue(t.orderType);
    if (id == u"pl")
        return SortValue(t.pl);
    if (id == u"triggerPrice")
        return SortValue(t.triggerPrice);
    if (id == u"brokerage")
        return SortValue(t.brokerage);
    if (id == u"rPrice")
        return SortValue(t.rPrice);
    if (id == u"device")
        return SortValue(t.device.value_or(QString()));
    if (id == u"city")
        return SortValue(t.city.value_or(QString()));
    if (id == u"intradayAmount")
        return tradesNumberText(t.brokerageIntradayAmount);
    if (id == u"cfAmount")
        return tradesNumberText(t.brokerageCarryForwardAmount);
    if (id == u"interestPct")
        return tradesNumberText(t.interestPctPerAnnum);
    if (id == u"interestStartDay")
        return tradesNumberText(t.interestStartDay);
    if (id == u"executionDateTime")
        return t.executionDateTime ? SortValue(*t.executionDateTime) : SortValue();
    return SortValue();
}

QList<ViewTableColumn> tradesBookColumns(const TradesBookRoles& roles, TradesBookTab tab) {
    const bool equity = tab == TradesBookTab::equity;
    QList<ViewTableColumn> out;
    if (roles.client) {
        out << tradesColumn("exchange", "EXCH", 120) << tradesColumn("symbol", "SYMBOL", 170)
            << tradesColumn("qty", "QTY", 90, true) << tradesColumn("lot", "Lot", 70, true)
            << tradesColumn("rPrice", "R. PRICE", 100, true) << tradesColumn("triggerPrice", "T. PRICE", 100, true)
            << tradesColumn("buySell", "B/S", 180) << tradesColumn("comment", "COMMENT", 150)
            << tradesRightAligned(tradesColumn("orderDateTime", "Order D/T", 200))
            << tradesColumn("orderType", "Type", 100) << tradesColumn("pl", "P/L", 90, true)
            << (equity ? tradesColumn("brokerage", "TOTAL BRK", 110, true)
                       : tradesColumn("brokerage", "Brk", 90, true));
        if (equity)
            out << tradesEquityTableColumns();
        out << tradesRightAligned(tradesColumn("executionDateTime", "Execution D/T", 200));
        return out;
    }
    const bool bulk = roles.bulkSelection();
    if (bulk) {
        ViewTableColumn check = tradesColumn("checkbox", "", 48);
        check.sortable = false;
        check.noCellPadding = true;
        out << check;
    }
    if (roles.admin)
        out << tradesColumn("orderId", "ORDER ID", 100, true);
    out << tradesColumn("userName", "U. NAME", 100) << tradesColumn("pUser", "P USER", 90)
        << tradesColumn("exchange", "EXCH", 120) << tradesColumn("symbol", "SYMBOL", 170)
        << tradesRightAligned(tradesColumn("orderDateTime", "ORDER D/T", 200)) << tradesColumn("buySell", "B/S", 180)
        << tradesColumn("comment", "COMMENT", 150) << tradesColumn("qty", "QTY", 90, true)
        << tradesColumn("lot", "LOT", 70, true) << tradesColumn("orderType", "TYPE", 100)
        << tradesColumn("pl", "P/L", 90, true) << tradesColumn("rPrice", "R. PRICE", 90, true)
        << tradesColumn("triggerPrice", "T. PRICE", 100, true)
        << (equity ? tradesColumn("brokerage", "TOTAL BRK", 110, true) : tradesColumn("brokerage", "BRK", 90, true));
    if (equity)
        out << tradesEquityTableColumns();
    out << tradesRightAligned(tradesColumn("executionDateTime", "EXECUTION D/T", 200))
        << tradesColumn("deviceId", "DEVICE ID", 300) << tradesColumn("device", "DEVICE", 100);
    if (roles.admin)
        out << tradesColumn("city", "LOCATION", 220);
    out << tradesColumn("ipAddress", "IP ADDRESS", 130, true);
    if (bulk) {
        ViewTableColumn actions = tradesColumn("actions", "ACTION", 180);
        actions.sortable = false;
        out << actions;
    }
    return out;
}

QList<ViewTableColumn> TradesBook::tableColumns() {
    QList<ViewTableColumn> columns = tradesBookColumns(m_roles, m_tab);
    QPointer<TradesBook> self(this);
    for (ViewTableColumn& c : columns) {
        if (c.id != u"checkbox")
            continue;
        // The select-all box: checked when every row of the tab is ticked.
        HeaderContent box;
        box.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            const bool all = self && self->allVisibleSelected();
            TableSelectionCheckbox::paint(p, cell, all ? 1.0 : 0.0, dark);
        };
        box.onTap = [self] {
            if (self && !self->m_bulkActioning)
                self->selectAllVisible(!self->allVisibleSelected());
        };
        c.headerContent = box;
    }
    return columns;
}

CellContent TradesBook::cellFor(const Trade& t, const ViewTableColumn& c) const {
    const QString& id = c.id;
    if (id == u"checkbox") {
        const bool checked = m_selected.contains(t.id);
        CellContent box = CellContent::customCell(
            [checked](QPainter& p, const QRectF& r, bool dark) {
                TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
            },
            checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
        return box;
    }
    if (id == u"actions") {
        const bool busy = m_actioning == t.id || (m_bulkActioning && m_selected.contains(t.id));
        const bool withDelete = m_roles.deleteAllowed, withReject = m_roles.rejectAllowed;
        if (!withDelete && !withReject)
            return CellContent::textCell(QString());
        CellContent cell = CellContent::customCell(
            [busy, withDelete, withReject](QPainter& p, const QRectF& r, bool dark) {
                // The fills made for white text, in the theme the row is painted in.
                const ThemePalette palette(dark);
                const QColor negative = palette.role(VisualRole::negativeFill);
                const QColor accent = palette.role(VisualRole::accentFill);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                if (busy) {
                    // A still ring where a spinner turns: 18 by 18 in the centre.
                    p.setPen(QPen(accent, 2));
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
        if (!busy) {
            QPointer<TradesBook> self(const_cast<TradesBook*>(this));
            const QString tradeId = t.id;
            cell.onTapAt = [self, tradeId, withDelete, withReject](QPointF at, QSizeF size) {
                if (!self)
                    return;
                const TradesActionPills pills = tradesActionPills(size, withDelete, withReject);
                if (pills.remove && pills.remove->contains(at))
                    self->confirmDelete(tradeId);
                else if (pills.reject && pills.reject->contains(at))
                    self->confirmReject(tradeId);
            };
        }
        return cell;
    }
    if (id == u"orderId") {
        CellContent c2 = CellContent::textCell(t.id.trimmed().isEmpty() ? QStringLiteral("-") : t.id);
        c2.centered = true;
        // The secondary tone, which the table draws in the muted text role of the theme it paints in.
        c2.color = themeColor(ColorRole::secondaryText, false);
        return c2;
    }
    if (id == u"userName")
        return CellContent::textCell(t.userName);
    if (id == u"pUser")
        return CellContent::textCell(t.pUser);
    if (id == u"exchange")
        return CellContent::textCell(t.exchange);
    if (id == u"symbol") {
        CellContent c2 = CellContent::textCell(
            TradesTableExport::symbolLabel(t, m_feed ? m_feed->symbolOptions() : QList<SymbolFilterOption>()));
        c2.fontWeight = QFont::Bold;
        return c2;
    }
    if (id == u"orderDateTime")
        return CellContent::dateTimeCell(t.orderDateTime);
    if (id == u"executionDateTime") {
        if (t.executionDateTime)
            return CellContent::dateTimeCell(*t.executionDateTime);
        CellContent dash = CellContent::textCell(QStringLiteral("-"));
        dash.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return dash;
    }
    if (id == u"buySell") {
        CellContent c2 = CellContent::buySellCell(t.buySell);
        c2.startAligned = true;
        return c2;
    }
    if (id == u"comment")
        return CellContent::textCell(t.comment.trimmed().isEmpty() ? QStringLiteral("-") : t.comment);
    if (id == u"qty")
        return tradesNumber(t.qty, true);
    if (id == u"pl")
        return tradesNumber(t.pl, true);
    if (id == u"lot")
        return tradesNumber(t.lot, false);
    if (id == u"triggerPrice")
        return CellContent::priceCell(t.triggerPrice);
    if (id == u"brokerage")
        return tradesNumber(t.brokerage, false);
    if (id == u"rPrice")
        return CellContent::priceCell(t.rPrice);
    if (id == u"orderType")
        return CellContent::textCell(t.orderType);
    if (id == u"intradayAmount")
        return tradesRawNumber(t.brokerageIntradayAmount);
    if (id == u"cfAmount")
        return tradesRawNumber(t.brokerageCarryForwardAmount);
    if (id == u"interestPct")
        return tradesRawNumber(t.interestPctPerAnnum);
    if (id == u"interestStartDay") {
        CellContent c2 =
            CellContent::textCell(t.interestStartDay.trimmed().isEmpty() ? QStringLiteral("-") : t.interestStartDay);
        c2.centered = true;
        return c2;
    }
    if (id == u"deviceId")
        return tradesTextOrDash(t.deviceId);
    if (id == u"device")
        return tradesTextOrDash(t.device);
    if (id == u"city")
        return tradesTextOrDash(t.city);
    if (id == u"ipAddress") {
        CellContent c2 = tradesTextOrDash(t.ipAddress);
        c2.centered = true;
        return c2;
    }
    return CellContent::textCell(QString());
}

} // namespace brakenvale
