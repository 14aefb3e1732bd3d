#include "sandbox/settlement_routes.h"

#include "sandbox/bhav_copy_routes.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace brakenvale::sandbox {

namespace {

constexpr char kSettlementDeskName[] = "brakenvale_settlement_desk";

class SettlementDesk : public QObject {
public:
    struct Period {
        qint64 id = 0;
        QDate start;
        QString status;
    };
    struct Run {
        qint64 id = 0;
        qint64 periodId = 0;
        QList<qint64> exchangeIds;
        QElapsedTimer clock;
        QString createdAt;
        QString endedStatus; // set once it ended
    };

    explicit SettlementDesk(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kSettlementDeskName));
        const QDate today = QDateTime::currentDateTimeUtc().date();
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        for (int week = 52; week >= 0; --week)
            periods.append({nextPeriodId++, monday.addDays(-7 * week), week == 0 ? "OPEN" : "CLOSED"});
    }

    Period* period(qint64 id) {
        for (Period& p : periods) {
            if (p.id == id)
                return &p;
        }
        return nullptr;
    }

    QList<Period> periods;
    qint64 nextPeriodId = 1;
    QList<Run*> runs;
    qint64 nextRunId = 1;
    qint64 nextHaltId = 1;
    QHash<qint64, qint64> haltByExchange;
    QHash<qint64, QList<QString>> missing;
    int runAsyncDelayMs = 0;
    // Books recognized, as "period:root master" (0 for all root masters).
    QSet<QString> recognizedBooks;
    int queuedMs = 1000;
    int runningMs = 2000;
    int queuedCount = 0;

    ~SettlementDesk() override { qDeleteAll(runs); }
};

SettlementDesk& settlementDesk(SandboxServer& server) {
    if (auto* desk = server.findChild<SettlementDesk*>(QLatin1String(kSettlementDeskName)))
        return *desk;
    return *new SettlementDesk(&server);
}

QJsonObject settlementPeriodJson(const SettlementDesk::Period& p) {
    return QJsonObject{{"settlement_period_id", p.id},
                       {"period_start", p.start.toString(Qt::ISODate)},
                       {"period_end", p.start.addDays(6).toString(Qt::ISODate)},
                       {"status", p.status}};
}

QJsonArray settlementIds(const QList<qint64>& ids) {
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

// The exchange's symbols that lack a price: those set by the control and not priced since.
QJsonArray settlementMissingJson(const SettlementDesk& desk, qint64 exchangeId) {
    QJsonArray out;
    qint64 symbolId = 1;
    QString exchangeName;
    for (const CatalogueExchange& exchange : catalogueExchanges()) {
        if (exchange.id == exchangeId)
            exchangeName = exchange.name;
    }
    auto* server = qobject_cast<SandboxServer*>(desk.parent());
    for (const QString& symbol : desk.missing.value(exchangeId)) {
        if (server && !exchangeName.isEmpty() && bhavCopyHasPrice(*server, exchangeName, symbol)) {
            ++symbolId;
            continue;
        }
        out.append(QJsonObject{{"exchange_id", exchangeId},
                               {"symbol_id", exchangeId * 1000 + symbolId++},
                               {"symbol", symbol},
                               {"reason", "no closing price"}});
    }
    return out;
}

// Moves a run on by the time it has had, and ends it once it ran long enough.
QJsonObject settlementRunJson(SettlementDesk& desk, SettlementDesk::Run& run) {
    const qint64 elapsed = run.clock.elapsed();
    QString status = run.endedStatus;
    if (status.isEmpty()) {
        status = elapsed < desk.queuedMs ? "QUEUED" : elapsed < desk.queuedMs + desk.runningMs ? "RUNNING" : "";
        if (status.isEmpty()) {
            QJsonArray missing;
            for (qint64 id : run.exchangeIds) {
                for (const QJsonValue& m : settlementMissingJson(desk, id))
                    missing.append(m);
            }
            status = missing.isEmpty() ? "COMPLETED" : "FAILED";
            run.endedStatus = status;
            if (status == QLatin1String("COMPLETED")) {
                if (SettlementDesk::Period* p = desk.period(run.periodId)) {
                    p->status = QStringLiteral("CLOSED");
                    desk.periods.append({desk.nextPeriodId++, p->start.addDays(7), "SCHEDULED"});
                }
            }
        }
    }
    QJsonObject data{{"run_id", run.id},
                     {"settlement_period_id", run.periodId},
                     {"status", status},
                     {"duration_ms", elapsed},
                     {"created_at", run.createdAt}};
    if (status == QLatin1String("COMPLETED")) {
        const SettlementDesk::Period& next = desk.periods.last();
        data.insert("result", QJsonObject{{"settlement_period_id", run.periodId},
                                          {"new_settlement_period_id", next.id},
                                          {"new_period_status", next.status},
                                          {"next_period_start", next.start.toString(Qt::ISODate)},
                                          {"bills_issued", 3},
                                          {"halted_exchange_ids", settlementIds(desk.haltByExchange.keys())}});
    } else if (status == QLatin1String("FAILED")) {
        QJsonArray missing;
        for (qint64 id : run.exchangeIds) {
            for (const QJsonValue& m : settlementMissingJson(desk, id))
                missing.append(m);
        }
        data.insert("error_message", "Closing prices are missing.");
        data.insert("result", QJsonObject{{"missing_symbols", missing}});
    }
    return data;
}

} // namespace

