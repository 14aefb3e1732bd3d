#pragma once

#include "core/utils/date_formatter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>

namespace brakenvale {

template <class Item>
struct FeedDateGroup {
    QString label{};
    QList<Item> items{}; // newest first

    bool operator==(const FeedDateGroup&) const = default;
};

// "Today", "Yesterday" or "dd/MM/yy" of the local day of `value`, seen from `now`.
QString feedDateLabel(const QDateTime& value, const QDateTime& now = QDateTime::currentDateTime());

// The order of day headings: "Today", then "Yesterday", then dates newest first (labels that
// are not dates compare as texts).
int compareFeedDateLabels(const QString& a, const QString& b);

// Items grouped under their day headings, newest day first, items newest first.
template <class Item>
QList<FeedDateGroup<Item>> groupByFeedDate(QList<Item> items,
                                           const std::function<QDateTime(const Item&)>& dateOf,
                                           const QDateTime& now = QDateTime::currentDateTime()) {
    QList<FeedDateGroup<Item>> groups;
    if (items.isEmpty())
        return groups;
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        return dateOf(a) > dateOf(b);
    });
    for (const Item& item : items) {
        const QString label = feedDateLabel(dateOf(item), now);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const FeedDateGroup<Item>& g) { return g.label == label; });
        if (it == groups.end())
            groups.append({label, {item}});
        else
            it->items.append(item);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return compareFeedDateLabels(a.label, b.label) < 0;
    });
    return groups;
}

} // namespace brakenvale
