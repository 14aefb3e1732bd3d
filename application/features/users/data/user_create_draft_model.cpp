/*
 * Turns the JSON replies of the user draft calls into draft records, or into a failure that says
 * why. A reply passes userCreateDraftReplyRoot first, which checks status and envelope; its root
 * then goes to parseUserCreateDraftData or, for an import, to parseSpreadSettingsImportResponse,
 * which builds on the former. Texts and flags are read leniently, a missing one giving an empty
 * text or false, while a version, a saved count or an issues value of the wrong kind can fail the
 * whole reading. Nothing is kept between calls.
 */
#include "features/users/data/user_create_draft_model.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

bool draftKeyAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

QString draftText(const QJsonValue& value) {
    return draftKeyAbsent(value) ? QString() : stringIdFromJson(value);
}

// The text form of a message value: a text or scalar as it is; an object's own "message".
QString draftMessageText(const QJsonValue& value) {
    if (value.isObject())
        return jsonScalarText(value.toObject().value(QLatin1String("message")));
    return jsonScalarText(value);
}

// The first key of the pair decides when it is present, even with a value that gives none.
std::optional<qint64> draftIdPair(const QJsonObject& map, const char* first, const char* second) {
    // With {"auth_user_id": 0, "auth_id": 7} the 0 is present, so the pair gives none and the 7 is
    // not looked at. With null in place of the 0 the answer is 7.
    const QJsonValue a = map.value(QLatin1String(first));
    if (!draftKeyAbsent(a))
        return UserCreateDraftModel::positiveInt(a);
    return UserCreateDraftModel::positiveInt(map.value(QLatin1String(second)));
}

// Fills only the ids still empty, so the map merged first wins and the order of the calls is the
// order of precedence.
void mergeDraftIds(UserCreateDraft& draft, const QJsonObject& from) {
    if (!draft.createdAuthUserId)
        draft.createdAuthUserId = draftIdPair(from, "auth_user_id", "auth_id");
    if (!draft.createdProfileId)
        draft.createdProfileId = draftIdPair(from, "profile_user_id", "profile_id");
    if (!draft.createdLoginId)
        draft.createdLoginId = draftIdPair(from, "login_id", "user_id");
}

// Keys whose value is not an object are passed over. The others are appended in the order of this
// list, which the merge in parseUserCreateDraftData turns into precedence.
void appendDraftUserMaps(QList<QJsonObject>& into, const QJsonObject& holder) {
    for (const char* key : {"user", "created_user", "createdUser"}) {
        const QJsonValue value = holder.value(QLatin1String(key));
        if (value.isObject())
            into.append(value.toObject());
    }
}

// The root's message joins the issues of a draft that is not valid, once.
Result<UserCreateDraft> withRootValidationMessage(UserCreateDraft draft, const QString& message) {
    const QString m = message.trimmed();
    if (draft.isValid || m.isEmpty())
        return draft;
    QJsonObject errors = draft.validationErrors.value_or(QJsonObject());
    // Reached only with a message to add: a valid draft or a blank message has returned above with
    // its issues unchecked.
    const QJsonValue issues = errors.value(QLatin1String("issues"));
    if (!draftKeyAbsent(issues) && !issues.isArray())
        return UnknownFailure(QStringLiteral("The draft's validation issues are not a list (got ") +
                              ApiJsonHelpers::typeName(issues) + QStringLiteral(")."));
    QJsonArray list;
    bool present = false;
    // The list is rebuilt in text form, so an issue given as an object keeps just its message.
    // With the issues [{"message": "Name required"}] and the message " Name required " the result
    // is ["Name required"] and nothing is appended.
    for (const QJsonValue& issue : issues.toArray()) {
        const QString text = draftMessageText(issue);
        present = present || text == m;
        list.append(text);
    }
    if (!present)
        list.append(m);
    errors.insert(QLatin1String("issues"), list);
    draft.validationErrors = errors;
    return draft;
}

} // namespace

UserCreateDraftSection UserCreateDraftSectionModel::fromJson(const QJsonObject& json) {
    UserCreateDraftSection section;
    section.id = draftText(json.value(QLatin1String("id")));
    section.sectionKey = draftText(json.value(QLatin1String("section_key")));
    section.payload = json.value(QLatin1String("payload")).toObject();
    // Only a JSON true counts: "true", 1 or a missing key reads as not valid.
    section.isValid = json.value(QLatin1String("is_valid")) == QJsonValue(true);
    return section;
}

// 12 and " 12 " both give 12; "12.5", an empty text, a text beyond the 64-bit range, 0 and -3 give
// none.
std::optional<qint64> UserCreateDraftModel::positiveInt(const QJsonValue& value) {
    if (draftKeyAbsent(value))
        return std::nullopt;
    std::optional<qint64> number;
    if (value.isDouble()) {
        number = checkedWholeNumber(value.toDouble());
    } else {
        bool ok = false;
        const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
        if (ok)
            number = parsed;
    }
    if (number && *number > 0)
        return number;
    return std::nullopt;
}

