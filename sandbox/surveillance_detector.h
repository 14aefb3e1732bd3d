#pragma once

namespace brakenvale::sandbox {

class SandboxServer;
class SurveillanceDesk;

// The sandbox's surveillance detector over the trading engine. Every kind reads its thresholds
// from the desk's settings of that type, the row of the symbol first, then the exchange's row
// without a symbol, then a row without an exchange; an inactive governing row turns the kind off
// for that symbol, and without any row the kind uses its built-in default. Windows are measured
// on the engine's clock between fills; a trade carries the IP address and device of its
// profile's newest open sign-in at the time it filled.
// - SAME_IP, SAME_DEVICE: the profiles with fills on one exchange on one market day (India time)
//   from one address (or device) reach "MIN ACCOUNTS" (`tradeFrequencyLimit`, default 2); raised
//   again only when another profile joins the group.
// - OPPOSITE_TRADES: a fill opposite to another profile's fill of the symbol within
//   `timeFrameSeconds` (default 30).
// - SAME_TIME_TRADING: a fill on the same side as another profile's fill of the symbol within
//   `timeFrameSeconds` (default 10).
// - GROUP_TRADING: as SAME_TIME_TRADING within `timeFrameSeconds` (default 60), both fills of at
//   least `qtyThreshold` units (default 100).
// - SAME_SYMBOL_TRADING: another profile's fill of the symbol with the same quantity at the same
//   price within 300 seconds.
// - HIGH_FREQUENCY: a profile's fills of one symbol within `timeFrameSeconds` (default 60)
//   reach `tradeFrequencyLimit` (default 10).
// - BULK_ORDER: a profile's orders placed within 60 seconds reach `tradeFrequencyLimit`
//   (default 20), refused ones included.
// - PROFIT_PERCENT: a fill closing part of a position at a profit of at least
//   `profitPercentThreshold` percent of its average price (default 5).
// - PNL_SURVEILLANCE: the same closing profit at `profitPercentThreshold` (default 10), or a
//   loss of `lossPercentThreshold` percent (default 10).
// - MARGIN_SURVEILLANCE: a fill that takes the profile's used margin to within
//   `nearCallOffsetPct` (default 10) of its equity; again only after the usage fell back.
// - BTST_STBT: a fill closing a position opened on an earlier day (India time) between
//   `btstStartTime` and `btstEndTime` (default 09:15:00 to 09:45:00 India time).
// Each alert is stored on the desk and pushed to the administrators' surveillance sockets.
void watchTradingForSurveillance(SandboxServer& server, SurveillanceDesk* desk);

} // namespace brakenvale::sandbox
