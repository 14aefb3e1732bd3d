/*
 * Answers the trade settings routes for exchanges and symbols from seeded records with the written
 * fields laid over them. Reads rebuild the seed from the catalogue; writes store just the changed
 * fields, by exchange or symbol id, in the TradeSettingsDesk that hangs on the server as a child
 * object. The tradeSettings functions read through the same desk, so callers outside the routes
 * see a write at once. The desk also holds the failures, delays and generated symbols that the
 * test route arms.
 */
#include "sandbox/trade_settings_routes.h"

#include "sandbox/activity_log_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace brakenvale::sandbox {

namespace {

// The constructor sets this as the object name and tradeSettingsDesk searches for it, so the two
// must agree.
constexpr char kTradeSettingsDeskName[] = "trade_settings_desk";

// One exchange's terms: brokerage type and amounts (0: none), margins, leverage.
struct ExchangeTerms {
    // Must not be null: putTradeTerms reads its first character to decide whether the record gets
    // a brokerage type at all.
    const char* brokerageType;
    int turnover;
    int lot;
    const char* marginType;
    int marginPct;
    int marginAmt;
    const char* leverage;
};

// Matches the name exactly and by case: "NSE" gets a turnover of 100 and a 10 percent margin,
// while "nse" would fall through to the terms at the end, 50 and 20 percent. The copy returned
// still points at string literals, which live as long as the program.
ExchangeTerms exchangeTermsOf(const CatalogueExchange& exchange) {
    static const std::pair<const char*, ExchangeTerms> kTerms[] = {
        {"NSE", {"TURNOVER", 100, 0, "PERCENTAGE", 10, 0, "01:10"}},
        {"MCX", {"LOT", 0, 20, "AMOUNT", 0, 5000, "01:20"}},
        {"COMEX", {"BOTH", 150, 25, "BOTH", 12, 4000, "01:50"}},
        {"BINARY", {"", 0, 0, "PERCENTAGE", 100, 0, "01:01"}},
        {"CE/PE", {"TURNOVER_WISE", 120, 0, "PERCENTAGE", 15, 0, "01:05"}},
        {"OTHERS", {"LOT_WISE", 0, 15, "AMOUNT", 0, 2500, "01:10"}},
        {"CRYPTO", {"BOTH_WISE", 200, 30, "BOTH", 20, 1000, "01:02"}},
        {"GIFTNIFTY", {"TURNOVER", 90, 0, "PERCENTAGE", 8, 0, "01:25"}},
        {"USSTOCKS", {"LOT", 0, 10, "PERCENTAGE", 25, 0, "01:04"}},
        {"FOREX", {"BOTH", 80, 12, "AMOUNT", 0, 1500, "01:100"}},
    };
    for (const auto& [name, terms] : kTerms)
        if (exchange.name == QLatin1String(name))
            return terms;
    return {"TURNOVER", 50, 0, "PERCENTAGE", 20, 0, "01:01"}; // the equity exchanges
}

// Only positive amounts are written: the reader takes a zero for none.
void putTradeTerms(QJsonObject& record, const ExchangeTerms& terms, int extra) {
    if (*terms.brokerageType)
        record.insert(QStringLiteral("brokerage_type"), QLatin1String(terms.brokerageType));
    // `extra` is added inside the test, so it varies an amount that exists but never creates one.
    // For NSE with an extra of 3 the turnover becomes 103 and no lot brokerage appears.
    if (terms.turnover > 0)
        record.insert(QStringLiteral("brokerage_turnover"), terms.turnover + extra);
    if (terms.lot > 0)
        record.insert(QStringLiteral("brokerage_lot"), terms.lot + extra);
    record.insert(QStringLiteral("margin_type"), QLatin1String(terms.marginType));
    if (terms.marginPct > 0) {
        record.insert(QStringLiteral("margin_pct"), terms.marginPct);
        // The cf_ margins are seeded at twice the plain ones: NSE has 10 and 20, MCX the amounts
        // 5000 and 10000. The doubling happens here and nowhere else, so a later write of
        // margin_pct alone leaves cf_margin_pct as it was.
        record.insert(QStringLiteral("cf_margin_pct"), terms.marginPct * 2);
    }
    if (terms.marginAmt > 0) {
        record.insert(QStringLiteral("margin_amt"), terms.marginAmt);
        record.insert(QStringLiteral("cf_margin_amt"), terms.marginAmt * 2);
    }
}

// The exchange's seed, without anything written. Readers go through appliedExchangeRecord to get
// the changes too; the write routes lay them on by hand to show the state before an edit.
QJsonObject exchangeTradeRecord(const CatalogueExchange& exchange) {
    const ExchangeTerms terms = exchangeTermsOf(exchange);
    QJsonObject record{{"id", exchange.id},
                       {"exchange_id", exchange.id},
                       {"exchange_name", exchange.name},
                       {"market_kind", exchange.marketKind},
                       {"leverage", QLatin1String(terms.leverage)},
                       {"trade_seconds", 30},
                       {"cf_executed_at", "10:00:00"},
                       {"updated_at", "2026-01-05T08:30:00Z"},
                       {"updated_by", QJsonObject{{"username", "superadmin"}}}};
    putTradeTerms(record, terms, 0);
    // The interest keys are seeded for equity exchanges alone. Elsewhere
    // tradeSettingsSymbolInterest finds nothing to return until someone writes them.
    if (exchange.marketKind == u"EQUITY") {
        record.insert(QStringLiteral("intra_day_brokerage_turnover"), 30);
        record.insert(QStringLiteral("cf_brokerage_turnover"), 60);
        record.insert(QStringLiteral("interest_pct_per_annum"), 12);
        record.insert(QStringLiteral("interest_start_day"), 3);
    }
    return record;
}

// `n` is the symbol's position counted from 1, and n % 5 spreads the brokerage so that neighbours
// differ: on NSE the first five symbols get 101, 102, 103, 104 and 100. Here updated_by is a plain
// text, whereas tradeStamped writes an object, so the field changes its form once the symbol has
// been written.
QJsonObject symbolTradeRecord(const CatalogueExchange& exchange, qint64 symbolId, const QString& symbol, int n) {
    QJsonObject record{{"id", symbolId},
                       {"symbol_id", symbolId},
                       {"exchange_id", exchange.id},
                       {"exchange_name", exchange.name},
                       {"symbol", symbol},
                       {"market_kind", exchange.marketKind},
                       {"leverage", QLatin1String(exchangeTermsOf(exchange).leverage)},
                       {"updated_at", "2026-01-05T08:30:00Z"},
                       {"updated_by", "superadmin"}};
    putTradeTerms(record, exchangeTermsOf(exchange), n % 5);
    return record;
}

// A write's fields with when and by whom they were written ("UPDATED ON", "UPDATED BY").
QJsonObject tradeStamped(QJsonObject fields, const SandboxRequest& request) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    // Inserted after the client's own fields, so an updated_at or updated_by sent in the body is
    // replaced by the server's.
    fields.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    fields.insert(QStringLiteral("updated_by"),
                  QJsonObject{{"username", caller ? caller->userName : QStringLiteral("superadmin")}});
    return fields;
}

