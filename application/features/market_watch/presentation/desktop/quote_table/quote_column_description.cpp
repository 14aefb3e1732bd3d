/*
 * Holds the list of quote table columns and turns a layout of column ids into the descriptions the
 * table draws, sorts and exports. An entry's `text` reads the prepared QuoteRow, while its
 * `sortValue` reads the MarketItem and, for live columns, overlays the quote found through
 * QuoteSortInputs, so a sort does not rely on the row's live values. quoteTableColumns resolves
 * each id through findQuoteColumn and binds the entry to a cell builder and a sort key.
 * quote_field::changed yields the same bits that `shows` is written in, which ties a changed value
 * to the columns showing it. List and index are function-local statics that are not changed once
 * built, so raw pointers to entries can be kept.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"

#include "core/utils/date_formatter.h"
#include "core/utils/number_format.h"
#include "core/utils/quantity_text.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_quote_overlay.h"

#include <QHash>

namespace brakenvale {

namespace {

// The local zone's offset, looked up once per quarter hour of UTC instants: the time of the last
// update changes on every tick, and a zone look-up per tick costs more than the rest of it.
class QuoteLocalOffset {
public:
    qint64 offsetMsAt(qint64 utcMs) {
        // Both bounds start at 0, an empty window, so the first call looks the zone up whatever
        // the time. The lower bound matters too: rows are formatted in any order, and an older
        // time may fall before the cached window.
        if (utcMs < m_from || utcMs >= m_until) {
            // Rounds down to the start of the quarter hour: 1,000,000 % 900,000 is 100,000, so the
            // window runs from 900,000 up to, but not including, 1,800,000.
            m_from = utcMs - utcMs % kWindow;
            m_until = m_from + kWindow;
            // Qt gives the offset in seconds, hence the factor: +05:30 is 19,800 s, kept as
            // 19,800,000 ms. One offset serves the whole window, which relies on the zone changing
            // its offset on a quarter hour of UTC, as daylight saving changes do.
            m_offset = qint64(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toLocalTime().offsetFromUtc()) * 1000;
        }
        return m_offset;
    }

private:
    static constexpr qint64 kWindow = 15 * 60 * 1000;
    qint64 m_from = 0;
    qint64 m_until = 0;
    qint64 m_offset = 0;
};

QString quoteLutText(const QDateTime& at) {
    if (!at.isValid())
        return QStringLiteral("-");
    static QuoteLocalOffset offset; // one local zone per process; used on the UI thread only
    const qint64 utc = at.toMSecsSinceEpoch();
    // Moves the instant by the offset and labels it UTC, so formatting prints local clock time
    // without a zone look-up: 10:00 UTC at +05:30 shows as half past three in the afternoon. The
    // result is no longer the true instant, so use it for text alone and never for comparing or
    // sorting.
    const QDateTime shown = QDateTime::fromMSecsSinceEpoch(utc + offset.offsetMsAt(utc), Qt::UTC);
    return DateFormatter::formatPattern(shown, u"dd/MM/yy hh:mm:ss a");
}

QString price(const QuoteRow& row, double v) {
    return quotePriceText(v, row.goldOrSilver);
}

// A row loaded without prices has none until its first quote: "--", not a price of 0.00.
QString livePrice(const QuoteRow& row, double v) {
    // Both tests are needed: a quoted row whose value is 0 prints that 0 as a price, and an
    // unquoted row that was loaded with a price shows the loaded one.
    return !row.quoted && v == 0 ? QStringLiteral("--") : price(row, v);
}

// An invalid time becomes 0, so rows without a time sort together, below any time after 1970.
// Present-day milliseconds are far below 2^53, so the double holds them exactly.
double msSinceEpoch(const QDateTime& at) {
    return at.isValid() ? double(at.toMSecsSinceEpoch()) : 0;
}

// The text of a live price, "--" before the first quote.
template <double QuoteLiveValues::*Live>
QString livePriceText(const QuoteRow& row) {
    // The field is a template argument because `text` is a plain function pointer and cannot carry
    // a captured one; each instantiation is a function of its own.
    return livePrice(row, row.live.*Live);
}
template <double MarketItem::*Loaded>
QuoteSortValue byReal(const MarketItem& row, const QuoteSortInputs&) {
    // Reads the loaded row and ignores the quotes, so it suits only values that a tick does not
    // change.
    return row.*Loaded;
}
// A live column sorts by what its cells show: the row's own value overlaid by the row's quote in
// the state (no quotes given: the row's own), so a sort after ticks orders by the latest prices.
template <auto Live>
QuoteSortValue byLive(const MarketItem& row, const QuoteSortInputs& in) {
    // The key must be built by liveQuoteKey, as the lut column also does, for the row to meet its
    // quote. A null result, from no map or no entry, leaves the overlay with the row's own values.
    const MarketQuoteTick* quote = in.quotes ? in.quotes->find(market_keys::liveQuoteKey(row.symbol)) : nullptr;
    QuoteLiveValues live;
    overlayQuoteFields(live, row, quote);
    // QuoteSortValue has no integer alternative, so quantities are widened to double here; they
    // keep their exact order up to 2^53.
    return double(live.*Live);
}
template <qint64 QuoteLiveValues::*Live>
QString countText(const QuoteRow& row) {
    return NumberFormatter::formatWithCommas(row.live.*Live);
}
template <double QuoteLiveValues::*Live>
QString limitText(const QuoteRow& row) {
    // Goes straight to price, so unlike livePriceText a 0 before the first quote prints as a price
    // and not as "--".
    return price(row, row.live.*Live);
}

constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter;

using L = QLatin1StringView;
using V = QuoteLiveValues;
using M = MarketItem;
namespace f = quote_field;

// The columns in their default order (built on first use, so that no static order matters).
const std::vector<QuoteColumnDescription>& quoteColumns() {
    // The initialisers must follow the member order of QuoteColumnDescription or the list does not
    // compile. A member left out keeps its default: without `shows` the column carries no live
    // bits, and without `flash` quoteFlashColumns passes it over. `sortValue` and `text` have to
    // be set, since sort keys call the first unchecked. The vector must stay unmodified, because
    // findQuoteColumn hands out pointers into it.
    static const std::vector<QuoteColumnDescription> columns = {
        {.id = L("exchange"),
         .name = L("EXCHANGE"),
         .label = L("Exchange"),
         .width = 90,
         .minWidth = 90,
         .fitsToContent = true,
         .required = true,
         .kind = QuoteCellKind::exchange,
         .align = kLeft,
         .shows = f::netChange, // its badge points up or down
         .text = [](const QuoteRow& r) { return r.item.exchange; },
         .sortValue = [](const M& r, const QuoteSortInputs&) -> QuoteSortValue { return r.exchange.toLower(); }},
        {.id = L("symbol"),
         .name = L("SYMBOL"),
         .label = L("Symbol"),
         .width = 110,
         .minWidth = 110,
         .fitsToContent = true,
         .required = true,
         .kind = QuoteCellKind::symbol,
         .align = kLeft,
         .flash = QuoteFlashField::symbol,
         .text = [](const QuoteRow& r) { return r.displaySymbol; },
         .sortValue = [](const M& r, const QuoteSortInputs& in) -> QuoteSortValue {
             // Sorts by the title on screen when a callback is given. Lowering the case makes the
             // order ignore it; by character codes alone "Z" (90) would come before "a" (97).
             return (in.displaySymbol ? in.displaySymbol(r) : r.symbol).toLower();
         }},
        {.id = TableColumnHelper::kNetQtyId,
         .name = TableColumnHelper::kNetQtyName,
         .label = L("Open Position"),
         .width = 110,
         .minWidth = 100,
         .numeric = true,
         .text = [](const QuoteRow& r) { return quantityText(r.netQty.value_or(0)); },
         .sortValue = [](const M& r, const QuoteSortInputs& in) -> QuoteSortValue {
             // No position sorts as 0, which is also what the cell's text shows for it. The value
             // comes from a callback and not from a quote, so this column has no `shows` bits.
             return in.netQty ? in.netQty(r).value_or(0) : 0.0;
         }},
        {.id = L("buyQty"),
         .name = L("BUY QTY"),
         .label = L("Buy Qty"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .shows = f::buyQty,
         .text = countText<&V::buyQty>,
         .sortValue = byLive<&V::buyQty>},
        {.id = L("buyPrice"),
         .name = L("BUY PRICE"),
         .label = L("Buy Price"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .flash = QuoteFlashField::buyPrice,
         .shows = f::buyPrice,
         .text = livePriceText<&V::buyPrice>,
         .sortValue = byLive<&V::buyPrice>},
        {.id = L("sellPrice"),
         .name = L("SELL PRICE"),
         .label = L("Sell Price"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .flash = QuoteFlashField::sellPrice,
         .shows = f::sellPrice,
         .text = livePriceText<&V::sellPrice>,
         .sortValue = byLive<&V::sellPrice>},
        {.id = L("sellQty"),
         .name = L("SELL QTY"),
         .label = L("Sell Qty"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .shows = f::sellQty,
         .text = countText<&V::sellQty>,
         .sortValue = byLive<&V::sellQty>},
        {.id = L("netChange"),
         .name = L("NET CHANGE"),
         .label = L("Net Change"),
         .width = 95,
         .minWidth = 95,
         .numeric = true,
         .flash = QuoteFlashField::netChange,
         .shows = f::netChange,
         .text = [](const QuoteRow& r) { return NumberFormatter::formatChange(r.live.netChange); },
         .sortValue = byLive<&V::netChange>},
        {.id = L("high"),
         .name = L("HIGH"),
         .label = L("High"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .shows = f::high,
         .text = livePriceText<&V::high>,
         .sortValue = byLive<&V::high>},
        {.id = L("low"),
         .name = L("LOW"),
         .label = L("Low"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .shows = f::low,
         .text = livePriceText<&V::low>,
         .sortValue = byLive<&V::low>},
        {.id = L("open"),
         .name = L("OPEN"),
         .label = L("Open"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .shows = f::open,
         .text = livePriceText<&V::open>,
         .sortValue = byLive<&V::open>},
        {.id = L("close"),
         .name = L("CLOSE"),
         .label = L("Close"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .shows = f::close,
         .text = livePriceText<&V::close>,
         .sortValue = byLive<&V::close>},
        {.id = L("ltp"),
         .name = L("LTP"),
         .label = L("LTP"),
         .width = 80,
         .minWidth = 80,
         .numeric = true,
         .flash = QuoteFlashField::ltp,
         .shows = f::ltp,
         .text = livePriceText<&V::ltp>,
         .sortValue = byLive<&V::ltp>},
        {.id = L("netChangePercent"),
         .name = L("NET CHG %"),
         .label = L("Net Chg %"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .flash = QuoteFlashField::netChangePercent,
         .shows = f::netChangePercent,
         .text = [](const QuoteRow& r) { return NumberFormatter::formatPercentage(r.live.netChangePercent); },
         .sortValue = byLive<&V::netChangePercent>},
        {.id = L("expiry"),
         .name = L("EXPIRY"),
         .label = L("Expiry"),
         .width = 80,
         .minWidth = 80,
         .align = kCentre,
         .text =
             [](const QuoteRow& r) {
                 // The optional may be empty or hold an invalid date; both show "-", and testing
                 // the optional first keeps the dereference valid.
                 return r.item.expiry && r.item.expiry->isValid() ? DateFormatter::formatToShortDate(*r.item.expiry)
                                                                  : QStringLiteral("-");
             },
         .sortValue = [](const M& r, const QuoteSortInputs&) -> QuoteSortValue {
             // An empty expiry and an invalid one both give 0, so undated rows stay together at
             // the low end.
             return r.expiry ? msSinceEpoch(*r.expiry) : 0.0;
         }},
        {.id = L("lut"),
         .name = L("LUT"),
         .label = L("LUT"),
         .width = 140,
         .minWidth = 140,
         .align = kCentre,
         .shows = f::lut,
         .text = [](const QuoteRow& r) { return quoteLutText(r.live.lut); },
         // The time of the row's quote in the state, else the row's own.
         .sortValue = [](const M& r, const QuoteSortInputs& in) -> QuoteSortValue {
             // Written out because byLive converts its field to double, which a date cannot do.
             if (in.quotes) {
                 const MarketQuoteTick* quote = in.quotes->find(market_keys::liveQuoteKey(r.symbol));
                 // A quote with no valid timestamp falls through to the row's own time; returning
                 // its time regardless would send the row to the bottom as 0. The order of the
                 // tests guards each dereference.
                 if (quote && quote->timestamp && quote->timestamp->isValid())
                     return msSinceEpoch(*quote->timestamp);
             }
             return msSinceEpoch(r.lut);
         }},
        // Only an option has a strike: a symbol without one shows "-", as a row without expiry does.
        {.id = L("strikePrice"),
         .name = L("STRIKE PRICE"),
         .label = L("STRIKE PRICE"),
         .width = 100,
         .minWidth = 100,
         .numeric = true,
         .text =
             [](const QuoteRow& r) {
                 // The dash is text only: a strike of 0 still sorts as the number 0, below the
                 // real strikes.
                 return r.item.strikePrice > 0 ? price(r, r.item.strikePrice) : QStringLiteral("-");
             },
         .sortValue = byReal<&M::strikePrice>},
        {.id = L("lowerCkt"),
         .name = L("LOWER CKT"),
         .label = L("LOWER CKT"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .shows = f::lowerCkt,
         .text = limitText<&V::lowerCkt>,
         .sortValue = byLive<&V::lowerCkt>},
        {.id = L("upperCkt"),
         .name = L("UPPER CKT"),
         .label = L("UPPER CKT"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .shows = f::upperCkt,
         .text = limitText<&V::upperCkt>,
         .sortValue = byLive<&V::upperCkt>},
        {.id = L("tbq"),
         .name = L("TBQ"),
         .label = L("TBQ"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .flash = QuoteFlashField::tbq,
         .shows = f::tbq,
         .text = countText<&V::tbq>,
         .sortValue = byLive<&V::tbq>},
        {.id = L("tsq"),
         .name = L("TSQ"),
         .label = L("TSQ"),
         .width = 90,
         .minWidth = 90,
         .numeric = true,
         .flash = QuoteFlashField::tsq,
         .shows = f::tsq,
         .text = countText<&V::tsq>,
         .sortValue = byLive<&V::tsq>},
    };
    return columns;
}

// Tries each alternative in turn, so a new one in QuoteSortValue needs a branch here; otherwise it
// would sort as no value.
SortValue tableSortValue(const QuoteSortValue& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    return std::monostate{};
}

} // namespace

// Compares exact values, not shown ones: 101.231 to 101.234 sets the bit though both print as
// 101.23. If only ltp (bit 2) and tbq (bit 13) differ, the result is 4 + 8192 = 8196.
quint32 quote_field::changed(const QuoteLiveValues& was, const QuoteLiveValues& now) {
    quint32 out = 0;
    // A template because the fields are doubles, integers and a date; equality is all it asks of
    // them.
    const auto field = [&]<class T>(T QuoteLiveValues::*value, quint32 bit) {
        if (!(was.*value == now.*value))
            out |= bit;
    };
    // The second argument is the bit from quote_field, visible unqualified because this function
    // belongs to that namespace. A new live value needs a line here, or its bit is never set and
    // its change goes unreported.
    field(&V::buyPrice, buyPrice);
    field(&V::sellPrice, sellPrice);
    field(&V::ltp, ltp);
    field(&V::high, high);
    field(&V::low, low);
    field(&V::open, open);
    field(&V::close, close);
    field(&V::netChange, netChange);
    field(&V::netChangePercent, netChangePercent);
    field(&V::lowerCkt, lowerCkt);
    field(&V::upperCkt, upperCkt);
    field(&V::buyQty, buyQty);
    field(&V::sellQty, sellQty);
    field(&V::tbq, tbq);
    field(&V::tsq, tsq);
    field(&V::lut, lut);
    return out;
}

const std::vector<QuoteColumnDescription>& quoteColumnDescriptions() {
    return quoteColumns();
}

const QuoteColumnDescription* findQuoteColumn(const QString& id) {
    // Building the index calls quoteColumns first, so the list exists before any pointer into it
    // is taken. Should two entries share an id, the later one would replace the earlier.
    static const QHash<QString, const QuoteColumnDescription*> index = [] {
        QHash<QString, const QuoteColumnDescription*> out;
        // Must bind by reference: a copy would leave the index pointing at a loop variable.
        for (const QuoteColumnDescription& d : quoteColumns())
            out.insert(QString(d.id), &d);
        return out;
    }();
    return index.value(id, nullptr);
}

TableColumnDescriptions<QuoteRow>
quoteTableColumns(const QList<ColumnItem>& layout, std::shared_ptr<const QuoteTableLook> look, QuoteSortInputs inputs) {
    QList<TableColumnDescription<QuoteRow>> out;
    for (const ColumnItem& item : layout) {
        // A column the table does not know shows, and exports, a blank under a blank heading.
        const QuoteColumnDescription* d = findQuoteColumn(item.id);
        ViewTableColumn column{.id = item.id,
                               .label = d ? QString(d->label) : QString(),
                               .width = d ? d->width : 60,
                               .numeric = d && d->numeric};
        column.noCellPadding = true;
        // Taken before the append, so it equals this column's place. Unknown ids are appended as
        // well, which keeps the places in step with `layout`.
        const int at = int(out.size());
        // The cell function outlives this call, so it copies the column and shares ownership of
        // `look`; `d` may be null here and is passed on as such.
        TableColumnDescription<QuoteRow> entry{.column = column, .cell = [d, column, at, look](const QuoteRow& r) {
                                                   return buildQuoteCell(r, d, column, at, look);
                                               }};
        if (d) {
            // Copies `inputs`, but its `quotes` is a bare pointer read when the key is computed.
            // The map therefore has to outlive the returned columns, and a later sort sees its
            // current quotes.
            entry.sortKey = [d, inputs](const QuoteRow& r) { return tableSortValue(d->sortValue(r.item, inputs)); };
            entry.exported = d->id != TableColumnHelper::kNetQtyId;
        }
        out.append(std::move(entry));
    }
    return TableColumnDescriptions<QuoteRow>(std::move(out));
}

} // namespace brakenvale
