#pragma once
// Shared by the wizard's brokerage files: re-applying a draft's brokerage, the request bodies,
// and the brokerage, equity and broker-fee handlers. The getters they read the state through,
// the messages and value rules more than one of them uses.
#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <cmath>
#include <optional>
#include <variant>

namespace brakenvale::user_form {

using BrkUtil = BrokerageTradeSettingsUtil;
using BrkGetters = UserFormStateBrokerageGetters;
using BrkExchanges = UserFormStateExchangeGetters;

inline const QString kBrkFillAll = QStringLiteral("Please fill all required fields.");

// Every per-mode applied exchange is in the applied set.
UserFormState brkAppliedSynced(const UserFormState& state);

// The brokerage a returned draft holds, laid on the state (see
// UserFormTradingSteps::withDraftBrokerage, which gives it the draft).
UserFormState withDraftBrokerageApplied(const UserFormState& state);

} // namespace brakenvale::user_form
