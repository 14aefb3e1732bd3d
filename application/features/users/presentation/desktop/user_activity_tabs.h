#pragma once

#include "features/users/presentation/user_details_stream_binding.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class AccountStreamBroadcasts;
class OrdersStreamPageRegistry;
class UserPendingOrderBloc;
class UserRejectionLogBloc;
class UserTradesBloc;

enum class UserActivityTab { trades, pendingOrders, rejectionLog };

// What the activity tabs are made of: a fresh state holder per tab, and the stream sources their
// live binding follows (either may be absent). A host fills it from the service registry.
struct UserActivityTabServices {
    std::function<std::shared_ptr<UserTradesBloc>()> trades;
    std::function<std::shared_ptr<UserPendingOrderBloc>()> pendingOrders;
    std::function<std::shared_ptr<UserRejectionLogBloc>()> rejectionLog;
    OrdersStreamPageRegistry* pages = nullptr;
    AccountStreamBroadcasts* broadcasts = nullptr;
};

// One activity tab of the viewed user, standalone, for the user details dialog to place. The tab
// owns its state holder and live binding (both go with the widget), sends its first load at
// once and shows "Loading...", "Error: " and the message, or the rows. Null when the services
// lack the tab's holder.
QWidget* createUserActivityTab(UserActivityTab tab, const UserDetailsStreamUser& user,
                               const UserActivityTabServices& services, QWidget* parent = nullptr);

} // namespace brakenvale
