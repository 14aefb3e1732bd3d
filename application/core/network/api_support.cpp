// Trade surveillance and the support chat.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

namespace {


// Alert types and module names go out trimmed and in upper case.
QString upperSegment(const QString& value) { return seg(value.trimmed().toUpper()); }

} // namespace

QString Api::surveillanceSettingsSave() const { return at(QStringLiteral("/surveillance/settings")); }

// Extends the settings URL with the alert type as a path segment and puts the optional scope in
// the query. The type " abc " ends up as /surveillance/settings/type/ABC, so callers need not
// normalise it.
QString Api::surveillanceSettingsByType(const QString& alertType, const SurveillanceScopeOptions& options) const {
    return QueryBuilder()
        .ifPositive("exchangeId", options.exchangeId)
        .ifPositive("symbolId", options.symbolId)
        .appendTo(surveillanceSettingsSave() + QStringLiteral("/type/") + upperSegment(alertType));
}

// Calls surveillanceSettingsByType without a scope on purpose of the suffix: it is appended to the
// finished URL, and with an exchange or symbol in the query it would land behind the question mark
// instead of in the path.
QString Api::surveillanceSettingsSampleCsv(const QString& alertType) const {
    return surveillanceSettingsByType(alertType) + QStringLiteral("/sample.csv");
}

// Relies on the unscoped URL in the same way as the sample file, so a scope cannot simply be
// passed through here.
QString Api::surveillanceSettingsImport(const QString& alertType) const {
    return surveillanceSettingsByType(alertType) + QStringLiteral("/import");
}

// The module is part of the path, trimmed and in upper case, while the filters go into the query.
// The page size is fixed at 100, and a blank date leaves that end of the range open.
QString Api::surveillanceModuleAlerts(OptionalId exchangeId, const QString& fromDate, const QString& module, int page,
                                      OptionalId symbolId, const QString& toDate) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("exchangeId", exchangeId)
        .ifPositive("symbolId", symbolId)
        .ifNotBlank("fromDate", fromDate)
        .ifNotBlank("toDate", toDate)
        .appendTo(at(QStringLiteral("/surveillance/modules/") + upperSegment(module)));
}

// Here the alert type is a query filter and is passed in the caller's spelling; the upper-casing
// of upperSegment applies only to types and modules in a path. The page size also comes from the
// caller, unlike in surveillanceModuleAlerts.
QString Api::surveillanceAlertsInbox(const SurveillanceAlertsInboxQuery& q) const {
    return QueryBuilder()
        .number("pageNumber", q.page)
        .number("pageSize", q.pageSize)
        .trimmedText("fromDate", q.fromDate)
        .trimmedText("toDate", q.toDate)
        .ifPositive("exchangeId", q.exchangeId)
        .ifPositive("symbolId", q.symbolId)
        .ifNotBlank("alertType", q.alertType)
        .appendTo(at(QStringLiteral("/surveillance/alerts")));
}

// Alert 12 gives /surveillance/alerts/12/read; marking all alerts has its own fixed path without
// an id.
QString Api::surveillanceAlertRead(qint64 alertId) const {
    return at(QStringLiteral("/surveillance/alerts/") + num(alertId) + QStringLiteral("/read"));
}

QString Api::surveillanceAlertsReadAll() const { return at(QStringLiteral("/surveillance/alerts/read-all")); }

QString Api::surveillanceInvestigateAlert(qint64 alertId) const {
    return at(QStringLiteral("/surveillance/alerts/") + num(alertId) + QStringLiteral("/investigate"));
}

QString Api::supportConversations() const { return at(QStringLiteral("/support/conversations")); }

// Fixed to the first 100 conversations. The query is already attached, so paths for a single
// conversation are built from supportConversations instead.
QString Api::supportConversationsList() const {
    return supportConversations() + QStringLiteral("?pageNumber=1&pageSize=100");
}

// The conversation id is text and is encoded as one segment before the fixed query follows; the
// request covers the first page of 50 messages.
QString Api::supportConversationMessages(const QString& conversationId) const {
    return supportConversations() + u'/' + seg(conversationId) + QStringLiteral("/messages?pageNumber=1&pageSize=50");
}

QString Api::supportConversationRead(const QString& conversationId) const {
    return supportConversations() + u'/' + seg(conversationId) + QStringLiteral("/read");
}

QString Api::supportConversationDelivered(const QString& conversationId) const {
    return supportConversations() + u'/' + seg(conversationId) + QStringLiteral("/delivered");
}

QString Api::supportMessages() const { return at(QStringLiteral("/support/messages")); }
QString Api::supportMessagesBulk() const { return supportMessages() + QStringLiteral("/bulk"); }
// Message ids are text as well, hence the encoding, in contrast to the numeric alert ids.
QString Api::supportMessageById(const QString& messageId) const { return supportMessages() + u'/' + seg(messageId); }
QString Api::supportUploads() const { return at(QStringLiteral("/support/uploads")); }

// A blank search leaves the parameter out, so the contacts are requested without a filter.
QString Api::supportContacts(const QString& search) const {
    return QueryBuilder().ifNotBlank("search", search).appendTo(at(QStringLiteral("/support/contacts")));
}

} // namespace brakenvale
