#include "features/operations/domain/rule_record.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

namespace brakenvale::operations {

QString normalizeRuleLanguage(const QString& language) {
    const QString code = language.trimmed().toUpper();
    if (code == u"EN" || code == u"ENGLISH")
        return QStringLiteral("ENGLISH");
    if (code == u"HI" || code == u"HINDI")
        return QStringLiteral("HINDI");
    if (code == u"GU" || code == u"GUJARATI")
        return QStringLiteral("GUJARATI");
    return code;
}

RuleEntity ruleFromJson(const QJsonObject& json) {
    RuleEntity rule;
    rule.id = stringIdFromJson(json.value(QLatin1String("id")));
    rule.title = jsonScalarText(json.value(QLatin1String("title")));
    const QJsonValue content = json.value(QLatin1String("content"));
    rule.content =
        jsonScalarText(content.isUndefined() || content.isNull() ? json.value(QLatin1String("rule")) : content);
    const QJsonValue language = json.contains(QLatin1String("language")) ? json.value(QLatin1String("language"))
                                                                         : json.value(QLatin1String("language_code"));
    rule.language = normalizeRuleLanguage(jsonScalarText(language));
    const QJsonValue sequence = json.value(QLatin1String("sequence"));
    if (sequence.isDouble()) {
        rule.sequence = checkedWholeNumber(sequence.toDouble()).value_or(rule.sequence);
    } else {
        bool ok = false;
        const qint64 parsed = jsonScalarText(sequence).trimmed().toLongLong(&ok);
        rule.sequence = ok ? parsed : 1;
    }
    return rule;
}

QJsonObject ruleToJson(const RuleEntity& rule) {
    return QJsonObject{{QStringLiteral("id"), rule.id},
                       {QStringLiteral("title"), rule.title},
                       {QStringLiteral("content"), rule.content},
                       {QStringLiteral("language"), rule.language},
                       {QStringLiteral("sequence"), rule.sequence}};
}

} // namespace brakenvale::operations
