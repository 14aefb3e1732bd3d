// The session rules' reading of the signed-in session from the key-value box, apart from the
// exchange rules themselves so that those stay free of the store.
#include "features/market_watch/domain/exchange_rules.h"

#include "core/storage/hive_storage.h"

namespace brakenvale {

ExchangeRuleSession readExchangeRuleSession(HiveStorage* storage) {
    ExchangeRuleSession session;
    if (!storage)
        return session;
    for (const char* key : {"brakenvale_user_role", "brakenvale_role_name"}) {
        const QString role = storage->read<QString>(QLatin1String(key)).value_or(QString()).trimmed();
        if (!role.isEmpty() && role != QLatin1String("null")) {
            session.role = role;
            break;
        }
    }
    auto text = [storage](const char* key) { return storage->read<QString>(QLatin1String(key)).value_or(QString()); };
    session.userName = text("brakenvale_user_name");
    session.userId = text("brakenvale_user_id");
    session.serverName = text("brakenvale_server_name");
    session.serverId = text("brakenvale_server_id");
    return session;
}

} // namespace brakenvale
