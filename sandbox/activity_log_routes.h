#pragma once

#include <QJsonObject>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;
struct DirectoryUser;
struct SandboxRequest;

// The changes the sandbox's writes record, as the activity reports read them.
//
// Profile activity: every write of a user's settings (a details section, lock and unlock, the
// status) records one change per changed value: category, field, old and new values, exchange,
// who and when. Back-office activity: every write of the administration routes (exchanges and
// their timings, trade settings, ...) records one change per changed field under its category
// and subcategory. Changes are kept in memory, newest first in the replies.
//
//   GET "/api/v1/admin/profile-activity/categories?profile_id=": the categories of a profile
//   (0 means none: an empty list, never all users); a caller outside the profile's tree gets 403.
//   GET "/api/v1/admin/profile-activity?profile_id=&category=&pageNumber=&pageSize=": pages of 100.
//   GET "/api/v1/admin/backoffice-activity/categories": the categories with subcategories.
//   GET "/api/v1/admin/backoffice-activity?category=&pageNumber=&pageSize=[&subcategory=]
//   [&field_name=][&date_from=&date_to=]": pages of 100 ("yyyy-MM-dd" days, inclusive, local).
//   Both back-office routes refuse clients and masters (403).
//   POST "/api/v1/test/activity-log": {"paging_keys": false} answers pages without paging keys
//   (true again brings them back).
// The "trade_setting" category starts with 250 changes over the last ten days (its "margin"
// subcategory, field "margin_pct").
void registerActivityLogRoutes(SandboxServer& server);

// A section of `user`'s details is about to be replaced by `after`: records the changes of
// the values it holds per exchange (brokerage, trade margins, ...) for `request`'s caller.
void recordProfileSectionChange(SandboxServer& server, const DirectoryUser& user, const QString& sectionKey,
                                const QJsonObject& after, const SandboxRequest& request);
// One change of `user`'s value under `category` (lock_user, status, ...).
void recordProfileChange(SandboxServer& server, int profileId, const QString& category, const QString& oldValue,
                         const QString& newValue, const SandboxRequest& request);
// The same for an on/off value, written "true" or "false".
void recordProfileFlagChange(SandboxServer& server, int profileId, const QString& category, bool oldValue,
                             bool newValue, const SandboxRequest& request);
// An administration record `before` is about to take the fields of `request`'s body: one
// back-office change per changed field. `entity` names the changed entity (an exchange, a
// symbol). An empty subcategory of "trade_setting" is chosen per field (margin, brokerage,
// leverage, trade_seconds); of "symbol" and "date_setting" it is the field itself, and the
// dates of a symbol are recorded as date settings too.
void recordBackOfficeEdit(SandboxServer& server, const QString& category, const QString& subcategory,
                          const QString& entity, const QJsonObject& before, const SandboxRequest& request);
// One back-office change of `field` of `entity`, for writes whose body is a form; nothing when
// the value stays.
void recordBackOfficeChange(SandboxServer& server, const QString& category, const QString& entity, const QString& field,
                            const QString& oldValue, const QString& newValue, const SandboxRequest& request);

} // namespace brakenvale::sandbox
