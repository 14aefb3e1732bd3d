#include "sandbox/ledger.h"

#include "sandbox/exchange_admin_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <memory>

namespace brakenvale::sandbox {
namespace {

constexpr double kRupeesPerCrore = 10'000'000.0;

bool ledgerIsAdministrator(const DirectoryUser& user) {
    return user.role == u"ADMIN" || user.role == u"SUPER_ADMIN";
}

// The rate object that applies to a symbol of an exchange in a brokerage section: the symbol's
// own entry under its exchange, else the exchange's.
std::optional<QJsonObject> ledgerRate(const QJsonObject& section, qint64 exchangeId, qint64 symbolId) {
    for (const QJsonValue& item : section.value(QLatin1String("exchanges")).toArray()) {
        const QJsonObject exchange = item.toObject();
        if (exchange.value(QLatin1String("exchange_id")).toInteger() != exchangeId)
            continue;
        for (const QJsonValue& symbol : exchange.value(QLatin1String("symbols")).toArray())
            if (symbol.toObject().value(QLatin1String("symbol_id")).toInteger() == symbolId)
                return symbol.toObject();
        return exchange;
    }
    return std::nullopt;
}

double ledgerNumber(const QJsonValue& value) {
    return value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
}

} // namespace

double ledgerCredit(const UserDirectory* directory, const WalletLedger* wallets, int profileId) {
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    if (user && ledgerIsAdministrator(*user))
        return TradingEngine::kStartingCredit;
    if (wallets) {
        for (const WalletLedgerEntry& entry : wallets->entries)
            if (entry.fromProfileId == profileId || entry.toProfileId == profileId)
                return double(wallets->balanceOf(profileId, QStringLiteral("FUTURES")));
    }
    return user ? user->credit : 0;
}

QJsonObject ledgerBrokerageSection(const DirectoryUser& user, const DirectoryUser* parent) {
    return (user.sections.isEmpty() ? directoryDefaultSections(user, parent) : user.sections)
        .value(QLatin1String("brokerage_settings"))
        .toObject();
}

double ledgerBrokerage(const QJsonObject& section, const EngineOrder& order, double price) {
    const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId);
    if (!symbol)
        return 0;
    const std::optional<QJsonObject> rate = ledgerRate(section, symbol->exchangeId, symbol->id);
    if (!rate)
        return 0;
    double charge = 0;
    if (rate->value(QLatin1String("brokerage_type")).toString().trimmed().toUpper() == u"LOT")
        charge = order.lots * ledgerNumber(rate->value(QLatin1String("brokerage_per_lot")));
    else
        charge = price * double(order.quantity) * ledgerNumber(rate->value(QLatin1String("brokerage_per_cr"))) /
                 kRupeesPerCrore;
    return std::round(charge * 100.0) / 100.0; // to the paisa
}

std::optional<QString> ledgerClosedReason(SandboxServer& server, const QString& exchange, const QDateTime& at) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    if (!desk)
        return std::nullopt;
    qint64 exchangeId = 0;
    for (const CatalogueExchange& e : catalogueExchanges())
        if (e.name.compare(exchange, Qt::CaseInsensitive) == 0)
            exchangeId = e.id;
    for (const ExchangeAdminDesk::Holiday& holiday : desk->holidays)
        if (holiday.exchangeId == exchangeId && holiday.startUtc <= at && at < holiday.endUtc)
            return QStringLiteral("%1 is closed for %2.").arg(exchange, holiday.name);
    return std::nullopt;
}

void installLedger(SandboxServer& server) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return;
    QPointer<SandboxServer> owner(&server);
    EngineRules rules;
    rules.credit = [owner](int profileId) {
        return owner ? ledgerCredit(userDirectory(*owner), walletLedger(*owner), profileId) : 0.0;
    };
    // A user still on the default sections is charged their brokerage, made once.
    auto defaults = std::make_shared<QHash<int, QJsonObject>>();
    rules.brokerage = [owner, defaults](const EngineOrder& order, double price) {
        const UserDirectory* directory = owner ? userDirectory(*owner) : nullptr;
        const DirectoryUser* user = directory ? directory->byId(order.profileId) : nullptr;
        if (!user)
            return 0.0;
        if (!user->sections.isEmpty())
            return ledgerBrokerage(ledgerBrokerageSection(*user, nullptr), order, price);
        auto cached = defaults->constFind(user->id);
        if (cached == defaults->constEnd())
            cached = defaults->insert(user->id, ledgerBrokerageSection(*user, directory->byId(user->parentId)));
        return ledgerBrokerage(*cached, order, price);
    };
    rules.closed = [owner, engine](const EngineOrder& order) -> std::optional<QString> {
        if (!owner)
            return std::nullopt;
        return ledgerClosedReason(*owner, order.exchange, engine->currentTime());
    };
    rules.lotSize = [owner](qint64 symbolId) {
        const SymbolSettingsDesk* desk = owner ? symbolSettingsDesk(*owner) : nullptr;
        if (!desk || !desk->edits.contains(symbolId))
            return 0;
        return int(ledgerNumber(desk->edits.value(symbolId).value(QLatin1String("lot_size"))));
    };
    engine->setRules(std::move(rules));
}

} // namespace brakenvale::sandbox
