#include "sandbox/effective_settings.h"

#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cstdlib>

namespace brakenvale::sandbox {
namespace {

QString effectiveKeyForm(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key)
        if (!c.isSpace() && c != u'_' && c != u'-')
            out.append(c.toLower());
    return out;
}

} // namespace

const QStringList& effectiveSectionKeys() {
    static const QStringList keys{QStringLiteral("personal_details"),         QStringLiteral("profit_loss_sharing"),
                                  QStringLiteral("trigger_settings"),         QStringLiteral("exchange_allow"),
                                  QStringLiteral("exchange_settings"),        QStringLiteral("high_low_trade_limit"),
                                  QStringLiteral("brokerage_settings"),       QStringLiteral("trade_settings"),
                                  QStringLiteral("spread_settings"),          QStringLiteral("client_broker_fees"),
                                  QStringLiteral("exchange_position_limits"), QStringLiteral("group_symbols"),
                                  QStringLiteral("symbol_settings")};
    return keys;
}

const QStringList& effectiveTabSectionKeys() {
    static const QStringList keys{QStringLiteral("exchange_intraday_square_off")};
    return keys;
}

QJsonObject effectiveSections(const UserDirectory& directory, const DirectoryUser& user) {
    return user.sections.isEmpty() ? directoryDefaultSections(user, directory.byId(user.parentId)) : user.sections;
}

QJsonObject effectiveSection(SandboxServer& server, int profileId, const QString& key) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    if (!user)
        return {};
    if (!user->sections.isEmpty())
        return user->sections.value(key).toObject();
    return effectiveSections(*directory, *user).value(key).toObject();
}

std::optional<bool> effectiveTrigger(const QJsonObject& triggerSettings, const QString& key) {
    const QString wanted = effectiveKeyForm(key);
    for (const QJsonValue& item : triggerSettings.value(QLatin1String("settings")).toArray()) {
        const QJsonObject setting = item.toObject();
        if (effectiveKeyForm(setting.value(QLatin1String("key")).toString()) == wanted &&
            setting.value(QLatin1String("value")).isBool())
            return setting.value(QLatin1String("value")).toBool();
    }
    return std::nullopt;
}

bool effectiveOrderReduces(const EngineOrder& order, qint64 held) {
    if (held == 0 || order.quantity <= 0)
        return false;
    const bool opposite = held > 0 ? order.side == EngineOrderSide::sell : order.side == EngineOrderSide::buy;
    return opposite && order.quantity <= std::llabs(held);
}

} // namespace brakenvale::sandbox
