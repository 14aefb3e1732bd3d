/*
 * Works out which exchanges the form state allows and finds the ids and parent brokerage held for
 * them. The name rules reduce and compare exchange names, and the state getters build on them,
 * narrowing loaded items to allowed ones and then to the non-binary ones. A lookup by name first
 * ends in an exchange id, and that id is the key to the parent's brokerage. Nothing is stored
 * here: returned pointers lead into the given state and last only while its lists stay unchanged.
 */
#include "features/users/domain/user_form_exchange_getters.h"

namespace brakenvale {

// Upper-casing has to come before the filter, which would otherwise drop lower-case letters.
// Accented letters go the same way as spaces and signs: "nse-fo 2" becomes "NSEFO2".
QString ExchangeNameRules::normalizeExchangeName(const QString& name) {
    const QString upper = name.trimmed().toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

bool ExchangeNameRules::exchangeNamesMatch(const QString& a, const QString& b) {
    const QString x = normalizeExchangeName(a);
    const QString y = normalizeExchangeName(b);
    if (x == y)
        return true;
    // The length test lets exactly one extra "S" through: "MCXS" matches "MCX" (4 = 3 + 1),
    // "MCXSS" does not. Since "MCXSS" still matches "MCXS", matching does not carry over from pair
    // to pair, so names cannot be grouped by it.
    if (x.size() == y.size() + 1 && x.endsWith(u'S') && x.startsWith(y))
        return true;
    return y.size() == x.size() + 1 && y.endsWith(u'S') && y.startsWith(x);
}

// Stricter than exchangeNamesMatch: " Binary " passes, but "BINARYS" does not, as no trailing "S"
// is forgiven here.
bool ExchangeNameRules::isBinaryExchangeAllowName(const QString& text) {
    return !text.trimmed().isEmpty() && normalizeExchangeName(text) == QLatin1String("BINARY");
}

bool ExchangeNameRules::isBinaryExchangeAllowItem(const ExchangeAllowItem& item) {
    return isBinaryExchangeAllowName(item.exchangeName) || isBinaryExchangeAllowName(item.exchangeId);
}

bool ExchangeNameRules::matchesSelectedExchange(const QList<QString>& selectionKeys, const ExchangeAllowItem& item) {
    const QString id = item.exchangeId.trimmed();
    const QString name = item.exchangeName.trimmed();
    for (const QString& raw : selectionKeys) {
        const QString key = raw.trimmed();
        // A blank key would equal an item whose id or name is blank, so it must not reach the
        // comparison.
        if (key.isEmpty())
            continue;
        // Only the name is matched loosely; an id has to be equal after trimming.
        if (key == id || key == name || exchangeNamesMatch(key, item.exchangeName))
            return true;
    }
    return false;
}

QStringList ExchangeNameRules::defaultGroupNames(const ExchangeAllowItem& item) {
    QStringList defaults;
    QString firstName;
    for (const ExchangeAllowGroupOption& group : item.groups) {
        const QString name = group.name.trimmed();
        if (name.isEmpty())
            continue;
        if (firstName.isEmpty())
            firstName = name;
        if (group.isDefault)
            defaults.append(name);
    }
    // With groups "A" and "B" and neither marked default, the result is "A"; with "B" marked, it
    // is "B" alone.
    if (defaults.isEmpty() && !firstName.isEmpty())
        defaults.append(firstName);
    return defaults;
}

bool ExchangeNameRules::isExchangeAllowItemSelectable(const ExchangeAllowItem& item) {
    return isBinaryExchangeAllowItem(item) || !item.groups.isEmpty();
}

QList<ExchangeAllowItem> UserFormStateExchangeGetters::resolvedExchangeItems(const UserFormState& state) {
    if (!state.exchangeAllowItems.isEmpty())
        return state.exchangeAllowItems;
    QList<ExchangeAllowItem> out;
    // Items built this way carry no groups, so isExchangeAllowItemSelectable accepts only BINARY
    // among them.
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions)
        out.append(ExchangeAllowItem{QString::number(option.id), option.name, {}, QString()});
    return out;
}

QList<ExchangeAllowItem> UserFormStateExchangeGetters::resolveAllowedExchangeItems(const UserFormState& state) {
    // Confirmed exchanges win outright: while that list holds anything, the current selection has
    // no say in what is allowed.
    if (!state.confirmedAllowedExchanges.isEmpty())
        return state.confirmedAllowedExchanges;
    if (state.selectedExchanges.isEmpty())
        return {};
    QList<ExchangeAllowItem> out;
    for (const ExchangeAllowItem& item : resolvedExchangeItems(state)) {
        if (ExchangeNameRules::matchesSelectedExchange(state.selectedExchanges.values(), item))
            out.append(item);
    }
    return out;
}

QList<ExchangeAllowItem> UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(const UserFormState& state) {
    QList<ExchangeAllowItem> out;
    for (const ExchangeAllowItem& item : resolveAllowedExchangeItems(state)) {
        if (!ExchangeNameRules::isBinaryExchangeAllowItem(item))
            out.append(item);
    }
    return out;
}

QStringList UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(const UserFormState& state) {
    QStringList out;
    for (const ExchangeAllowItem& item : nonBinaryAllowedExchangeItems(state))
        out.append(item.exchangeName);
    return out;
}

// The pointer leads into state.brokerageTradeSettings, so don't call this with a temporary state
// or keep the result across a change to that list.
const TradeSetting* UserFormStateExchangeGetters::tradeSettingForExchange(const UserFormState& state,
                                                                          const QString& exchange) {
    for (const TradeSetting& setting : state.brokerageTradeSettings) {
        if (ExchangeNameRules::exchangeNamesMatch(setting.exchange, exchange))
            return &setting;
    }
    return nullptr;
}

std::optional<qint64> UserFormStateExchangeGetters::exchangeIdForName(const UserFormState& state,
                                                                      const QString& exchange) {
    // A trade setting without a positive id does not end the search; the allowed items are tried
    // next.
    if (const TradeSetting* setting = tradeSettingForExchange(state, exchange); setting && setting->exchangeId > 0)
        return setting->exchangeId;
    for (const ExchangeAllowItem& item : resolveAllowedExchangeItems(state)) {
        if (!ExchangeNameRules::exchangeNamesMatch(item.exchangeName, exchange))
            continue;
        bool ok = false;
        const qint64 id = item.exchangeId.trimmed().toLongLong(&ok);
        // The first allowed item with a matching name settles the answer. If its id is not a
        // number the result is none, and the setting options below are not asked.
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions) {
        if (ExchangeNameRules::exchangeNamesMatch(option.name, exchange))
            return option.id;
    }
    return std::nullopt;
}

const UserDetailsBrokerageSettingConstraint*
UserFormStateExchangeGetters::parentBrokerageForExchange(const UserFormState& state, const QString& exchange) {
    const std::optional<qint64> id = exchangeIdForName(state, exchange);
    // exchangeIdForName can pass on an id of 0 or less from an item or option, so the range is
    // checked here. The map is keyed by the id as decimal text: 7 is looked up as "7".
    if (!id || *id < 1)
        return nullptr;
    return state.parentBrokerageSettingsByExchangeId.find(QString::number(*id));
}

std::optional<qint64> UserFormStateExchangeGetters::parentTurnoverBrokerageValue(const UserFormState& state,
                                                                                 const QString& exchange) {
    const UserDetailsBrokerageSettingConstraint* parent = parentBrokerageForExchange(state, exchange);
    // A parent value of 0 counts as no value, so callers get none and not a limit of 0.
    if (parent && parent->brokeragePerCr && *parent->brokeragePerCr >= 1)
        return parent->brokeragePerCr;
    return std::nullopt;
}

std::optional<qint64> UserFormStateExchangeGetters::parentLotBrokerageValue(const UserFormState& state,
                                                                            const QString& exchange) {
    const UserDetailsBrokerageSettingConstraint* parent = parentBrokerageForExchange(state, exchange);
    if (parent && parent->brokeragePerLot && *parent->brokeragePerLot >= 1)
        return parent->brokeragePerLot;
    return std::nullopt;
}

} // namespace brakenvale
