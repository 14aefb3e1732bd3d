#pragma once
// Shared by the support chat holder's files (loading and selection, the live events, the message
// actions, the bulk operations): the rules more than one of them applies to a message or a row.
#include "core/errors/failure.h"
#include "features/support_chat/domain/support_chat_records.h"

#include <QSet>
#include <QString>

namespace brakenvale::support {

// What a failure says, or "Something went wrong." when it says nothing.
inline QString failureText(const Failure& failure) {
    const QString text = failure.message().trimmed();
    return text.isEmpty() ? QStringLiteral("Something went wrong.") : text;
}

// A message is worth sending: it has text, or a file when it is not a text message.
inline bool isMessageValid(const SupportMessageEntity& m) {
    if (!m.text.trimmed().isEmpty())
        return true;
    if (m.type == SupportMessageType::text)
        return false;
    return !m.attachmentPath.value_or(QString()).trimmed().isEmpty() ||
           !m.attachmentName.value_or(QString()).trimmed().isEmpty();
}

// Where the message `id` is in the conversation (-1: not there, or no id).
inline qsizetype messageIndex(const SupportConversationEntity& row, const QString& id) {
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < row.messages.size(); ++i)
        if (row.messages.at(i).id == id)
            return i;
    return -1;
}

// The caption a media message carries: none for a voice note or a sticker.
inline QString mediaCaption(const SupportMessageEntity& m) {
    if (m.type == SupportMessageType::voiceNote || m.type == SupportMessageType::sticker)
        return QString();
    return m.text.trimmed();
}

// The conversation's preview from its newest message that is not deleted.
inline void refreshPreview(SupportConversationEntity& row) {
    for (auto it = row.messages.crbegin(); it != row.messages.crend(); ++it) {
        if (it->isDeleted)
            continue;
        row.subtitle = supportConversationPreview(*it);
        row.lastAt = it->createdAt;
        return;
    }
    row.subtitle = row.role.isEmpty() ? QStringLiteral("Tap to chat") : row.role;
}

// The fresh row with what the held row knows better; the read acknowledgements the server has
// news after are forgotten.
SupportConversationEntity mergeSupportConversation(const SupportConversationEntity& fresh,
                                                   const SupportConversationEntity& held, QSet<QString>& readAckedIds);

} // namespace brakenvale::support
