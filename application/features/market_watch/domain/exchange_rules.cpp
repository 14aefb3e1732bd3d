/*
 * Reads exchange records from JSON leniently, orders them, and answers questions about exchanges
 * by their names. Most name rules first reduce the name to a key without case or separators and
 * compare that with fixed words. Other functions filter market rows, merge symbol selections and
 * put a session's role to UserRoles. Nothing here keeps state between calls, so each answer
 * depends on the arguments alone.
 */
#include "features/market_watch/domain/exchange_rules.h"

#include "core/storage/hive_storage.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "core/utils/user_roles.h"

#include <QJsonValue>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// The first key present and not null.
QJsonValue exchangeRuleFirst(const QJsonObject& json, std::initializer_list<const char*> keys) {
    // The order of the list is the priority, and null counts as absent: {"is_binary_trade": null,
    // "isBinaryTrade": true} yields true.
    for (const char* key : keys) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The fallback serves absent and null values only. Numbers are true unless zero, and text other
// than "true", "1" or "yes" is false even where the fallback is true, so "is_active": "no" makes
// an exchange inactive.
bool exchangeRuleBool(const QJsonValue& value, bool fallback) {
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = jsonScalarText(value).toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

// The flag chooses the checked reader for JSON numbers; a number that reader refuses becomes 0.
// Text ignores the flag and must be a whole number: "12" gives 12, while "12.5" gives 0.
qint64 exchangeRuleInteger(const QJsonValue& value, bool truncateReals) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        return (truncateReals ? checkedWholeNumber(d) : checkedExactWholeNumber(d)).value_or(0);
    }
    if (value.isUndefined() || value.isNull())
        return 0;
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

bool sameTextIgnoringCase(const QString& a, const QString& b) {
    const QString left = a.trimmed();
    const QString right = b.trimmed();
    return !left.isEmpty() && !right.isEmpty() && left.compare(right, Qt::CaseInsensitive) == 0;
}

} // namespace

// The result is one of two exact spellings, so callers can compare marketKind without trimming or
// changing case.
QString readMarketKind(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("FUTURES");
    return jsonScalarText(value).trimmed().toUpper() == QLatin1String("EQUITY") ? QStringLiteral("EQUITY")
                                                                                : QStringLiteral("FUTURES");
}

// The id is read with the exact reader and the sequence with the truncating one, so a fractional
// number is not treated alike in both. Where two spellings are accepted, the snake_case key wins
// if both carry a value.
ExchangeModel ExchangeModel::fromJson(const QJsonObject& json) {
    ExchangeModel model;
    model.id = exchangeRuleInteger(json.value(QLatin1String("id")), false);
    const QJsonValue name = json.value(QLatin1String("name"));
    model.name = name.isUndefined() || name.isNull() ? QString() : jsonScalarText(name).trimmed();
    model.isActive = exchangeRuleBool(json.value(QLatin1String("is_active")), true);
    model.isDeleted = exchangeRuleBool(json.value(QLatin1String("is_deleted")), false);
    model.isBinaryTrade = exchangeRuleBool(exchangeRuleFirst(json, {"is_binary_trade", "isBinaryTrade"}), false);
    model.sequence = exchangeRuleInteger(json.value(QLatin1String("sequence")), true);
    model.marketKind = readMarketKind(exchangeRuleFirst(json, {"market_kind", "marketKind"}));
    return model;
}

// Comparing with < instead of subtracting keeps far-apart 64-bit sequences from overflowing. Names
// differing only in case compare as equal.
int ExchangeModel::compareBySequence(const ExchangeModel& a, const ExchangeModel& b) {
    if (a.sequence != b.sequence)
        return a.sequence < b.sequence ? -1 : 1;
    return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
}

void sortExchangesBySequence(QList<ExchangeModel>& exchanges) {
    // Exchanges that compare as equal keep the order they had in the list, which a plain sort
    // would not guarantee.
    std::stable_sort(exchanges.begin(), exchanges.end(), [](const ExchangeModel& a, const ExchangeModel& b) {
        return ExchangeModel::compareBySequence(a, b) < 0;
    });
}

// For example, " nse ce/pe " and "NSE-CE_PE" both become "NSECEPE". A fixed word compared with a
// key must itself be upper-case and free of these separators, or it can't match.
QString exchangeRuleKey(const QString& name) {
    QString key;
    const QString upper = name.trimmed().toUpper();
    key.reserve(upper.size());
    for (const QChar c : upper) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'/')
            continue;
        key.append(c);
    }
    return key;
}

bool isBinaryExchange(const std::optional<QString>& name) {
    return name && exchangeRuleKey(*name) == QLatin1String("BINARY");
}

// Unlike the key rules, this keeps inner characters: case and outer blanks are ignored, but the
// single space between the two words is required.
bool isBinaryWatchlistName(const QString& name) {
    return name.trimmed().compare(QLatin1String("Binary Watchlist"), Qt::CaseInsensitive) == 0;
}

