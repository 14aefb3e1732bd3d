#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_columns.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brakenvale {
namespace {

using StepColumn = TableColumnDescription<UserFormStepRow>;

// A rounded pill with the text in `colour` on the same colour at 12 %.
void paintBrokeragePill(QPainter& painter, const QRectF& cell, const QString& text, const QColor& colour,
                        bool outlined) {
    if (text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double width = std::min(cell.width() - 8, metrics.horizontalAdvance(text) + 20);
    const QRectF pill(cell.left() + 4, cell.center().y() - 12, width, 24);
    QColor fill = colour;
    fill.setAlphaF(0.12);
    QPainterPath path;
    path.addRoundedRect(pill, 12, 12);
    painter.fillPath(path, fill);
    if (outlined) {
        painter.setPen(QPen(fill.darker(110), 1));
        painter.drawPath(path);
    }
    painter.setPen(colour);
    painter.drawText(pill, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, pill.width() - 12));
    painter.restore();
}

// An exchange's name: underlined as a link with its chevron, and its hint in small muted text under it.
CellContent exchangeLinkCell(const QString& title, const QString& hint, const QColor& link, const QColor& muted) {
    return CellContent::customCell(
        [title, hint, link, muted](QPainter& painter, const QRectF& rect, bool) {
            painter.save();
            QFont font = painter.font();
            font.setUnderline(true);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(link);
            const QRectF top(rect.left() + 6, rect.top(), rect.width() - 12,
                             hint.isEmpty() ? rect.height() : rect.height() * 0.55);
            painter.drawText(top, Qt::AlignLeft | (hint.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                             title + QStringLiteral("  \u203a"));
            if (!hint.isEmpty()) {
                QFont small = painter.font();
                small.setUnderline(false);
                small.setWeight(QFont::Normal);
                small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
                painter.setFont(small);
                painter.setPen(muted);
                painter.drawText(QRectF(top.left(), top.bottom() + 2, top.width(), rect.height() * 0.4),
                                 Qt::AlignLeft | Qt::AlignTop, hint);
            }
            painter.restore();
        },
        title + u' ' + hint);
}

// An amount column (the lot's with `lot`): blank where its field stands, "-" in a row that shows
// no such amount.
StepColumn amountColumn(const char* id, const char* label, const BrokerageStepCells& cells, bool lot) {
    ViewTableColumn column = tableColumn(id, label, 150);
    if (cells.amountEditor)
        column.editor = {.make = [make = cells.amountEditor,
                                  lot](const QString& rowKey, QWidget* parent) { return make(rowKey, lot, parent); },
                         .refresh =
                             [refresh = cells.amountRefresh, lot](const QString& rowKey, QWidget* editor) {
                                 if (refresh)
                                     refresh(rowKey, lot, editor);
                             }};
    return {.column = std::move(column),
            .cell = [more = cells.moreRowKey,
                     shows = lot ? cells.showsLot : cells.showsTurnover](const UserFormStepRow& row) {
                if (row.key == more || shows(row.key))
                    return CellContent::textCell(QString());
                return CellContent::textCell(QStringLiteral("-"));
            }};
}

} // namespace

TableColumnDescriptions<UserFormStepRow> brokerageStepColumns(const BrokerageStepCells& cells) {
    const QString more = cells.moreRowKey;
    QList<StepColumn> out{
        StepColumn{.column = cells.tick,
                   .cell = [](const UserFormStepRow&) { return CellContent::textCell(QString()); },
                   .exported = false},
        StepColumn{
            .column = {QStringLiteral("name"), cells.open ? QStringLiteral("Symbol") : QStringLiteral("Exchange"), 180},
            .cell =
                [cells, more](const UserFormStepRow& row) {
                    if (row.key == more)
                        return CellContent::textCell(QStringLiteral("Loading..."));
                    const QString title = cells.title(row.key);
                    if (cells.open)
                        return CellContent::textCell(title);
                    CellContent cell =
                        exchangeLinkCell(title, cells.hint(row.key), cells.colour(VisualRole::accentText),
                                         cells.colour(VisualRole::mutedText));
                    cell.onTapAt = [tap = cells.tapName, key = row.key](QPointF, QSizeF) { tap(key); };
                    return cell;
                }},
        StepColumn{.column = {QStringLiteral("status"), QStringLiteral("Status"), 220},
                   .cell =
                       [cells, more](const UserFormStepRow& row) {
                           const std::optional<QString> status = row.key == more ? std::nullopt : cells.status(row.key);
                           if (!status)
                               return CellContent::textCell(QString());
                           const bool applied = status->startsWith(QStringLiteral("Applied"));
                           const QColor colour = cells.colour(applied ? VisualRole::accentText : VisualRole::negative);
                           CellContent cell = CellContent::customCell(
                               [text = *status, colour](QPainter& painter, const QRectF& rect, bool) {
                                   paintBrokeragePill(painter, rect, text, colour, false);
                               },
                               *status);
                           cell.onTapAt = [tap = cells.tapStatus, key = row.key](QPointF, QSizeF) { tap(key); };
                           return cell;
                       }},
        StepColumn{.column = {QStringLiteral("type"), QStringLiteral("Type"), 170},
                   .cell = [cells, more](const UserFormStepRow& row) {
                       if (row.key == more)
                           return CellContent::textCell(QString());
                       const QString text = cells.type(row.key);
                       const QColor colour = cells.colour(VisualRole::text);
                       return CellContent::customCell(
                           [text, colour](QPainter& painter, const QRectF& rect, bool) {
                               paintBrokeragePill(painter, rect, text, colour, true);
                           },
                           text);
                   }}};
    if (cells.turnoverColumn)
        out << amountColumn("amount", "Amount (Rs)", cells, false);
    if (cells.lotColumn)
        out << amountColumn("lot", "Lot (Amt.)", cells, true);
    for (StepColumn& c : out)
        c.column.sortable = false;
    return TableColumnDescriptions<UserFormStepRow>(std::move(out));
}

} // namespace brakenvale
