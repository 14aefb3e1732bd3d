#pragma once

namespace brakenvale::trade_settings {

// The label of the equity interest entry and column, on the trade settings page and in the user
// details' equity tab: the value travels per annum, and the text says "per month".
inline constexpr const char* kEquityInterestLabel = "Interest % (per month)";

} // namespace brakenvale::trade_settings