// Writes the changed fields over a record (a null clears the field).
QJsonObject tradeWithChanges(QJsonObject record, const QJsonObject& changes) {
    // A null is stored as a null value and the key stays. That matters because the function also
    // merges one write into the earlier ones: the kept null goes on hiding the seeded value at the
    // next read, where a removed key would let the seed show again.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// A symbol's seeded margins follow its exchange's as they apply, so that a write of the exchange
// reaches every symbol without margins of its own.
constexpr const char* kTradeMarginKeys[] = {"margin_type", "margin_pct", "margin_amt", "cf_margin_pct",
                                            "cf_margin_amt"};

// The interest of a carry, an exchange's unless written for the symbol.
constexpr const char* kTradeInterestKeys[] = {"interest_pct_per_annum", "interest_start_day"};

// Works without a desk, and for an exchange nobody has written to: the changes are then an empty
// object and the seed comes back as it is.
QJsonObject appliedExchangeRecord(const CatalogueExchange& exchange, const TradeSettingsDesk* desk) {
    return tradeWithChanges(exchangeTradeRecord(exchange),
                            desk ? desk->exchangeChanges.value(exchange.id) : QJsonObject());
}

// Makes the margin keys of `record` mirror those of `exchange`: what the exchange has is copied,
// nulls included, and what it lacks is removed. Other fields are left alone. Anything a symbol has
// of its own must be laid on afterwards, or this would overwrite it.
void putExchangeMargins(QJsonObject& record, const QJsonObject& exchange) {
    for (const char* key : kTradeMarginKeys) {
        if (exchange.contains(QLatin1String(key)))
            record.insert(QLatin1String(key), exchange.value(QLatin1String(key)));
        else
            record.remove(QLatin1String(key));
    }
}

// The symbol settings of one exchange, in the server's order, with what was written.
QList<QJsonObject> symbolTradeRecords(const CatalogueExchange& exchange, const TradeSettingsDesk* desk) {
    QList<QJsonObject> out;
    // Advances for symbols of this exchange alone, so a symbol's brokerage depends on its place
    // within the exchange. The search runs later, in the route, and so does not shift it.
    int n = 0;
    for (const CatalogueSymbol& s : catalogueSymbols())
        if (s.exchangeId == exchange.id)
            out.append(symbolTradeRecord(exchange, s.id, s.symbol, ++n));
    // An exchange without symbols in the catalogue gets made-up ones. The armed symbol count
    // applies in this branch only; an exchange with real symbols ignores it.
    if (out.isEmpty()) {
        int count = exchange.name == u"CE/PE" ? 2000 : 300;
        if (desk && desk->generatedSymbolCount > 0)
            count = desk->generatedSymbolCount;
        // Shared ids give different generated exchanges the same symbol ids, counted from
        // 90,000,001. Otherwise exchange 7 starts at 70,001, which keeps exchanges apart up to
        // 10,000 symbols. Since changes are stored by symbol id, a write to a shared id shows up
        // under every exchange that generates it.
        const bool shared = desk && desk->sharedSymbolIds;
        QString code = exchange.name;
        // The slash is dropped from the code, so the first symbol of CE/PE is CEPE0001.
        code.remove(u'/');
        for (int i = 1; i <= count; ++i)
            out.append(symbolTradeRecord(exchange, (shared ? 9000 : exchange.id) * 10000 + i,
                                         code + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), i));
    }
    // The order decides who wins: seed, then the exchange's margins with its writes, then the
    // symbol's own writes. With 15 written to the exchange and 12 to one symbol as margin_pct,
    // that symbol shows 12 and the others 15.
    const QJsonObject applied = appliedExchangeRecord(exchange, desk);
    for (QJsonObject& record : out)
        putExchangeMargins(record, applied);
    if (desk && !desk->symbolChanges.isEmpty())
        for (QJsonObject& record : out) {
            const auto changes = desk->symbolChanges.constFind(record.value(QLatin1String("symbol_id")).toInteger());
            if (changes != desk->symbolChanges.cend())
                record = tradeWithChanges(record, *changes);
        }
    return out;
}

