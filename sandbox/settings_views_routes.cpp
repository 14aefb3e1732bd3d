#include "sandbox/settings_views_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/effective_settings.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/money_text.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace brakenvale::sandbox {

QList<const DirectoryUser*> sandboxBrokerClients(const UserDirectory& directory, const DirectoryUser& broker) {
    // A broker's clients are the clients it reaches, by the reach rule every route applies.
    const SandboxAccount account{broker.id, broker.userName, QString(), broker.role};
    QList<const DirectoryUser*> out;
    for (const DirectoryUser& user : directory.users())
        if (user.role == u"CLIENT" && accessReaches(directory, account, user.id))
            out.append(&user);
    std::sort(out.begin(), out.end(), [](const DirectoryUser* a, const DirectoryUser* b) { return a->id < b->id; });
    return out;
}

bool sandboxBrokerShownTo(const UserDirectory& directory, const SandboxAccount& caller, const DirectoryUser& broker) {
    if (accessReaches(directory, caller, broker.id))
        return true;
    return caller.role != u"CLIENT" && directory.isWithin(broker.parentId, caller.id);
}

std::optional<SandboxReply> sandboxBrokerNamingRefusal(const UserDirectory& directory, const SandboxAccount& caller,
                                                       const QJsonObject& clientBrokerFees) {
    const QJsonValue named = clientBrokerFees.value(QLatin1String("broker_user_id"));
    const double id = named.isString() ? named.toString().trimmed().toDouble() : named.toDouble();
    if (!(id >= 1 && id < double(std::numeric_limits<int>::max())))
        return std::nullopt;
    // The broker the client's fees go to, and so the one that reaches it: a user that is a broker.
    const DirectoryUser* broker = directory.byId(int(id));
    if (!broker || broker->role != u"BROKER")
        return SandboxReply::error(422, QStringLiteral("broker_user_id %1 is not a broker.").arg(int(id)));
    if (sandboxBrokerShownTo(directory, caller, *broker))
        return std::nullopt;
    return SandboxReply::error(403, QStringLiteral("broker_user_id %1 is outside your hierarchy.").arg(broker->id));
}

namespace {

// Whether a broker-fee request names the open period: none named, or one not closed yet.
bool svrOpenPeriod(SandboxServer& server, int settlementPeriodId) {
    if (settlementPeriodId <= 0)
        return true;
    for (const SettlementDeskPeriod& period : settlementDeskPeriods(server))
        if (period.id == settlementPeriodId && period.status != u"CLOSED")
            return true;
    return false;
}

// The settled period a broker-fee request names: none for the open period (or none named), and
// for a period no run settled.
const LedgerSettledPeriod* svrSettledPeriod(SandboxServer& server, int settlementPeriodId) {
    if (svrOpenPeriod(server, settlementPeriodId))
        return nullptr;
    const LedgerSettlements& settled = ledgerSettlements(server);
    const auto it = settled.periods.constFind(settlementPeriodId);
    return it == settled.periods.constEnd() ? nullptr : &it.value();
}

// The broker's brokerage share in a period: a settled period's as its run found it.
double svrBrokerSharePct(const DirectoryUser& broker, const LedgerSettledPeriod* period) {
    if (period)
        if (const auto it = period->sharing.constFind(broker.id); it != period->sharing.constEnd())
            return it->brokeragePct;
    return broker.brokerageSharePct;
}

// The broker's clients in a period: a settled period's those its run found under the broker, in
// id order; the open period's (or one no run settled) those it has now.
QList<const DirectoryUser*> svrBrokerClients(const UserDirectory& directory, const DirectoryUser& broker,
                                             const LedgerSettledPeriod* period) {
    if (!period)
        return sandboxBrokerClients(directory, broker);
    QList<const DirectoryUser*> out;
    for (const DirectoryUser& user : directory.users())
        if (user.role == u"CLIENT" && period->brokers.value(user.id) == broker.id)
            out.append(&user);
    std::sort(out.begin(), out.end(), [](const DirectoryUser* a, const DirectoryUser* b) { return a->id < b->id; });
    return out;
}

} // namespace

