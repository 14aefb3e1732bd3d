#include "features/operations/domain/message_setting_record.h"

#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brakenvale::operations {

namespace {

std::optional<qint64> messageSettingInt(const QJsonValue& value) {
    if (value.isDouble() && !(std::fabs(value.toDouble()) <= 9.0e15))
        return std::nullopt;
    return lenientWholeNumberFromJson(value);
}

bool messageSettingFlag(const QJsonValue& value, bool absent, bool emptyText) {
    if (value.isUndefined())
        return absent;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text.isEmpty())
            return emptyText;
        return text == u"true" || text == u"1" || text == u"yes";
    }
    return false;
}

} // namespace

QString MessageSettingRecordModel::previewText() const {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = content.trimmed().isEmpty() ? title : content;
    text.replace(tags, QStringLiteral(" "));
    text.replace(spaces, QStringLiteral(" "));
    return text.trimmed();
}

MessageSettingRecordModel messageSettingFromApiJson(const QJsonObject& json, const QDateTime& now) {
    MessageSettingRecordModel record;
    record.id = messageSettingInt(jsonFirstGiven(json, {"id"})).value_or(0);
    record.title = jsonScalarText(jsonFirstGiven(json, {"title"}));
    record.content = jsonScalarText(jsonFirstGiven(json, {"content"}));
    const QJsonValue created = jsonFirstGiven(json, {"created_at"});
    QDateTime createdAt = QDateTime::fromString(created.toString(), Qt::ISODateWithMs);
    record.createdAt = created.isString() && createdAt.isValid() ? createdAt : now;
    record.isActive = messageSettingFlag(jsonFirstGiven(json, {"is_active", "isActive"}), true, true);
    record.isDeleted = messageSettingFlag(jsonFirstGiven(json, {"is_deleted", "isDeleted"}), false, false);
    const QJsonValue sequence = jsonFirstGiven(json, {"sequence", "Sequence"});
    record.sequence = sequence.isUndefined() ? 1 : messageSettingInt(sequence).value_or(0);
    const QJsonValue language = jsonFirstGiven(json, {"language_code", "languageCode"});
    if (!language.isUndefined())
        record.languageCode = jsonScalarText(language).trimmed().toUpper();
    return record;
}

void sortMessageSettingsBySequence(QList<MessageSettingRecordModel>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const MessageSettingRecordModel& a, const MessageSettingRecordModel& b) {
                         if (a.sequence != b.sequence)
                             return a.sequence > b.sequence;
                         return a.createdAt > b.createdAt;
                     });
}

} // namespace brakenvale::operations