// The ids of a bulk body's list; none when it is no list of whole numbers.
std::optional<QList<qint64>> tradeBulkIds(const QJsonObject& body, const char* key) {
    const QJsonValue value = body.value(QLatin1String(key));
    // A missing key ends here as well. An empty list is not refused but returned empty, so the
    // callers test for that themselves.
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> out;
    for (const QJsonValue& id : value.toArray()) {
        // toInteger gives 0 for a number with a fraction, so 2.5 is compared with 0 and the whole
        // list is refused. A text such as "12" is refused too, since it is no JSON number.
        if (!id.isDouble() || id.toDouble() != double(id.toInteger()))
            return std::nullopt;
        out.append(id.toInteger());
    }
    return out;
}

// Works on its own copy of the body. Without the removal the id list would be stored as a setting
// and come back in the records.
QJsonObject tradeBulkFields(QJsonObject body, const char* idsKey) {
    body.remove(QLatin1String(idsKey));
    return body;
}

QJsonArray tradeIdTexts(const QList<qint64>& ids) {
    QJsonArray out;
    for (qint64 id : ids)
        out.append(QString::number(id));
    return out;
}

// Returns a pointer into the caller's list, so the list must be a named variable that outlives its
// use; a temporary would leave the pointer dangling. Ids are compared as texts, hence "07" does
// not find exchange 7.
const CatalogueExchange* tradeExchangeById(const QList<CatalogueExchange>& exchanges, const QString& id) {
    for (const CatalogueExchange& e : exchanges)
        if (QString::number(e.id) == id && !e.deleted)
            return &e;
    return nullptr;
}

