#include "sandbox/exchange_admin_routes.h"

#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <QJsonArray>
#include <QLocale>
#include <QPointer>

namespace brakenvale::sandbox {

namespace {

constexpr char kExchangeAdminDeskName[] = "brakenvale_exchange_admin_desk";
constexpr int kAdminIndiaOffset = 19'800;

QJsonObject adminSlotJson(const ExchangeAdminDesk::Slot& s) {
    return QJsonObject{{"id", s.id},
                       {"exchange_id", s.exchangeId},
                       {"open_days", s.openDays},
                       {"start_time", s.startTime},
                       {"end_time", s.endTime},
                       {"trade_start_time", s.tradeStartTime},
                       {"start_time_ist", s.startTime},
                       {"end_time_ist", s.endTime},
                       {"timezone", QStringLiteral("Asia/Kolkata")},
                       {"remark", s.remark},
                       {"sequence", s.sequence},
                       {"is_active", s.active}};
}

QString adminIndiaText(const QDateTime& instant) {
    return QLocale::c().toString(instant.toOffsetFromUtc(kAdminIndiaOffset), QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("+05:30");
}

QJsonObject adminHolidayJson(const ExchangeAdminDesk::Holiday& h) {
    return QJsonObject{{"id", h.id},
                       {"exchange_id", h.exchangeId},
                       {"name", h.name},
                       {"holiday_date", QLocale::c().toString(h.startUtc.toOffsetFromUtc(kAdminIndiaOffset).date(),
                                                              QStringLiteral("yyyy-MM-dd"))},
                       {"start_at_ist", adminIndiaText(h.startUtc)},
                       {"end_at_ist", adminIndiaText(h.endUtc)}};
}

// Only a time that names its offset is an instant.
std::optional<QDateTime> adminInstant(const QJsonValue& value) {
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return parsed.toUTC();
}

qint64 adminParamId(const SandboxRequest& request) {
    return request.params.value(QStringLiteral("id")).toLongLong();
}

void adminSeedSlots(ExchangeAdminDesk& desk) {
    for (const CatalogueExchange& e : catalogueExchanges()) {
        const bool nse = e.id == 1;
        desk.slots.append({desk.nextId++, e.id, QStringLiteral("MON,TUE,WED,THU,FRI"), QStringLiteral("09:15"),
                           nse ? QStringLiteral("12:30") : QStringLiteral("23:30"), QStringLiteral("09:00"), QString(),
                           1, true});
        if (nse)
            desk.slots.append({desk.nextId++, e.id, QStringLiteral("MON,TUE,WED,THU,FRI"), QStringLiteral("13:00"),
                               QStringLiteral("15:30"), QStringLiteral("13:00"), QString(), 2, true});
    }
}

void adminApplySlot(ExchangeAdminDesk::Slot& slot, const QJsonObject& body) {
    slot.openDays = body.value(QLatin1String("open_days")).toString();
    slot.startTime = body.value(QLatin1String("start_time")).toString();
    slot.endTime = body.value(QLatin1String("end_time")).toString();
    slot.tradeStartTime = body.value(QLatin1String("trade_start_time")).toString();
    slot.remark = body.value(QLatin1String("remark")).toString();
    slot.sequence = body.value(QLatin1String("sequence")).toInt(1);
    slot.active = body.value(QLatin1String("is_active")).toBool(true);
}

} // namespace

ExchangeAdminDesk::ExchangeAdminDesk(QObject* parent) : QObject(parent) {
    setObjectName(QLatin1String(kExchangeAdminDeskName));
    adminSeedSlots(*this);
}

ExchangeAdminDesk* exchangeAdminDesk(SandboxServer& server) {
    return server.findChild<ExchangeAdminDesk*>(QLatin1String(kExchangeAdminDeskName));
}

void registerExchangeAdminRoutes(SandboxServer& server) {
    ExchangeAdminDesk* existing = exchangeAdminDesk(server);
    QPointer<ExchangeAdminDesk> desk(existing ? existing : new ExchangeAdminDesk(&server));
    const QString slotsPath = QStringLiteral("/api/v1/admin/exchanges/{id}/session-slots");
    const QString slotPath = QStringLiteral("/api/v1/admin/exchanges/session-slots/{id}");
    const QString holidaysPath = QStringLiteral("/api/v1/admin/exchanges/{id}/holidays");
    const QString holidayPath = QStringLiteral("/api/v1/admin/exchanges/holidays/{id}");
    const auto gone = [] { return SandboxReply::error(410, QStringLiteral("Gone")); };

    server.addRoute(QStringLiteral("GET"), slotsPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        QJsonArray out;
        for (const ExchangeAdminDesk::Slot& s : desk->slots)
            if (s.exchangeId == adminParamId(request))
                out.append(adminSlotJson(s));
        return SandboxReply::ok(out);
    });
    server.addRoute(QStringLiteral("POST"), slotsPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        ExchangeAdminDesk::Slot slot;
        slot.id = desk->nextId++;
        slot.exchangeId = adminParamId(request);
        adminApplySlot(slot, request.json());
        desk->slots.append(slot);
        SandboxReply reply = SandboxReply::ok(adminSlotJson(slot), QStringLiteral("Session slot created."));
        reply.status = 201;
        return reply;
    });
    server.addRoute(QStringLiteral("PUT"), slotPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        for (ExchangeAdminDesk::Slot& s : desk->slots) {
            if (s.id == adminParamId(request)) {
                adminApplySlot(s, request.json());
                return SandboxReply::ok(adminSlotJson(s), QStringLiteral("Session slot updated."));
            }
        }
        return SandboxReply::error(404, QStringLiteral("Session slot not found."));
    });
    server.addRoute(QStringLiteral("DELETE"), slotPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        const qsizetype removed =
            desk->slots.removeIf([id = adminParamId(request)](const ExchangeAdminDesk::Slot& s) { return s.id == id; });
        return removed ? SandboxReply::ok(QJsonValue(), QStringLiteral("Session slot deleted."))
                       : SandboxReply::error(404, QStringLiteral("Session slot not found."));
    });

    server.addRoute(QStringLiteral("GET"), holidaysPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        QJsonArray out;
        for (const ExchangeAdminDesk::Holiday& h : desk->holidays)
            if (h.exchangeId == adminParamId(request))
                out.append(adminHolidayJson(h));
        return SandboxReply::ok(out);
    });
    server.addRoute(QStringLiteral("POST"), holidaysPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        if (++desk->holidayCreates == desk->failHolidayCreateAt)
            return SandboxReply::error(503, QStringLiteral("Holiday service unavailable."));
        const QJsonObject body = request.json();
        const std::optional<QDateTime> start = adminInstant(body.value(QLatin1String("start_at_utc")));
        const std::optional<QDateTime> end = adminInstant(body.value(QLatin1String("end_at_utc")));
        if (!start || !end)
            return SandboxReply::error(422, QStringLiteral("Start and end must be times with an offset."));
        desk->holidays.append(
            {desk->nextId++, adminParamId(request), body.value(QLatin1String("name")).toString(), *start, *end});
        SandboxReply reply =
            SandboxReply::ok(adminHolidayJson(desk->holidays.last()), QStringLiteral("Holiday created."));
        reply.status = 201;
        return reply;
    });
    server.addRoute(QStringLiteral("PUT"), holidayPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        const QJsonObject body = request.json();
        const std::optional<QDateTime> start = adminInstant(body.value(QLatin1String("start_at_utc")));
        const std::optional<QDateTime> end = adminInstant(body.value(QLatin1String("end_at_utc")));
        if (!start || !end)
            return SandboxReply::error(422, QStringLiteral("Start and end must be times with an offset."));
        for (ExchangeAdminDesk::Holiday& h : desk->holidays) {
            if (h.id == adminParamId(request)) {
                h.name = body.value(QLatin1String("name")).toString();
                h.startUtc = *start;
                h.endUtc = *end;
                return SandboxReply::ok(adminHolidayJson(h), QStringLiteral("Holiday updated."));
            }
        }
        return SandboxReply::error(404, QStringLiteral("Holiday not found."));
    });
    server.addRoute(QStringLiteral("DELETE"), holidayPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        const qsizetype removed = desk->holidays.removeIf(
            [id = adminParamId(request)](const ExchangeAdminDesk::Holiday& h) { return h.id == id; });
        return removed ? SandboxReply::ok(QJsonValue(), QStringLiteral("Holiday deleted."))
                       : SandboxReply::error(404, QStringLiteral("Holiday not found."));
    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/exchange-admin"),
                    [desk, gone](const SandboxRequest& request) {
                        if (!desk)
                            return gone();
                        desk->failHolidayCreateAt = request.json().value(QLatin1String("fail_holiday_create")).toInt(0);
                        desk->holidayCreates = 0;
                        return SandboxReply::ok(QJsonObject{{"armed", true}});
                    });
}

} // namespace brakenvale::sandbox
