#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

class HiveStorage;

// One exchange as the server lists it; the one exchange record of the program (the account
// stream's filters, the market watch and the reports read it alike).
struct ExchangeModel {
    qint64 id = 0;
    QString name{};
    bool isActive = true;
    bool isDeleted = false;
    bool isBinaryTrade = false;
    qint64 sequence = 0;
    QString marketKind = QStringLiteral("FUTURES"); // "EQUITY" or "FUTURES"

    // Never fails: an unreadable value gives the field's default.
    static ExchangeModel fromJson(const QJsonObject& json);
    // Negative, zero or positive: by sequence, then by the lower-case name (character codes).
    static int compareBySequence(const ExchangeModel& a, const ExchangeModel& b);

    bool operator==(const ExchangeModel&) const = default;
};

// Sorted by compareBySequence (stable).
void sortExchangesBySequence(QList<ExchangeModel>& exchanges);

// "EQUITY" for a value that reads as equity (trimmed, any case); "FUTURES" for everything else.
QString readMarketKind(const QJsonValue& value);

// The exchange rule key: trimmed, upper-cased, without blanks, "-", "_" and "/".
QString exchangeRuleKey(const QString& name);

// Name rules; an absent or blank name gives false in each.
bool isBinaryExchange(const std::optional<QString>& name);
bool isBinaryWatchlistName(const QString& name);
bool isCryptoExchange(const QString& name);
bool isCePeExchange(const std::optional<QString>& name);
bool isExchangeWithoutSelectAll(const std::optional<QString>& name);
// A blank type matches every symbol; "CALL" symbols ending in "CE", "PUT" symbols ending in
// "PE" (trimmed, any case); any other type every symbol.
bool matchesCePeOptionType(const QString& symbol, const std::optional<QString>& optionType);

// The rows whose exchange is not the binary exchange, in order.
QList<MarketItem> excludeBinaryExchangeItems(const QList<MarketItem>& items);

// The symbol selection of an option-chain dropdown narrowed by option type or expiry, kept
// together with the tab's symbols the dropdown cannot show: the tab's symbols that are not
// visible, then the selection, each once by its trimmed lower-case text.
QStringList retainHiddenCePeWatchlistSymbols(const QStringList& tabSymbols, const QStringList& visibleSymbolKeys,
                                             const QStringList& selection);

// What the session rules read of the signed-in session (the key-value box's values).
struct ExchangeRuleSession {
    std::optional<QString> role{}; // trimmed; none when blank or "null"
    QString userName{};
    QString userId{};
    QString serverName{};
    QString serverId{};
};

// The stored session: the role from "brakenvale_user_role", else "brakenvale_role_name" (the
// first that is neither blank nor "null"); user and server names and ids. No store: nothing.
ExchangeRuleSession readExchangeRuleSession(HiveStorage* storage);

// The configured store-review account (trimmed) matched against a session: the user by name or
// id, the server by name or id, ignoring case. Either configured value empty: false.
bool matchesAppleReviewAccount(const QString& reviewUser, const QString& reviewServer, const QString& serverId,
                               const QString& serverName, const QString& userId, const QString& userName);
bool isAppleReviewSession(const ExchangeRuleSession& session, const QString& reviewUser, const QString& reviewServer);
// The crypto exchange during a store-review session.
bool isMobileHiddenExchange(const QString& name, bool appleReviewSession);

// Client, master, administrator or super administrator; no role gives false.
bool sessionAllowsBinaryTrading(const std::optional<QString>& role);
// A client role only.
bool sessionAllowsBinaryPlaceTrade(const std::optional<QString>& role);
bool sessionIsAdminOrSuperAdmin(const std::optional<QString>& role);

} // namespace brakenvale