QList<CatalogueExchange> tradeExchangesOf(const SandboxServer& server) {
    QList<CatalogueExchange> out;
    for (const CatalogueExchange& e : catalogueListedExchanges(server))
        if (!e.deleted)
            out.append(e);
    return out;
}

// Sets the armed delay over whatever the reply had. The 401, 404 and 422 answers and the armed
// failure of a symbol update do not pass through here and carry no armed delay.
SandboxReply tradeReplyLate(SandboxReply reply, const QPointer<TradeSettingsDesk>& desk) {
    if (desk)
        reply.delayMs = desk->delayMs;
    return reply;
}

// Endless pages: `page` full pages of new symbols that always say another follows.
QJsonObject endlessSymbolPage(const CatalogueExchange& exchange, int page) {
    QJsonArray records;
    for (int i = 1; i <= 100; ++i) {
        // Pages never overlap: page 1 has the ids 50,000,101 to 50,000,200 and page 2 goes on at
        // 50,000,201. The records are bare seeds, so written changes do not appear in them.
        const qint64 id = 50'000'000 + qint64(page) * 100 + i;
        records.append(symbolTradeRecord(exchange, id, QStringLiteral("ENDLESS%1").arg(id), i));
    }
    // The total grows with the page asked for, 201 on page 1 and 301 on page 2, so a client that
    // counts records finds no end either.
    return QJsonObject{{"records", records},
                       {"pageNumber", page},
                       {"pageSize", 100},
                       {"totalRecordCount", (page + 1) * 100 + 1},
                       {"hasNextPage", true}};
}

} // namespace

// The parent owns the desk and deletes it. Callers find it by this object name and keep no global
// pointer.
TradeSettingsDesk::TradeSettingsDesk(QObject* parent) : QObject(parent) {
    setObjectName(QLatin1String(kTradeSettingsDeskName));
}

// Null until registerTradeSettingsRoutes has run on this server; the functions below then answer
// from the seeds.
TradeSettingsDesk* tradeSettingsDesk(SandboxServer& server) {
    return server.findChild<TradeSettingsDesk*>(QLatin1String(kTradeSettingsDeskName));
}

// An unknown or deleted exchange gives an empty object.
QJsonObject tradeSettingsExchangeRecord(SandboxServer& server, qint64 exchangeId) {
    for (const CatalogueExchange& e : tradeExchangesOf(server))
        if (e.id == exchangeId)
            return appliedExchangeRecord(e, tradeSettingsDesk(server));
    return {};
}

QJsonObject tradeSettingsSymbolMargins(SandboxServer& server, qint64 symbolId) {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    if (!symbol)
        return {};
    QJsonObject margins;
    // Starts from the exchange's margins as written and then replaces key by key what the symbol
    // has itself. A symbol with a margin_pct of 12 on untouched NSE gets 12, but keeps the
    // exchange's cf_margin_pct of 20. A null written for the symbol counts as its own and replaces
    // the exchange's value.
    putExchangeMargins(margins, tradeSettingsExchangeRecord(server, symbol->exchangeId));
    if (const TradeSettingsDesk* desk = tradeSettingsDesk(server)) {
        const QJsonObject own = desk->symbolChanges.value(symbol->id);
        for (const char* key : kTradeMarginKeys)
            if (own.contains(QLatin1String(key)))
                margins.insert(QLatin1String(key), own.value(QLatin1String(key)));
    }
    return margins;
}