void setSettlementRunAsyncDelay(SandboxServer& server, int delayMs) {
    settlementDesk(server).runAsyncDelayMs = delayMs;
}

void setSettlementMissingSymbols(SandboxServer& server, qint64 exchangeId, const QList<QString>& symbols) {
    settlementDesk(server).missing.insert(exchangeId, symbols);
}

void setSettlementRunPace(SandboxServer& server, int queuedMs, int runningMs) {
    settlementDesk(server).queuedMs = queuedMs;
    settlementDesk(server).runningMs = runningMs;
}

int settlementRunsQueued(SandboxServer& server) {
    return settlementDesk(server).queuedCount;
}

void registerSettlementRoutes(SandboxServer& server) {
    settlementDesk(server);
    QPointer<SandboxServer> owner(&server);
    const QString root = QStringLiteral("/api/v1/admin/settlement");
    server.addRoute("GET", root + "/periods", [owner](const SandboxRequest&) {
        QJsonArray items;
        const QList<SettlementDesk::Period>& periods = settlementDesk(*owner).periods;
        for (auto it = periods.crbegin(); it != periods.crend() && items.size() < 20; ++it)
            items.append(settlementPeriodJson(*it));
        return SandboxReply::ok(QJsonObject{{"items", items}});
    });
    server.addRoute("GET", root + "/period/current", [owner](const SandboxRequest&) {
        const QList<SettlementDesk::Period>& periods = settlementDesk(*owner).periods;
        for (auto it = periods.crbegin(); it != periods.crend(); ++it) {
            if (it->status != QLatin1String("CLOSED"))
                return SandboxReply::ok(settlementPeriodJson(*it));
        }
        return SandboxReply::error(404, QStringLiteral("No current settlement period."));
    });
    server.addRoute("POST", root + "/halt", [owner](const SandboxRequest& request) {
        SettlementDesk& desk = settlementDesk(*owner);
        const QJsonObject body = request.json();
        QList<qint64> halted;
        for (const QJsonValue& id : body.value("exchange_ids").toArray()) {
            const qint64 exchangeId = id.toInteger();
            if (!desk.haltByExchange.contains(exchangeId))
                desk.haltByExchange.insert(exchangeId, desk.nextHaltId++);
            halted.append(exchangeId);
        }
        return SandboxReply::ok(QJsonObject{{"settlement_period_id", body.value("settlement_period_id")},
                                            {"closed_exchange_ids", settlementIds(halted)},
                                            {"halted_exchange_ids", settlementIds(halted)},
                                            {"resting_cancelled", 0},
                                            {"resting_cancel_failed", 0}});
    });
    server.addRoute("GET", root + "/bhavcopy/readiness", [owner](const SandboxRequest& request) {
        SettlementDesk& desk = settlementDesk(*owner);
        const qint64 exchangeId = request.query.queryItemValue("exchange_id").toLongLong();
        const auto& exchanges = catalogueExchanges();
        if (std::none_of(exchanges.begin(), exchanges.end(),
                         [exchangeId](const CatalogueExchange& e) { return e.id == exchangeId && !e.binary; }))
            return SandboxReply::error(404, QStringLiteral("Exchange %1 not found.").arg(exchangeId));
        const QJsonArray missing = settlementMissingJson(desk, exchangeId);
        const SettlementDesk::Period& open = desk.periods.last();
        return SandboxReply::ok(QJsonObject{{"exchange_id", exchangeId},
                                            {"settlement_period_id", open.id},
                                            {"settlement_period_start", open.start.toString(Qt::ISODate)},
                                            {"ready", missing.isEmpty()},
                                            {"symbol_count", 10},
                                            {"missing_symbols", missing}});
    });
    server.addRoute(
        "POST", root + "/run-async", idempotent(server, [owner](const SandboxRequest& request) {
            SettlementDesk& desk = settlementDesk(*owner);
            const QJsonObject body = request.json();
            const qint64 periodId = body.value("settlement_period_id").toInteger();
            const SettlementDesk::Period* period = desk.period(periodId);
            if (!period)
                return SandboxReply::error(404, QStringLiteral("Settlement period not found."));
            if (period->status == QLatin1String("CLOSED"))
                return SandboxReply::error(409, QStringLiteral("This settlement period is already settled."));
            for (SettlementDesk::Run* run : desk.runs) {
                if (run->periodId == periodId && run->endedStatus != QLatin1String("FAILED"))
                    return SandboxReply::error(409, QStringLiteral("A settlement of this period is already queued."));
            }
            auto* run = new SettlementDesk::Run;
            run->id = desk.nextRunId++;
            run->periodId = periodId;
            for (const QJsonValue& id : body.value("exchange_ids").toArray())
                run->exchangeIds.append(id.toInteger());
            run->clock.start();
            run->createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
            desk.runs.append(run);
            ++desk.queuedCount;
            SandboxReply reply = SandboxReply::ok(settlementRunJson(desk, *run), QStringLiteral("Settlement queued."));
            reply.delayMs = desk.runAsyncDelayMs;
            return reply;
        }));
    server.addRoute("GET", root + "/runs/{id}", [owner](const SandboxRequest& request) {
        SettlementDesk& desk = settlementDesk(*owner);
        const qint64 id = request.params.value("id").toLongLong();
        for (SettlementDesk::Run* run : desk.runs) {
            if (run->id == id)
                return SandboxReply::ok(settlementRunJson(desk, *run));
        }
        return SandboxReply::error(404, QStringLiteral("Settlement run not found."));
    });
    // Bill comparison of a closed period: 250 users in pages of 100 ("pageNumber", "pageSize"),
    // the seventh with a brokerage that disagrees and the thirteenth with a profit difference sent
    // as unreadable text.
    server.addRoute("GET", QStringLiteral("/api/v1/reports/settlement/bill-comparison"),
                    [](const SandboxRequest& request) {
                        const int page = std::max(1, request.query.queryItemValue("pageNumber").toInt());
                        const int size = std::clamp(request.query.queryItemValue("pageSize").toInt(), 1, 100);
                        constexpr int kUsers = 250;
                        QJsonArray records;
                        for (int i = (page - 1) * size + 1; i <= std::min(kUsers, page * size); ++i) {
                            const QString profit = QString::number(i * 10.5, 'f', 2);
                            const QString brokerage = QString::number(i * 0.25, 'f', 2);
                            QJsonObject row{{"profile_id", 5000 + i},
                                            {"username", QStringLiteral("bcuser%1").arg(i, 3, 10, QLatin1Char('0'))},
                                            {"parent_username", "master1"},
                                            {"root_master_username", "rootmaster1"},
                                            {"bill_total", profit},
                                            {"bill_brk", brokerage},
                                            {"bill_net_total", QString::number(i * 10.25, 'f', 2)},
                                            {"settlement_total", profit},
                                            {"settlement_brk", brokerage},
                                            {"settlement_net_total", QString::number(i * 10.25, 'f', 2)},
                                            {"pl_diff", 0},
                                            {"brk_diff", 0},
                                            {"net_diff", 0}};
                            if (i == 7) {
                                row.insert("settlement_brk", QString::number(i * 0.25 + 0.5, 'f', 2));
                                row.insert("brk_diff", -0.5);
                            }
                            if (i == 13)
                                row.insert("pl_diff", "n/a");
                            records.append(row);
                        }
                        return SandboxReply::ok(QJsonObject{{"records", records},
                                                            {"totalRecordCount", kUsers},
                                                            {"pageNumber", page},
                                                            {"pageSize", size},
                                                            {"hasNextPage", page * size < kUsers}});
                    });
    // Recognizing a closed period's settlement books, once per period and root master (or once for
    // all of them): a repeat, or one root master of a period recognized for all, answers 409.
    server.addRoute("POST", QStringLiteral("/api/v1/accounting/settlement-books/recognize"),
                    [owner](const SandboxRequest& request) {
                        SettlementDesk& desk = settlementDesk(*owner);
                        const QJsonObject body = request.json();
                        const qint64 id = qint64(body.value("settlement_period_id").toDouble());
                        const SettlementDesk::Period* p = desk.period(id);
                        if (!p || p->status != QLatin1String("CLOSED"))
                            return SandboxReply::error(409, QStringLiteral("Only a closed period can be recognized."));
                        if (body.value("remark").toString().trimmed().isEmpty())
                            return SandboxReply::error(400, QStringLiteral("remark is required."));
                        const qint64 rootMaster = qint64(body.value("root_master_profile_id").toDouble());
                        const QString all = QStringLiteral("%1:0").arg(id);
                        const QString key = QStringLiteral("%1:%2").arg(id).arg(rootMaster);
                        if (desk.recognizedBooks.contains(all) || desk.recognizedBooks.contains(key))
                            return SandboxReply::error(
                                409, QStringLiteral("Settlement books already recognized for this period."));
                        desk.recognizedBooks.insert(key);
                        return SandboxReply::ok(QJsonObject{{"settlement_period_id", id}},
                                                QStringLiteral("Settlement cash books recognized."));
                    });
    server.addRoute("POST", root + "/period-open", [owner](const SandboxRequest& request) {
        SettlementDesk& desk = settlementDesk(*owner);
        const qint64 id = request.json().value("settlement_period_id").toInteger();
        SettlementDesk::Period* p = desk.period(id);
        if (!p || p->status != QLatin1String("SCHEDULED"))
            return SandboxReply::error(409, QStringLiteral("Only a scheduled period can be opened."));
        p->status = QStringLiteral("OPEN");
        QJsonArray restored;
        for (auto it = desk.haltByExchange.cbegin(); it != desk.haltByExchange.cend(); ++it)
            restored.append(
                QJsonObject{{"exchange_id", it.key()}, {"halt_id", it.value()}, {"restored_status", "OPEN"}});
        const QList<qint64> lifted = desk.haltByExchange.keys();
        desk.haltByExchange.clear();
        QJsonObject data = settlementPeriodJson(*p);
        data.insert("carry_executed", 0);
        data.insert("carry_failed", 0);
        data.insert("lifted_exchange_ids", settlementIds(lifted));
        data.insert("restored_exchanges", restored);
        return SandboxReply::ok(data);
    });
}

QList<SettlementDeskPeriod> settlementDeskPeriods(SandboxServer& server) {
    QList<SettlementDeskPeriod> out;
    for (const SettlementDesk::Period& p : settlementDesk(server).periods)
        out.append({p.id, p.start.toString(Qt::ISODate), p.start.addDays(6).toString(Qt::ISODate), p.status});
    return out;
}

} // namespace brakenvale::sandbox
