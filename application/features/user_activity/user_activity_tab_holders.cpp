/*
 * Connects the tabs to the registry by giving each of the six holder functions in the services a
 * lambda that asks the registry for that holder.
 */
#include "core/di/service_registry.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/user_activity/user_activity_tabs.h"

namespace brakenvale {

void addUserActivityTabHolders(ServiceRegistry& registry, UserActivityTabServices& s) {
    // This pointer is copied into every lambda, so the functions stay usable after this call
    // returns, for as long as the registry itself lives.
    ServiceRegistry* sl = &registry;
    // Tested now rather than at the call: an unregistered holder leaves its function as it was,
    // empty by default, and createUserActivityTab answers an empty trades with null.
    if (sl->isRegistered<UserTradesBloc>())
        s.trades = [sl] { return sl->get<UserTradesBloc>(); };
    if (sl->isRegistered<UserPendingOrderBloc>())
        s.pendingOrders = [sl] { return sl->get<UserPendingOrderBloc>(); };
    if (sl->isRegistered<UserRejectionLogBloc>())
        s.rejectionLog = [sl] { return sl->get<UserRejectionLogBloc>(); };
    if (sl->isRegistered<UserPositionBloc>())
        s.positions = [sl] { return sl->get<UserPositionBloc>(); };
    if (sl->isRegistered<UserAccountingBloc>())
        s.accounting = [sl] { return sl->get<UserAccountingBloc>(); };
    if (sl->isRegistered<UserCreditBloc>())
        s.credit = [sl] { return sl->get<UserCreditBloc>(); };
}

} // namespace brakenvale