QJsonObject tradeSettingsSymbolInterest(SandboxServer& server, qint64 symbolId) {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    if (!symbol)
        return {};
    const QJsonObject exchange = tradeSettingsExchangeRecord(server, symbol->exchangeId);
    const TradeSettingsDesk* desk = tradeSettingsDesk(server);
    const QJsonObject own = desk ? desk->symbolChanges.value(symbol->id) : QJsonObject();
    QJsonObject interest;
    for (const char* key : kTradeInterestKeys) {
        // The symbol's key wins by being present, even when it is null. Such a null does not fall
        // back to the exchange: the test below leaves the key out, so the symbol has no such
        // interest term.
        const QJsonValue value =
            own.contains(QLatin1String(key)) ? own.value(QLatin1String(key)) : exchange.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            interest.insert(QLatin1String(key), value);
    }
    return interest;
}

// The same records the symbols route lists, before its search and paging and without its armed
// failures.
QList<QJsonObject> tradeSettingsSymbolRecords(SandboxServer& server, qint64 exchangeId) {
    for (const CatalogueExchange& e : tradeExchangesOf(server))
        if (e.id == exchangeId)
            return symbolTradeRecords(e, tradeSettingsDesk(server));
    return {};
}

void registerTradeSettingsRoutes(SandboxServer& server) {
    // A second registration takes over the desk already there, so written settings survive it and
    // the lookup by name has one desk to find.
    TradeSettingsDesk* existing = tradeSettingsDesk(server);
    // The handlers outlive this function and hold the desk through a QPointer, which turns null if
    // the desk is deleted; that is why they test it before use.
    QPointer<TradeSettingsDesk> desk(existing ? existing : new TradeSettingsDesk(&server));
    SandboxServer* owner = &server;

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-settings/exchanges"),
                    [owner, desk](const SandboxRequest& request) {
                        if (!SandboxAccounts::fromRequest(request))
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
                        QList<QJsonObject> all;
                        // The search is applied before cataloguePage, so paging works on the
                        // matches and not on the full list.
                        for (const CatalogueExchange& e : tradeExchangesOf(*owner))
                            if (search.isEmpty() || e.name.contains(search, Qt::CaseInsensitive))
                                all.append(appliedExchangeRecord(e, desk));
                        return tradeReplyLate(SandboxReply::ok(cataloguePage(request, all)), desk);
                    });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-settings/exchanges/{id}/symbols"),
        [owner, desk](const SandboxRequest& request) {
            if (!SandboxAccounts::fromRequest(request))
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            // Kept in a variable because `exchange` points into it until the reply is built.
            const QList<CatalogueExchange> exchanges = tradeExchangesOf(*owner);
            const CatalogueExchange* exchange =
                tradeExchangeById(exchanges, request.params.value(QStringLiteral("id")));
            if (!exchange)
                return SandboxReply::error(404, QStringLiteral("Exchange not found."));
            // A missing or unreadable page number converts to 0 and is raised to 1. Pages
            // therefore start at 1, and a failSymbolPage of 0 matches none.
            const int page = std::max(1, request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
            // Tested before the endless pages, so both can be armed together: a client can read
            // endless pages and still fail on, say, the third.
            if (desk && desk->failSymbolPage == page)
                return tradeReplyLate(
                    SandboxReply::error(desk->failStatus, QStringLiteral("Symbol page %1 is unavailable.").arg(page)),
                    desk);
            if (desk && desk->endlessSymbolPages)
                return tradeReplyLate(SandboxReply::ok(endlessSymbolPage(*exchange, page)), desk);
            const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
            QList<QJsonObject> all;
            for (const QJsonObject& record : symbolTradeRecords(*exchange, desk))
                if (search.isEmpty() ||
                    record.value(QLatin1String("symbol")).toString().contains(search, Qt::CaseInsensitive))
                    all.append(record);
            return tradeReplyLate(SandboxReply::ok(cataloguePage(request, all)), desk);
        });

    server.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/trade-settings/exchanges/bulk"),
        [owner, desk](const SandboxRequest& request) {
            if (!SandboxAccounts::fromRequest(request))
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QJsonObject body = request.json();
            const std::optional<QList<qint64>> ids = tradeBulkIds(body, "exchange_ids");
            if (!ids || ids->isEmpty())
                return SandboxReply::error(422, QStringLiteral("exchange_ids must be a list of exchange ids."));
            const QList<CatalogueExchange> exchanges = tradeExchangesOf(*owner);
            // Every id is checked before the first write, so one unknown exchange refuses the
            // whole request and leaves the others unchanged.
            for (qint64 id : *ids)
                if (!tradeExchangeById(exchanges, QString::number(id)))
                    return SandboxReply::error(404, QStringLiteral("Exchange %1 not found.").arg(id));
            if (desk) {
                desk->exchangeBulkRequests.append(*ids);
                // Stamped once for the whole request, so all its exchanges carry the same time and
                // user.
                const QJsonObject fields = tradeStamped(tradeBulkFields(body, "exchange_ids"), request);
                for (qint64 id : *ids) {
                    const CatalogueExchange* e = tradeExchangeById(exchanges, QString::number(id));
                    // Passes on the record as it stood before this write, so it must run before
                    // the changes are merged below. The exchange pointer cannot be null here, as
                    // the loop above found every id.
                    recordBackOfficeEdit(*owner, QStringLiteral("trade_setting"), {}, e->name,
                                         tradeWithChanges(exchangeTradeRecord(*e), desk->exchangeChanges.value(id)),
                                         request);
                    desk->exchangeChanges[id] = tradeWithChanges(desk->exchangeChanges.value(id), fields);
                }
            }
            // The count is that of the ids as sent, so a repeated id counts twice.
            return tradeReplyLate(
                SandboxReply::ok(
                    QJsonObject{{"updated_count", ids->size()}, {"updated_exchange_ids", tradeIdTexts(*ids)}},
                    QStringLiteral("Trade settings updated for %1 exchanges.").arg(ids->size())),
                desk);
        });

    server.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/trade-settings/symbols/bulk"),
        [desk](const SandboxRequest& request) {
            if (!SandboxAccounts::fromRequest(request))
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QJsonObject body = request.json();
            const std::optional<QList<qint64>> ids = tradeBulkIds(body, "symbol_ids");
            if (!ids || ids->isEmpty())
                return SandboxReply::error(422, QStringLiteral("symbol_ids must be a list of symbol ids."));
            // Noted before the size limit and the armed failure, so requests refused by either
            // still count as sent. A body without a usable id list has already been turned away
            // and does not.
            if (desk)
                desk->symbolBulkRequests.append(*ids);
            // Exactly 100 ids pass; 101 are refused and nothing is written.
            if (ids->size() > 100)
                return SandboxReply::error(422, QStringLiteral("At most 100 symbols can be updated at once."));
            // Counts requests from 1. With 2 armed, the first request is stored, the second gets a
            // 500 and changes nothing, and the third goes through, so a client is left with a
            // partly applied update. At least one request is noted by now, so 0 never matches.
            if (desk && desk->failSymbolChunk == desk->symbolBulkRequests.size())
                return SandboxReply::error(500, QStringLiteral("Symbol update %1 failed.").arg(desk->failSymbolChunk));
            if (desk) {
                const QJsonObject fields = tradeStamped(tradeBulkFields(body, "symbol_ids"), request);
                // Merged into the symbol's earlier writes: a margin written before stays when this
                // request carries only a leverage.
                for (qint64 id : *ids)
                    desk->symbolChanges[id] = tradeWithChanges(desk->symbolChanges.value(id), fields);
            }
            return tradeReplyLate(
                SandboxReply::ok(
                    QJsonObject{{"updated_count", ids->size()}, {"updated_symbol_ids", tradeIdTexts(*ids)}},
                    QStringLiteral("Trade settings updated for %1 symbols.").arg(ids->size())),
                desk);
        });

    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/trade-settings/symbols/{id}"),
                    [owner, desk](const SandboxRequest& request) {
                        if (!SandboxAccounts::fromRequest(request))
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        bool numeric = false;
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong(&numeric);
                        // Texts, numbers too large for 64 bits, zero and negatives all end in the
                        // 404.
                        if (!numeric || id <= 0)
                            return SandboxReply::error(404, QStringLiteral("Symbol not found."));
                        // Runs before the merge below to pass on the earlier state. For a symbol
                        // that is just the fields written so far, empty at the first write, and
                        // not the full record as for an exchange.
                        recordBackOfficeEdit(*owner, QStringLiteral("trade_setting"), {}, QString::number(id),
                                             desk ? desk->symbolChanges.value(id) : QJsonObject(), request);
                        if (desk)
                            desk->symbolChanges[id] =
                                tradeWithChanges(desk->symbolChanges.value(id), tradeStamped(request.json(), request));
                        return tradeReplyLate(SandboxReply::ok(QJsonObject{}, QStringLiteral("Trade settings saved.")),
                                              desk);
                    });

    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/trade-settings/exchanges/{id}"),
                    [owner, desk](const SandboxRequest& request) {
                        if (!SandboxAccounts::fromRequest(request))
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QList<CatalogueExchange> exchanges = tradeExchangesOf(*owner);
                        const CatalogueExchange* exchange =
                            tradeExchangeById(exchanges, request.params.value(QStringLiteral("id")));
                        if (!exchange)
                            return SandboxReply::error(404, QStringLiteral("Exchange not found."));
                        // The seed with all earlier writes, taken before the new fields are merged
                        // in; after the merge the previous values would be lost.
                        recordBackOfficeEdit(
                            *owner, QStringLiteral("trade_setting"), {}, exchange->name,
                            tradeWithChanges(exchangeTradeRecord(*exchange),
                                             desk ? desk->exchangeChanges.value(exchange->id) : QJsonObject()),
                            request);
                        // A field missing from the body keeps its earlier written value. Symbols
                        // without margins of their own follow the new ones at their next read,
                        // since their records are rebuilt then.
                        if (desk)
                            desk->exchangeChanges[exchange->id] = tradeWithChanges(
                                desk->exchangeChanges.value(exchange->id), tradeStamped(request.json(), request));
                        return tradeReplyLate(SandboxReply::ok(QJsonObject{}, QStringLiteral("Trade settings saved.")),
                                              desk);
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/trade-settings"),
                    [desk](const SandboxRequest& request) {
                        if (!desk)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        // Each setting missing from the body goes back to its default, so an empty
                        // body disarms everything. Written exchange and symbol settings are not
                        // touched.
                        desk->endlessSymbolPages = body.value(QLatin1String("endless_symbol_pages")).toBool(false);
                        desk->failSymbolPage = body.value(QLatin1String("fail_symbol_page")).toInt(0);
                        desk->failStatus = body.value(QLatin1String("fail_status")).toInt(503);
                        // A negative delay becomes 0, and so does a negative symbol count below,
                        // where 0 leaves the usual number of symbols in force.
                        desk->delayMs = std::max(0, body.value(QLatin1String("delay_ms")).toInt(0));
                        desk->failSymbolChunk = body.value(QLatin1String("fail_symbol_chunk")).toInt(0);
                        desk->generatedSymbolCount = std::max(0, body.value(QLatin1String("symbol_count")).toInt(0));
                        desk->sharedSymbolIds = body.value(QLatin1String("shared_symbol_ids")).toBool(false);
                        // Emptied on arming so that fail_symbol_chunk counts from the next request
                        // and not from those of an earlier test.
                        desk->symbolBulkRequests.clear();
                        desk->exchangeBulkRequests.clear();
                        return SandboxReply::ok(QJsonObject{{"armed", true}});
                    });
}

} // namespace brakenvale::sandbox
