#pragma once

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QPainter>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// What one table cell shows: a value painted by the table's delegate. Cells never fetch and
// never format a missing value; a screen without a value passes "-" to a text cell.
struct CellContent {
    enum class Kind { text, number, dateTime, link, iconLink, buySell, custom };

    Kind kind = Kind::text;
    QString text{}; // text, link text, side text, or the ready-made text of a number
    double number = 0;
    std::optional<int> decimals{};
    bool colorBySign = false;
    // A text or number in the theme's buy (true) or sell (false) tone, in place of `color`.
    std::optional<bool> sideTone{};
    QDateTime dateTime{};
    std::optional<QColor> color{};
    std::optional<int> fontWeight{};
    std::optional<double> fontSize{};
    std::optional<Qt::Alignment> alignment{};
    std::optional<double> padding{}; // number cells
    bool forceDark = false;
    bool centered = false;
    bool rightAligned = false; // link cells
    bool startAligned = false; // buy/sell badge at the left edge
    QIcon icon{};
    std::optional<double> iconSize{};
    std::function<void()> onTap; // links: run on a tap on the underlined text or icon
    // Custom cells with parts of their own (two buttons in one cell): a tap anywhere in the
    // cell runs this with the tap's position inside the cell, in place of the row's tap.
    std::function<void(QPointF at, QSizeF cell)> onTapAt;
    // The parts of such a cell the keyboard presses one by one (the arrows go from one to the
    // next; Enter or Space presses at its middle), in the cell's own coordinates; none: the
    // whole cell is one part.
    std::function<QList<QRectF>(QSizeF cell)> keyParts;
    std::function<void(QPainter&, const QRectF&, bool dark)> paint; // custom cells
    // A custom cell of a column without padding whose paint covers its whole cell in an opaque
    // colour (a flash): the row's background and divider beneath it are not painted.
    bool fillsCell = false;
    // What else tells two custom cells of the same text apart (a badge, a marker, a flash): a
    // screen's own code, compared, so that only a cell whose look changed repaints.
    quint64 look = 0;

    // Builders; the optional styling is set on the returned value.
    static CellContent textCell(QString text);
    static CellContent numberCell(double value);
    // A price: every row of a price column with the same places (`priceCellDecimals`), so that
    // 22590 reads 22590.00 beside 22592.26.
    static CellContent priceCell(double value);
    static CellContent dateTimeCell(QDateTime at);
    static CellContent linkCell(QString text, std::function<void()> onTap);
    static CellContent iconLinkCell(QIcon icon, std::function<void()> onTap);
    static CellContent buySellCell(QString side);
    static CellContent customCell(std::function<void(QPainter&, const QRectF&, bool)> paint, QString text = {});

    // The text the cell draws (empty for icon and custom cells without a text).
    QString displayText() const;
    bool isLink() const { return kind == Kind::link || kind == Kind::iconLink; }

    // Same look; functions are compared by presence only, so a rebuilt cell with a fresh
    // callback but the same value counts as unchanged and is not repainted.
    bool operator==(const CellContent& other) const;
};

// The text of a number cell: the ready-made text; else exactly `decimals` places; else the
// integer form of a whole number (3.0 gives "3"); else two places. No grouping.
QString numberCellText(double value, std::optional<int> decimals, const QString& readyText = {});

// The places of a price cell: 2, and 4 for a price below 1 (a currency pair's 0.8567), whose
// digits two places would cut.
int priceCellDecimals(double value);
// The text of a price: its `priceCellDecimals` places, grouped the Indian way ("71,211.70"), so
// that an average and a current price beside it read in one form.
QString priceCellText(double value);

// A date and time in the computer's local time as "dd/MM/yyyy | hh:mm:ss AM" on a 12-hour clock
// (midnight 12 AM, noon 12 PM). Written out by hand so that the output never depends on a locale.
QString dateTimeCellText(const QDateTime& at);

// Whether a side text is a buy: BUY as a whole word of the upper-cased text.
bool isBuySide(const QString& side);

} // namespace brakenvale
