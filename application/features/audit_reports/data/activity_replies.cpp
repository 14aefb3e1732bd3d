/*
 * Pairs each activity reply with its record reader and its fallback message, leaving the envelope
 * check to the shared readers in `activity_query`. The message given here shows only when the
 * server sends none of its own.
 */
#include "features/audit_reports/data/activity_replies.h"

#include "features/audit_reports/data/activity_query.h"

namespace brakenvale::activity_replies {

Result<QList<ProfileActivityCategory>> readProfileCategories(const QJsonValue& body) {
    // The reader gets one record at a time; a successful reply without a "records" list is an
    // empty list, not a failure.
    return activity_query::readCategoriesReply(body, QStringLiteral("Failed to fetch profile activity categories."),
                                               &ProfileActivityCategory::fromJson);
}

Result<ProfileActivityChangePage> readProfileChanges(const QJsonValue& body) {
    // Unlike the category readers, this one gets the whole root object, since a change page also
    // needs the paging fields beside its records.
    return activity_query::readEnveloped(body, QStringLiteral("Failed to fetch profile activity."),
                                         &ProfileActivityChangePage::fromApiRoot);
}

Result<QList<BackOfficeActivityReport>> readBackOfficeCategories(const QJsonValue& body) {
    return activity_query::readCategoriesReply(body, QStringLiteral("Failed to fetch backoffice activity categories."),
                                               &BackOfficeActivityReport::fromCategoriesJson);
}

Result<BackOfficeActivityChangePage> readBackOfficeChanges(const QJsonValue& body) {
    return activity_query::readEnveloped(body, QStringLiteral("Failed to fetch backoffice activity."),
                                         &BackOfficeActivityChangePage::fromApiRoot);
}

} // namespace brakenvale::activity_replies
