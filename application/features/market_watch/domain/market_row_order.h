#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The manual order of a tab's rows, its spacer rows and the symbol orderings with the NSE index
// priority. Spacer maps (`expandedRowCounts`) go from a row id, or kTopSpacerId for the block
// above the first row, to a count above 0; a count of 0 or less is never kept.
namespace market_row_order {

inline constexpr auto kTopSpacerId = "__top__";

using SpacerMap = QMap<QString, int>;

// Sets the entry when the count is above 0, removes it otherwise.
void setSpacerCount(SpacerMap& spacers, const QString& id, int count);
// Slot k (1-based) exists under `id`.
bool isValidSpacerSlot(const QString& id, const SpacerMap& spacers, int slot);

// Where a dragged row lands: (target - 1 when it came from above, else target), plus 1 when it
// goes after the target, clamped to 0..rowCount (the count after the removal).
int reorderInsertIndex(bool after, int rowCount, int targetIndex, int formerIndex);

// The rows named by the shown ids in that order (each once), then the others in their order; a
// copy when no ids are shown.
QList<MarketItem> itemsInDisplayOrder(const QList<MarketItem>& items, const QStringList& shownIds);

// A reorder's outcome: the rows and the spacer map.
struct RowMove {
    QList<MarketItem> items{};
    SpacerMap spacers{};
};

// Moves the dragged row in front of the row shown at `displayIndex` (or to the end when that is
// the count of rows); spacers unchanged. None when the dragged id is absent.
std::optional<RowMove> reorderAtDisplayIndex(const SpacerMap& spacers, const QString& draggedId, int displayIndex,
                                             const QList<MarketItem>& items);
// Moves the dragged row in front of the target (or after it), "__top__" meaning the first row;
// spacers unchanged. None when a row is absent.
std::optional<RowMove> reorderOntoTarget(const SpacerMap& spacers, const QString& draggedId, const QString& targetId,
                                         bool after, const QList<MarketItem>& items);
// A drop onto the k-th empty row of the target: the dragged row takes that empty row's place
// (a row dropped onto its own empty row stays and hands the empty rows above the slot to the
// entry above it). None when the slot or a row does not exist.
std::optional<RowMove> reorderWithSpacerSlot(const QString& targetId, const SpacerMap& spacers,
                                             const QString& draggedId, bool after, const QList<MarketItem>& items,
                                             int slot);
SpacerMap spacersForSlotPlacement(const QString& targetId, const SpacerMap& spacers, const QString& movedId, int slot);
std::optional<RowMove> shiftIntoOwnSpacerSlot(const SpacerMap& spacers, const QString& rowId,
                                              const QList<MarketItem>& items, int slot);

// Every row gets its 1-based position as its sequence.
QList<MarketItem> renumberSequences(QList<MarketItem> items);

// The spacers once a row is deleted: its count goes to the row shown before it, or to the top
// block when it was first or not shown.
SpacerMap spacersAfterDeletingSymbol(const QString& deletedId, const QStringList& shownIdsBefore,
                                     const SpacerMap& spacers);

// The mobile list's move: the dragged row to the target's index, every row renumbered; the same
// rows when nothing moves.
QList<MarketItem> reorderMarketItemsByIds(const QString& draggedId, const QList<MarketItem>& items,
                                          const QString& targetId);

// Moving one spacer from a row (or the top block) to another; none when nothing moves.
std::optional<SpacerMap> moveSpacer(const SpacerMap& spacers, const QString& sourceId, const QString& destinationId);

bool isNseExchange(const QString& name);
// 0..3 for NIFTY, BANKNIFTY, FINNIFTY, SENSEX (the first entry either text equals or starts
// with, both normalised), 4 otherwise.
int nseSymbolPriorityRank(const QString& first, const QString& second);
QList<SymbolSetting> sortMarketWatchExchangeSymbols(const QList<SymbolSetting>& symbols, const QString& exchange);
QStringList sortMarketWatchSymbolLabels(const QMap<QString, QString>& labelsBySymbol, const QString& exchange);

// The storage key of a tab's layout: "all" on the All tab, else its watchlist id, else "tab_"
// and its index.
QString layoutKeyFor(int selectedWatchlistIndex, const std::optional<QString>& watchlistId);

} // namespace market_row_order

} // namespace brakenvale
