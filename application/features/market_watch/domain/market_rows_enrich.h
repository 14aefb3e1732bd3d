#pragma once

#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The enrichment of market rows from the administrator's symbol settings (lot size, expiry,
// spread, ban, title, image), the default selected row and the census tests. Linear in the rows
// plus the settings (hash indexes).
namespace market_rows_enrich {

// Trimmed and lower-cased equal, or equal once one of them drops a trailing ".s"; never for an
// empty text.
bool symbolsMatch(const QString& a, const QString& b);

// True unless the census succeeded with no ids and no symbols and there are no default rows.
bool hasServerSymbols(const QList<MarketItem>& defaults, const SymbolCensus& census);

// Rows whose lot size is below 1 take the lot size of the catalogue's row with their symbol id,
// else with their symbol (the rows themselves when no catalogue is given).
QList<MarketItem> backfillMissingLotSizes(const QList<MarketItem>& rows, const QList<MarketItem>* catalog = nullptr);

// The setting of a row among the candidates (in order): an id match at once; else the first name
// match (symbols or titles equal or loosely matching), replaced by a later one only when that has
// an image and the first has none. Candidates of another exchange are skipped.
std::optional<SymbolSetting> findSettingForMarketItem(const MarketItem& row, const QList<SymbolSetting>& candidates);

// A setting's expiry date read by the application's date reader (an ISO date or date and time, or
// a day/month/year date); none when it does not read.
std::optional<QDateTime> expiryFromExchangeSymbol(const SymbolSetting& setting);

// Each row takes what its setting says (title and image when it has none, symbol id, lot size,
// expiry, spread with its prices re-spread, ban); a row without a setting takes the ban and image
// of its sibling among `siblings` (by symbol id, else symbol).
QList<MarketItem> enrichItemsFromExchangeSymbols(const QList<MarketItem>& rows, const QList<MarketItem>& siblings,
                                                 const QList<SymbolSetting>& candidates);

// The id of the first row with live prices, else of the first row (the rows are not empty).
QString defaultSelectedItemId(const QList<MarketItem>& rows);
// The selection kept when its row is shown with live prices, else the default one; cleared
// when nothing is shown.
std::optional<QString> ensureDefaultSelectedRow(const QList<MarketItem>& filteredItems,
                                                const std::optional<QString>& selected);

// The enrichment of every list a state shows. None when nothing changed, so the caller can skip
// the emit.
struct EnrichedLists {
    QList<MarketItem> items{};
    QList<MarketItem> filteredItems{};
    QMap<int, QList<MarketItem>> watchlistData{};
};
std::optional<EnrichedLists> enrichLists(const QList<MarketItem>& items, const QList<MarketItem>& filteredItems,
                                         const QMap<int, QList<MarketItem>>& watchlistData,
                                         const QList<SymbolSetting>& candidates);

} // namespace market_rows_enrich

} // namespace brakenvale
