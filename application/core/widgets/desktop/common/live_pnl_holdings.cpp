/*
 * Reads the session and gives back held quote symbols; both functions accept a null source and
 * still finish.
 */
#include "core/widgets/desktop/common/live_pnl_holdings.h"

namespace brakenvale {

PnlSession readPnlSession(const PnlSessionSource* source) {
    return source ? source->session() : PnlSession{};
}

void releaseLiveQuotes(LiveQuotesSource* quotes, QStringList& held) {
    if (!held.isEmpty() && quotes && !quotes->isClosed())
        quotes->release(held);
    held.clear();
}

} // namespace brakenvale
