#pragma once
// The intraday history's two column descriptions, the candles' and the seconds' ticks': what
// each table shows, sorts by and exports of each column. The page, its export and its tests
// read them; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/histories/domain/intraday_candles.h"

#include <functional>

namespace brakenvale {

// The candles: the staff's "VIEW" button (on screen only; a tap calls `openSeconds`) and, for
// everyone, the time and the five figures, sorted by value (the button by the time).
TableColumnDescriptions<IntradayCandle>
intradayCandleColumns(bool client, std::function<void(const IntradayCandle&)> openSeconds = {});

// The ticks of one candle: the time, BUY (the bid), SELL (the ask), LTP and VOLUME as the server
// sent them, the four figures sorted by their numbers ("-" with the zeros).
TableColumnDescriptions<IntradayTick> intradayTickColumns();

} // namespace brakenvale
