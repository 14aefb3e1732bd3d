/*
 * Turns a tab kind into its widget by asking the services for a holder and handing it, with the
 * user and parent, to that tab's maker.
 */
#include "features/user_activity/user_activity_tabs.h"

#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"

namespace brakenvale {

QWidget* createUserActivityTab(UserActivityTab tab, const UserDetailsStreamUser& user,
                               const UserActivityTabServices& services, QWidget* parent) {
    switch (tab) {
    case UserActivityTab::trades:
        // The function is tested first because calling an empty std::function throws
        // std::bad_function_call.
        return services.trades ? makeUserTradesTab(services.trades(), user, services, parent) : nullptr;
    case UserActivityTab::pendingOrders:
        return services.pendingOrders ? makeUserPendingOrdersTab(services.pendingOrders(), user, services, parent)
                                      : nullptr;
    case UserActivityTab::rejectionLog:
        return services.rejectionLog ? makeUserRejectionLogTab(services.rejectionLog(), user, services, parent)
                                     : nullptr;
    }
    // Reached only by a value outside the three enumerators, such as 3 cast to the enum.
    return nullptr;
}

} // namespace brakenvale
