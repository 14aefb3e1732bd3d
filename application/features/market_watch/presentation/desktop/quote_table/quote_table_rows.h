#pragma once

#include "core/socket/live_quote_map.h"
#include "core/socket/price_tick.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/live_cell_text.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

inline constexpr QLatin1StringView kQuoteTopOwner{"__top__"};
inline constexpr QLatin1StringView kQuoteGapKey{"drag_insert_gap"};

enum class QuoteRowKind { topSpacer, instrument, spacer, gap };
enum class QuotePositionSide { none, buy, sell };

// The look every cell of one table shares: font, grid, theme. The table changes it in place
// and repaints, so cells built before a font change draw in the new font.
struct QuoteTableLook {
    QFont cellFont{};
    QFont markerFont{};
    double fontSize = 16;
    bool showGrid = false;
    int lastColumn = 0;
    // The cells' text painter; cells paint on the UI thread, one at a time.
    mutable LiveCellText text{};
};

// The live values a flash compares.
struct QuoteFlashValues {
    double buyPrice = 0, sellPrice = 0, ltp = 0, netChange = 0, netChangePercent = 0, high = 0, low = 0;
    qint64 tbq = 0, tsq = 0;
    template <class Values>
    static QuoteFlashValues of(const Values& r) {
        return {r.buyPrice, r.sellPrice, r.ltp, r.netChange, r.netChangePercent, r.high, r.low, r.tbq, r.tsq};
    }
};

// Every value a quote sets in a row's live values (overlayQuoteFields): what a row shows of its
// quote, kept apart from the row's text so that a tick reads and writes a few lines of the row.
struct QuoteLiveValues {
    double buyPrice = 0, sellPrice = 0, ltp = 0, high = 0, low = 0, open = 0, close = 0, netChange = 0,
           netChangePercent = 0, lowerCkt = 0, upperCkt = 0;
    qint64 buyQty = 0, sellQty = 0, tbq = 0, tsq = 0;
    QDateTime lut{};
    static QuoteLiveValues of(const MarketItem& r) {
        return {r.buyPrice,         r.sellPrice, r.ltp,      r.high,   r.low,     r.open, r.close, r.netChange,
                r.netChangePercent, r.lowerCkt,  r.upperCkt, r.buyQty, r.sellQty, r.tbq,  r.tsq,   r.lut};
    }
    QuoteFlashValues flashValues() const {
        return {buyPrice, sellPrice, ltp, netChange, netChangePercent, high, low, tbq, tsq};
    }
    bool operator==(const QuoteLiveValues&) const = default;
};

// One grid row of the quote table: an instrument row (its live values: the row's price fields
// overlaid by its quote), a spacer row below a row or above the first one, or the drag's
// insert gap. Keys keep rows across rebuilds: "parent_" + id, "sub_" + owner + "_" + n. The
// quote itself stays in the state's quotes: a tick writes the row's live values alone.
// What a tick reads and writes of a row lies together: the loaded values' price fields (at the
// end of `item`), the fields below it up to the flashes, and the live values after them.
struct QuoteRow {
    struct CellFlash {
        QString column{};
        int direction = 0;
        qint64 until = 0;
        bool operator==(const CellFlash&) const = default;
    };

    QString key{};
    QString owner{}; // the row id, or "__top__"
    int slot = 0;  // 0 the row itself, n its n-th spacer row
    MarketItem item{};
    QuoteRowKind kind = QuoteRowKind::instrument;
    bool quoted = false; // the live values hold a quote of the symbol
    // Running flashes: a cell's rise (+1) or fall (-1), the row's new high (+1) or low (-1),
    // each until its end; and when the row was first shown (a new row waits before it flashes).
    int hlFlash = 0;
    qint64 hlUntil = 0;
    qint64 firstSeenMs = -1;
    QList<CellFlash> cellFlashes{};
    // The cells (bits by the place of their column) the row's last quote may have changed, while
    // the table reports that change; every cell at any other time.
    quint64 changedColumns = ~quint64(0);
    QuoteLiveValues live{}; // the loaded price fields overlaid by the quote
    QString quoteKey{};
    int liveSlot = -1; // an instrument row's slot in the table's live list, once it has one
    QString displaySymbol{};
    std::optional<double> netQty{};
    QuotePositionSide side = QuotePositionSide::none;
    bool goldOrSilver = false; // prices keep two decimals below 1

    int flashOf(const QString& column) const {
        for (const auto& f : cellFlashes)
            if (f.column == column)
                return f.direction;
        return 0;
    }

    static QString instrumentKey(const QString& id) { return QStringLiteral("parent_") + id; }
    static QString spacerKey(const QString& owner, int n) {
        return QStringLiteral("sub_") + owner + QLatin1Char('_') + QString::number(n);
    }
};

// An instrument row of `item` with its live values from `quotes`; its symbol shows as the row's
// title, else its symbol (the table also looks up catalogue titles).
QuoteRow quoteInstrumentRow(const MarketItem& item, const LiveQuoteMap& quotes);

// A market watch price as the cells show it (two decimals with grouping from 1 and for gold
// and silver, four below).
QString quotePriceText(double value, bool goldOrSilver);
// The formatted text of a column for a live row (empty for a column the table does not know).
QString quoteCellText(const QuoteRow& row, const QString& columnId);

// The cell of a row in a column found by its id, drawn by its own painter over the row's
// background (the table resolves its columns once and builds through their descriptions).
CellContent buildQuoteCell(const QuoteRow& row, const ViewTableColumn& column, int columnIndex,
                           const std::shared_ptr<const QuoteTableLook>& look);

// The colours the quote table draws with, fixed per theme beside it (like the dashboard's
// chart colours): no other screen draws them.
struct QuoteTableColors {
    static QColor text(const ThemePalette& palette) { return palette.role(VisualRole::text); }
    static QColor banned(const ThemePalette& palette) { return palette.role(VisualRole::quoteBannedRow); }
    static QColor selected() { return QColor::fromRgba(qRgba(0x21, 0x73, 0xFD, 0x80)); }
    static QColor stripe(const ThemePalette& palette) { return palette.role(VisualRole::quoteStripeRow); }
    static QColor plain(const ThemePalette& palette) { return palette.role(VisualRole::surface); }
    // The flashes and the text drawn on them, the same in both themes: a cell's rise or fall, a
    // row's new high or low.
    static QColor fall() { return fixedColor(ColorRole::priceFall); }
    static QColor rise() { return fixedColor(ColorRole::priceRise); }
    static QColor newLow() { return fixedColor(ColorRole::rangeLowFlash); }
    static QColor newHigh() { return fixedColor(ColorRole::rangeHighFlash); }
    static QColor onPriceFlash() { return fixedColor(ColorRole::onPriceFlash); }
    static QColor onRangeFlash() { return fixedColor(ColorRole::onRangeFlash); }
    static QColor up() { return QColor(0x00, 0x66, 0xFF); }
    static QColor down() { return QColor(0xD2, 0x01, 0x01); }
    static QColor buyMarker() { return QColor(0x00, 0xE5, 0xFF); }
    static QColor sellMarker() { return QColor(0xE0, 0x40, 0xFB); }
    static QColor gridLine(const ThemePalette& palette) { return palette.role(VisualRole::quoteGridLine); }
};

} // namespace brakenvale
