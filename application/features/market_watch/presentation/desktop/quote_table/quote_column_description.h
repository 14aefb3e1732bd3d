#pragma once

#include "core/socket/live_quote_map.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace brakenvale {

// A sort value of the quote table: none, a number or a text (compared by character codes).
using QuoteSortValue = std::variant<std::monostate, double, QString>;

// The value a flashing column watches.
enum class QuoteFlashField { buyPrice, sellPrice, ltp, netChange, netChangePercent, tbq, tsq, symbol };

// The live values of a row that a cell shows, one bit each: a quote marks the cells of the values
// it changed, so the model compares those cells alone.
namespace quote_field {
inline constexpr quint32 buyPrice = 1u << 0, sellPrice = 1u << 1, ltp = 1u << 2, high = 1u << 3, low = 1u << 4,
                         open = 1u << 5, close = 1u << 6, netChange = 1u << 7, netChangePercent = 1u << 8,
                         lowerCkt = 1u << 9, upperCkt = 1u << 10, buyQty = 1u << 11, sellQty = 1u << 12, tbq = 1u << 13,
                         tsq = 1u << 14, lut = 1u << 15;
// The fields whose values differ between `was` and `now`.
quint32 changed(const QuoteLiveValues& was, const QuoteLiveValues& now);
} // namespace quote_field

// How a cell is drawn: plain text, the exchange after its up or down badge, the symbol with the
// open position's side.
enum class QuoteCellKind : quint64 { plain = 0, exchange = 1, symbol = 2 };

// What a sort reads beyond the row: the title a symbol shows, the client's net position, the
// state's quotes (the time of the last update). None: the row's own symbol, no position, the
// row's own time.
struct QuoteSortInputs {
    std::function<QString(const MarketItem&)> displaySymbol{};
    std::function<std::optional<double>(const MarketItem&)> netQty{};
    const LiveQuoteMap* quotes = nullptr;
};

// Everything one column of the quote table says: its id, the name the arrangement dialog shows,
// its header label, base width at font size 13 (the table scales it by font size / 13) and least
// width, whether it is a number, fitted to its content and never hidden; how its cell is drawn and aligned,
// the value it flashes on, the live values it shows, its text and the value it sorts by. The
// table, its order, its flashes, its export, the arrangement and the column dialog read the one
// list, so a column is added in one place.
struct QuoteColumnDescription {
    QLatin1StringView id{};
    QLatin1StringView name{};
    QLatin1StringView label{};
    double width = 0;
    double minWidth = 0;
    bool numeric = false;
    bool fitsToContent = false;
    bool required = false; // never hidden
    QuoteCellKind kind = QuoteCellKind::plain;
    // None: right for a number, centred otherwise.
    std::optional<Qt::Alignment> align{};
    std::optional<QuoteFlashField> flash{};
    quint32 shows = 0; // quote_field bits
    QString (*text)(const QuoteRow&) = nullptr;
    QuoteSortValue (*sortValue)(const MarketItem&, const QuoteSortInputs&) = nullptr;
};

// The columns in their default order.
const std::vector<QuoteColumnDescription>& quoteColumnDescriptions();
// The column with `id`, found through an index built once; none for an unknown id.
const QuoteColumnDescription* findQuoteColumn(const QString& id);

// The cell of a row in a column already resolved (none: a column the table does not know, blank),
// drawn by its own painter over the row's background; `columnIndex` is its place on screen.
CellContent buildQuoteCell(const QuoteRow& row, const QuoteColumnDescription* description,
                           const ViewTableColumn& column, int columnIndex,
                           const std::shared_ptr<const QuoteTableLook>& look);

// The columns of `layout` (ids in the order shown) as the shared table description: each cell at
// its place with `look`, its sort value through `inputs`, and the open position's column, which
// only the screen has, left out of exports.
TableColumnDescriptions<QuoteRow> quoteTableColumns(const QList<ColumnItem>& layout,
                                                    std::shared_ptr<const QuoteTableLook> look,
                                                    QuoteSortInputs inputs = {});

} // namespace brakenvale