const LedgerSettledPeriod* sandboxBrokerFeeSettledPeriod(SandboxServer& server, int settlementPeriodId) {
    return svrSettledPeriod(server, settlementPeriodId);
}

QList<BrokerFeeLine> sandboxBrokerFeeLines(SandboxServer& server, const DirectoryUser& broker, int clientId,
                                           int settlementPeriodId) {
    const TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return {};
    const LedgerSettlements& settled = ledgerSettlements(server);
    const bool open = svrOpenPeriod(server, settlementPeriodId);
    // A settled period counts the fills its run settled, one taken back since included, at the
    // fees and share the run found: they were billed so.
    const LedgerSettledPeriod* closed = svrSettledPeriod(server, settlementPeriodId);
    const double sharePct = svrBrokerSharePct(broker, closed);
    const auto inPeriod = [&](const EngineOrder& order) {
        if (open)
            return order.status == EngineOrderStatus::filled && !settled.settledOrders.contains(order.id);
        return closed && closed->orders.contains(order.id);
    };
    QList<BrokerFeeLine> lines;
    for (const EngineOrder& order : engine->orders(clientId)) {
        if (!inPeriod(order))
            continue;
        const QString symbol = order.exchange.compare(u"NSE", Qt::CaseInsensitive) == 0 ? order.symbol : QString();
        auto line = std::find_if(lines.begin(), lines.end(), [&](const BrokerFeeLine& l) {
            return l.exchange == order.exchange && l.symbol == symbol;
        });
        if (line == lines.end()) {
            lines.append(BrokerFeeLine{order.exchange, symbol, {}, {}});
            line = lines.end() - 1;
        }
        line->turnover += ledgerAmount(order.executionPrice).times(order.quantity).value_or(DecimalAmount());
        line->fee += closed ? ledgerSettledBrokerFee(*closed, order, broker.id, sharePct)
                            : ledgerBrokerFee(server, order, broker.id, sharePct);
    }
    return lines;
}

double sandboxBrokerClientFee(SandboxServer& server, const DirectoryUser& broker, int clientId,
                              int settlementPeriodId) {
    DecimalAmount fee;
    for (const BrokerFeeLine& line : sandboxBrokerFeeLines(server, broker, clientId, settlementPeriodId))
        fee += line.fee;
    return ledgerMoney(fee);
}

