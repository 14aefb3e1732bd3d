/*
 * Answers the order ticket's reads and decides for whom a signed-in account may act. Each route
 * takes the profile from the query or the caller, asks the access policy about it, and reads the
 * engine's wallet for it only after that. The symbol route then layers one JSON record from the
 * catalogue, the ledger's rules and the saved edits, where a later insert replaces an earlier one.
 * The caller functions keep no state: they build an OrderCaller from the request, and the two
 * checks on it answer different questions, whether it may trade for a profile and whether it may
 * see it.
 */
#include "sandbox/order_entry_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QJsonObject>
#include <QUrlQuery>

#include <variant>

namespace brakenvale::sandbox {

namespace {

// The profile a wallet read is for: "profile_id" of the query when given, else the caller's own.
int orderEntryQueryProfile(const SandboxRequest& request, const OrderCaller& caller) {
    // A missing, non-numeric, zero or negative "profile_id" falls back instead of failing: for a
    // caller whose own profile is 12, "abc" and "0" both read profile 12, while "40" reads 40 if
    // the access policy then allows it.
    bool ok = false;
    const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
    return ok && asked > 0 ? asked : caller.ownProfile;
}

// The wallet a wallet read asks for (see orderEntryQueryProfile), or the 403 of a profile outside
// the caller's tree.
std::variant<EngineWallet, SandboxReply> orderEntryWallet(SandboxServer& server, const SandboxRequest& request) {
    const OrderCaller caller = orderCallerOf(request, server);
    const int profile = orderEntryQueryProfile(request, caller);
    // Refused before the engine is asked, so no wallet figure is read for a profile the caller may
    // not see.
    if (const std::optional<QString> refusal = accessReadRefusal(server, request, profile))
        return SandboxReply::error(403, *refusal);
    TradingEngine* engine = TradingEngine::of(server);
    // With no engine the reply still has its usual shape: a wallet that carries the profile id and
    // otherwise its default values.
    return engine ? engine->wallet(profile) : EngineWallet{profile};
}

QJsonObject orderEntryMarginSummary(const EngineWallet& wallet) {
    // "free_margin" and "available_margin" are the same figure under two keys, so a change to one
    // has to be made to both.
    return QJsonObject{{QStringLiteral("profile_id"), wallet.profileId},
                       {QStringLiteral("free_margin"), wallet.freeMargin()},
                       {QStringLiteral("available_margin"), wallet.freeMargin()},
                       {QStringLiteral("used_margin"), wallet.usedMargin},
                       {QStringLiteral("credit_balance"), wallet.bookedCredit()},
                       {QStringLiteral("equity"), wallet.equity()},
                       {QStringLiteral("leverage"), wallet.leverage}};
}

} // namespace

// Fills in the account alone and leaves `reaches` empty. A request without an account keeps the
// struct's defaults: not signed in, own profile 1.
OrderCaller orderCallerOf(const SandboxRequest& request) {
    OrderCaller caller;
    if (const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request)) {
        caller.signedIn = true;
        caller.accountId = account->id;
        caller.role = account->role;
        caller.ownProfile = account->id;
    }
    return caller;
}

OrderCaller orderCallerOf(const SandboxRequest& request, SandboxServer& server) {
    OrderCaller caller = orderCallerOf(request);
    // A client needs no reach function, as both checks below turn it down by its role for any
    // profile but its own.
    if (!caller.signedIn || caller.role == u"CLIENT")
        return caller;
    const UserDirectory* known = userDirectory(server);
    const UserDirectory* directory = known ? known : &UserDirectory::standard();
    if (const std::optional<SandboxAccount> account = SandboxAccounts::byId(caller.accountId);
        account && !accessReachesAll(*account))
        caller.reaches = [directory, who = *account](int profileId) {
            return accessReaches(*directory, who, profileId);
        };
    return caller;
}

std::optional<QString> orderProfileRefusal(const OrderCaller& caller, int profileId) {
    // Comes before the own-profile test: a caller that is not signed in has own profile 1 by
    // default and would otherwise pass for profile 1.
    if (!caller.signedIn)
        return QStringLiteral("Unauthorized");
    // Accepted before any role is looked at, since a master trading for itself would fail the
    // client test below.
    if (profileId == caller.ownProfile)
        return std::nullopt;
    if (caller.reaches && !caller.reaches(profileId))
        return QStringLiteral("You are not allowed to trade for this client.");
    const std::optional<SandboxAccount> target = SandboxAccounts::byId(profileId);
    // Reach alone is not enough to trade: the target must exist and be a client. A master asking
    // for another master in its own tree is refused here, though orderCallerReaches answers true
    // for the same pair.
    if (caller.role != u"CLIENT" && target && target->role == u"CLIENT")
        return std::nullopt;
    return QStringLiteral("You are not allowed to trade for this client.");
}

// Looks at neither the target's role nor whether it has an account, unlike orderProfileRefusal, so
// it suits visibility and not permission to trade.
bool orderCallerReaches(const OrderCaller& caller, int profileId) {
    if (!caller.signedIn)
        return false;
    if (profileId == caller.ownProfile)
        return true;
    return caller.role != u"CLIENT" && (!caller.reaches || caller.reaches(profileId));
}

