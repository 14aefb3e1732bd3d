#pragma once

#include "core/widgets/desktop/screens/list_screen.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/domain/position_records.h"

#include <vector>

namespace brakenvale {

// Whether a row belongs under the applied filters (user, exchange, symbol).
bool netPositionMatches(const NetPosition& row, const ScreenFilters& filters);
// The rows of a read that belong under the applied filters, in the read's order.
std::vector<NetPosition> netPositionRowsUnder(const NetPositionsResult& result, const ScreenFilters& filters);
// Whether the filters choose any user, exchange or symbol.
bool netPositionFiltersActive(const ScreenFilters& filters);

// How a book keys its rows: one rule for a row read from the server and a row come live, so a
// live message lands on the row a read shows.
enum class NetPositionRowKeys {
    // One row per open position (a client's own positions): the position's id.
    position,
    // The net summary of chosen users: a user's position in a symbol, by profile, symbol id,
    // exchange and symbol.
    userSymbol,
    // The net summary over every user in reach: one node per symbol, by symbol id, exchange and
    // symbol (a node names no profile).
    symbol,
};

// The keys of a staff book whose last read gave `rows` (a client's own book keys by position):
// the rows' own form when they name a profile or not, else by whether a user is chosen.
NetPositionRowKeys netPositionSummaryKeys(const QList<NetPosition>& rows, bool userChosen);

// A position message as a change of the book: a removal when it closes the row, else the row
// merged over the one already shown (`known`, when there is one), keyed as `keys` says.
QString netPositionKey(const PositionStreamMessage& message, NetPositionRowKeys keys);
LiveChange<NetPosition> netPositionChange(const PositionStreamMessage& message, const NetPosition* known,
                                          NetPositionRowKeys keys = NetPositionRowKeys::position);

// `row`'s open leg of the message's position moved to what the message says of it (gone when the
// position is flat); the other legs as they are.
void netPositionTakeLeg(NetPosition& row, const PositionStreamMessage& message);

// The symbols a book holds live quotes for: each row's symbol, title and display symbol,
// trimmed, blank ones left out, in first-seen order without repeats.
QStringList netPositionQuoteSymbols(const QList<NetPosition>& rows);

} // namespace brakenvale
