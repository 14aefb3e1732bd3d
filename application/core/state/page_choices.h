#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace brakenvale {

// What a person chose on the pages of one signed-in session (a statement's period, its column
// switches), each under a key its page names. Every visit to a page builds the page afresh (the
// top bar and the open-pages strip replace the route), so a page that keeps its choices reads them
// here when it is built and writes them as they change. One per session scope: a sign-out ends it,
// and the next session's pages start at their defaults.
class PageChoices {
public:
    void remember(const QString& key, const QString& value) { m_values.insert(key, value); }
    std::optional<QString> recalled(const QString& key) const {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    // A remembered switch; `fallback` when nothing was remembered under `key`.
    bool recalledSwitch(const QString& key, bool fallback) const {
        const std::optional<QString> value = recalled(key);
        return value ? *value == u"1" : fallback;
    }
    void rememberSwitch(const QString& key, bool on) { remember(key, on ? QStringLiteral("1") : QStringLiteral("0")); }
    // A remembered whole number (an id); none when nothing, or no number, was remembered.
    std::optional<qint64> recalledId(const QString& key) const {
        const std::optional<QString> value = recalled(key);
        bool ok = false;
        const qint64 id = value ? value->toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace brakenvale
