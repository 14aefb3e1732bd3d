#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

namespace brakenvale {

// Reads one notification, announcement or message from an account stream event; nothing when
// the event has no feed channel, is a rule-type message setting, or has neither title nor body.
// `now` stands in for unreadable times.
std::optional<AccountStreamFeedItem> parseAccountStreamFeedItem(const QJsonObject& event, const QString& name,
                                                                const QDateTime& now = QDateTime::currentDateTime());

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
