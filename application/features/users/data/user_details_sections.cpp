/*
 * Turns the JSON of a user's details into typed models, and brokerage entries and quota requests
 * back into JSON. Small readers at the top settle what an absent, null or unreadable value
 * becomes; UserDetailsSectionsModel::fromMap applies them section by section, and
 * UserDetailsDataModel::fromMap adds the fields around the sections. The brokerage constraints
 * reuse that section reader for their symbols. Bad input does not raise an error here: a value
 * falls back to none or a default, and an entry without a readable id is left out.
 */
#include "features/hierarchy/user_records.h"
#include "features/users/domain/user_details.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

// A missing key reads as undefined and an explicit null as null; the readers below treat both as
// absent.
bool detailsPresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// Ids and counts may come as numbers or as text: " 42 " gives 42, while "4.2" and blank text give
// none. Callers that need a plain number add value_or(0), which makes absent and unreadable look
// alike.
std::optional<qint64> detailsInt(const QJsonValue& value) {
    if (!detailsPresent(value))
        return std::nullopt;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble());
    bool ok = false;
    const qint64 parsed = userRecordText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<double> detailsNumber(const QJsonValue& value) {
    if (!detailsPresent(value))
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    return realFromText(userRecordText(value));
}

// With noneWhenEmpty false, blank text is kept as an empty string, so the model can tell a blank
// value that was sent from one that was not.
std::optional<QString> detailsTrimmed(const QJsonValue& value, bool noneWhenEmpty = true) {
    if (!detailsPresent(value))
        return std::nullopt;
    const QString text = userRecordText(value).trimmed();
    if (noneWhenEmpty && text.isEmpty())
        return std::nullopt;
    return text;
}

// A missing key means allowed, but a key that is there must hold the JSON value true: null, 1 and
// "true" all read as not allowed.
bool detailsAllowed(const QJsonObject& map, const char* key) {
    if (!map.contains(QLatin1String(key)))
        return true;
    return map.value(QLatin1String(key)) == QJsonValue(true);
}

// Case, outer spaces and inner spaces do not matter: " lot wise " becomes "LOT_WISE", as does
// "lot".
QString detailsBrokerageType(const QJsonValue& value) {
    QString type = detailsPresent(value) ? userRecordText(value).trimmed().toUpper() : QString();
    type.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (type == u"LOT" || type == u"LOT_WISE")
        return QStringLiteral("LOT_WISE");
    if (type == u"BOTH")
        return QStringLiteral("BOTH");
    // Absent and unknown types end here too, so the result is one of three names and is not empty.
    return QStringLiteral("TURNOVER_WISE");
}

