#include "sandbox/settlement_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/effective_settings.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/market_status.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_halts.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <optional>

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
        QString failure;
        QJsonArray missing;
        int billsIssued = 0;
        int restingCancelled = 0;
        // What the run was asked: each exchange's close date (its prices are those loaded for the
        // period up to that day), the next period's start, whether the open positions are squared
        // off rather than carried, and whether resting orders are cancelled.
        QHash<qint64, QDate> closeDates;
        QDate nextStart;
        bool squareOff = false;
        bool cancelResting = false;
    };

    explicit SettlementDesk(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kSettlementDeskName));
        // The settlement's weeks are India's: the open one holds the sandbox's trading day.
        const QDate today = catalogueTradingDay();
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
    QHash<qint64, QList<QString>> missing;
    int runAsyncDelayMs = 0;
    // Books recognized, as "period:root master".
    QSet<QString> recognizedBooks;
    // Per period, who recognized the books of all the root masters it reaches (the super
    // administrator: every root master).
    QHash<qint64, QList<SandboxAccount>> recognizedForAllBy;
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

// Any exchange the server lists (a binary one included).
std::optional<CatalogueExchange> settlementListedExchange(const SettlementDesk& desk, qint64 exchangeId) {
    const auto* server = qobject_cast<const SandboxServer*>(desk.parent());
    for (const CatalogueExchange& exchange : server ? catalogueListedExchanges(*server) : catalogueExchanges())
        if (exchange.id == exchangeId)
            return exchange;
    return std::nullopt;
}

// An exchange that settles at closing prices (one the server lists, binary ones aside).
std::optional<CatalogueExchange> settlementExchange(const SettlementDesk& desk, qint64 exchangeId) {
    std::optional<CatalogueExchange> listed = settlementListedExchange(desk, exchangeId);
    return listed && !listed->binary ? listed : std::nullopt;
}

// Whether the exchange has symbols to price at all: one without has nothing to settle.
bool settlementHasSymbols(const CatalogueExchange& exchange) {
    for (const CatalogueSymbol& symbol : catalogueSymbols())
        if (symbol.exchangeId == exchange.id)
            return true;
    return false;
}

// The closing prices loaded for a period (the latest one when none is given) on an exchange, by
// symbol (upper case): the latest of each symbol loaded for a day of the period's week up to
// `upTo` (a close date, or the price file's date readiness is asked about), the whole week when
// no day is given. A price loaded for a later day is not one the period closed at by then.
QHash<QString, QString> settlementPricesOf(SettlementDesk& desk, const CatalogueExchange& exchange, qint64 periodId = 0,
                                           const QDate& upTo = {}) {
    auto* server = qobject_cast<SandboxServer*>(desk.parent());
    const SettlementDesk::Period* period = periodId > 0 ? desk.period(periodId) : &desk.periods.last();
    if (!server || !period)
        return {};
    const QDate end = period->start.addDays(6);
    return bhavCopyPrices(*server, exchange.name, period->start, upTo.isValid() ? std::min(upTo, end) : end);
}

