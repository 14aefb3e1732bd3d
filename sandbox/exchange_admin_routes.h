#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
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

    QList<Slot> slots;
    QList<Holiday> holidays;
    qint64 nextId = 1000;
    // The n-th holiday create from now (1-based; 0: none) answers 503.
    int failHolidayCreateAt = 0;
    int holidayCreates = 0;
};

ExchangeAdminDesk* exchangeAdminDesk(SandboxServer& server);

// Session slots and holidays of the exchanges:
// - GET/POST "/admin/exchanges/{id}/session-slots", PUT/DELETE "/admin/exchanges/session-slots/{id}":
//   two slots for NSE (09:15-12:30 and 13:00-15:30), one elsewhere; a create answers 201 with the
//   slot under "data", an update 200 with it.
// - GET/POST "/admin/exchanges/{id}/holidays", PUT/DELETE "/admin/exchanges/holidays/{id}": the
//   bodies carry "name", "start_at_utc" and "end_at_utc" (ISO with an offset); replies give
//   "holiday_date" and "start_at_ist"/"end_at_ist" ("yyyy-MM-ddTHH:mm:ss+05:30"). A time without
//   an offset or unreadable is refused with 422.
// Test control: POST "/api/v1/test/exchange-admin" with "fail_holiday_create" (the n-th create
// from now fails with 503).
void registerExchangeAdminRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
