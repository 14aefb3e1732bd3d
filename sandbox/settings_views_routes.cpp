#include "sandbox/settings_views_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace brakenvale::sandbox {

QList<const DirectoryUser*> sandboxBrokerClients(const UserDirectory& directory, const DirectoryUser& broker) {
    QList<const DirectoryUser*> tree;
    for (const DirectoryUser& user : directory.users())
        if (user.role == u"CLIENT" && directory.isWithin(broker.parentId, user.id))
            tree.append(&user);
    std::sort(tree.begin(), tree.end(), [](const DirectoryUser* a, const DirectoryUser* b) { return a->id < b->id; });
    QList<const DirectoryUser*> out;
    for (qsizetype i = broker.id % 3; i < tree.size(); i += 3)
        out.append(tree.at(i));
    return out;
}

double sandboxBrokerClientFee(int clientId, int settlementPeriodId) {
    const int base = (clientId * 37) % 900 + 100;
    return settlementPeriodId > 0 ? base * (settlementPeriodId % 3 + 1) / 2.0 : base;
}

void registerSettingsViewsRoutes(SandboxServer& server) {
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/brokers/{id}/clients"),
        [&server](const SandboxRequest& request) {
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            UserDirectory* directory = userDirectory(server);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const DirectoryUser* broker = directory->byId(request.params.value(QStringLiteral("id")).toInt());
            if (!broker || broker->role != u"BROKER")
                return SandboxReply::error(404, QStringLiteral("Broker not found."));
            if (!directory->isWithin(caller->id, broker->parentId) && !directory->isWithin(caller->id, broker->id))
                return SandboxReply::error(403, QStringLiteral("This broker is outside your hierarchy."));
            const int page = std::max(1, request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
            const int size = std::clamp(request.query.queryItemValue(QStringLiteral("pageSize")).toInt(), 1, 50);
            const int period = request.query.queryItemValue(QStringLiteral("settlement_period_id")).toInt();
            const QList<const DirectoryUser*> clients = sandboxBrokerClients(*directory, *broker);
            double total = 0;
            for (const DirectoryUser* client : clients)
                total += sandboxBrokerClientFee(client->id, period);
            QJsonArray records;
            for (qsizetype i = qsizetype(page - 1) * size; i < clients.size() && i < qsizetype(page) * size; ++i) {
                const DirectoryUser& client = *clients.at(i);
                QString name = QString(client.firstName + u' ' + client.lastName).trimmed();
                if (name.isEmpty())
                    name = client.displayName.isEmpty() ? client.userName : client.displayName;
                records.append(QJsonObject{{"client_profile_id", client.id},
                                           {"client_name", name},
                                           {"first_name", client.firstName},
                                           {"last_name", client.lastName},
                                           {"username", client.userName},
                                           {"introducer_fee", sandboxBrokerClientFee(client.id, period)}});
            }
            return SandboxReply::ok(QJsonObject{{"records", records},
                                                {"broker_profile_id", broker->id},
                                                {"pageNumber", page},
                                                {"pageSize", size},
                                                {"totalRecordCount", clients.size()},
                                                {"hasNextPage", qsizetype(page) * size < clients.size()},
                                                {"introducer_fee_total", total}});
        });
}

} // namespace brakenvale::sandbox
