#pragma once

#include "core/widgets/desktop/common/live_pnl_sources.h"

#include <QStringList>

namespace brakenvale {

// What every live profit-and-loss figure does with its sources, whatever it totals.

// The session as the source tells it; signed out (the default session) without a source.
PnlSession readPnlSession(const PnlSessionSource* source);

// Gives back the symbols a figure holds: released while the source is there and open, and
// `held` empty afterwards in any case (a closed source has let them go already).
void releaseLiveQuotes(LiveQuotesSource* quotes, QStringList& held);

} // namespace brakenvale
