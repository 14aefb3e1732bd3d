#pragma once

#include "core/errors/result.h"
#include "features/users/presentation/user_details_stream_binding.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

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
    // Cancels pending orders in one request, answering the server's whole reply; without it the
    // pending orders offer no "Cancel All Orders".
    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64> orderIds)> cancelOrders;
    // Whether the signed-in session may cancel orders (every session may when absent).
    std::function<bool()> mayCancel;
};

// One activity tab of the viewed user, standalone, for the user details dialog to place. The tab
// owns its state holder and live binding (both go with the widget), sends its first load at
// once and shows "Loading...", "Error: " and the message, or the rows. Null when the services
// lack the tab's holder.
QWidget* createUserActivityTab(UserActivityTab tab, const UserDetailsStreamUser& user,
                               const UserActivityTabServices& services, QWidget* parent = nullptr);

} // namespace brakenvale
