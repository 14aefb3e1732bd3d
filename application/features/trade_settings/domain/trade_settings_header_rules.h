#pragma once

#include "core/errors/result.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QList>
#include <QString>

namespace brakenvale::trade_settings {

// The bulk header editor's checks, run after the user confirmed: the update to send, or the
// warning to show (a `ValidationFailure`; nothing is sent). In symbol mode the same values go
// to the chosen symbols and no CF executed-at time is sent; the Leverage tab always serves
// exchanges.
struct TradeSettingsHeaderRules {
    struct Selection {
        bool symbolMode = false;
        int selectedRows = 0;
        QList<int> exchangeIds{}; // the selected rows resolved to exchange ids
        QList<int> symbolIds{};   // ... and to symbol ids
    };

    static Result<UpdateTradeSettingsParams> updateFor(const TradeSettingsHeaderUpdateInput& input,
                                                       const Selection& selection);
    // "CF executed at 09:15 IST will be saved as 03:45:00 UTC." and a line break before the
    // question on the Margin tab in exchange mode with a time that converts; else the question.
    static QString confirmMessage(const TradeSettingsHeaderUpdateInput& input, bool symbolMode);
};

} // namespace brakenvale::trade_settings
