#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace brakenvale {

// Trigger-setting keys in their canonical form, so that "Operation Allowed",
// "operation-allowed" and "operationallowed" name one setting.
class TriggerSettingKeyUtil {
public:
    // Trimmed, lower case, each blank or "-" turned into "_", then mapped through the aliases.
    static QString canonical(const QString& key);
    // The value under `key` itself, else the first entry whose canonical key matches.
    static std::optional<bool> resolveValue(const QList<std::pair<QString, bool>>& settings, const QString& key);
};

} // namespace brakenvale
