#pragma once

#include "core/widgets/desktop/screens/list_screen.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/positions/domain/position_live_pnl.h"

namespace brakenvale {

// Whether a row belongs under the applied filters (user, exchange, symbol).
bool netPositionMatches(const NetPosition& row, const ScreenFilters& filters);
// Whether the filters choose any user, exchange or symbol.
bool netPositionFiltersActive(const ScreenFilters& filters);

// A position message as a change of the book: a removal when it closes the row, else the row
// merged over the one already shown (`known`, when there is one). In the net-summary view
// (`summaryKeys`) rows are keyed by profile and symbol, as the net summary keys them.
QString netPositionKey(const PositionStreamMessage& message, bool summaryKeys);
LiveChange<NetPosition> netPositionChange(const PositionStreamMessage& message, const NetPosition* known,
                                          bool summaryKeys = false);

// The symbols a book holds live quotes for: each row's symbol, title and display symbol,
// trimmed, blank ones left out, in first-seen order without repeats.
QStringList netPositionQuoteSymbols(const QList<NetPosition>& rows);

} // namespace brakenvale
