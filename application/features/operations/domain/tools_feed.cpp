#include "features/operations/domain/tools_feed.h"

#include <QSet>

#include <algorithm>

namespace brakenvale::operations {

MessageEntity feedItemFromRecord(const MessageSettingRecordModel& record) {
    MessageEntity item;
    item.id = QString::number(record.id);
    item.title = record.title;
    item.body = record.content;
    item.timestamp = record.createdAt.toLocalTime();
    item.isRead = false;
    return item;
}

QList<MessageEntity> mergeFeedItems(const QList<MessageEntity>& live, const QList<MessageEntity>& loaded) {
    QList<MessageEntity> out;
    QSet<QString> seen;
    for (const QList<MessageEntity>* list : {&live, &loaded})
        for (const MessageEntity& item : *list) {
            if (!item.id.isEmpty()) {
                if (seen.contains(item.id))
                    continue;
                seen.insert(item.id);
            }
            out.append(item);
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const MessageEntity& a, const MessageEntity& b) { return a.timestamp > b.timestamp; });
    return out;
}

} // namespace brakenvale::operations