// Only text is read as a date; a number, such as a count of seconds, gives none, and so does text
// that is not ISO.
std::optional<QDateTime> detailsDate(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// "1:500" gives 500, "200" gives 200, other text 0; a number its whole part; none when absent
// or blank.
std::optional<qint64> detailsLeverage(const QJsonValue& value) {
    if (!detailsPresent(value))
        return std::nullopt;
    if (value.isDouble())
        return detailsInt(value);
    const QString text = userRecordText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Plain digits are tried first; only text that is not one whole number goes on to be split at
    // the colon.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const QStringList parts = text.split(QLatin1Char(':'));
    // The last part counts: "1:500" splits into "1" and "500" and gives 500. Text such as "1:x"
    // gives 0 and not none, so a leverage that was sent but can't be read differs from one that is
    // absent.
    const qint64 tail = (parts.size() >= 2 ? parts.last() : text).trimmed().toLongLong(&ok);
    return ok ? tail : 0;
}

// The array's objects in their order. Items of another type are dropped, and a value that is no
// array gives an empty list, so callers can loop without checks.
QList<QJsonObject> detailsObjects(const QJsonValue& list) {
    QList<QJsonObject> out;
    if (!list.isArray())
        return out;
    for (const QJsonValue& item : list.toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

// Steps from the sections to one section and then to its list. A missing or mistyped step gives an
// empty list, which the loops in fromMap read as nothing sent.
QList<QJsonObject> detailsInner(const QJsonObject& sections, const char* section, const char* list) {
    return detailsObjects(sections.value(QLatin1String(section)).toObject().value(QLatin1String(list)));
}

// Shared by an exchange and its symbols, which carry the same keys. No defaults are put in: a
// symbol's absent value stays none and does not take the exchange's.
UserDetailsTradeSettingValues detailsTradeValues(const QJsonObject& map) {
    UserDetailsTradeSettingValues out;
    out.marginType = detailsTrimmed(map.value(QLatin1String("margin_type")), false);
    out.marginAmt = detailsNumber(map.value(QLatin1String("margin_amt")));
    out.marginPct = detailsNumber(map.value(QLatin1String("margin_pct")));
    out.cfMarginPct = detailsNumber(map.value(QLatin1String("cf_margin_pct")));
    out.cfMarginAmt = detailsNumber(map.value(QLatin1String("cf_margin_amt")));
    out.interestPctPerAnnum = detailsNumber(map.value(QLatin1String("interest_pct_per_annum")));
    out.interestStartDay = detailsInt(map.value(QLatin1String("interest_start_day")));
    return out;
}

// Works for any entry type with these four fields, so an exchange and its symbols read their
// amounts alike. Amounts are whole numbers here; "intraday_per_lot" is not among them.
template <class Entry>
void detailsBrokerageAmounts(Entry& entry, const QJsonObject& map) {
    entry.brokeragePerCr = detailsInt(map.value(QLatin1String("brokerage_per_cr")));
    entry.brokeragePerLot = detailsInt(map.value(QLatin1String("brokerage_per_lot")));
    entry.intradayPerCr = detailsInt(map.value(QLatin1String("intraday_per_cr")));
    entry.carryForwardPerCr = detailsInt(map.value(QLatin1String("carry_forward_per_cr")));
}

} // namespace

// The ids as text, each once, in the groups' order: allowed groups 7, 9 and 7 again give "7" and
// "9".
QStringList UserDetailsExchangeAllowEntry::allowedGroupIds() const {
    QStringList out;
    for (const UserDetailsExchangeAllowGroup& group : groups)
        if (group.isAllowed && !out.contains(QString::number(group.groupId)))
            out.append(QString::number(group.groupId));
    return out;
}

// None means the server did not send the setting, which differs from a setting sent as false. Keys
// were trimmed when read, so the one asked for must match exactly.
std::optional<bool> UserDetailsSectionsModel::triggerSetting(const QString& key) const {
    for (const auto& [name, value] : triggerSettings)
        if (name == key)
            return value;
    return std::nullopt;
}

// Each section is read on its own, so a missing or mistyped one leaves its field as it was by
// default and does not stop the others.
UserDetailsSectionsModel UserDetailsSectionsModel::fromMap(const QJsonObject& sections) {
    UserDetailsSectionsModel out;
    if (sections.isEmpty())
        return out;
    // Kept outside the block because the sharing section below falls back on two of its values.
    const QJsonValue personal = sections.value(QLatin1String("personal_details"));
    if (personal.isObject()) {
        const QJsonObject map = personal.toObject();
        UserDetailsPersonalDetails details;
        // Leverage and the credit fields turn none into 0, while the equity ones keep none, so
        // only the latter can show that the value was not sent.
        details.leverage = detailsLeverage(map.value(QLatin1String("leverage"))).value_or(0);
        // "allow_device" wins whenever it can be read, even as 0; "max_login_devices" is asked
        // only when it can't, and 0 is the last resort.
        details.maxLoginDevices = detailsInt(map.value(QLatin1String("allow_device")))
                                      .value_or(detailsInt(map.value(QLatin1String("max_login_devices"))).value_or(0));
        details.credit = detailsNumber(map.value(QLatin1String("credit"))).value_or(0);
        details.allocatedCredit = detailsNumber(map.value(QLatin1String("allocated_credit"))).value_or(0);
        details.creditLimitPerClient = detailsNumber(map.value(QLatin1String("credit_limit_per_client"))).value_or(0);
        details.equityCreditLimitPerClient = detailsNumber(map.value(QLatin1String("equity_credit_limit_per_client")));
        details.equityCredit = detailsNumber(map.value(QLatin1String("equity_credit")));
        details.equityLeverage = detailsLeverage(map.value(QLatin1String("equity_leverage")));
        details.name = detailsTrimmed(map.value(QLatin1String("name")));
        details.mobileNo = detailsTrimmed(map.value(QLatin1String("mobile_no")));
        details.username = detailsTrimmed(map.value(QLatin1String("username")));
        details.cutoffPct = detailsNumber(map.value(QLatin1String("cutoff_pct")));
        details.masterId = detailsInt(map.value(QLatin1String("master_id")));
        details.serverId = detailsInt(map.value(QLatin1String("server_id")));
        details.parentUserId = detailsInt(map.value(QLatin1String("parent_user_id")));
        details.parentRole = detailsTrimmed(map.value(QLatin1String("parent_role")));
        out.personalDetails = details;
    }
    const QJsonValue sharing = sections.value(QLatin1String("profit_loss_sharing"));
    if (sharing.isObject()) {
        const QJsonObject map = sharing.toObject();
        // When the personal details are no object this is an empty map, and the fallbacks below
        // end at 0.
        const QJsonObject personalMap = personal.toObject();
        const auto pct = [&map](const char* key) { return detailsNumber(map.value(QLatin1String(key))); };
        UserDetailsProfitLossSharing read;
        read.parentUserId = detailsInt(map.value(QLatin1String("parent_user_id")));
        read.plSharePct = pct("pl_share_pct").value_or(0);
        read.brokerageSharePct = pct("brokerage_share_pct").value_or(0);
        // The sharing section's own value comes first, then the personal details', then 0. With
        // none in the sharing and 12.5 in the personal details the result is 12.5; a 0 sent in the
        // sharing stays 0.
        read.upperPlSharePct =
            pct("upper_pl_share_pct")
                .value_or(detailsNumber(personalMap.value(QLatin1String("upper_pl_share_pct"))).value_or(0));
        read.upperBrokerageSharePct =
            pct("upper_brokerage_share_pct")
                .value_or(detailsNumber(personalMap.value(QLatin1String("upper_brokerage_share_pct"))).value_or(0));
        read.remainingPlSharePct = pct("remaining_pl_share_pct").value_or(0);
        read.remainingBrokerageSharePct = pct("remaining_brokerage_share_pct").value_or(0);
        out.profitLossSharing = read;
    }
    for (const QJsonObject& item : detailsInner(sections, "trigger_settings", "settings")) {
        const QString key = userRecordText(item.value(QLatin1String("key"))).trimmed();
        if (key.isEmpty())
            continue;
        // The choice goes by the key's presence, not its content: a "value" of null still hides
        // "default_value" and reads as false.
        const QJsonValue chosen = item.contains(QLatin1String("value")) ? item.value(QLatin1String("value"))
                                                                        : item.value(QLatin1String("default_value"));
        const bool value = chosen == QJsonValue(true);
        // A list and not a hash, so the server's order is kept. A repeated key overwrites in its
        // first place: a=true, b=true, a=false ends as a=false, b=true.
        bool replaced = false;
        for (auto& entry : out.triggerSettings)
            if (entry.first == key) {
                entry.second = value;
                replaced = true;
            }
        if (!replaced)
            out.triggerSettings.append({key, value});
    }
    for (const QJsonObject& item : detailsInner(sections, "exchange_allow", "exchanges")) {
        // Without a readable id the exchange can't be matched to anything, so it is skipped
        // together with its groups.
        const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id")));
        if (!id)
            continue;
        UserDetailsExchangeAllowEntry entry;
        entry.exchangeId = *id;
        entry.exchangeName = detailsTrimmed(item.value(QLatin1String("exchange_name")), false);
        entry.isAllowed = detailsAllowed(item, "is_allowed");
        entry.updatedAt = detailsDate(item.value(QLatin1String("updated_at")));
        for (const QJsonObject& group : detailsObjects(item.value(QLatin1String("groups")))) {
            const std::optional<qint64> groupId = detailsInt(group.value(QLatin1String("group_id")));
            if (!groupId)
                continue;
            entry.groups.append(UserDetailsExchangeAllowGroup{
                *groupId, detailsTrimmed(group.value(QLatin1String("group_name")), false),
                detailsAllowed(group, "is_allowed"), detailsDate(group.value(QLatin1String("updated_at")))});
        }
        out.exchangeAllow.append(std::move(entry));
    }
    for (const QJsonObject& item : detailsInner(sections, "exchange_settings", "exchanges")) {
        const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id")));
        if (!id)
            continue;
        const UserDetailsExchangeSettingConstraint constraint{
            *id, detailsInt(item.value(QLatin1String("profit_square_off"))).value_or(0),
            detailsInt(item.value(QLatin1String("sl_limit_time_restriction"))).value_or(0)};
        // Keyed by the id's text, so an id sent as 5 and again as "5" meets in one entry, where
        // the later values win.
        const QString key = QString::number(*id);
        bool replaced = false;
        for (auto& entry : out.exchangeSettings)
            if (entry.first == key) {
                entry.second = constraint;
                replaced = true;
            }
        if (!replaced)
            out.exchangeSettings.append({key, constraint});
    }
    // An exchange listed without "is_enabled" counts as enabled, by the rule in detailsAllowed.
    for (const QJsonObject& item : detailsInner(sections, "high_low_trade_limit", "exchanges"))
        if (const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id"))))
            out.highLowTradeLimit.append({*id, detailsAllowed(item, "is_enabled")});
    for (const QJsonObject& item : detailsInner(sections, "brokerage_settings", "exchanges")) {
        const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id")));
        if (!id)
            continue;
        UserDetailsBrokerageSettingEntry entry;
        entry.exchangeId = *id;
        entry.brokerageType = detailsBrokerageType(item.value(QLatin1String("brokerage_type")));
        // Both types go through the same reader, so a missing source type shows as "TURNOVER_WISE"
        // and can't be told from one that was sent.
        entry.sourceBrokerageType = detailsBrokerageType(item.value(QLatin1String("source_brokerage_type")));
        detailsBrokerageAmounts(entry, item);
        for (const QJsonObject& symbol : detailsObjects(item.value(QLatin1String("symbols")))) {
            const std::optional<qint64> symbolId = detailsInt(symbol.value(QLatin1String("symbol_id")));
            if (!symbolId)
                continue;
            UserDetailsBrokerageSettingSymbolEntry read;
            read.symbolId = *symbolId;
            read.brokerageType = detailsBrokerageType(symbol.value(QLatin1String("brokerage_type")));
            detailsBrokerageAmounts(read, symbol);
            entry.symbols.append(read);
        }
        // Entries are appended as they come: an exchange listed twice stays twice here, unlike in
        // the exchange settings above.
        out.brokerageSettings.append(std::move(entry));
    }
    for (const QJsonObject& item : detailsInner(sections, "trade_settings", "exchanges")) {
        const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id")));
        if (!id)
            continue;
        UserDetailsTradeSettingEntry entry;
        entry.exchangeId = *id;
        entry.values = detailsTradeValues(item);
        for (const QJsonObject& symbol : detailsObjects(item.value(QLatin1String("symbols"))))
            if (const std::optional<qint64> symbolId = detailsInt(symbol.value(QLatin1String("symbol_id"))))
                entry.symbols.append({*symbolId, detailsTradeValues(symbol)});
        out.tradeSettings.append(std::move(entry));
    }
    for (const QJsonObject& item : detailsInner(sections, "spread_settings", "symbols")) {
        const std::optional<qint64> exchange = detailsInt(item.value(QLatin1String("exchange_id")));
        const std::optional<qint64> symbol = detailsInt(item.value(QLatin1String("symbol_id")));
        // A spread belongs to a pair, so both ids must be readable. A missing percentage is kept
        // as 0 and not as a dropped row.
        if (exchange && symbol)
            out.spreadSettings.append(
                {*exchange, *symbol, detailsNumber(item.value(QLatin1String("spread_pct"))).value_or(0)});
    }
    // Presence of the key alone counts: even a null here gives an empty fees value, which
    // presentSectionKeys then reports. The personal and sharing sections, by contrast, must be
    // objects.
    if (sections.contains(QLatin1String("client_broker_fees"))) {
        const QJsonObject map = sections.value(QLatin1String("client_broker_fees")).toObject();
        UserDetailsClientBrokerFees fees;
        fees.brokerUserId = detailsInt(map.value(QLatin1String("broker_user_id")));
        for (const QJsonObject& item : detailsObjects(map.value(QLatin1String("exchanges")))) {
            const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id")));
            if (!id)
                continue;
            // Read as real numbers, so fractions are kept, unlike the whole amounts of the
            // brokerage settings. The empty braces are the symbols, filled just below.
            UserDetailsClientBrokerFeesExchangeEntry entry{*id,
                                                           detailsNumber(item.value(QLatin1String("broker_per_cr"))),
                                                           detailsNumber(item.value(QLatin1String("broker_per_lot"))),
                                                           {}};
            for (const QJsonObject& symbol : detailsObjects(item.value(QLatin1String("symbols"))))
                if (const std::optional<qint64> symbolId = detailsInt(symbol.value(QLatin1String("symbol_id"))))
                    entry.symbols.append({*symbolId, detailsNumber(symbol.value(QLatin1String("broker_per_cr"))),
                                          detailsNumber(symbol.value(QLatin1String("broker_per_lot")))});
            fees.exchanges.append(std::move(entry));
        }
        out.clientBrokerFees = fees;
    }
    // An entry without "max_lots" is kept with none, so it does not look like a limit of 0.
    for (const QJsonObject& item : detailsInner(sections, "exchange_position_limits", "exchanges"))
        if (const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id"))))
            out.exchangePositionLimits.append({*id, detailsNumber(item.value(QLatin1String("max_lots")))});
    // These two sections stay raw JSON objects, with no id asked of them, so whoever uses them
    // must do their own checks.
    out.groupSymbols = detailsInner(sections, "group_symbols", "symbols");
    out.symbolSettings = detailsInner(sections, "symbol_settings", "symbols");
    return out;
}

// A list section counts as present only when at least one entry was read from it: one sent empty,
// or with unreadable ids alone, is not named. The order is that of the table.
QStringList UserDetailsSectionsModel::presentSectionKeys() const {
    QStringList out;
    const std::pair<const char*, bool> present[] = {
        {"personal_details", personalDetails.has_value()},
        {"profit_loss_sharing", profitLossSharing.has_value()},
        {"trigger_settings", !triggerSettings.isEmpty()},
        {"exchange_allow", !exchangeAllow.isEmpty()},
        {"exchange_settings", !exchangeSettings.isEmpty()},
        {"high_low_trade_limit", !highLowTradeLimit.isEmpty()},
        {"brokerage_settings", !brokerageSettings.isEmpty()},
        {"trade_settings", !tradeSettings.isEmpty()},
        {"spread_settings", !spreadSettings.isEmpty()},
        {"client_broker_fees", clientBrokerFees.has_value()},
        {"exchange_position_limits", !exchangePositionLimits.isEmpty()},
        {"group_symbols", !groupSymbols.isEmpty()},
        {"symbol_settings", !symbolSettings.isEmpty()},
    };
    for (const auto& [key, has] : present)
        if (has)
            out.append(QLatin1String(key));
    return out;
}

// Reads the data object of a details reply. Sections that are missing or no object are handed on
// as an empty map, which gives the default model.
UserDetailsDataModel UserDetailsDataModel::fromMap(const QJsonObject& data) {
    UserDetailsDataModel out;
    for (const QJsonValue& item : data.value(QLatin1String("applicable_sections")).toArray()) {
        const QString name = userRecordText(item).trimmed();
        if (!name.isEmpty())
            out.applicableSections.append(name);
    }
    out.authId = detailsInt(data.value(QLatin1String("auth_id")));
    const QJsonValue active = data.value(QLatin1String("is_active"));
    // Only a real boolean sets it; otherwise the field keeps the value it starts with.
    if (active.isBool())
        out.isActive = active.toBool();
    out.parentRole = detailsTrimmed(data.value(QLatin1String("parent_role")));
    out.parentUserId = detailsInt(data.value(QLatin1String("parent_user_id")));
    out.profileUserId = detailsInt(data.value(QLatin1String("profile_user_id")));
    out.role = detailsTrimmed(data.value(QLatin1String("role")));
    out.serverId = detailsInt(data.value(QLatin1String("server_id")));
    out.serverName = detailsTrimmed(data.value(QLatin1String("server_name")), false);
    out.username = detailsTrimmed(data.value(QLatin1String("username")));
    out.sections = UserDetailsSectionsModel::fromMap(data.value(QLatin1String("sections")).toObject());
    return out;
}

// Names the server states outright come first: the model's applicable sections, then the key list
// in the raw data. Only when both give nothing are the names worked out from the sections
// themselves. Each name appears once, where it was first met.
QStringList UserDetailsDataModel::resolveSectionKeys(const QJsonObject& rawData) const {
    QStringList out;
    const auto add = [&out](const QString& name) {
        if (!name.isEmpty() && !out.contains(name))
            out.append(name);
    };
    for (const QString& name : applicableSections)
        add(name);
    QJsonValue named = rawData.value(QLatin1String("section_keys"));
    // The second spelling is used only when the first is absent or null. An empty "section_keys"
    // array is present and so ends the search.
    if (!detailsPresent(named))
        named = rawData.value(QLatin1String("sections_keys"));
    for (const QJsonValue& item : named.toArray())
        if (detailsPresent(item))
            add(userRecordText(item).trimmed());
    if (!out.isEmpty())
        return out;
    for (const QString& name : sections.presentSectionKeys())
        add(name);
    // Adds the sections that the typed model leaves out, because they were empty, unreadable or
    // have no field in it. Without this a section sent empty would not be named.
    const QJsonValue raw = rawData.value(QLatin1String("sections"));
    if (raw.isObject())
        for (const QString& name : raw.toObject().keys())
            add(name);
    return out;
}

namespace {

// An empty type goes out as an explicit null, so the key is still there in the request.
QJsonValue brokerageApiTypeValue(const QString& type) {
    return type.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(type);
}

// Only amounts that are set are written. An absent one leaves its key out and is not sent as null
// or 0, while a set 0 is sent.
void insertBrokerageApiAmounts(QJsonObject& map, const std::optional<qint64>& perCr,
                               const std::optional<qint64>& perLot, const std::optional<qint64>& intradayPerCr,
                               const std::optional<qint64>& carryForwardPerCr) {
    const std::pair<const char*, const std::optional<qint64>*> amounts[] = {
        {"brokerage_per_cr", &perCr},
        {"brokerage_per_lot", &perLot},
        {"intraday_per_cr", &intradayPerCr},
        {"carry_forward_per_cr", &carryForwardPerCr},
    };
    // The table holds pointers to the optionals, so the first star reaches the optional and the
    // second its number.
    for (const auto& [key, value] : amounts)
        if (*value)
            map.insert(QLatin1String(key), QJsonValue(**value));
}

} // namespace

QJsonObject UserDetailsBrokerageSettingEntry::toApiMap() const {
    QJsonObject map{
        {QStringLiteral("exchange_id"), QJsonValue(exchangeId)},
        {QStringLiteral("brokerage_type"), brokerageApiTypeValue(brokerageType)},
        {QStringLiteral("source_brokerage_type"), brokerageApiTypeValue(sourceBrokerageType)},
    };
    insertBrokerageApiAmounts(map, brokeragePerCr, brokeragePerLot, intradayPerCr, carryForwardPerCr);
    // Without symbols the key is left out, not sent as an empty array.
    if (!symbols.isEmpty()) {
        QJsonArray list;
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : symbols) {
            QJsonObject entry{
                {QStringLiteral("symbol_id"), QJsonValue(symbol.symbolId)},
                {QStringLiteral("brokerage_type"), brokerageApiTypeValue(symbol.brokerageType)},
            };
            insertBrokerageApiAmounts(entry, symbol.brokeragePerCr, symbol.brokeragePerLot, symbol.intradayPerCr,
                                      symbol.carryForwardPerCr);
            list.append(entry);
        }
        map.insert(QStringLiteral("symbols"), list);
    }
    return map;
}

// The least brokerage per lot for one symbol, or none when there is no floor: an unknown symbol,
// no amount, or an amount below 1. A stored 0 gives none, a stored 5 gives 5.
std::optional<qint64> UserDetailsBrokerageSettingConstraint::symbolBrokeragePerLot(const QString& symbolId) const {
    bool ok = false;
    const qint64 id = symbolId.trimmed().toLongLong(&ok);
    const auto it = symbolsById.constFind(id);
    // Text that is no number leaves id at 0, so ok is asked first; otherwise such text could match
    // an entry stored under symbol 0.
    if (!ok || it == symbolsById.constEnd() || !it->brokeragePerLot || *it->brokeragePerLot < 1)
        return std::nullopt;
    return it->brokeragePerLot;
}

// The per-crore counterpart of the lookup above in form, with the same limit: amounts below 1
// count as no floor.
std::optional<qint64> UserDetailsBrokerageSettingConstraint::symbolBrokeragePerCr(const QString& symbolId) const {
    bool ok = false;
    const qint64 id = symbolId.trimmed().toLongLong(&ok);
    const auto it = symbolsById.constFind(id);
    if (!ok || it == symbolsById.constEnd() || !it->brokeragePerCr || *it->brokeragePerCr < 1)
        return std::nullopt;
    return it->brokeragePerCr;
}

// Works in two passes over the same list: the first collects the symbols of each exchange through
// the section reader, the second builds the constraints and joins the symbols to them by exchange
// id. The result is keyed by the id's text.
QHash<QString, UserDetailsBrokerageSettingConstraint> parseBrokerageSettingConstraints(const QJsonObject& sections) {
    QHash<QString, UserDetailsBrokerageSettingConstraint> out;
    const QJsonValue list =
        sections.value(QLatin1String("brokerage_settings")).toObject().value(QLatin1String("exchanges"));
    if (!list.isArray())
        return out;
    // Only the brokerage list is wrapped again as a section, so fromMap does not read the user's
    // other sections for nothing.
    QJsonObject wrapped{{"brokerage_settings", QJsonObject{{"exchanges", list}}}};
    QHash<qint64, QHash<qint64, UserDetailsBrokerageSettingSymbolEntry>> symbols;
    for (const UserDetailsBrokerageSettingEntry& entry : UserDetailsSectionsModel::fromMap(wrapped).brokerageSettings) {
        QHash<qint64, UserDetailsBrokerageSettingSymbolEntry> byId;
        // When a symbol is repeated within an exchange, the last one stands.
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols)
            byId.insert(symbol.symbolId, symbol);
        symbols.insert(entry.exchangeId, byId);
    }
    for (const QJsonObject& item : detailsObjects(list)) {
        const std::optional<qint64> id = detailsInt(item.value(QLatin1String("exchange_id")));
        if (!id)
            continue;
        UserDetailsBrokerageSettingConstraint constraint;
        constraint.exchangeId = *id;
        constraint.sourceBrokerageType = detailsBrokerageType(item.value(QLatin1String("source_brokerage_type")));
        constraint.brokerageType = detailsBrokerageType(item.value(QLatin1String("brokerage_type")));
        constraint.brokeragePerCr = detailsInt(item.value(QLatin1String("brokerage_per_cr")));
        constraint.brokeragePerLot = detailsInt(item.value(QLatin1String("brokerage_per_lot")));
        constraint.intradayPerCr = detailsInt(item.value(QLatin1String("intraday_per_cr")));
        // Taken from the raw item, since the reader shared by the entries does not read this key.
        constraint.intradayPerLot = detailsInt(item.value(QLatin1String("intraday_per_lot")));
        constraint.carryForwardPerCr = detailsInt(item.value(QLatin1String("carry_forward_per_cr")));
        // Both passes take the same objects and ids, so the lookup finds what the first one
        // stored. For an exchange listed twice the last wins in both, so its amounts and symbols
        // come from the same item.
        constraint.symbolsById = symbols.value(*id);
        out.insert(QString::number(*id), constraint);
    }
    return out;
}

// Allowed exchanges with an id above 0, each once, in the order first met as allowed. For 3
// allowed, 0 allowed, 5 refused and 3 again, the list is just 3.
QList<qint64>
UserDetailsAllowedExchangeFilter::allowedExchangeIds(const QList<UserDetailsExchangeAllowEntry>& entries) {
    QList<qint64> out;
    for (const UserDetailsExchangeAllowEntry& entry : entries)
        if (entry.isAllowed && entry.exchangeId > 0 && !out.contains(entry.exchangeId))
            out.append(entry.exchangeId);
    return out;
}

RentalQuota RentalQuota::fromMap(const QJsonObject& data) {
    RentalQuota out;
    // Either key being true is enough; a false in one does not overrule a true in the other.
    out.enabled = data.value(QLatin1String("rental_enabled")) == QJsonValue(true) ||
                  data.value(QLatin1String("enabled")) == QJsonValue(true);
    // Counts may be numbers or text, and what can't be read becomes 0: "12" gives 12, "many" gives
    // 0. So a 0 does not show whether the server sent one.
    const auto count = [&data](const char* key) {
        const QJsonValue value = data.value(QLatin1String(key));
        if (value.isString()) {
            bool ok = false;
            const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
            return ok ? parsed : 0;
        }
        return detailsInt(value).value_or(0);
    };
    out.masterQuota = count("master_quota");
    out.clientQuota = count("client_quota");
    out.usedMasterQuota = count("used_master_quota");
    out.usedClientQuota = count("used_client_quota");
    out.remainingMasterQuota = count("remaining_master_quota");
    out.remainingClientQuota = count("remaining_client_quota");
    return out;
}

// Switching off sends the flag alone and drops any quotas held in the request. Switching on sends
// both quota keys, with null for one that is not set: a master quota of 5 and no client quota go
// as 5 and null.
QJsonObject UpdateRentalQuotaRequest::toJson() const {
    if (!enabled)
        return QJsonObject{{"enabled", false}};
    return QJsonObject{{"enabled", true},
                       {"master_quota", masterQuota ? QJsonValue(*masterQuota) : QJsonValue()},
                       {"client_quota", clientQuota ? QJsonValue(*clientQuota) : QJsonValue()}};
}

} // namespace brakenvale
