#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

namespace brakenvale {

// Merges a live feed list into a loaded one: live entries win over loaded ones with the same id
// (the first of several wins), entries without an id are all kept, newest first.
template <class Entry>
QList<Entry> mergeAccountStreamFeed(const QList<Entry>& loaded, std::function<QString(const Entry&)> idOf,
                                    const QList<Entry>& live, std::function<QDateTime(const Entry&)> timeOf) {
    QList<Entry> out;
    QList<QString> seen;
    for (const QList<Entry>* list : {&live, &loaded}) {
        for (const Entry& entry : *list) {
            const QString id = idOf(entry);
            if (!id.isEmpty()) {
                if (seen.contains(id))
                    continue;
                seen.append(id);
            }
            out.append(entry);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [&timeOf](const Entry& a, const Entry& b) { return timeOf(a) > timeOf(b); });
    return out;
}

} // namespace brakenvale
