#pragma once

#include "core/errors/result.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace brakenvale {

// The sections of one user's details, as the details reply carries them under "sections". The
// readers never fail: a missing or malformed value gives none, zero or an empty list.
struct UserDetailsPersonalDetails {
    qint64 leverage = 0;
    qint64 maxLoginDevices = 0;
    double credit = 0;
    double allocatedCredit = 0;
    double creditLimitPerClient = 0;
    std::optional<double> equityCreditLimitPerClient{};
    std::optional<double> equityCredit{};
    std::optional<qint64> equityLeverage{};
    std::optional<QString> name{};
    std::optional<QString> mobileNo{};
    std::optional<QString> username{};
    std::optional<double> cutoffPct{};
    std::optional<qint64> masterId{};
    std::optional<qint64> serverId{};
    std::optional<qint64> parentUserId{};
    std::optional<QString> parentRole{};
    bool operator==(const UserDetailsPersonalDetails&) const = default;
};

struct UserDetailsProfitLossSharing {
    std::optional<qint64> parentUserId{};
    double plSharePct = 0;
    double brokerageSharePct = 0;
    double upperPlSharePct = 0;
    double upperBrokerageSharePct = 0;
    double remainingPlSharePct = 0;
    double remainingBrokerageSharePct = 0;
    // What is left below the user; may be negative.
    double downlinePlSharePct() const { return 100 - upperPlSharePct - plSharePct; }
    double downlineBrokerageSharePct() const { return 100 - upperBrokerageSharePct - brokerageSharePct; }
    bool operator==(const UserDetailsProfitLossSharing&) const = default;
};

struct UserDetailsExchangeAllowGroup {
    qint64 groupId = 0;
    std::optional<QString> groupName{};
    bool isAllowed = true;
    std::optional<QDateTime> updatedAt{};
    bool operator==(const UserDetailsExchangeAllowGroup&) const = default;
};

struct UserDetailsExchangeAllowEntry {
    qint64 exchangeId = 0;
    std::optional<QString> exchangeName{};
    bool isAllowed = true;
    std::optional<QDateTime> updatedAt{};
    QList<UserDetailsExchangeAllowGroup> groups{};
    // The allowed groups' ids as text, in group order.
    QStringList allowedGroupIds() const;
    bool operator==(const UserDetailsExchangeAllowEntry&) const = default;
};

struct UserDetailsExchangeSettingConstraint {
    qint64 exchangeId = 0;
    qint64 profitSquareOff = 0;
    qint64 slLimitTimeRestriction = 0;
    bool operator==(const UserDetailsExchangeSettingConstraint&) const = default;
};

struct UserDetailsHighLowTradeLimitEntry {
    qint64 exchangeId = 0;
    bool isEnabled = true;
    bool operator==(const UserDetailsHighLowTradeLimitEntry&) const = default;
};

// Brokerage amounts are whole numbers: a fraction from the server is cut on reading.
struct UserDetailsBrokerageSettingSymbolEntry {
    qint64 symbolId = 0;
    QString brokerageType{};
    std::optional<qint64> brokeragePerCr{};
    std::optional<qint64> brokeragePerLot{};
    std::optional<qint64> intradayPerCr{};
    std::optional<qint64> carryForwardPerCr{};
    bool operator==(const UserDetailsBrokerageSettingSymbolEntry&) const = default;
};

struct UserDetailsBrokerageSettingEntry {
    qint64 exchangeId = 0;
    QString brokerageType{};
    QString sourceBrokerageType{};
    std::optional<qint64> brokeragePerCr{};
    std::optional<qint64> brokeragePerLot{};
    std::optional<qint64> intradayPerCr{};
    std::optional<qint64> carryForwardPerCr{};
    QList<UserDetailsBrokerageSettingSymbolEntry> symbols{};
    // The entry as the API's brokerage map: the exchange and both types always (an empty type as
    // null), each amount only when set, "symbols" only when there are some.
    QJsonObject toApiMap() const;
    bool operator==(const UserDetailsBrokerageSettingEntry&) const = default;
};

struct UserDetailsTradeSettingValues {
    std::optional<QString> marginType{};
    std::optional<double> marginAmt{};
    std::optional<double> marginPct{};
    std::optional<double> cfMarginPct{};
    std::optional<double> cfMarginAmt{};
    std::optional<double> interestPctPerAnnum{};
    std::optional<qint64> interestStartDay{};
    bool operator==(const UserDetailsTradeSettingValues&) const = default;
};

struct UserDetailsTradeSettingSymbolEntry {
    qint64 symbolId = 0;
    UserDetailsTradeSettingValues values{};
    bool operator==(const UserDetailsTradeSettingSymbolEntry&) const = default;
};

