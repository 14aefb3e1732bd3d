#include "features/operations/domain/tools_feed.h"

#include "features/account_stream/domain/account_stream_feed_merge.h"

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
    return mergeAccountStreamFeed<MessageEntity>(
        loaded, [](const MessageEntity& item) { return item.id; }, live,
        [](const MessageEntity& item) { return item.timestamp; });
}

} // namespace brakenvale::operations
