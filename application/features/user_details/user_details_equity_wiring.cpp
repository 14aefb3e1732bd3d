#include "features/user_details/user_details_equity_wiring.h"

#include "features/account_stream/book_filter_scope.h"

namespace brakenvale {

void wireUserDetailsEquityExchanges(ServiceRegistry& registry, UserDetailsEquityAccess& access) {
    // By the exchange's market as the filter lists know it, not by its name alone.
    const BookFilterScope filters = bookFilterScopeOf(registry);
    access.exchangeNameForId = filters.exchangeNameForId;
    access.isEquityExchange = filters.isEquityExchange;
}

} // namespace brakenvale
