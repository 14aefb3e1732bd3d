// The readers of a user's details replies, apart from their requests: they need no request
// layer, so they build alone (the fuzz targets link them without it).
#include "features/users/data/user_details_replies.h"

#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "features/hierarchy/user_records.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

const QString& sectionSaveFallback() {
    static const QString text = QStringLiteral("Failed to load user details.");
    return text;
}

// The issues' texts one to a line, blank ones dropped. None, not an empty string, when nothing is
// left, so callers can put their own wording in its place; a missing or mistyped
// "validation_errors" ends the same way.
std::optional<QString> sectionValidationMessage(const QJsonObject& section) {
    const QJsonValue issues =
        section.value(QLatin1String("validation_errors")).toObject().value(QLatin1String("issues"));
    QStringList lines;
    for (const QJsonValue& issue : issues.toArray()) {
        const QString text = userRecordText(issue).trimmed();
        if (!text.isEmpty())
            lines.append(text);
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Result<QJsonObject> userDetailsRoot(int status, const QJsonValue& reply, const QString& fallback) {
    const QJsonObject body = reply.isObject() ? reply.toObject() : QJsonObject();
    QString message = userRecordText(body.value(QLatin1String("message"))).trimmed();
    // Without an answer, the request layer's account of what became of the request is told as it
    // is; any other failure to reach the server keeps the fallback with its "(0)".
    if (const QString layer = ApiJsonHelpers::apiMessage(body).value_or(QString());
        status == 0 && message.isEmpty() && ApiType::isLostAnswerMessage(layer))
        message = layer;
    // The status is shown only when the server gave no words of its own: a bare 500 with the
    // fallback "Failed to load user details." reads "Failed to load user details. (500).".
    if (status < 200 || status > 299)
        return ServerFailure(!message.isEmpty()
                                 ? message
                                 : fallback + QStringLiteral(" (") + QString::number(status) + QStringLiteral(")."));
    // Only an explicit false fails here. A 2xx reply with no "success" at all passes.
    if (body.value(QLatin1String("success")) == QJsonValue(false))
        return ServerFailure(!message.isEmpty() ? message : fallback);
    // Data of another type becomes an empty object, so callers look keys up without a check and
    // simply find none.
    const QJsonValue data = body.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : QJsonObject();
}

Result<Unit> userSectionValidated(int status, const QJsonValue& reply) {
    const Result<QJsonObject> root =
        userDetailsRoot(status, reply, QStringLiteral("Failed to update user profile section."));
    if (root.isFailure())
        return root.failure();
    const QJsonObject data = root.value();
    QList<QJsonObject> sections;
    for (const QJsonValue& item : data.value(QLatin1String("sections")).toArray())
        if (item.isObject())
            sections.append(item.toObject());
    // A missing "is_valid" counts as valid, both here and for each section. Even under a good
    // overall verdict a section marked false fails the save, so the sections are looked through
    // before success is returned.
    if (data.value(QLatin1String("is_valid")) != QJsonValue(false)) {
        for (const QJsonObject& section : sections) {
            if (section.value(QLatin1String("is_valid")) != QJsonValue(false))
                continue;
            const QString key = userRecordText(section.value(QLatin1String("section_key"))).trimmed();
            return ServerFailure(sectionValidationMessage(section).value_or(
                QStringLiteral("Validation failed for ") + (key.isEmpty() ? QStringLiteral("section") : key) +
                QLatin1Char('.')));
        }
        return Unit{};
    }
    // With the overall verdict false, the sections' own marks are not asked: the first one that
    // has issue text gives the message, and the general wording serves when none has.
    for (const QJsonObject& section : sections)
        if (const std::optional<QString> message = sectionValidationMessage(section))
            return ServerFailure(*message);
    return ServerFailure(QStringLiteral("User profile section update failed."));
}

Result<Unit> userSectionChecked(int status, const QJsonValue& reply, UserSectionCheck check) {
    if (check == UserSectionCheck::validating)
        return userSectionValidated(status, reply);
    if (check == UserSectionCheck::trigger) {
        // The section's own verdict does not fail a trigger save: only the plain check can.
        if (userSectionValidated(status, reply).isOk())
            return Unit{};
    }
    // A trigger save refused above is judged again by status and "success" alone: a 200 whose data
    // says "is_valid" false passes, a 500 still fails.
    const Result<QJsonObject> root = userDetailsRoot(status, reply, sectionSaveFallback());
    if (root.isFailure())
        return root.failure();
    return Unit{};
}

// Details without a "sections" object give an empty hash.
QHash<QString, UserDetailsBrokerageSettingConstraint> brokerageConstraintsOfDetails(const QJsonObject& details) {
    return parseBrokerageSettingConstraints(details.value(QLatin1String("sections")).toObject());
}

Result<UserDetailsSpreadSettingsImportResult> spreadImportFromReply(int status, const QJsonValue& reply) {
    if (!reply.isObject())
        return ServerFailure(QStringLiteral("The spread import reply is not a JSON object."));
    const QJsonObject body = reply.toObject();
    const QString message =
        ApiJsonHelpers::apiMessage(body).value_or(QStringLiteral("Failed to import spread settings CSV."));
    // Stricter than userDetailsRoot: "success" must be there and be true, so a 200 without it is a
    // failure.
    if (status < 200 || status > 299 || body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(message);
    const QJsonObject data = body.value(QLatin1String("data")).toObject();
    // Both spellings of the key are read, the second only when the first is absent or null. When
    // neither has a value the import counts as 0 rows and still succeeds.
    QJsonValue saved = data.value(QLatin1String("saved_count"));
    if (saved.isUndefined() || saved.isNull())
        saved = data.value(QLatin1String("savedCount"));
    if (saved.isUndefined() || saved.isNull())
        return UserDetailsSpreadSettingsImportResult{0};
    // Only a JSON number is taken: the text "12" is refused, unlike the ids in the details, which
    // may come as text.
    const std::optional<qint64> savedCount = saved.isDouble() ? checkedWholeNumber(saved.toDouble()) : std::nullopt;
    if (!savedCount)
        return ServerFailure(QStringLiteral("The spread import's saved count is not a number."));
    // A count below 0 would be told to the person as rows saved.
    if (*savedCount < 0)
        return ServerFailure(QStringLiteral("The spread import's saved count is out of range."));
    return UserDetailsSpreadSettingsImportResult{*savedCount};
}

} // namespace brakenvale
