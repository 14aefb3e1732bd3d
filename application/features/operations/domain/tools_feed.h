#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/operations/domain/message_setting_record.h"

#include <QList>

namespace brakenvale::operations {

// One published message setting as a dialog item: the id as decimal text, the title, the
// content as the body, the creation time in local time, unread.
MessageEntity feedItemFromRecord(const MessageSettingRecordModel& record);

// The account stream's feed merge over a dialog's items: a live item wins over a loaded one with
// the same id, items without an id are all kept, newest first.
QList<MessageEntity> mergeFeedItems(const QList<MessageEntity>& live, const QList<MessageEntity>& loaded);

} // namespace brakenvale::operations
