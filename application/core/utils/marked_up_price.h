#pragma once

namespace brakenvale {

// The one rule for an ask marked up by a sell spread, as the server fills it and every screen
// shows it: the price times (1 + percent / 100), worked in exact decimals, then rounded once,
// halves away from zero, to whole rupees when the symbol is quoted in them, else to the price's
// tick (four places below 10, two from 10 up). Rounding once keeps a marked price that lies just
// under a half rupee under it. A price of 0 or below, or one that is not finite, is returned as
// it came.
double markedUpAsk(double price, double percent, bool wholeRupees);

} // namespace brakenvale
