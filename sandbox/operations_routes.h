#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The Operations administration's records, one set per server.
class OperationsDesk : public QObject {
    Q_OBJECT
public:
    explicit OperationsDesk(QObject* parent = nullptr);

    // Trading servers as the list gives them ("id", "server_name", "logo", "status", ...).
    QList<QJsonObject> servers;
    int nextServerId = 3;
    // Uploaded logos by their path under "/uploads/servers/", with their media type.
    struct StoredLogo {
        QByteArray bytes;
        QString mediaType;
    };
    QHash<QString, StoredLogo> logos;

    // Inactivity days per role ("MASTER", "CLIENT").
    QHash<QString, int> inactivityDays{{QStringLiteral("MASTER"), 30}, {QStringLiteral("CLIENT"), 60}};

    // Message settings ("message", "announcement"): soft-deleted records stay with "is_deleted".
    QList<QJsonObject> messageSettings;
    int nextMessageSettingId = 1;
    // Who posted each message setting, by its id: its audience is of that user's tree. A record
    // without one is the super administrator's.
    QHash<int, int> messagePosters;

    // Rules and regulations ("language", "title", "content", "sequence", "is_active").
    QList<QJsonObject> rules;
    int nextRuleId = 1;

    // External settings: the VPN restriction, the spot-index symbol ids (catalogue symbols) and
    // the saved trade SL/limit rows, one per catalogue symbol saved at least once ("symbol_id",
    // "exchange_id", "trade_sl_limit_pct", ...); a symbol without one lists at 2.5 %.
    bool vpnMasterRestricted = false;
    bool vpnClientRestricted = true;
    QList<qint64> spotIndexSymbolIds;
    QList<QJsonObject> tradeLimits;

    // Price steers of binary symbols ("id", "symbol", "target_price", "started_at", ...).
    QList<QJsonObject> priceSteers;
};

OperationsDesk* operationsDesk(SandboxServer& server);

// Operations administration (writes need an administrator or super administrator, else 403):
// - GET "/servers" (no caller needed: the sign-in page lists them; "search" on the name),
//   POST "/servers" and PUT "/servers/{id}" as multipart forms ("server_name", an optional "logo"
//   file part stored under "/uploads/servers/", or "status" = "ACTIVE"/"INACTIVE"); GET
//   "/uploads/servers/{name}" serves a stored logo with its media type.
// - GET and PUT "/admin/inactivity-policies" ("master_inactive_after_days",
//   "client_inactive_after_days", "apply_now").
// - GET "/admin/message-settings" ("message_type", "audience_type": records of that audience or
//   "all", "pageNumber", "pageSize"; "hasNextPage"), POST, PUT "/{id}" and DELETE "/{id}" (soft).
//   The list holds only the records the caller hears (`accessHearsPosted`: of its poster's tree
//   and for the caller's role, or posted by the caller or by a user it reaches). A created
//   announcement or message is also published on the account stream ("announcements",
//   "messages") to the same users; test controls POST "/api/v1/test/feed/announcement" and
//   ".../message" publish a live item without storing it, as the super administrator's for its
//   "audience_type" (by default "all").
// - GET "/admin/rules-and-regulations" ("language", pages with "hasNextPage"; inactive rules
//   listed with "is_active" false), POST, and PUT "/{id}" (an "is_active" false removes).
// - "/admin/external-settings": GET and PUT "/vpn-restriction" ("master_restricted",
//   "client_restricted"), GET and PUT "/spot-index" ("symbol_ids"; entries of catalogue symbols),
//   GET "/trade-limits" (a row per catalogue symbol of the trading exchanges, binary left out, in
//   catalogue order; "exchangeId", "pageNumber", "pageSize") and PUT "/trade-limits/bulk" ("items"
//   of "symbol_id" and "trade_sl_limit_pct"; an id of no such symbol changes nothing).
// - GET "/admin/binary/price-steer": the binary symbols' price steers under "data"."records".
void registerOperationsRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