// The brokerage of one exchange as the ledger charges its fills: its per-crore and per-lot rates,
// the kinds its type charges (with those of its symbols' own rates, so that a symbol charged per
// lot under a turnover-wise exchange shows its lot rate) and, when asked for, every catalogue
// symbol of it, those with a rate of their own carrying it, a kind their type does not charge at 0.
QJsonObject sandboxBrokerageViewExchange(int exchangeId, const QJsonObject& entry, bool withSymbols) {
    const QJsonObject section{{"exchanges", QJsonArray{entry}}};
    const LedgerBrokerageKinds kinds = ledgerBrokerageKinds(entry.value(QLatin1String("brokerage_type")).toString());
    bool perLot = !entry.isEmpty() && kinds.perLot;
    bool perCrore = entry.isEmpty() || kinds.perCrore;
    QHash<int, QJsonObject> own;
    for (const QJsonValue& item : entry.value(QLatin1String("symbols")).toArray()) {
        const int symbolId = item.toObject().value(QLatin1String("symbol_id")).toInt();
        if (const std::optional<QJsonObject> rate = ledgerBrokerageRate(section, exchangeId, symbolId)) {
            own.insert(symbolId, *rate);
            const LedgerBrokerageKinds charged =
                ledgerBrokerageKinds(rate->value(QLatin1String("brokerage_type")).toString());
            perLot = perLot || charged.perLot;
            perCrore = perCrore || charged.perCrore;
        }
    }
    QJsonObject out{
        {"exchange_id", exchangeId}, {"brokerage_amt_enabled", perLot}, {"brokerage_pct_enabled", perCrore}};
    if (entry.contains(QLatin1String("brokerage_per_cr")))
        out.insert(QStringLiteral("brokerage_turnover"), entry.value(QLatin1String("brokerage_per_cr")));
    if (entry.contains(QLatin1String("brokerage_per_lot")))
        out.insert(QStringLiteral("brokerage_lot"), entry.value(QLatin1String("brokerage_per_lot")));
    if (!withSymbols)
        return out;
    const auto rateOf = [](const QJsonObject& rate, const char* key) {
        const QJsonValue value = rate.value(QLatin1String(key));
        return value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
    };
    QJsonArray symbols;
    for (const CatalogueSymbol& symbol : catalogueSymbols()) {
        if (symbol.exchangeId != exchangeId)
            continue;
        QJsonObject record{{"symbol_id", symbol.id}, {"symbol", symbol.symbol}, {"title", symbol.title}};
        const auto mine = own.constFind(int(symbol.id));
        if (mine != own.cend()) {
            const LedgerBrokerageKinds charged =
                ledgerBrokerageKinds(mine->value(QLatin1String("brokerage_type")).toString());
            record.insert(QStringLiteral("brokerage_lot"), charged.perLot ? rateOf(*mine, "brokerage_per_lot") : 0.0);
            record.insert(QStringLiteral("brokerage_turnover"),
                          charged.perCrore ? rateOf(*mine, "brokerage_per_cr") : 0.0);
        }
        symbols.append(record);
    }
    out.insert(QStringLiteral("symbols"), symbols);
    return out;
}

namespace {

// A section of the user's settings as the ledger charges and margins by them: its own, or the
// defaults it starts with while it has none.
QJsonArray svrSection(const UserDirectory& directory, const DirectoryUser& user, const char* key) {
    const QJsonObject sections =
        user.sections.isEmpty() ? directoryDefaultSections(user, directory.byId(user.parentId)) : user.sections;
    return sections.value(QLatin1String(key)).toObject().value(QLatin1String("exchanges")).toArray();
}

QJsonObject svrEntry(const QJsonArray& list, int exchangeId) {
    for (const QJsonValue& item : list)
        if (item.toObject().value(QLatin1String("exchange_id")).toInt() == exchangeId)
            return item.toObject();
    return {};
}

// The exchanges a user's settings list, by id: the allowed ones, those of the section and those
// it has trades on (their charges and margins are the section's, or the engine's default rates).
QList<int> svrExchangeIds(SandboxServer& server, const UserDirectory& directory, const DirectoryUser& user,
                          const QJsonArray& section) {
    QList<int> ids;
    for (const QJsonValue& item : svrSection(directory, user, "exchange_allow"))
        if (effectiveAllowed(item.toObject()))
            ids.append(item.toObject().value(QLatin1String("exchange_id")).toInt());
    for (const QJsonValue& item : section)
        ids.append(item.toObject().value(QLatin1String("exchange_id")).toInt());
    if (const TradingEngine* engine = TradingEngine::of(server))
        for (const EngineOrder& order : engine->orders(user.id))
            if (order.status == EngineOrderStatus::filled)
                if (const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId))
                    ids.append(int(symbol->exchangeId));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.removeAll(0);
    return ids;
}

bool svrTypeUses(const QJsonObject& entry, const char* key, QLatin1String a, QLatin1String b) {
    const QString type = entry.value(QLatin1String(key)).toString().toUpper();
    return type.contains(a) || type.contains(b);
}

// Margin rates as a view shows them: the engine's percentage when no setting gives any.
QJsonObject svrMarginRates(const QJsonObject& entry) {
    return entry.isEmpty() ? QJsonObject{{"margin_type", "PERCENTAGE"}, {"margin_pct", TradingEngine::kMarginPercent}}
                           : entry;
}