struct UserDetailsTradeSettingEntry {
    qint64 exchangeId = 0;
    UserDetailsTradeSettingValues values{};
    QList<UserDetailsTradeSettingSymbolEntry> symbols{};
    bool isApplied = true;
    bool operator==(const UserDetailsTradeSettingEntry&) const = default;
};

struct UserDetailsSpreadSettingEntry {
    qint64 exchangeId = 0;
    qint64 symbolId = 0;
    double spreadPct = 0;
    bool operator==(const UserDetailsSpreadSettingEntry&) const = default;
};

struct UserDetailsClientBrokerFeesSymbolEntry {
    qint64 symbolId = 0;
    std::optional<double> brokerPerCr{};
    std::optional<double> brokerPerLot{};
    bool operator==(const UserDetailsClientBrokerFeesSymbolEntry&) const = default;
};

struct UserDetailsClientBrokerFeesExchangeEntry {
    qint64 exchangeId = 0;
    std::optional<double> brokerPerCr{};
    std::optional<double> brokerPerLot{};
    QList<UserDetailsClientBrokerFeesSymbolEntry> symbols{};
    bool operator==(const UserDetailsClientBrokerFeesExchangeEntry&) const = default;
};

struct UserDetailsClientBrokerFees {
    std::optional<qint64> brokerUserId{};
    QList<UserDetailsClientBrokerFeesExchangeEntry> exchanges{};
    bool operator==(const UserDetailsClientBrokerFees&) const = default;
};

struct UserDetailsExchangePositionLimitEntry {
    qint64 exchangeId = 0;
    std::optional<double> maxLots{};
    bool operator==(const UserDetailsExchangePositionLimitEntry&) const = default;
};

struct UserDetailsSectionsModel {
    std::optional<UserDetailsPersonalDetails> personalDetails{};
    std::optional<UserDetailsProfitLossSharing> profitLossSharing{};
    QList<std::pair<QString, bool>> triggerSettings{}; // first-insertion order, later values win
    QList<UserDetailsExchangeAllowEntry> exchangeAllow{};
    QList<std::pair<QString, UserDetailsExchangeSettingConstraint>> exchangeSettings{}; // by exchange id text
    QList<UserDetailsHighLowTradeLimitEntry> highLowTradeLimit{};
    QList<UserDetailsBrokerageSettingEntry> brokerageSettings{};
    QList<UserDetailsTradeSettingEntry> tradeSettings{};
    QList<UserDetailsSpreadSettingEntry> spreadSettings{};
    std::optional<UserDetailsClientBrokerFees> clientBrokerFees{};
    QList<UserDetailsExchangePositionLimitEntry> exchangePositionLimits{};
    QList<QJsonObject> groupSymbols{};
    QList<QJsonObject> symbolSettings{};

    static UserDetailsSectionsModel fromMap(const QJsonObject& sections);
    // The names of the sections that hold data, in their fixed order.
    QStringList presentSectionKeys() const;
    std::optional<bool> triggerSetting(const QString& key) const;
    bool operator==(const UserDetailsSectionsModel&) const = default;
};

// One user as the details reply names it, with its sections.
struct UserDetailsDataModel {
    QStringList applicableSections{};
    std::optional<qint64> authId{};
    std::optional<bool> isActive{};
    std::optional<QString> parentRole{};
    std::optional<qint64> parentUserId{};
    std::optional<qint64> profileUserId{};
    std::optional<QString> role{};
    std::optional<qint64> serverId{};
    std::optional<QString> serverName{};
    std::optional<QString> username{};
    UserDetailsSectionsModel sections{};

    static UserDetailsDataModel fromMap(const QJsonObject& data);
    // The section names: the applicable ones and "section_keys" ("sections_keys"); when none,
    // those holding data, then every key of the raw "sections" object.
    QStringList resolveSectionKeys(const QJsonObject& rawData) const;
    bool operator==(const UserDetailsDataModel&) const = default;
};

// A parent's brokerage floor for one exchange.
struct UserDetailsBrokerageSettingConstraint {
    qint64 exchangeId = 0;
    QString sourceBrokerageType{};
    QString brokerageType{};
    std::optional<qint64> brokeragePerCr{};
    std::optional<qint64> brokeragePerLot{};
    std::optional<qint64> intradayPerCr{};
    std::optional<qint64> intradayPerLot{};
    std::optional<qint64> carryForwardPerCr{};
    QHash<qint64, UserDetailsBrokerageSettingSymbolEntry> symbolsById{};
    QString effectiveBrokerageType() const {
        return brokerageType.trimmed().isEmpty() ? sourceBrokerageType : brokerageType.trimmed();
    }
    // A symbol's own per-lot (per-crore) floor when it is 1 or more; none otherwise.
    std::optional<qint64> symbolBrokeragePerLot(const QString& symbolId) const;
    std::optional<qint64> symbolBrokeragePerCr(const QString& symbolId) const;
    bool operator==(const UserDetailsBrokerageSettingConstraint&) const = default;
};

