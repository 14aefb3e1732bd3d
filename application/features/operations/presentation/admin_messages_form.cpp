/*
 * Holds the rules of the administrator message form and its cards as plain functions that keep no
 * state between calls. The card's second line is worked out from its first, so a change to the
 * title's fallbacks also changes when the second line shows.
 */
#include "features/operations/presentation/admin_messages_form.h"

#include "features/operations/domain/message_text_rules.h"

namespace brakenvale::operations {

const QStringList& adminMessageLanguages() {
    static const QStringList languages{QStringLiteral("ENGLISH"), QStringLiteral("HINDI"), QStringLiteral("GUJARATI")};
    return languages;
}

std::optional<int> adminMessageLanguageIndex(const QString& languageCode) {
    // For example " hindi " gives 1, while a blank or unlisted code gives none.
    const qsizetype at = adminMessageLanguages().indexOf(languageCode.trimmed().toUpper());
    return at < 0 ? std::nullopt : std::optional<int>(int(at));
}

qint64 nextAdminMessageSequence(const QList<MessageSettingRecordModel>& items, const QString& languageCode) {
    qint64 highest = 0;
    bool any = false;
    for (const MessageSettingRecordModel& record : items)
        if (record.languageCode.toUpper() == languageCode) {
            // The first match replaces the starting 0 instead of being compared with it, so
            // negative sequences count: a lone -5 leads to -4, not 1. Only the record's code is
            // upper-cased, so the caller must pass languageCode in upper case.
            highest = any ? std::max(highest, record.sequence) : record.sequence;
            any = true;
        }
    return any ? highest + 1 : 1;
}

std::optional<QString> adminMessageFormProblem(const QString& title, const QString& content) {
    const QString t = title.trimmed();
    const QString c = content.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Enter a title");
    if (c.isEmpty())
        return QStringLiteral("Enter message content");
    // Lengths are taken after trimming, so spaces around the text don't count, and exactly 100
    // still passes.
    if (messageTextLength(t) > 100)
        return QStringLiteral("Title must be at most 100 characters");
    if (messageTextLength(c) > 5000)
        return QStringLiteral("Content must be at most 5000 characters");
    return std::nullopt;
}

QString adminMessageDisplayTitle(const MessageSettingRecordModel& record) {
    const QString title = record.title.trimmed();
    if (!title.isEmpty())
        return title;
    const QString preview = record.previewText();
    if (!preview.isEmpty())
        return preview;
    return QStringLiteral("Message #") + QString::number(record.id);
}

QString adminMessageSecondLine(const MessageSettingRecordModel& record) {
    const QString preview = record.previewText();
    // A record without a title already shows its preview as the first line, so the comparison
    // hides it here.
    if (preview.isEmpty() || preview.compare(adminMessageDisplayTitle(record), Qt::CaseInsensitive) == 0)
        return QString();
    return preview;
}

} // namespace brakenvale::operations
