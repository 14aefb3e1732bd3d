#pragma once

#include "features/operations/domain/message_setting_record.h"

#include <QStringList>

#include <optional>

namespace brakenvale::operations {

// The administrator messages' languages, in tab order.
const QStringList& adminMessageLanguages();
// The tab of a record's language (trimmed, upper-cased), or none for another language.
std::optional<int> adminMessageLanguageIndex(const QString& languageCode);

// 1 more than the highest sequence of the language's listed records; 1 when it has none.
qint64 nextAdminMessageSequence(const QList<MessageSettingRecordModel>& items, const QString& languageCode);
// The first rule the trimmed title and content break, in order, as its warning; none when fine.
std::optional<QString> adminMessageFormProblem(const QString& title, const QString& content);
// The card's first line: the trimmed title, else the preview text, else "Message #" + id.
QString adminMessageDisplayTitle(const MessageSettingRecordModel& record);
// The card's second line, or empty when the preview is empty or equals the title (any case).
QString adminMessageSecondLine(const MessageSettingRecordModel& record);

} // namespace brakenvale::operations