// The margins of one exchange: its type and intraday rates (the engine's percentage when neither
// the user nor the administrator saved any) and, when asked for, every catalogue symbol of it at
// the rates the ledger holds its orders by (`symbolRates`: a symbol's own, user's or
// administrator's, where written, else its exchange's).
QJsonObject svrMarginExchange(int exchangeId, const QJsonObject& entry, bool withSymbols,
                              const std::function<QJsonObject(qint64 symbolId)>& symbolRates) {
    const QJsonObject rates = svrMarginRates(entry);
    const bool amount = svrTypeUses(rates, "margin_type", QLatin1String("AMOUNT"), QLatin1String("BOTH"));
    const bool percent = !amount || svrTypeUses(rates, "margin_type", QLatin1String("PERCENT"), QLatin1String("BOTH"));
    QString name;
    for (const CatalogueExchange& exchange : catalogueExchanges())
        if (exchange.id == exchangeId)
            name = exchange.name;
    QJsonObject out{{"exchange_id", exchangeId},
                    {"exchange_name", name},
                    {"margin_pct", rates.value(QLatin1String("margin_pct")).toDouble()},
                    {"margin_amt_enabled", amount},
                    {"margin_pct_enabled", percent}};
    if (rates.contains(QLatin1String("margin_amt")))
        out.insert(QStringLiteral("margin_amt"), rates.value(QLatin1String("margin_amt")));
    if (!withSymbols)
        return out;
    QJsonArray symbols;
    for (const CatalogueSymbol& symbol : catalogueSymbols()) {
        if (symbol.exchangeId != exchangeId)
            continue;
        const QJsonObject own = svrMarginRates(symbolRates(symbol.id));
        const bool ownAmount = svrTypeUses(own, "margin_type", QLatin1String("AMOUNT"), QLatin1String("BOTH"));
        const bool ownPercent =
            !ownAmount || svrTypeUses(own, "margin_type", QLatin1String("PERCENT"), QLatin1String("BOTH"));
        symbols.append(QJsonObject{{"symbol_id", symbol.id},
                                   {"symbol", symbol.symbol},
                                   {"title", symbol.title},
                                   {"margin_pct", own.value(QLatin1String("margin_pct")).toDouble()},
                                   {"margin_amt", own.value(QLatin1String("margin_amt")).toDouble()},
                                   {"cf_margin_pct", own.value(QLatin1String("cf_margin_pct")).toDouble()},
                                   {"cf_margin_amt", own.value(QLatin1String("cf_margin_amt")).toDouble()},
                                   {"margin_amt_enabled", ownAmount},
                                   {"margin_pct_enabled", ownPercent}});
    }
    out.insert(QStringLiteral("symbols"), symbols);
    return out;
}

} // namespace

