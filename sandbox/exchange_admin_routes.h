#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The session slots and holidays of the catalogue's exchanges, one store per server.
class ExchangeAdminDesk : public QObject {
    Q_OBJECT
public:
    explicit ExchangeAdminDesk(QObject* parent = nullptr);

    struct Slot {
        qint64 id = 0;
        qint64 exchangeId = 0;
        QString openDays;
        QString startTime; // India time, "HH:mm"
        QString endTime;
        QString tradeStartTime;
        QString remark;
        int sequence = 1;
        bool active = true;
    };
    // Holidays are kept as instants; replies give them in India time.
    struct Holiday {
        qint64 id = 0;
        qint64 exchangeId = 0;
        QString name;
        QDateTime startUtc;
        QDateTime endUtc;
    };

    // The exchanges as written through the admin routes, over what the catalogue lists: the
    // fields each write changed by id, the ones created here, and the ones deleted.
    QHash<qint64, QJsonObject> exchangeEdits;
    QList<QJsonObject> createdExchanges;
    QSet<qint64> deletedExchanges;
    // The records "/admin/exchanges" answers now, by sequence.
    QList<QJsonObject> exchangeRecords(const SandboxServer& server) const;

    QList<Slot> slots;
    QList<Holiday> holidays;
    qint64 nextId = 1000;
    // The n-th holiday create from now (1-based; 0: none) answers 503.
    int failHolidayCreateAt = 0;
    int holidayCreates = 0;
    // The next exchange list read answers after this many milliseconds (0: at once).
    int delayNextListMs = 0;
    // The next settings bulk answers 503 and changes nothing.
    bool failNextSettingsBulk = false;
};

ExchangeAdminDesk* exchangeAdminDesk(SandboxServer& server);

// The administrator's switches of an exchange as they apply, seeded or saved alike: the
// "settings" of its record as "/admin/exchanges" answers it ("high_low_trade_limit",
// "order_types", "odd_lot", ...); empty for an exchange it does not list.
QJsonObject exchangeAdminSettings(SandboxServer& server, qint64 exchangeId);
// Whether the exchange's Order Type switch takes `type` ("MARKET", "LIMIT" or "SL", any case;
// "STOP" is "SL"); an exchange that lists none takes every type.
bool exchangeAdminTakesOrderType(SandboxServer& server, qint64 exchangeId, const QString& type);

// The exchange store and the session slots and holidays of the exchanges. Writes need the
// Operations right (401 without a caller, 403 for anyone but an administrator):
// - GET "/admin/exchanges" ("pageNumber", "pageSize", "search" on the name): full records with
//   "settings", audit users and the schedule in India time and UTC; POST creates (name unique,
//   200 with a message); PUT/DELETE "/admin/exchanges/{id}" update the name and schedule, or
//   delete with a "remark"; PUT "/admin/exchanges/settings/bulk" ({"items"}) applies each item's
//   switches and sequence, unknown ids listed in "failed_exchange_ids".
// - GET/POST "/admin/exchanges/{id}/session-slots", PUT/DELETE "/admin/exchanges/session-slots/{id}":
//   every day round the clock, NSE in two slots (00:00-12:30 and 12:30-23:59), one elsewhere
//   (00:00-23:59); a create answers 201 with the slot under "data", an update 200 with it.
// - GET/POST "/admin/exchanges/{id}/holidays", PUT/DELETE "/admin/exchanges/holidays/{id}": the
//   bodies carry "name", "start_at_utc" and "end_at_utc" (ISO with an offset); replies give
//   "holiday_date" and "start_at_ist"/"end_at_ist" ("yyyy-MM-ddTHH:mm:ss+05:30"). A time without
//   an offset or unreadable is refused with 422.
// A write that opens or closes an exchange now (its status or switch, a slot, a holiday of today,
// an exchange created or deleted) sends one "market_status.updated" on the account stream.
// Test control: POST "/api/v1/test/exchange-admin" with "fail_holiday_create" (the n-th create
// from now fails with 503), "delay_list_ms" (the next exchange list read is that late) and
// "fail_settings_bulk" (the next settings bulk answers 503).
void registerExchangeAdminRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
