#pragma once

#include "core/export/export_table.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QList>
#include <QStringList>

namespace brakenvale {

// The quote table as shown, for the shared table export ("Market Watch"): the visible columns
// of the arrangement (the default set when empty; the open-position column is left out, it
// lives only on screen), the rows in display order (the state's filtered order when the table
// gives none; spacer rows are not rows), each with its live quote, every cell's text as the
// quote table writes it.
ExportTable marketWatchQuoteExportTable(const MarketWatchData& loaded, const QStringList& displayOrderIds,
                                        const QList<ColumnItem>& arrangement, bool isClient);

} // namespace brakenvale
