#pragma once

#include "core/errors/result.h"
#include "features/operations/domain/inactivity_policy.h"
#include "features/operations/domain/message_setting_record.h"
#include "features/operations/domain/rule_record.h"
#include "features/operations/domain/server_record.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale::operations {

// The readers of the operations' replies (rules, message settings, servers and inactivity
// policies), apart from their requests: `status` is the reply's HTTP status (0 when none came)
// and `body` its JSON, any value.

// One page of a paged list: the rows kept, the ids of every record on it (so a repeated page is
// seen), whether it held no records, and whether another page follows.
template <class Row, class Id>
struct OperationsListPage {
    QList<Row> kept{};
    QList<Id> ids{};
    bool empty = true;
    bool more = false;
};

// A page of "/admin/rules-and-regulations": "data" a list or an object with "records" and
// "hasNextPage" (absent: another page when this one was full); deleted and inactive rules are
// not kept.
Result<OperationsListPage<RuleEntity, QString>> rulesPageFromReply(const QJsonValue& body);

// The texts of a rule's write: what a success says without a message, a refusal without one, and
// the start of a failed status's text ("… (<status>).").
struct RuleWriteTexts {
    const char* ok;
    const char* failed;
    const char* failedStatus;
};
Result<QString> ruleWriteOutcome(int status, const QJsonValue& body, const RuleWriteTexts& texts);

// A page of "/admin/message-settings": an object "data" with "records" and "hasNextPage"; deleted
// records, and inactive ones unless `includeInactive`, are not kept.
Result<OperationsListPage<MessageSettingRecordModel, qint64>>
messageSettingsPageFromReply(const QJsonValue& body, const QDateTime& now, bool includeInactive);
// A message setting's create, update or delete: the server's message or `done` on success.
Result<QString> messageSettingSaved(int status, const QJsonValue& body, const QString& failedStatus,
                                    const QString& refused, const QString& done);
Result<QString> messageSettingDeleted(int status, const QJsonValue& body);

// The text a failed server status appends: "message", else "error", of an object; a body text.
QString serverReplyMessage(const QJsonValue& body);
Result<QList<ServerEntity>> serversFromReply(int status, const QJsonValue& body);
Result<QString> serverCreatedFromReply(int status, const QJsonValue& body);
Result<Unit> serverUpdatedFromReply(int status, const QJsonValue& body);

Result<QList<InactivityPolicy>> inactivityPoliciesFromReply(int status, const QJsonValue& body);
Result<InactivityPoliciesUpdateResult> inactivityPoliciesSavedFromReply(int status, const QJsonValue& body);

} // namespace brakenvale::operations