void registerSettingsViewsRoutes(SandboxServer& server) {
    // The signed-in user's own settings, or those of a user it reaches named by "profile_id".
    const auto ownSettings = [&server](const char* sectionKey, bool margin) {
        return [&server, sectionKey, margin](const SandboxRequest& request) {
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            UserDirectory* directory = userDirectory(server);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QString profile = request.query.queryItemValue(QStringLiteral("profile_id"));
            const int targetId = profile.isEmpty() ? caller->id : profile.toInt();
            const DirectoryUser* user = directory->byId(targetId);
            if (!user)
                return SandboxReply::error(404, QStringLiteral("User not found."));
            if (!accessReaches(*directory, *caller, targetId))
                return SandboxReply::error(403, QStringLiteral("This user is outside your hierarchy."));
            const int wanted = request.query.queryItemValue(QStringLiteral("exchange_id")).toInt();
            // An administrator has no brokerage or margins of its own: those of its trade
            // settings, as its fills are charged and its orders held.
            const QJsonArray section = isAdministratorRole(user->role) ? (margin ? ledgerAdminMarginSection(server)
                                                                                 : ledgerAdminBrokerageSection(server))
                                                                             .value(QLatin1String("exchanges"))
                                                                             .toArray()
                                                                       : svrSection(*directory, *user, sectionKey);
            QJsonArray exchanges;
            for (int exchangeId : svrExchangeIds(server, *directory, *user, section)) {
                if (wanted > 0 && exchangeId != wanted)
                    continue;
                QJsonObject entry = svrEntry(section, exchangeId);
                // Without margins of its own the user trades at the administrator's, seeded or saved,
                // as an entry of its own that gives no margin rule leaves it to.
                if (margin)
                    entry = isAdministratorRole(user->role)
                                ? (entry.isEmpty() ? ledgerAdminExchangeMargins(server, exchangeId) : entry)
                                : ledgerExchangeMarginRates(server, user->id, exchangeId);
                exchanges.append(margin ? svrMarginExchange(exchangeId, entry, wanted > 0,
                                                            [&server, user](qint64 symbolId) {
                                                                return ledgerMarginRates(server, user->id, symbolId);
                                                            })
                                        : sandboxBrokerageViewExchange(exchangeId, entry, wanted > 0));
            }
            QJsonObject data{{"profile_id", user->id}, {"exchanges", exchanges}};
            if (margin)
                data.insert(QStringLiteral("account_leverage"), 1);
            return SandboxReply::ok(data);
        };
    };
    // One client's broker fees: its period fee split over the NSE symbols it traded and MCX.
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/reports/broker-fees"), [&server](const SandboxRequest& request) {
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            UserDirectory* directory = userDirectory(server);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const DirectoryUser* broker =
                directory->byId(request.query.queryItemValue(QStringLiteral("broker_profile_id")).toInt());
            const int clientId = request.query.queryItemValue(QStringLiteral("client_profile_id")).toInt();
            if (!broker || broker->role != u"BROKER")
                return SandboxReply::error(404, QStringLiteral("Broker not found."));
            if (!sandboxBrokerShownTo(*directory, *caller, *broker))
                return SandboxReply::error(403, QStringLiteral("This broker is outside your hierarchy."));
            const int period = request.query.queryItemValue(QStringLiteral("settlement_period_id")).toInt();
            // The broker's clients are those it reaches, which no move to another master changes
            // (a settled period's those its run found).
            const LedgerSettledPeriod* settled = svrSettledPeriod(server, period);
            const DirectoryUser* client = nullptr;
            for (const DirectoryUser* candidate : svrBrokerClients(*directory, *broker, settled))
                if (candidate->id == clientId)
                    client = candidate;
            if (!client)
                return SandboxReply::error(404, QStringLiteral("This client was not introduced by the broker."));
            // The rate is the broker's share of the brokerage; the type is the kind of rate the
            // line's fills are charged by under the client's brokerage settings (an NSE symbol's
            // own rate first, as the fee is reckoned), a settled period's as its run found them.
            const QJsonObject brokerage = settled && settled->brokerage.contains(client->id)
                                              ? settled->brokerage.value(client->id)
                                              : ledgerBrokerageSection(*client, directory->byId(client->parentId));
            const auto typeOf = [&brokerage](const BrokerFeeLine& line) {
                const CatalogueSymbol* symbol = line.symbol.isEmpty() ? nullptr : catalogueSymbolByName(line.symbol);
                for (const CatalogueExchange& listed : catalogueExchanges())
                    if (listed.name.compare(line.exchange, Qt::CaseInsensitive) == 0)
                        if (const std::optional<QJsonObject> charged =
                                ledgerBrokerageRate(brokerage, listed.id, symbol ? symbol->id : 0)) {
                            const LedgerBrokerageKinds kinds =
                                ledgerBrokerageKinds(charged->value(QLatin1String("brokerage_type")).toString());
                            return kinds.perLot && !kinds.perCrore ? QStringLiteral("PER_LOT")
                                                                   : QStringLiteral("TURNOVER_WISE");
                        }
                return QStringLiteral("TURNOVER_WISE");
            };
            const QString rate = QString::number(svrBrokerSharePct(*broker, settled));
            QJsonArray symbolRows;
            QJsonArray exchangeRows;
            for (const BrokerFeeLine& line : sandboxBrokerFeeLines(server, *broker, client->id, period)) {
                const QJsonObject row{{line.symbol.isEmpty() ? "exchange" : "symbol",
                                       line.symbol.isEmpty() ? line.exchange : line.symbol},
                                      {"turnover", moneyText(line.turnover)},
                                      {"introducer_fee", ledgerMoney(line.fee)},
                                      {"introducer_fee_rate", rate},
                                      {"brokerage_type", typeOf(line)}};
                (line.symbol.isEmpty() ? exchangeRows : symbolRows).append(row);
            }
            QJsonArray sections;
            if (!symbolRows.isEmpty())
                sections.append(QJsonObject{{"title", "NSE"}, {"is_symbol_based", true}, {"rows", symbolRows}});
            for (const QJsonValue& row : std::as_const(exchangeRows))
                sections.append(QJsonObject{{"title", row[QLatin1String("exchange")]}, {"rows", QJsonArray{row}}});
            // Named as the broker's client list names it.
            QString name = QString(client->firstName + u' ' + client->lastName).trimmed();
            if (name.isEmpty())
                name = client->displayName.isEmpty() ? client->userName : client->displayName;
            return SandboxReply::ok(QJsonObject{
                {"client_detail",
                 QJsonObject{{"broker_profile_id", broker->id}, {"client_name", name}, {"sections", sections}}}});
        });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/brokerage-settings"),
                    ownSettings("brokerage_settings", false));
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/margin-settings"),
                    ownSettings("trade_settings", true));

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/brokers/{id}/clients"),
        [&server](const SandboxRequest& request) {
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            UserDirectory* directory = userDirectory(server);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const DirectoryUser* broker = directory->byId(request.params.value(QStringLiteral("id")).toInt());
            if (!broker || broker->role != u"BROKER")
                return SandboxReply::error(404, QStringLiteral("Broker not found."));
            if (!sandboxBrokerShownTo(*directory, *caller, *broker))
                return SandboxReply::error(403, QStringLiteral("This broker is outside your hierarchy."));
            const auto [page, size] = request.pageAsked(50);
            const int period = request.query.queryItemValue(QStringLiteral("settlement_period_id")).toInt();
            // Of the broker's clients in the period, those the caller reaches in the period's tree
            // (a settled period's as its run found it): a broker may introduce clients of another
            // administrator's tree.
            const LedgerSettledPeriod* settled = svrSettledPeriod(server, period);
            const LedgerTree tree(*directory, settled ? &settled->sharing : nullptr,
                                  settled ? &settled->brokers : nullptr);
            QList<const DirectoryUser*> clients;
            for (const DirectoryUser* client : svrBrokerClients(*directory, *broker, settled))
                if (accessReachedIn(tree, *caller, client->id))
                    clients.append(client);
            DecimalAmount total;
            for (const DirectoryUser* client : clients)
                total += ledgerAmount(sandboxBrokerClientFee(server, *broker, client->id, period));
            QJsonArray records;
            for (qsizetype i = qsizetype(page - 1) * size; i < clients.size() && i < qsizetype(page) * size; ++i) {
                const DirectoryUser& client = *clients.at(i);
                QString name = QString(client.firstName + u' ' + client.lastName).trimmed();
                if (name.isEmpty())
                    name = client.displayName.isEmpty() ? client.userName : client.displayName;
                records.append(
                    QJsonObject{{"client_profile_id", client.id},
                                {"client_name", name},
                                {"first_name", client.firstName},
                                {"last_name", client.lastName},
                                {"username", client.userName},
                                {"introducer_fee", sandboxBrokerClientFee(server, *broker, client.id, period)}});
            }
            return SandboxReply::ok(QJsonObject{{"records", records},
                                                {"broker_profile_id", broker->id},
                                                {"pageNumber", page},
                                                {"pageSize", size},
                                                {"totalRecordCount", clients.size()},
                                                {"hasNextPage", sandboxHasNextPage(clients.size(), page, size)},
                                                {"introducer_fee_total", ledgerMoney(total)}});
        });
}

} // namespace brakenvale::sandbox