Result<UserCreateDraft> UserCreateDraftModel::fromJson(const QJsonObject& json) {
    UserCreateDraft draft;
    draft.id = draftText(json.value(QLatin1String("id")));
    draft.role = draftText(json.value(QLatin1String("role")));
    draft.status = draftText(json.value(QLatin1String("status")));
    draft.currentStep = draftText(json.value(QLatin1String("current_step")));
    const QJsonValue steps = json.value(QLatin1String("completed_steps"));
    for (const QJsonValue& step : steps.toArray())
        draft.completedSteps.append(draftText(step));
    const QJsonValue version = json.value(QLatin1String("version"));
    if (version.isDouble()) {
        // A number that checkedWholeNumber cannot give becomes 0; a missing version keeps the
        // record's default.
        draft.version = checkedWholeNumber(version.toDouble()).value_or(0);
    } else if (!draftKeyAbsent(version)) {
        return UnknownFailure(QStringLiteral("The draft's version is not a number (got ") +
                              ApiJsonHelpers::typeName(version) + QStringLiteral(")."));
    }
    draft.isValid = json.value(QLatin1String("is_valid")) == QJsonValue(true);
    for (const QJsonValue& section : json.value(QLatin1String("sections")).toArray())
        if (section.isObject())
            draft.sections.append(UserCreateDraftSectionModel::fromJson(section.toObject()));
    const QJsonValue errors = json.value(QLatin1String("validation_errors"));
    if (errors.isObject())
        draft.validationErrors = errors.toObject();
    draft.createdAuthUserId = draftIdPair(json, "auth_user_id", "auth_id");
    draft.createdProfileId = draftIdPair(json, "profile_user_id", "profile_id");
    draft.createdLoginId = draftIdPair(json, "login_id", "user_id");
    return draft;
}

std::optional<QString> userCreateDraftErrorMessage(const QJsonObject& body) {
    // A blank "message" does not end the search: {"message": " ", "error": {"message": "Locked"}}
    // gives "Locked".
    for (const char* key : {"message", "error"}) {
        const QString text = draftMessageText(body.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

Result<UserCreateDraft> parseUserCreateDraftData(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return ServerFailure(QStringLiteral("Invalid user draft response."));
    const QJsonObject data = dataValue.toObject();
    const QJsonValue nested = data.value(QLatin1String("draft"));
    Result<UserCreateDraft> read = UserCreateDraftModel::fromJson(nested.isObject() ? nested.toObject() : data);
    if (read.isFailure())
        return read;
    UserCreateDraft draft = std::move(read).value();
    // The draft's own ids stand; gaps are filled from data, then from data's user objects, then
    // from the root's. When data itself was read as the draft, merging it again changes nothing.
    QList<QJsonObject> candidates{data};
    appendDraftUserMaps(candidates, data);
    appendDraftUserMaps(candidates, root);
    for (const QJsonObject& candidate : std::as_const(candidates))
        mergeDraftIds(draft, candidate);
    return withRootValidationMessage(std::move(draft), draftMessageText(root.value(QLatin1String("message"))));
}

Result<SpreadSettingsImportResult> parseSpreadSettingsImportResponse(const QJsonObject& root) {
    // Checked here as well so that the import reports its own text; parseUserCreateDraftData would
    // refuse the same reply in the draft's words.
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Invalid spread settings import response."));
    Result<UserCreateDraft> draft = parseUserCreateDraftData(root);
    if (draft.isFailure())
        return draft.failure();
    const QJsonValue saved = data.toObject().value(QLatin1String("saved_count"));
    qint64 count = 0;
    if (saved.isDouble())
        count = checkedWholeNumber(saved.toDouble()).value_or(0);
    else if (!draftKeyAbsent(saved))
        return UnknownFailure(QStringLiteral("The import's saved count is not a number (got ") +
                              ApiJsonHelpers::typeName(saved) + QStringLiteral(")."));
    return SpreadSettingsImportResult{std::move(draft).value(), count};
}

Result<QJsonObject> userCreateDraftReplyRoot(int status, const QJsonValue& body, const QString& fallback) {
    // A body that is not an object is read here as an empty one, which leads to the fallback, such
    // as "Failed to submit user draft. (502)".
    if (status < 200 || status > 299) {
        const std::optional<QString> message =
            userCreateDraftErrorMessage(body.isObject() ? body.toObject() : QJsonObject());
        return ServerFailure(
            message.value_or(fallback + QStringLiteral(" (") + QString::number(status) + QStringLiteral(")")));
    }
    if (!body.isObject())
        return UnknownFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // A 2xx status is not enough: without a JSON true in "success" the reply is a refusal, and
    // here the fallback goes without the status.
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(userCreateDraftErrorMessage(root).value_or(fallback));
    return root;
}

} // namespace brakenvale