// Gives 0 for an id the catalogue does not hold, so test the result before dividing or rounding by
// it.
double sandboxTickSize(qint64 symbolId) {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    if (!symbol)
        return 0;
    // The names are compared whole and case-sensitively: "GOLD" ticks by 1, but a longer name that
    // merely starts with it gets the 0.05 at the end.
    if (symbol->symbol == u"GOLD" || symbol->symbol == u"SILVER")
        return 1;
    if (symbol->symbol == u"CRUDEOIL")
        return 0.1;
    return 0.05;
}

void registerOrderEntryRoutes(SandboxServer& server) {
    // The handlers run after this function has returned and keep this pointer, so the server must
    // outlive them.
    SandboxServer* srv = &server;
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol/{id}"), [srv](const SandboxRequest& request) {
            bool ok = false;
            const qint64 id = request.params.value(QStringLiteral("id")).toLongLong(&ok);
            // An id that is not a number gets the same 404 as an unknown one.
            const CatalogueSymbol* symbol = ok ? catalogueSymbolById(id) : nullptr;
            if (!symbol)
                return SandboxReply::error(404, QStringLiteral("Symbol not found."));
            // The caller's own context, or that of the user it names ("profile_id") and reaches; the
            // order itself is refused for a user the caller may not trade for.
            const OrderCaller caller = orderCallerOf(request, *srv);
            const int profile = orderEntryQueryProfile(request, caller);
            if (const std::optional<QString> refusal = accessReadRefusal(*srv, request, profile))
                return SandboxReply::error(403, *refusal);
            const EngineWallet wallet =
                TradingEngine::of(*srv) ? TradingEngine::of(*srv)->wallet(profile) : EngineWallet{profile};
            QJsonObject data = symbolRecordFor(*srv, profile, *symbol);
            // The margin and quantity rules are the ones the ledger holds and refuses the order by.
            const LedgerTradeContext rules = ledgerTradeContext(*srv, profile, *symbol);
            data.insert(QStringLiteral("tick_size"), sandboxTickSize(symbol->id));
            // Whole lots or parts of one, as the engine takes the order.
            const bool oddLot =
                TradingEngine::of(*srv) ? TradingEngine::of(*srv)->oddLotAllowed(symbol->id) : catalogueOddLot(*symbol);
            data.insert(QStringLiteral("odd_lot"), oddLot);
            data.insert(QStringLiteral("margin_type"), rules.marginType);
            // QJsonObject drops a key that is given an undefined value, so a margin setting the
            // rules lack is also removed from the record, not sent as null or 0.
            data.insert(QStringLiteral("margin_pct"), rules.marginSettings.value(QLatin1String("margin_pct")));
            data.insert(QStringLiteral("margin_amt"), rules.marginSettings.value(QLatin1String("margin_amt")));
            data.insert(QStringLiteral("exchange"), QJsonObject{{QStringLiteral("id"), symbol->exchangeId},
                                                                {QStringLiteral("name"), symbol->exchange},
                                                                {QStringLiteral("odd_lot"), oddLot}});
            const QJsonObject summary = orderEntryMarginSummary(wallet);
            data.insert(QStringLiteral("trade_context"),
                        QJsonObject{{QStringLiteral("margin_summary"), summary},
                                    {QStringLiteral("margin_settings"), rules.marginSettings},
                                    {QStringLiteral("group_symbol"), rules.groupSymbol}});
            // The administrator's saved edits of the symbol (lot size, dates, bans...) win.
            const QJsonObject edit = symbolSettingsDesk(*srv)->edits.value(id);
            // Edits replace whole top-level values: a saved "tick_size" of 5 on GOLD overrides the
            // 1 set above, and an "exchange" would replace that entire object. The loop must
            // follow the inserts it is to override and precede the trade attribute, which no edit
            // may displace.
            for (auto it = edit.begin(); it != edit.end(); ++it)
                data.insert(it.key(), it.value());
            // The Allow Trade attribute the order is held to: the symbol's own, else its exchange's.
            data.insert(QStringLiteral("trade_attribute"), ledgerTradeAttribute(*srv, *symbol).attribute);
            return SandboxReply::ok(data);
        });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/margin-summary"),
                    [srv](const SandboxRequest& request) {
                        const std::variant<EngineWallet, SandboxReply> read = orderEntryWallet(*srv, request);
                        // Tested first because std::get would throw on a variant that holds the
                        // refusal.
                        if (const SandboxReply* refused = std::get_if<SandboxReply>(&read))
                            return *refused;
                        const EngineWallet& wallet = std::get<EngineWallet>(read);
                        return SandboxReply::ok(orderEntryMarginSummary(wallet));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/balance"),
                    [srv](const SandboxRequest& request) {
                        const std::variant<EngineWallet, SandboxReply> read = orderEntryWallet(*srv, request);
                        if (const SandboxReply* refused = std::get_if<SandboxReply>(&read))
                            return *refused;
                        const EngineWallet& wallet = std::get<EngineWallet>(read);
                        // A shorter set of figures than the margin summary, from the same wallet
                        // read, and the only one of these replies with the binary result.
                        return SandboxReply::ok(QJsonObject{{QStringLiteral("profile_id"), wallet.profileId},
                                                            {QStringLiteral("equity"), wallet.equity()},
                                                            {QStringLiteral("credit_balance"), wallet.bookedCredit()},
                                                            {QStringLiteral("binary_pnl"), wallet.binaryPnl}});
                    });
}

} // namespace brakenvale::sandbox
