/*
 * Decides whether one section of a user's settings may be saved under a given upline, and gives
 * the text of the refusal when it may not. A caller first gathers the upline's role, shares,
 * sections and margin and brokerage floors into a `SectionUpline`, then has a payload judged by
 * its section key, and can turn the refusal into a reply. The rules read only the payload, the
 * role and that snapshot, not the directory, so the snapshot has to be taken anew once the
 * upline's settings change. They stop at the first broken rule, so the order of checks decides
 * which message is given. An empty optional means that no rule refused.
 */
#include "sandbox/section_rules.h"

#include "sandbox/effective_settings.h"
#include "sandbox/ledger.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trade_settings_routes.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace brakenvale::sandbox {
namespace {

// A number of the payload, sent as a number or as text; none when absent, blank or not one.
std::optional<double> sectionNumber(const QJsonValue& value) {
    // A JSON number is taken as it is; the finite check below is for text alone.
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    // Qt reads "inf" and "nan" as valid doubles, so `ok` alone would let them through, and every
    // later comparison with a NaN would be false. " 12.5 " gives 12.5, "1e3" gives 1000, "12x"
    // gives none.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Present but not a number: a text that does not read as one, or another kind of value.
bool sectionNotANumber(const QJsonValue& value) {
    // Absent, null and blank mean "not given" and are no error. What is left must read as a
    // number, so true, an array or "abc" count as wrong.
    if (value.isUndefined() || value.isNull())
        return false;
    if (value.isString() && value.toString().trimmed().isEmpty())
        return false;
    return !sectionNumber(value);
}

// Ids may come as numbers or as text, so 5 and "5" match each other. An id that is missing or
// unreadable becomes 0, and a fraction is cut off: 12.7 gives 12.
qint64 sectionId(const QJsonValue& value) {
    const std::optional<double> number = sectionNumber(value);
    return number ? qint64(*number) : 0;
}

QString sectionExchangeName(qint64 exchangeId) {
    for (const CatalogueExchange& exchange : catalogueExchanges())
        if (exchange.id == exchangeId)
            return exchange.name;
    // An id outside the catalogue still gets a readable name for the messages: 99 gives "exchange
    // 99".
    return QStringLiteral("exchange %1").arg(exchangeId);
}

// Items that are not objects are skipped, and a missing list or one that is not an array gives an
// empty result, so callers can loop without checking the shape first. The order of the payload is
// kept.
QList<QJsonObject> sectionEntries(const QJsonObject& section, const char* list) {
    QList<QJsonObject> out;
    for (const QJsonValue& item : section.value(QLatin1String(list)).toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

// The entry of `list` whose `idKey` is `id`, none when there is none.
std::optional<QJsonObject> sectionEntry(const QList<QJsonObject>& list, const char* idKey, qint64 id) {
    // The first match wins when an id is listed twice.
    for (const QJsonObject& entry : list)
        if (sectionId(entry.value(QLatin1String(idKey))) == id)
            return entry;
    return std::nullopt;
}

// Both the payload's entries and the upline's are judged through this one call, so the two sides
// of a comparison read "allowed" in the same way.
bool sectionAllowed(const QJsonObject& entry) {
    return effectiveAllowed(entry);
}

// The upline's entry for an exchange of a section (or its symbol's, falling back to the
// exchange's when it has none for the symbol).
struct SectionFloors {
    std::optional<QJsonObject> exchange;
    // Filled only when `exchange` is set; otherwise it stays empty and `forSymbol` gives none.
    QList<QJsonObject> symbols;

    std::optional<QJsonObject> forSymbol(qint64 symbolId) const {
        // A symbol's own entry replaces the exchange's as a whole. The two are not merged amount
        // by amount, so an amount the symbol's entry leaves out sets no floor for that symbol.
        if (std::optional<QJsonObject> own = sectionEntry(symbols, "symbol_id", symbolId))
            return own;
        return exchange;
    }
};

SectionFloors sectionFloorsOf(const SectionUpline& upline, const char* key, qint64 exchangeId) {
    SectionFloors floors;
    // Only a master sets floors; under any other upline both members stay empty and nothing is
    // compared.
    if (!upline.isMaster())
        return floors;
    // The floors worked out in `sectionUplineOf` go before the upline's own section, as they
    // already include its chain and the administrator. They are filled for trade and brokerage
    // settings only, so "exchange_settings" is read from the upline's section directly.
    const QJsonObject source = upline.floors.contains(QLatin1String(key))
                                   ? upline.floors.value(QLatin1String(key)).toObject()
                                   : upline.sections.value(QLatin1String(key)).toObject();
    floors.exchange = sectionEntry(sectionEntries(source, "exchanges"), "exchange_id", exchangeId);
    if (floors.exchange)
        floors.symbols = sectionEntries(*floors.exchange, "symbols");
    return floors;
}

QJsonObject sectionsOf(const UserDirectory& directory, const DirectoryUser& user) {
    // A user with no sections stored is judged by the defaults, which are derived from the user
    // and its parent, so a new master still has entries to compare with.
    return user.sections.isEmpty() ? directoryDefaultSections(user, directory.byId(user.parentId)) : user.sections;
}

// The administrator's trade settings of an exchange in the terms of a user's section: its
// margins as they are, its brokerage per crore and per lot.
std::optional<QJsonObject> sectionAdminEntry(SandboxServer* server, const char* key, qint64 exchangeId) {
    const QJsonObject record = server ? tradeSettingsExchangeRecord(*server, exchangeId) : QJsonObject();
    // No server, or no record for the exchange, means that the administrator sets nothing there.
    if (record.isEmpty())
        return std::nullopt;
    QJsonObject entry{{"exchange_id", exchangeId}};
    const auto copy = [&](const char* from, const char* to) {
        // Only amounts that read as numbers are copied, under the section's own key. One left out
        // stays absent from the entry and so sets no floor, where a 0 filled in would look like a
        // given figure.
        if (sectionNumber(record.value(QLatin1String(from))))
            entry.insert(QLatin1String(to), record.value(QLatin1String(from)));
    };
    if (QLatin1String(key) == QLatin1String("trade_settings")) {
        for (const char* margin : {"margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"})
            copy(margin, margin);
    } else {
        copy("brokerage_turnover", "brokerage_per_cr");
        copy("brokerage_lot", "brokerage_per_lot");
    }
    return entry;
}

// Whether a trade settings entry (or one of its symbols') speaks of margins at all, a type or a
// figure: an entry of interest alone, as an Equity step writes it, does not.
bool sectionGivesMargins(const QJsonObject& entry) {
    const auto gives = [](const QJsonObject& rates) {
        if (!rates.value(QLatin1String("margin_type")).toString().trimmed().isEmpty())
            return true;
        // A figure of 0 counts as given here, although the comparison later ignores floors of 0.
        // An entry with "margin_pct": 0 therefore ends the search up the chain.
        for (const char* key : {"margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"})
            if (sectionNumber(rates.value(QLatin1String(key))))
                return true;
        return false;
    };
    if (gives(entry))
        return true;
    // Margins given for a single symbol are enough for the whole entry to count, even when the
    // exchange itself gives none.
    for (const QJsonObject& symbol : sectionEntries(entry, "symbols"))
        if (gives(symbol))
            return true;
    return false;
}

// The floors a master sets its downline in one section: per exchange the entry of the nearest
// master of its chain (itself first) that has one (for margins, one that speaks of margins: past
// an entry of interest alone its own orders are held to the administrator's), else the
// administrator's.
QJsonObject sectionFloorSection(SandboxServer* server, const UserDirectory& directory, const DirectoryUser& master,
                                const char* key) {
    const bool margins = QLatin1String(key) == QLatin1String("trade_settings");
    QJsonArray exchanges;
    // Walks the whole catalogue rather than the master's own list, so that an exchange the master
    // has no entry for can still take one from further up or from the administrator.
    for (const CatalogueExchange& exchange : catalogueExchanges()) {
        std::optional<QJsonObject> entry;
        QSet<int> seen; // a chain that loops ends
        // The walk starts at the master itself and ends at the first user that is not a master, at
        // a missing parent or at an id already seen. With master A under master B, an entry of A
        // hides B's for that exchange, whichever holds the higher rates.
        for (const DirectoryUser* at = &master; at && at->role.toUpper() == u"MASTER" && !seen.contains(at->id);
             at = directory.byId(at->parentId)) {
            seen.insert(at->id);
            entry = sectionEntry(
                sectionEntries(sectionsOf(directory, *at).value(QLatin1String(key)).toObject(), "exchanges"),
                "exchange_id", exchange.id);
            // Clearing the entry lets the loop go on to the parent; left set, it would end the
            // walk with no margin to compare.
            if (entry && margins && !sectionGivesMargins(*entry))
                entry.reset();
            if (entry)
                break;
        }
        if (!entry)
            entry = sectionAdminEntry(server, key, exchange.id);
        // An exchange that neither the chain nor the administrator has an entry for is left out,
        // and so has no floor.
        if (entry)
            exchanges.append(*entry);
    }
    return QJsonObject{{"exchanges", exchanges}};
}

// The user's share and the upline's together may not pass 100. With an upline share of 30 the most
// is 70: 70 passes, 71 is refused with "max 70%". A share not given is not checked, and the limit
// applies whatever the upline's role.
std::optional<QString> sharingRefusal(const QJsonObject& payload, const SectionUpline& upline) {
    const std::optional<double> pl = sectionNumber(payload.value(QLatin1String("pl_share_pct")));
    const std::optional<double> brokerage = sectionNumber(payload.value(QLatin1String("brokerage_share_pct")));
    if (pl && *pl < 0)
        return QStringLiteral("P/L sharing must not be negative.");
    if (pl && *pl > 100 - upline.plSharePct)
        return QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max %1%).")
            .arg(100 - upline.plSharePct);
    if (brokerage && *brokerage < 0)
        return QStringLiteral("Brokerage sharing must not be negative.");
    if (brokerage && *brokerage > 100 - upline.brokerageSharePct)
        return QStringLiteral("Brokerage sharing is too high. Our + upline must not exceed 100% (max %1%).")
            .arg(100 - upline.brokerageSharePct);
    return std::nullopt;
}

std::optional<QString> exchangeAllowRefusal(const QJsonObject& payload, const SectionUpline& upline) {
    if (!upline.isMaster())
        return std::nullopt;
    const QList<QJsonObject> theirs =
        sectionEntries(upline.sections.value(QLatin1String("exchange_allow")).toObject(), "exchanges");
    // Only what the payload switches on is compared; an exchange or group sent as not allowed
    // can't go beyond the upline.
    for (const QJsonObject& mine : sectionEntries(payload, "exchanges")) {
        if (!sectionAllowed(mine))
            continue;
        const qint64 exchangeId = sectionId(mine.value(QLatin1String("exchange_id")));
        const std::optional<QJsonObject> upper = sectionEntry(theirs, "exchange_id", exchangeId);
        // An exchange the upline has no entry for counts as not allowed.
        if (!upper || !sectionAllowed(*upper))
            return QStringLiteral("%1 is not allowed to the upline.").arg(sectionExchangeName(exchangeId));
        // An upline that lists groups allows only those it holds allowed; one listing none, all.
        const QList<QJsonObject> upperGroups = sectionEntries(*upper, "groups");
        if (upperGroups.isEmpty())
            continue;
        // If the upline lists group 1 as allowed and group 2 as not, the set is {1}: allowing
        // group 2 is refused, and so is allowing a group 3 it does not list. If none of its listed
        // groups is allowed the set is empty, and every group the payload allows is refused.
        QSet<qint64> allowedGroups;
        for (const QJsonObject& group : upperGroups)
            if (sectionAllowed(group))
                allowedGroups.insert(sectionId(group.value(QLatin1String("group_id"))));
        for (const QJsonObject& group : sectionEntries(mine, "groups")) {
            const qint64 groupId = sectionId(group.value(QLatin1String("group_id")));
            if (sectionAllowed(group) && !allowedGroups.contains(groupId))
                return QStringLiteral("Group %1 of %2 is not allowed to the upline.")
                    .arg(groupId)
                    .arg(sectionExchangeName(exchangeId));
        }
    }
    return std::nullopt;
}

// A number as the messages write it: a whole one without a decimal point.
QString sectionPlain(double number) {
    // 5 gives "5" and 2.5 gives "2.50".
    return number == std::floor(number) ? QString::number(qint64(number)) : QString::number(number, 'f', 2);
}

// `role` is the role of the user being saved, not the upline's. It is compared as given, so it has
// to arrive as "CLIENT" in upper case.
std::optional<QString> personalDetailsRefusal(const QJsonObject& payload, const SectionUpline& upline,
                                              const QString& role) {
    // Under an upline that is not a master this stays empty, so every figure read from it is 0 and
    // sets no ceiling; the device count is then held to 10.
    const QJsonObject theirs =
        upline.isMaster() ? upline.sections.value(QLatin1String("personal_details")).toObject() : QJsonObject();
    const auto uplines = [&theirs](const char* key) {
        return sectionNumber(theirs.value(QLatin1String(key))).value_or(0);
    };
    // The count can stand under either of two keys. "allow_device" wins, and "max_login_devices"
    // is read only when the first is absent or null. The same order is used for the payload and
    // the upline.
    const auto devicesOf = [](const QJsonObject& section) {
        const QJsonValue client = section.value(QLatin1String("allow_device"));
        return client.isUndefined() || client.isNull() ? section.value(QLatin1String("max_login_devices")) : client;
    };
    const QJsonValue devices = devicesOf(payload);
    if (!devices.isUndefined() && !devices.isNull() &&
        !(devices.isString() && devices.toString().trimmed().isEmpty())) {
        const double parent = sectionNumber(devicesOf(theirs)).value_or(0);
        // A parent's count from 1 to 10 is the limit, anything else gives 10. With a parent at 3,
        // a count of 3 passes and 4 is refused; with a parent at 0, up to 10 pass.
        const double limit = parent >= 1 && parent <= 10 ? parent : 10;
        const std::optional<double> count = sectionNumber(devices);
        // The count has to be a whole number of at least 1, so 0, 2.5 and "abc" are refused as
        // well as a count over the limit.
        if (!count || *count != std::floor(*count) || *count <= 0 || *count > limit)
            return parent > 0
                       ? QStringLiteral("Max login devices must be <= parent max (%1).").arg(sectionPlain(parent))
                       : QStringLiteral("Max allow device 10.");
    }
    struct Ceiling {
        const char* key;
        double most; // 0: none
        const char* message;
    };
    const bool client = role == u"CLIENT";
    // A client's own credit is held to what the upline grants per client, not to the upline's
    // whole credit. The two per-client limits concern users with clients below them, so for a
    // client their ceiling is 0, which switches the check off.
    const Ceiling ceilings[] = {
        {"credit", uplines(client ? "credit_limit_per_client" : "credit"), "Credit must be <= parent credit (%1)."},
        {"credit_limit_per_client", client ? 0 : uplines("credit_limit_per_client"),
         "Credit limit per client must be <= parent credit limit (%1)."},
        {"equity_credit_limit_per_client", client ? 0 : uplines("equity_credit_limit_per_client"),
         "Equity credit limit per client must be <= parent equity credit limit (%1)."},
    };
    for (const Ceiling& ceiling : ceilings) {
        const std::optional<double> amount = sectionNumber(payload.value(QLatin1String(ceiling.key)));
        // The ceiling itself is still allowed: with 5000, an amount of 5000 passes and 5001 is
        // refused. An amount not given passes.
        if (ceiling.most > 0 && amount && *amount > ceiling.most)
            return QString::fromLatin1(ceiling.message).arg(sectionPlain(ceiling.most));
    }
    return std::nullopt;
}

std::optional<QString> exchangeSettingsRefusal(const QJsonObject& payload, const SectionUpline& upline) {
    struct Minutes {
        const char* key;
        QString range;
        QString belowParent; // %1 the exchange, %2 the upline's minutes
    };
    const Minutes fields[] = {
        {"profit_square_off", QStringLiteral("Profit square off must be between 0 and 60 minutes."),
         QStringLiteral("Profit square off for %1 must be >= parent (%2 min).")},
        {"sl_limit_time_restriction", QStringLiteral("Time restriction must be between 0 and 60 minutes."),
         QStringLiteral("Time restriction for %1 must be >= parent (%2 min).")},
    };
    // A master upline with exchange settings constrains only the exchanges it has them for.
    const bool uplineHasSettings =
        upline.isMaster() &&
        !sectionEntries(upline.sections.value(QLatin1String("exchange_settings")).toObject(), "exchanges").isEmpty();
    for (const QJsonObject& mine : sectionEntries(payload, "exchanges")) {
        const qint64 exchangeId = sectionId(mine.value(QLatin1String("exchange_id")));
        const SectionFloors floors = sectionFloorsOf(upline, "exchange_settings", exchangeId);
        // Once the upline has settings for at least one exchange, a payload entry for an exchange
        // it lacks is refused outright, even if that entry gives no minutes. An upline with none
        // at all leaves only the range of 0 to 60 to check.
        if (uplineHasSettings && !floors.exchange)
            return QStringLiteral("Exchange %1 requires parent exchange settings to be configured.")
                .arg(sectionExchangeName(exchangeId));
        for (const Minutes& field : fields) {
            const QJsonValue value = mine.value(QLatin1String(field.key));
            // A field that is absent or null is not being set. A blank text is not skipped here
            // and gets the range message.
            if (value.isUndefined() || value.isNull())
                continue;
            const std::optional<double> minutes = sectionNumber(value);
            if (!minutes || *minutes != std::floor(*minutes) || *minutes < 0 || *minutes > 60)
                return field.range;
            const std::optional<double> floor =
                floors.exchange ? sectionNumber(floors.exchange->value(QLatin1String(field.key))) : std::nullopt;
            // The upline's minutes are a lower bound: with 10, a value of 10 passes, and 5 or 0 is
            // refused. An upline value of 0, or none, sets no bound.
            if (floor && *floor > 0 && *minutes < *floor)
                return field.belowParent.arg(sectionExchangeName(exchangeId)).arg(*floor);
        }
    }
    return std::nullopt;
}

// Checks the amounts of one entry (an exchange's or a symbol's) against the upline's same amounts.
template <class Refuse>
std::optional<QString> amountsRefusal(const QJsonObject& mine, const std::optional<QJsonObject>& floor,
                                      std::initializer_list<const char*> keys, const Refuse& refuse) {
    // `refuse` is called for every key, also those the entry lacks, with an undefined value and no
    // amount, so it must accept both. It gets the raw value beside the parsed amount because the
    // amount alone can't tell "not given" from "not a number".
    for (const char* key : keys) {
        const QJsonValue value = mine.value(QLatin1String(key));
        const std::optional<double> amount = sectionNumber(value);
        const std::optional<double> least = floor ? sectionNumber(floor->value(QLatin1String(key))) : std::nullopt;
        if (std::optional<QString> refused = refuse(key, value, amount, least))
            return refused;
    }
    return std::nullopt;
}

// Runs one rule over every exchange entry of the payload and then over that entry's symbols, each
// against the upline's floor for the same place. `refuse` gets the exchange's name, the key, the
// raw value, the amount and the floor, and returns a message or none. The name is that of the
// exchange for symbols too.
template <class Refuse>
std::optional<QString> perExchangeRefusal(const QJsonObject& payload, const SectionUpline& upline, const char* section,
                                          std::initializer_list<const char*> keys, const Refuse& refuse) {
    for (const QJsonObject& mine : sectionEntries(payload, "exchanges")) {
        const qint64 exchangeId = sectionId(mine.value(QLatin1String("exchange_id")));
        const SectionFloors floors = sectionFloorsOf(upline, section, exchangeId);
        const QString name = sectionExchangeName(exchangeId);
        // Adds the exchange's name to the call, so that `amountsRefusal` need not know of it. It
        // holds references to this round's name and to `refuse`, and is used only within the
        // round.
        const auto refuseIn = [&refuse, &name](const char* key, const QJsonValue& value, std::optional<double> amount,
                                               std::optional<double> least) {
            return refuse(name, key, value, amount, least);
        };
        if (std::optional<QString> refused = amountsRefusal(mine, floors.exchange, keys, refuseIn))
            return refused;
        // A symbol is held to the upline's entry for that symbol, or to the exchange's when there
        // is none. With an upline at 20 for the exchange and 30 for one symbol, 25 passes for the
        // other symbols and is refused for that one.
        for (const QJsonObject& symbol : sectionEntries(mine, "symbols"))
            if (std::optional<QString> refused = amountsRefusal(
                    symbol, floors.forSymbol(sectionId(symbol.value(QLatin1String("symbol_id")))), keys, refuseIn))
                return refused;
    }
    return std::nullopt;
}

std::optional<QString> brokerageRefusal(const QJsonObject& payload, const SectionUpline& upline) {
    return perExchangeRefusal(
        payload, upline, "brokerage_settings",
        {"brokerage_per_cr", "brokerage_per_lot", "intraday_per_cr", "carry_forward_per_cr"},
        [](const QString&, const char*, const QJsonValue& value, std::optional<double> amount,
           std::optional<double> least) -> std::optional<QString> {
            // The raw value is tested first, as text such as "abc" gives no amount and would
            // otherwise pass both comparisons like a field not given.
            if (sectionNotANumber(value) || (amount && *amount < 0))
                return QStringLiteral("Enter a valid brokerage amount. Only numbers 0 or greater are allowed.");
            // With a parent value of 20, an amount of 20 passes and 15 is refused. A parent value
            // of 0 sets no floor.
            if (amount && least && *least > 0 && *amount < *least)
                return QStringLiteral("Brokerage cannot be less than parent value (%1)").arg(*least);
            return std::nullopt;
        });
}

std::optional<QString> tradeSettingsRefusal(const QJsonObject& payload, const SectionUpline& upline) {
    return perExchangeRefusal(
        payload, upline, "trade_settings", {"margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"},
        [](const QString& exchange, const char* key, const QJsonValue& value, std::optional<double> amount,
           std::optional<double> least) -> std::optional<QString> {
            if (sectionNotANumber(value) || (amount && *amount < 0))
                return QStringLiteral("Margin for %1 must be a number of 0 or more.").arg(exchange);
            // The key's ending tells percentages from sums of money: "margin_pct" and
            // "cf_margin_pct" stop at 100, while the two "_amt" keys have no upper limit.
            if (amount && QLatin1String(key).endsWith(QLatin1String("_pct")) && *amount > 100)
                return QStringLiteral("Margin for %1 must not exceed 100%.").arg(exchange);
            // Like is compared with like: a percentage only with the upline's percentage under the
            // same key, a sum only with its sum. No conversion is made between them.
            if (amount && least && *least > 0 && *amount < *least)
                return QStringLiteral("Margin for %1 cannot be less than parent value (%2).").arg(exchange).arg(*least);
            return std::nullopt;
        });
}

} // namespace

// An upline id the directory does not know gives a default `SectionUpline`, with no sections or
// floors filled in.
SectionUpline sectionUplineOf(const UserDirectory& directory, int uplineId) {
    const DirectoryUser* upline = directory.byId(uplineId);
    if (!upline)
        return {};
    // The upline's shares as it last saved them, as the reports share by them.
    const LedgerSharing sharing = ledgerSharingOf(&directory, uplineId);
    // The role is put in upper case here, and the floors start empty because only a master gets
    // them below.
    SectionUpline out{upline->role.toUpper(), sharing.pnlPct, sharing.brokeragePct, sectionsOf(directory, *upline), {}};
    if (out.isMaster()) {
        // The administrator's settings are reached through the directory's QObject parent. When
        // that is not a `SandboxServer` the cast gives null, and the floors then come from the
        // chain of masters alone.
        auto* server = qobject_cast<SandboxServer*>(directory.parent());
        // These are the two sections in which an exchange the master leaves open is filled from
        // further up. The keys must match those the trade and brokerage rules pass to
        // `sectionFloorsOf`, or the lookup falls back to the master's own section.
        for (const char* key : {"trade_settings", "brokerage_settings"})
            out.floors.insert(QLatin1String(key), sectionFloorSection(server, directory, *upline, key));
    }
    return out;
}

// The key picks the one rule set that applies; `role` matters only to the personal details. A key
// without rules here is not refused, so a new section is accepted as sent until it gets a branch
// of its own.
std::optional<QString> sectionPayloadRefusal(const QString& key, const QJsonObject& payload,
                                             const SectionUpline& upline, const QString& role) {
    if (key == u"personal_details")
        return personalDetailsRefusal(payload, upline, role);
    if (key == u"profit_loss_sharing")
        return sharingRefusal(payload, upline);
    if (key == u"exchange_allow")
        return exchangeAllowRefusal(payload, upline);
    if (key == u"exchange_settings")
        return exchangeSettingsRefusal(payload, upline);
    if (key == u"brokerage_settings")
        return brokerageRefusal(payload, upline);
    if (key == u"trade_settings")
        return tradeSettingsRefusal(payload, upline);
    return std::nullopt;
}

// 422 tells the client that the request was understood but its values break a rule.
SandboxReply sectionRefusalReply(const QString& message) {
    return SandboxReply::error(422, message);
}

} // namespace brakenvale::sandbox
