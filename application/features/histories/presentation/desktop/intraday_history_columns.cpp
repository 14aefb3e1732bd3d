/*
 * Describes the columns of the two intraday tables: the candles of a day and the ticks inside one
 * candle. Each description pairs a column's layout with a function that makes its cell and, where
 * given here, one that makes its sort key, so a value can be shown one way and ordered another.
 * Times are shown in the machine's zone but sorted by their instant. Except for clients, the
 * candle table starts with a column whose tap passes the candle to the caller's `open`.
 */
#include "features/histories/presentation/desktop/intraday_history_columns.h"

#include "core/themes/theme_colors.h"
#include "core/utils/number_readers.h"

#include <QPainter>

namespace brakenvale {
namespace {

using CandleColumn = TableColumnDescription<IntradayCandle>;
using TickColumn = TableColumnDescription<IntradayTick>;

// Milliseconds since the epoch do not depend on the time zone shown, and at present-day sizes a
// double holds them exactly.
SortValue candleTime(const IntradayCandle& c) {
    return SortValue(double(c.timestamp.toMSecsSinceEpoch()));
}

// Text that cannot be read as a number counts as 0, so the sort has a key for each row.
double tickNumber(const QString& text) {
    return realFromText(text).value_or(0); // "-" sorts with the zeros
}

// A figure as the server sent it, sorted by its number; `buy`: in the buy or sell tone.
TickColumn tickText(ViewTableColumn column, QString IntradayTick::*field, std::optional<bool> buy = std::nullopt) {
    // The field is a pointer to member, so one builder serves the four figure columns. Sorting by
    // number puts "9.5" before "10.25", which sorting as text would reverse, while the cell keeps
    // the digits as sent.
    return {.column = std::move(column),
            .cell =
                [field, buy](const IntradayTick& r) {
                    CellContent cell = CellContent::textCell(r.*field);
                    // This tests whether a side was given, not which one: false still sets a tone,
                    // the sell one, and only an absent value leaves the cell without.
                    if (buy)
                        cell.sideTone = *buy;
                    return cell;
                },
            .sortKey = [field](const IntradayTick& r) { return SortValue(tickNumber(r.*field)); }};
}

} // namespace

TableColumnDescriptions<IntradayCandle> intradayCandleColumns(bool client,
                                                              std::function<void(const IntradayCandle&)> open) {
    QList<CandleColumn> columns;
    // For a client the column is left out altogether, so `open` is never called from that table.
    if (!client) {
        CandleColumn view{.column = tableColumn("view", "VIEW", 80),
                          .cell =
                              [open](const IntradayCandle& c) {
                                  // A small round plus that opens the candle's seconds view; a tap
                                  // anywhere in the cell.
                                  CellContent cell = CellContent::customCell(
                                      [](QPainter& p, const QRectF& rect, bool dark) {
                                          // The circle is 16 across around the cell's centre, and
                                          // the arms of the plus reach 4 each way. In a cell 80
                                          // wide and 30 high at the origin, it spans 32 to 48
                                          // across and 7 to 23 down.
                                          const QRectF dot(rect.center().x() - 8, rect.center().y() - 8, 16, 16);
                                          // Saved here and restored at the end so that the pen and
                                          // the antialiasing do not carry over to whatever is
                                          // painted next.
                                          p.save();
                                          p.setRenderHint(QPainter::Antialiasing);
                                          p.setPen(QPen(themeColor(ColorRole::accent, dark), 1.4));
                                          p.drawEllipse(dot);
                                          p.drawLine(QPointF(dot.center().x() - 4, dot.center().y()),
                                                     QPointF(dot.center().x() + 4, dot.center().y()));
                                          p.drawLine(QPointF(dot.center().x(), dot.center().y() - 4),
                                                     QPointF(dot.center().x(), dot.center().y() + 4));
                                          p.restore();
                                      },
                                      QStringLiteral("+"));
                                  // The candle is captured by value, so a tap opens the candle the
                                  // cell was made for even if the table's rows have changed since.
                                  // An empty `open` makes the tap do nothing.
                                  cell.onTapAt = [open, c](QPointF, QSizeF) {
                                      if (open)
                                          open(c);
                                  };
                                  return cell;
                              },
                          .sortKey = candleTime,
                          .exported = false};
        // The column keeps a time sort key but is marked as not sortable, and it is left out of
        // exports because it holds an action and no data.
        view.column.sortable = false;
        columns << view;
    }
    columns << CandleColumn{.column = tableColumn("timestamp", "TIME STAMP", 200),
                            .cell =
                                [](const IntradayCandle& c) {
                                    // Converted for display only; the sort key below uses the
                                    // stored instant.
                                    return CellContent::dateTimeCell(c.timestamp.toLocalTime());
                                },
                            .sortKey = candleTime}
            << numberColumnDescription<IntradayCandle>(tableColumn("open", "OPEN", 150, true), &IntradayCandle::open,
                                                       std::nullopt)
            << numberColumnDescription<IntradayCandle>(tableColumn("high", "HIGH", 150, true), &IntradayCandle::high,
                                                       std::nullopt)
            << numberColumnDescription<IntradayCandle>(tableColumn("low", "LOW", 150, true), &IntradayCandle::low,
                                                       std::nullopt)
            << numberColumnDescription<IntradayCandle>(tableColumn("close", "CLOSE", 150, true), &IntradayCandle::close,
                                                       std::nullopt)
            << numberColumnDescription<IntradayCandle>(tableColumn("volume", "VOLUME", 150, true),
                                                       &IntradayCandle::volume, std::nullopt);
    return TableColumnDescriptions<IntradayCandle>(std::move(columns));
}

// Takes no callback or role: the tick table is the same for whoever opens it. The figures stay
// text from the server, so "-" is shown as it came.
TableColumnDescriptions<IntradayTick> intradayTickColumns() {
    return TableColumnDescriptions<IntradayTick>(
        {TickColumn{.column = tableColumn("timestamp", "TIME STAMP", 200),
                    .cell = [](const IntradayTick& r) { return CellContent::dateTimeCell(r.time.toLocalTime()); },
                    .sortKey = [](const IntradayTick& r) { return SortValue(double(r.time.toMSecsSinceEpoch())); }},
         // BUY is the bid, SELL the ask, as the server sent them, each in its side's tone.
         tickText(tableColumn("bid", "BUY", 150, true), &IntradayTick::bid, true),
         tickText(tableColumn("ask", "SELL", 150, true), &IntradayTick::ask, false),
         tickText(tableColumn("ltp", "LTP", 150, true), &IntradayTick::last),
         tickText(tableColumn("volume", "VOLUME", 150, true), &IntradayTick::volume)});
}

} // namespace brakenvale
