#include "features/users/domain/user_create_draft_issues.h"

#include "core/errors/api_error_message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace brakenvale {
namespace {

// A scalar of the draft as text: a text as it is, a number or boolean as written; a list, a map
// or null as "".
QString draftScalarText(const QJsonValue& value) {
    return value.isString() ? value.toString() : value.toVariant().toString();
}

void addUserFormIssues(QStringList& into, const QJsonValue& issues) {
    if (!issues.isArray())
        return;
    for (const QJsonValue& issue : issues.toArray()) {
        if (issue.isNull() || issue.isUndefined())
            continue;
        const QString text = draftScalarText(issue).trimmed();
        if (!text.isEmpty())
            into.append(text);
    }
}

} // namespace

QStringList userFormDraftValidationMessages(const UserCreateDraft& draft) {
    QStringList messages;
    if (!draft.validationErrors)
        return messages;
    addUserFormIssues(messages, draft.validationErrors->value(u"issues"));
    const QJsonValue invalid = draft.validationErrors->value(u"invalid_sections");
    if (invalid.isArray()) {
        for (const QJsonValue& section : invalid.toArray()) {
            const QJsonValue errors = section.toObject().value(u"validation_errors");
            if (section.isObject() && errors.isObject())
                addUserFormIssues(messages, errors.toObject().value(u"issues"));
        }
    }
    return messages;
}

QString userFormDraftValidationErrorMessage(const UserCreateDraft& draft) {
    const QStringList messages = userFormDraftValidationMessages(draft);
    if (messages.isEmpty())
        return QStringLiteral("Failed to submit user. Please try again.");
    QStringList shown;
    for (const QString& message : messages)
        shown.append(ApiErrorMessage::userFacing(message));
    return shown.join(u'\n');
}

QStringList userCreateDraftMissingSections(const UserCreateDraft& draft) {
    QStringList keys;
    for (const QJsonValue& key : draft.validationErrors.value_or(QJsonObject()).value(u"missing_sections").toArray())
        keys.append(key.toString());
    return keys;
}

QSet<QString> userCreateDraftSpreadExchangeIds(const UserCreateDraft& draft) {
    QSet<QString> ids;
    const QJsonValue symbols =
        draft.sectionPayload(QStringLiteral("spread_settings")).value_or(QJsonObject()).value(u"symbols");
    for (const QJsonValue& symbol : symbols.toArray()) {
        if (!symbol.isObject())
            continue;
        const QJsonValue id = symbol.toObject().value(u"exchange_id");
        const QString text = draftScalarText(id).trimmed();
        if (!id.isNull() && !id.isUndefined() && !text.isEmpty())
            ids.insert(text);
    }
    return ids;
}

} // namespace brakenvale
