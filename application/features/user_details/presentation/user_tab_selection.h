#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace brakenvale {

// The ticked rows of a user settings tab: each id once, in the order ticked.

// Ticks or unticks `id`; a tick puts it last.
inline void setUserTabRowTicked(QStringList& ids, const QString& id, bool ticked) {
    ids.removeAll(id);
    if (ticked)
        ids.append(id);
}

// The ticks after a tick over `ids`: those `may(id)` allows, each once, in their order.
template <class May>
QStringList userTabTicksOf(const QStringList& ids, May may) {
    QStringList ticked;
    QSet<QString> added;
    for (const QString& id : ids)
        if (!added.contains(id) && may(id)) {
            added.insert(id);
            ticked.append(id);
        }
    return ticked;
}

inline QStringList userTabTicksOf(const QStringList& ids) {
    return userTabTicksOf(ids, [](const QString&) { return true; });
}

} // namespace brakenvale
