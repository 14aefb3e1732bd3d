/*
 * Turns a market item and its live quote into a table row, and a row and a column into a cell that
 * can paint itself. quoteInstrumentRow gathers what a row shows; buildQuoteCell picks the text,
 * alignment, flash and marks for one column and packs them into a QuoteCellPaint handed to the
 * cell. The paint step works from those copied values and the shared look, not from the row, so a
 * changed row shows only once its cells are built again.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"

#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"

#include "core/utils/number_format.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_quote_overlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <bit>
#include <cmath>

namespace brakenvale {

namespace {

struct QuoteCellPaint {
    QString text;
    Qt::Alignment align = Qt::AlignRight;
    QuoteCellKind kind = QuoteCellKind::plain;
    std::optional<QColor> flash;
    QColor flashInk; // the text on `flash`
    bool badgeUp = true;
    QuotePositionSide side = QuotePositionSide::none;
    int column = 0;
    std::shared_ptr<const QuoteTableLook> look;

    void operator()(QPainter& p, const QRectF& cell, bool dark) const {
        const QuoteTableLook& l = *look;
        if (flash)
            p.fillRect(cell, *flash);
        const QColor ink = flash ? flashInk : QuoteTableColors::text(ThemePalette(dark));
        if (l.showGrid) {
            const QColor grid = QuoteTableColors::gridLine(ThemePalette(dark));
            p.fillRect(QRectF(cell.left(), cell.bottom() - 1, cell.width(), 1), grid);
            if (column < l.lastColumn)
                p.fillRect(QRectF(cell.right() - 1, cell.top(), 1, cell.height()), grid);
        }
        QRectF area = cell.adjusted(1, 0.5, -1, -0.5);
        if (kind == QuoteCellKind::exchange) {
            area.setLeft(area.left() + 8);
            // At a font size of 12 the badge is 15 wide and its arrow line spans 5.1 each way. Y
            // grows downwards, so the rising line starts 2.55 below the centre and ends 2.55 above
            // it.
            const double s = 1.25 * l.fontSize;
            const QRectF badge(area.left(), area.center().y() - s / 2, s, s);
            const QColor tone = badgeUp ? QuoteTableColors::up() : QuoteTableColors::down();
            QColor fill = tone;
            fill.setAlphaF(ThemePalette(dark).amount(VisualAmount::quoteBadgeFill));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(badge, s * 0.25, s * 0.25);
            const double a = 0.85 * l.fontSize * 0.5;
            const QPointF c = badge.center();
            p.setPen(QPen(tone, std::max(1.0, l.fontSize / 10), Qt::SolidLine, Qt::RoundCap));
            const QPointF from = badgeUp ? c + QPointF(-a / 2, a / 2) : c + QPointF(-a / 2, -a / 2);
            const QPointF to = badgeUp ? c + QPointF(a / 2, -a / 2) : c + QPointF(a / 2, a / 2);
            p.drawLine(from, to);
            area.setLeft(badge.right() + 6);
        } else if (kind == QuoteCellKind::symbol) {
            area.setLeft(area.left() + 10);
        } else if (align & Qt::AlignRight) {
            area.setRight(area.right() - 8);
        }
        // The open position's side: a triangle drawn as a shape (up for buy, down for sell), sized
        // by the marker font, so it needs no symbol font.
        double markerWidth = 0;
        double markerSide = 0;
        if (side != QuotePositionSide::none) {
            markerSide = QFontMetricsF(l.markerFont).ascent() * 0.62;
            markerWidth = markerSide + 4;
        }
        p.setPen(ink);
        // The marker's width is taken off the text box first, which leaves a long symbol's
        // triangle room after the text. With a marker font ascent of 10 the triangle's side is 6.2
        // and 10.2 is set aside.
        const QRectF textBox(area.left(), area.top(), std::max(0.0, area.width() - markerWidth), area.height());
        const double drawn = l.text.draw(p, l.cellFont, textBox, align, text);
        if (markerSide > 0) {
            const double x = area.left() + drawn + 3;
            const double middle = area.center().y();
            const double half = markerSide / 2;
            QPolygonF triangle;
            // 0.87 is close to half the square root of 3, so the triangle is about equilateral,
            // and it is centred on the row's middle line.
            if (side == QuotePositionSide::buy)
                triangle << QPointF(x, middle + half * 0.87) << QPointF(x + markerSide, middle + half * 0.87)
                         << QPointF(x + half, middle - half * 0.87);
            else
                triangle << QPointF(x, middle - half * 0.87) << QPointF(x + markerSide, middle - half * 0.87)
                         << QPointF(x + half, middle + half * 0.87);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(side == QuotePositionSide::buy ? QuoteTableColors::buyMarker() : QuoteTableColors::sellMarker());
            p.drawPolygon(triangle);
            p.restore();
        }
    }
};

} // namespace

QuoteRow quoteInstrumentRow(const MarketItem& item, const LiveQuoteMap& quotes) {
    QuoteRow r;
    r.kind = QuoteRowKind::instrument;
    r.key = QuoteRow::instrumentKey(item.id);
    r.owner = item.id;
    r.item = item;
    r.quoteKey = market_keys::liveQuoteKey(item.symbol);
    const MarketQuoteTick* quote = quotes.find(r.quoteKey);
    r.quoted = quote != nullptr;
    overlayQuoteFields(r.live, item, quote);
    // Only the row's own title is looked at here; unlike QuoteTableOrder::displaySymbol, no
    // catalogue title is tried.
    r.displaySymbol = item.title.trimmed().isEmpty() ? item.symbol : item.title.trimmed();
    r.goldOrSilver = NumberFormatter::isGoldOrSilverMarketWatchSymbol(item.symbol, item.title);
    return r;
}

QString quotePriceText(double value, bool goldOrSilver) {
    // A row's cells are built again on each of its quotes, most of its prices (open, close, the
    // limits, the side that did not move) as they were: the texts of the prices met last are kept
    // by value, one place a value, so that an unchanged price costs a look-up, not its digits.
    struct Kept {
        quint64 bits = 0;
        bool goldOrSilver = false;
        QString text; // null: the place is empty
    };
    constexpr std::size_t kPlaces = 256;
    thread_local std::array<Kept, kPlaces> kept;
    const quint64 bits = std::bit_cast<quint64>(value);
    // The shift by 56 leaves the top 8 bits, so the place is 0 to 255. Two prices that fall on one
    // place overwrite each other, which costs a new formatting but can't give a wrong text, as the
    // bits are compared in full.
    Kept& place = kept[std::size_t(((bits ^ (bits >> 29)) * 0x9E3779B97F4A7C15ull) >> 56) % kPlaces];
    // The null test matters for zero: an empty place has bits 0 and no gold flag, just as the
    // price 0.0 of an ordinary symbol has, and would otherwise pass as its text.
    if (!place.text.isNull() && place.bits == bits && place.goldOrSilver == goldOrSilver)
        return place.text;
    place.bits = bits;
    place.goldOrSilver = goldOrSilver;
    place.text = goldOrSilver || std::abs(value) >= 1 ? NumberFormatter::formatPrice(value)
                                                      : NumberFormatter::formatMarketWatchPrice(value);
    return place.text;
}

QString quoteCellText(const QuoteRow& row, const QString& id) {
    const QuoteColumnDescription* d = findQuoteColumn(id);
    return d ? d->text(row) : QString();
}

CellContent buildQuoteCell(const QuoteRow& row, const ViewTableColumn& column, int columnIndex,
                           const std::shared_ptr<const QuoteTableLook>& look) {
    return buildQuoteCell(row, findQuoteColumn(column.id), column, columnIndex, look);
}

CellContent buildQuoteCell(const QuoteRow& row, const QuoteColumnDescription* description,
                           const ViewTableColumn& column, int columnIndex,
                           const std::shared_ptr<const QuoteTableLook>& look) {
    QuoteCellPaint paint;
    paint.look = look;
    paint.column = columnIndex;
    // Rows of other kinds get a cell without text that still paints, so the grid lines run on
    // through them.
    if (row.kind != QuoteRowKind::instrument) {
        paint.text.clear();
        CellContent cell = CellContent::customCell(paint, {});
        return cell;
    }
    if (description) {
        paint.text = description->text(row);
        paint.kind = description->kind;
    }
    // A net change of exactly 0 counts as up.
    if (paint.kind == QuoteCellKind::exchange)
        paint.badgeUp = row.live.netChange >= 0;
    else if (paint.kind == QuoteCellKind::symbol)
        paint.side = row.side;
    // The column description has the first say; a numeric column without an alignment there keeps
    // the right alignment that `paint` starts with.
    if (description && description->align)
        paint.align = *description->align;
    else if (!column.numeric)
        paint.align = Qt::AlignHCenter;
    // Each flash with the text colour that reads on it at 4.5:1 or better.
    if (const int f = row.flashOf(column.id); f != 0) {
        paint.flash = f > 0 ? QuoteTableColors::rise() : QuoteTableColors::fall();
        paint.flashInk = QuoteTableColors::onPriceFlash();
    } else if (row.hlFlash != 0) {
        // Reached only when the column itself has no flash; hlFlash belongs to the row, so it
        // colours every cell still without one.
        paint.flash = row.hlFlash > 0 ? QuoteTableColors::newHigh() : QuoteTableColors::newLow();
        paint.flashInk = QuoteTableColors::onRangeFlash();
    }
    CellContent cell = CellContent::customCell(paint, paint.text);
    cell.color = paint.flash;
    cell.fillsCell = paint.flash && paint.flash->alpha() == 255; // the column has no padding
    // The kind takes the low bits, the badge direction bit 2 and the side the bits from 3 up, so
    // the kind has to stay below 4 to keep clear of the badge. An exchange cell whose net change
    // turns negative loses the 4, and its look differs even when its text is the same.
    cell.look = quint64(paint.kind) | (paint.badgeUp ? 4u : 0u) | (quint64(row.side) << 3);
    return cell;
}

} // namespace brakenvale