// Does not go through exchangeRuleKey, so separators count: "crypto " matches, "CRYP-TO" does not.
bool isCryptoExchange(const QString& name) {
    return name.trimmed().toUpper() == QLatin1String("CRYPTO");
}

// Tests the ending of the key, so a prefix is free: "MCX CE/PE" becomes "MCXCEPE" and matches.
bool isCePeExchange(const std::optional<QString>& name) {
    return name && exchangeRuleKey(*name).endsWith(QLatin1String("CEPE"));
}

// Compares whole keys, not endings. An exchange with the key "ABCCEPE" passes isCePeExchange and
// yet gives false here.
bool isExchangeWithoutSelectAll(const std::optional<QString>& name) {
    if (!name)
        return false;
    const QString key = exchangeRuleKey(*name);
    return key == QLatin1String("NSE") || key == QLatin1String("NSECEPE") || key == QLatin1String("MCXCEPE");
}

// The decision rests on the last two letters of the symbol: "ABC100CE" passes for " call " and
// fails for "put".
bool matchesCePeOptionType(const QString& symbol, const std::optional<QString>& optionType) {
    if (!optionType || optionType->trimmed().isEmpty())
        return true;
    const QString type = optionType->trimmed().toUpper();
    const QString text = symbol.trimmed().toUpper();
    if (type == QLatin1String("CALL"))
        return text.endsWith(QLatin1String("CE"));
    if (type == QLatin1String("PUT"))
        return text.endsWith(QLatin1String("PE"));
    return true;
}

// Builds a new list and leaves the input as it was; a row with an empty exchange name is kept.
QList<MarketItem> excludeBinaryExchangeItems(const QList<MarketItem>& items) {
    QList<MarketItem> kept;
    kept.reserve(items.size());
    for (const MarketItem& item : items) {
        if (!isBinaryExchange(item.exchange))
            kept.append(item);
    }
    return kept;
}

// Tab symbols A, B, C with visible keys a, b and selection B, b, D give C, B, D. Hidden C is
// carried over, A drops out because it is visible but not selected, and the second b is a
// duplicate.
QStringList retainHiddenCePeWatchlistSymbols(const QStringList& tabSymbols, const QStringList& visibleSymbolKeys,
                                             const QStringList& selection) {
    // With no visible keys the selection comes back unchanged, without the trimming and removal of
    // duplicates done below.
    if (visibleSymbolKeys.isEmpty())
        return selection;
    // The keys go in unchanged, so the caller must pass them already trimmed and lower-case; a key
    // "ABC" would not hide the tab symbol "ABC", which is looked up as "abc".
    const QSet<QString> visible(visibleSymbolKeys.begin(), visibleSymbolKeys.end());
    QSet<QString> added;
    QStringList merged;
    for (const QString& symbol : tabSymbols) {
        const QString key = symbol.trimmed().toLower();
        if (key.isEmpty() || visible.contains(key) || added.contains(key))
            continue;
        added.insert(key);
        merged.append(symbol.trimmed());
    }
    // Sharing the added set with the first loop keeps a hidden symbol that is also selected from
    // appearing twice. The first spelling met is the one returned.
    for (const QString& symbol : selection) {
        const QString key = symbol.trimmed().toLower();
        if (key.isEmpty() || added.contains(key))
            continue;
        added.insert(key);
        merged.append(symbol.trimmed());
    }
    return merged;
}

bool matchesAppleReviewAccount(const QString& reviewUser, const QString& reviewServer, const QString& serverId,
                               const QString& serverName, const QString& userId, const QString& userName) {
    const QString user = reviewUser.trimmed();
    const QString server = reviewServer.trimmed();
    if (user.isEmpty() || server.isEmpty())
        return false;
    const bool userMatches = sameTextIgnoringCase(userName, user) || sameTextIgnoringCase(userId, user);
    const bool serverMatches = sameTextIgnoringCase(serverName, server) || sameTextIgnoringCase(serverId, server);
    return userMatches && serverMatches;
}

bool isAppleReviewSession(const ExchangeRuleSession& session, const QString& reviewUser, const QString& reviewServer) {
    return matchesAppleReviewAccount(reviewUser, reviewServer, session.serverId, session.serverName, session.userId,
                                     session.userName);
}

bool isMobileHiddenExchange(const QString& name, bool appleReviewSession) {
    return appleReviewSession && isCryptoExchange(name);
}

// The presence test must stay on the left of &&, since dereferencing an empty optional is
// undefined; the two functions below rely on the same order.
bool sessionAllowsBinaryTrading(const std::optional<QString>& role) {
    return role && UserRoles::allowsBinaryTradingSession(*role);
}

bool sessionAllowsBinaryPlaceTrade(const std::optional<QString>& role) {
    return role && UserRoles::allowsBinaryPlaceTradeSession(*role);
}

bool sessionIsAdminOrSuperAdmin(const std::optional<QString>& role) {
    return role && UserRoles::isAdminOrSuperAdminSessionRole(*role);
}

} // namespace brakenvale