// The brokerage floors of a user's raw "sections" object, by exchange id text.
QHash<QString, UserDetailsBrokerageSettingConstraint> parseBrokerageSettingConstraints(const QJsonObject& sections);

// What a parent imposes on a child being created or edited.
struct UserDetailsParentConstraints {
    std::optional<UserDetailsPersonalDetails> personalDetails{};
    QList<std::pair<QString, bool>> triggerSettings{};
    QList<std::pair<QString, UserDetailsExchangeSettingConstraint>> exchangeSettings{};
    QHash<QString, UserDetailsBrokerageSettingConstraint> brokerageSettings{};
    // The parent's own saved shares: what the level above a new user under it keeps.
    std::optional<UserDetailsProfitLossSharing> profitLossSharing{};
    bool operator==(const UserDetailsParentConstraints&) const = default;
};

// Keeps only the exchanges a user may trade: no entries keep everything; entries of which none
// is allowed keep nothing.
struct UserDetailsAllowedExchangeFilter {
    static bool shouldApply(const QList<UserDetailsExchangeAllowEntry>& entries) { return !entries.isEmpty(); }
    static QList<qint64> allowedExchangeIds(const QList<UserDetailsExchangeAllowEntry>& entries);
    template <class Item, class ExchangeOf>
    static QList<Item> filter(const QList<Item>& items, ExchangeOf exchangeOf,
                              const QList<UserDetailsExchangeAllowEntry>& entries) {
        if (entries.isEmpty())
            return items;
        const QList<qint64> allowed = allowedExchangeIds(entries);
        QList<Item> out;
        for (const Item& item : items)
            if (allowed.contains(qint64(exchangeOf(item))))
                out.append(item);
        return out;
    }
};

// What the wizard and the settings tabs receive of a user.
struct UserDetailsForEdit {
    QStringList sectionKeys{};
    UserDetailsDataModel details{}; // the identity fields and the thirteen sections
    bool hasPersonalDetails() const { return sectionKeys.contains(u"personal_details"); }
    bool hasProfitLossSharing() const { return sectionKeys.contains(u"profit_loss_sharing"); }
    bool hasTriggerSettings() const { return sectionKeys.contains(u"trigger_settings"); }
    bool hasExchangeSettings() const { return sectionKeys.contains(u"exchange_settings"); }
    bool operator==(const UserDetailsForEdit&) const = default;
};

struct RentalQuota {
    bool enabled = false;
    qint64 masterQuota = 0;
    qint64 clientQuota = 0;
    qint64 usedMasterQuota = 0;
    qint64 usedClientQuota = 0;
    qint64 remainingMasterQuota = 0;
    qint64 remainingClientQuota = 0;
    static RentalQuota fromMap(const QJsonObject& data);
    bool operator==(const RentalQuota&) const = default;
};

struct UpdateRentalQuotaRequest {
    bool enabled = false;
    std::optional<qint64> masterQuota{};
    std::optional<qint64> clientQuota{};
    // Disabled: exactly {"enabled": false}.
    QJsonObject toJson() const;
    bool operator==(const UpdateRentalQuotaRequest&) const = default;
};

struct UserDetailsSpreadSettingsImportResult {
    qint64 savedCount = 0;
    bool operator==(const UserDetailsSpreadSettingsImportResult&) const = default;
};

// How a section's save is checked and what it does to the cached details.
enum class UserSectionCheck {
    plain,      // the details reply check
    validating, // the section update's own validation results decide
    trigger,    // validating, and when that refuses, the plain check decides
};

// One section save: PATCH "/users/{id}/sections/{key}" with {"payload": ...}.
struct UserSectionUpdate {
    QString sectionKey{};
    QJsonObject payload{};
    UserSectionCheck check = UserSectionCheck::plain;
    bool operator==(const UserSectionUpdate&) const = default;
};

// A brokerage save whose re-read failed is still a save: the server stored it.
struct UserBrokerageUpdateOutcome {
    std::optional<QList<UserDetailsBrokerageSettingEntry>> entries{}; // none when the re-read failed
    std::optional<Failure> rereadFailure{};
};

} // namespace brakenvale
