#include "core/session/trigger_setting_key_util.h"

#include <QHash>

namespace brakenvale {

QString TriggerSettingKeyUtil::canonical(const QString& key) {
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("symbolwisesllimit"), QStringLiteral("symbol_wise_sl_limit_pct")},
        {QStringLiteral("showpl"), QStringLiteral("show_p_l")},
        {QStringLiteral("show_pl"), QStringLiteral("show_p_l")},
        {QStringLiteral("operationallowed"), QStringLiteral("operation_allowed")},
        {QStringLiteral("crdraccess"), QStringLiteral("cr_dr_access")},
    };
    QString out = key.trimmed().toLower();
    out.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return aliases.value(out, out);
}

std::optional<bool> TriggerSettingKeyUtil::resolveValue(const QList<std::pair<QString, bool>>& settings,
                                                        const QString& key) {
    for (const auto& [name, value] : settings) {
        if (name == key)
            return value;
    }
    const QString wanted = canonical(key);
    for (const auto& [name, value] : settings) {
        if (canonical(name) == wanted)
            return value;
    }
    return std::nullopt;
}

} // namespace brakenvale