// The exchange's symbols that lack a closing price for the open period: those of its open
// positions, and those set by the control, not priced since.
QJsonArray settlementMissingJson(SettlementDesk& desk, qint64 exchangeId, qint64 periodId = 0, const QDate& day = {}) {
    QJsonArray out;
    const std::optional<CatalogueExchange> exchange = settlementExchange(desk, exchangeId);
    auto* server = qobject_cast<SandboxServer*>(desk.parent());
    if (!exchange || !server)
        return out;
    const QHash<QString, QString> prices = settlementPricesOf(desk, *exchange, periodId, day);
    QSet<QString> listed;
    for (const LedgerPosition& p : ledgerOpenPeriod(*server)) {
        if (!p.isOpen() || p.exchange != exchange->name || prices.contains(p.symbol.toUpper()) ||
            listed.contains(p.symbol))
            continue;
        listed.insert(p.symbol);
        out.append(QJsonObject{{"exchange_id", exchangeId},
                               {"symbol_id", p.symbolId},
                               {"symbol", p.symbol},
                               {"reason", "no closing price"}});
    }
    qint64 symbolId = 1;
    for (const QString& symbol : desk.missing.value(exchangeId)) {
        if (bhavCopyHasPrice(*server, exchange->name, symbol) || listed.contains(symbol)) {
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

// Why a run of these exchanges cannot settle now (none when it can): an exchange with no closing
// price loaded for the period, or a symbol of an open position without one.
std::optional<QString> settlementBlocked(SettlementDesk& desk, const SettlementDesk::Run& run, QJsonArray* missing) {
    std::optional<QString> why;
    for (qint64 id : run.exchangeIds) {
        const std::optional<CatalogueExchange> exchange = settlementExchange(desk, id);
        if (!exchange)
            continue; // a binary exchange has no closing prices to settle at
        const QDate closes = run.closeDates.value(id);
        if (settlementHasSymbols(*exchange) && settlementPricesOf(desk, *exchange, run.periodId, closes).isEmpty() &&
            !why)
            why = QStringLiteral("No closing prices are loaded for %1.").arg(exchange->name);
        for (const QJsonValue& m : settlementMissingJson(desk, id, run.periodId, closes))
            missing->append(m);
    }
    if (!missing->isEmpty())
        return QStringLiteral("Closing prices are missing.");
    return why;
}

// Moves a run on by the time it has had, and ends it once it ran long enough.
QJsonObject settlementRunJson(SettlementDesk& desk, SettlementDesk::Run& run) {
    const qint64 elapsed = run.clock.elapsed();
    QString status = run.endedStatus;
    if (status.isEmpty()) {
        status = elapsed < desk.queuedMs ? "QUEUED" : elapsed < desk.queuedMs + desk.runningMs ? "RUNNING" : "";
        if (status.isEmpty()) {
            QJsonArray missing;
            const std::optional<QString> blocked = settlementBlocked(desk, run, &missing);
            status = blocked ? "FAILED" : "COMPLETED";
            run.endedStatus = status;
            run.failure = blocked.value_or(QString());
            run.missing = missing;
            auto* server = qobject_cast<SandboxServer*>(desk.parent());
            if (!blocked && server) {
                // The run settles: the period's positions close at the loaded prices, every user's
                // bill is written and the open positions are carried into the next period.
                QSet<QString> exchanges;
                QHash<QString, DecimalAmount> prices;
                for (qint64 id : run.exchangeIds) {
                    const std::optional<CatalogueExchange> exchange = settlementExchange(desk, id);
                    if (!exchange)
                        continue;
                    exchanges.insert(exchange->name.toUpper());
                    const QHash<QString, QString> loaded =
                        settlementPricesOf(desk, *exchange, run.periodId, run.closeDates.value(id));
                    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
                        prices.insert(it.key(), DecimalAmount::fromText(it.value()).value_or(DecimalAmount()));
                }
                if (TradingEngine* engine = run.cancelResting ? TradingEngine::of(*server) : nullptr)
                    for (const EngineOrder& order : engine->pendingOrders())
                        if (exchanges.contains(order.exchange.toUpper()) &&
                            engine->cancel(order.id, QStringLiteral("settlement")).ok())
                            ++run.restingCancelled;
                run.billsIssued = int(ledgerSettle(*server, run.periodId, exchanges, prices, !run.squareOff).size());
            }
            if (status == QLatin1String("COMPLETED")) {
                if (SettlementDesk::Period* p = desk.period(run.periodId)) {
                    p->status = QStringLiteral("CLOSED");
                    const QDate next =
                        run.nextStart.isValid() && run.nextStart > p->start ? run.nextStart : p->start.addDays(7);
                    desk.periods.append({desk.nextPeriodId++, next, "SCHEDULED"});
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
                                          {"bills_issued", run.billsIssued},
                                          {"resting_cancelled", run.restingCancelled},
                                          {"resting_cancel_failed", 0},
                                          {"halted_exchange_ids", settlementIds(haltedSettlementExchanges(
                                                                      *qobject_cast<SandboxServer*>(desk.parent())))}});
    } else if (status == QLatin1String("FAILED")) {
        data.insert("error_message", run.failure);
        data.insert("result", QJsonObject{{"missing_symbols", run.missing}});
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
    server.addRoute("GET", root + "/periods", [owner](const SandboxRequest& request) {
        // Newest first, "page_size" a page (20 when not given), "page" from 1.
        const int size = std::clamp(request.query.queryItemValue("page_size").toInt(), 0, 100);
        const int pageSize = size > 0 ? size : 20;
        const qsizetype skip = qsizetype(std::max(1, request.query.queryItemValue("page").toInt()) - 1) * pageSize;
        QJsonArray items;
        const QList<SettlementDesk::Period>& periods = settlementDesk(*owner).periods;
        qsizetype at = 0;
        for (auto it = periods.crbegin(); it != periods.crend() && items.size() < pageSize; ++it, ++at)
            if (at >= skip)
                items.append(settlementPeriodJson(*it));
        return SandboxReply::ok(QJsonObject{{"items", items}});
    });
    server.addRoute("GET", root + "/period/current", [owner](const SandboxRequest&) {
        const QList<SettlementDesk::Period>& periods = settlementDesk(*owner).periods;
        for (auto it = periods.crbegin(); it != periods.crend(); ++it) {
            if (it->status != QLatin1String("CLOSED")) {
                // With the exchanges halted for its settlement, so a wizard opened again resumes there.
                QJsonObject current = settlementPeriodJson(*it);
                current.insert("halted_exchange_ids", settlementIds(haltedSettlementExchanges(*owner)));
                return SandboxReply::ok(current);
            }
        }
        return SandboxReply::error(404, QStringLiteral("No current settlement period."));
    });
    server.addRoute(
        "POST", root + "/halt",
        publishingMarketStatusChanges(
            server, QStringLiteral("SETTLEMENT_HALT"), [owner](const SandboxRequest& request) {
                SettlementDesk& desk = settlementDesk(*owner);
                const QJsonObject body = request.json();
                QList<qint64> asked;
                for (const QJsonValue& id : body.value("exchange_ids").toArray()) {
                    const qint64 exchangeId = id.toInteger();
                    if (!settlementListedExchange(desk, exchangeId))
                        return SandboxReply::error(404, QStringLiteral("Exchange %1 not found.").arg(exchangeId));
                    asked.append(exchangeId);
                }
                if (asked.isEmpty())
                    return SandboxReply::error(422, QStringLiteral("exchange_ids is required."));
                haltSettlementExchanges(*owner, asked);
                return SandboxReply::ok(QJsonObject{{"settlement_period_id", body.value("settlement_period_id")},
                                                    {"closed_exchange_ids", settlementIds(asked)},
                                                    {"halted_exchange_ids", settlementIds(asked)},
                                                    {"resting_cancelled", 0},
                                                    {"resting_cancel_failed", 0}});
            }));
    server.addRoute("GET", root + "/bhavcopy/readiness", [owner](const SandboxRequest& request) {
        SettlementDesk& desk = settlementDesk(*owner);
        const qint64 exchangeId = request.query.queryItemValue("exchange_id").toLongLong();
        const std::optional<CatalogueExchange> exchange = settlementExchange(desk, exchangeId);
        if (!exchange)
            return SandboxReply::error(404, QStringLiteral("Exchange %1 not found.").arg(exchangeId));
        // Ready once closing prices are loaded for the period and every open position has one, as
        // a run closing the exchange on the day asked ("date") would settle: the prices loaded for
        // the period's days up to that day count (a file of an earlier day of the week holds the
        // prices of the symbols no later file gave), those of a later day do not.
        const QDate day = QDate::fromString(request.query.queryItemValue("date"), Qt::ISODate);
        const qint64 periodId = desk.periods.last().id;
        const QJsonArray missing = settlementMissingJson(desk, exchangeId, periodId, day);
        const qsizetype priced = settlementPricesOf(desk, *exchange, periodId, day).size();
        const SettlementDesk::Period& open = desk.periods.last();
        return SandboxReply::ok(
            QJsonObject{{"exchange_id", exchangeId},
                        {"settlement_period_id", open.id},
                        {"settlement_period_start", open.start.toString(Qt::ISODate)},
                        {"ready", (priced > 0 || !settlementHasSymbols(*exchange)) && missing.isEmpty()},
                        {"symbol_count", priced},
                        {"missing_symbols", missing}});
    });
    server.addRoute(
        "POST", root + "/run-async", idempotent(server, [owner](const SandboxRequest& request) {
            // The caller's own "can_do_settlement" switch (a super administrator's is always on).
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            if (caller && caller->role != u"SUPER_ADMIN" &&
                !effectiveTriggerOn(*owner, caller->id, QStringLiteral("can_do_settlement"), true))
                return SandboxReply::error(403, QStringLiteral("You are not allowed to run settlements."));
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
            for (qint64 id : std::as_const(run->exchangeIds))
                if (!settlementListedExchange(desk, id)) {
                    delete run;
                    return SandboxReply::error(404, QStringLiteral("Exchange %1 not found.").arg(id));
                }
            if (run->exchangeIds.isEmpty()) {
                delete run;
                return SandboxReply::error(422, QStringLiteral("exchange_ids is required."));
            }
            for (const QJsonValue& item : body.value("exchange_close_dates").toArray()) {
                const QJsonObject close = item.toObject();
                const QDate day = QDate::fromString(close.value("trade_date").toString(), Qt::ISODate);
                if (day.isValid())
                    run->closeDates.insert(close.value("exchange_id").toInteger(), day);
            }
            // The next period starts on the India day of the instant asked (sent as UTC).
            const QDateTime nextStart = QDateTime::fromString(body.value("next_period_start").toString(), Qt::ISODate);
            if (nextStart.isValid())
                run->nextStart = nextStart.toUTC().addSecs(19800).date();
            run->squareOff = body.value("square_off_positions").toBool();
            run->cancelResting = body.value("cancel_resting_orders").toBool();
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
    // Bill comparison of a settled period ("settlement_period_id", the latest settled one when
    // absent): each bill of the caller's tree (as the period's run found it) as its run wrote it
    // beside the same user's figures recomputed from the trades book now, paged ("pageNumber",
    // "pageSize" up to 100).
    server.addRoute(
        "GET", QStringLiteral("/api/v1/reports/settlement/bill-comparison"), [owner](const SandboxRequest& request) {
            SettlementDesk& desk = settlementDesk(*owner);
            const auto [page, size] = request.pageAsked(100);
            qint64 periodId = request.query.queryItemValue("settlement_period_id").toLongLong();
            const LedgerSettlements& settled = ledgerSettlements(*owner);
            if (periodId <= 0)
                for (const SettlementDesk::Period& p : desk.periods)
                    if (settled.periods.contains(p.id))
                        periodId = p.id;
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            const UserDirectory* directory = userDirectory(*owner);
            // The bills of the users the caller reached in the period's tree, as its run found it.
            const auto period = settled.periods.constFind(periodId);
            std::optional<LedgerTree> tree;
            if (directory)
                tree.emplace(*directory, ledgerSettledSharing(*owner, periodId),
                             period != settled.periods.constEnd() ? &period->brokers : nullptr);
            const auto listed = [&](int profileId) {
                if (!caller)
                    return false;
                return tree ? accessReachedIn(*tree, *caller, profileId) : accessReaches(*owner, *caller, profileId);
            };
            const auto parentOf = [&](const DirectoryUser& user) {
                return tree ? tree->parentOf(user) : user.parentId;
            };
            QList<LedgerBill> bills;
            for (const LedgerBill& bill : settled.periods.value(periodId).bills)
                if (listed(bill.profileId))
                    bills.append(bill);
            QHash<int, LedgerBill> now;
            for (const LedgerBill& bill : ledgerRecomputedBills(*owner, periodId))
                now.insert(bill.profileId, bill);
            const auto money = [](DecimalAmount amount) { return amount.toFixed(2); };
            QJsonArray records;
            for (qsizetype i = qsizetype(page - 1) * size; i < bills.size() && records.size() < size; ++i) {
                const LedgerBill& bill = bills.at(i);
                const LedgerBill again = now.value(bill.profileId, LedgerBill{bill.profileId, {}, {}});
                const DirectoryUser* user = directory ? directory->byId(bill.profileId) : nullptr;
                const DirectoryUser* parent = user && directory ? directory->byId(parentOf(*user)) : nullptr;
                const DirectoryUser* root = user;
                while (root && directory && parentOf(*root) && directory->byId(parentOf(*root)) &&
                       directory->byId(parentOf(*root))->role == u"MASTER")
                    root = directory->byId(parentOf(*root));
                records.append(QJsonObject{{"profile_id", bill.profileId},
                                           {"username", user ? user->userName : QString::number(bill.profileId)},
                                           {"parent_username", parent ? parent->userName : QString()},
                                           {"root_master_username", root && root != user ? root->userName : QString()},
                                           {"bill_total", money(bill.pnl)},
                                           {"bill_brk", money(bill.brokerage)},
                                           {"bill_net_total", money(bill.net())},
                                           {"settlement_total", money(again.pnl)},
                                           {"settlement_brk", money(again.brokerage)},
                                           {"settlement_net_total", money(again.net())},
                                           {"pl_diff", (bill.pnl - again.pnl).rounded(2).toDouble()},
                                           {"brk_diff", (bill.brokerage - again.brokerage).rounded(2).toDouble()},
                                           {"net_diff", (bill.net() - again.net()).rounded(2).toDouble()}});
            }
            return SandboxReply::ok(QJsonObject{{"records", records},
                                                {"settlement_period_id", periodId},
                                                {"totalRecordCount", bills.size()},
                                                {"pageNumber", page},
                                                {"pageSize", size},
                                                {"hasNextPage", sandboxHasNextPage(bills.size(), page, size)}});
        });
    // Recognizing a closed period's settlement books, once per period and root master, or once for
    // all the root masters the caller reaches (an administrator's own, the super administrator's
    // every one): a repeat, or one root master of a period recognized for all of a caller who
    // reaches it, answers 409.
    server.addRoute(
        "POST", QStringLiteral("/api/v1/accounting/settlement-books/recognize"),
        [owner](const SandboxRequest& request) {
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            SettlementDesk& desk = settlementDesk(*owner);
            const QJsonObject body = request.json();
            const qint64 id = body.value("settlement_period_id").toInteger();
            const SettlementDesk::Period* p = desk.period(id);
            if (!p || p->status != QLatin1String("CLOSED"))
                return SandboxReply::error(409, QStringLiteral("Only a closed period can be recognized."));
            if (body.value("remark").toString().trimmed().isEmpty())
                return SandboxReply::error(400, QStringLiteral("remark is required."));
            const qint64 rootMaster = body.value("root_master_profile_id").toInteger();
            // A root master the directory does not hold (one of the accounting seed's) is the super
            // administrator's, as its summary is.
            if (rootMaster > 0 && !accessReaches(*owner, *caller, int(rootMaster)))
                return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
            const QString key = QStringLiteral("%1:%2").arg(id).arg(rootMaster);
            QList<SandboxAccount>& forAll = desk.recognizedForAllBy[id];
            const bool recognized = std::any_of(forAll.cbegin(), forAll.cend(),
                                                [&](const SandboxAccount& by) {
                                                    if (accessReachesAll(by))
                                                        return true;
                                                    return rootMaster > 0 ? accessReaches(*owner, by, int(rootMaster))
                                                                          : by.id == caller->id;
                                                }) ||
                                    (rootMaster > 0 && desk.recognizedBooks.contains(key));
            if (recognized)
                return SandboxReply::error(409, QStringLiteral("Settlement books already recognized for this period."));
            if (rootMaster > 0)
                desk.recognizedBooks.insert(key);
            else
                forAll.append(*caller);
            return SandboxReply::ok(QJsonObject{{"settlement_period_id", id}},
                                    QStringLiteral("Settlement cash books recognized."));
        });
    server.addRoute(
        "POST", root + "/period-open",
        publishingMarketStatusChanges(server, QStringLiteral("MARKET_START"), [owner](const SandboxRequest& request) {
            SettlementDesk& desk = settlementDesk(*owner);
            const qint64 id = request.json().value("settlement_period_id").toInteger();
            SettlementDesk::Period* p = desk.period(id);
            if (!p || p->status != QLatin1String("SCHEDULED"))
                return SandboxReply::error(409, QStringLiteral("Only a scheduled period can be opened."));
            p->status = QStringLiteral("OPEN");
            QJsonArray restored;
            QList<qint64> lifted;
            for (const SettlementHalt& halt : liftSettlementHalts(*owner)) {
                restored.append(QJsonObject{
                    {"exchange_id", halt.exchangeId}, {"halt_id", halt.haltId}, {"restored_status", "OPEN"}});
                lifted.append(halt.exchangeId);
            }
            QJsonObject data = settlementPeriodJson(*p);
            data.insert("carry_executed", int(ledgerSettlements(*owner).carried.size()));
            data.insert("carry_failed", 0);
            data.insert("lifted_exchange_ids", settlementIds(lifted));
            data.insert("restored_exchanges", restored);
            return SandboxReply::ok(data);
        }));
}

QList<SettlementDeskPeriod> settlementDeskPeriods(SandboxServer& server) {
    QList<SettlementDeskPeriod> out;
    for (const SettlementDesk::Period& p : settlementDesk(server).periods)
        out.append({p.id, p.start.toString(Qt::ISODate), p.start.addDays(6).toString(Qt::ISODate), p.status});
    return out;
}

SettlementDeskPeriod settlementDeskPeriodOf(SandboxServer& server, qint64 id) {
    for (const SettlementDeskPeriod& p : settlementDeskPeriods(server))
        if (p.id == id)
            return p;
    return {};
}

} // namespace brakenvale::sandbox
