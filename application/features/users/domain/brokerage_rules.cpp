#include "features/users/domain/brokerage_rules.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace brakenvale {
namespace {

const QString kBrkTurnoverLabel = QStringLiteral("Turnover Wise");
const QString kBrkLotLabel = QStringLiteral("Lot Wise");
const QString kBrkBothLabel = QStringLiteral("Both");
const QString kBrkTurnoverDraft = QStringLiteral("TURNOVER_WISE");
const QString kBrkLotDraft = QStringLiteral("LOT_WISE");
const QString kBrkBothType = QStringLiteral("BOTH");

bool brkIsTurnoverType(const QString& normalized) {
    return normalized == QLatin1String("TURNOVER") || normalized == kBrkTurnoverDraft;
}
bool brkIsLotType(const QString& normalized) {
    return normalized == QLatin1String("LOT") || normalized == kBrkLotDraft;
}

QStringList brkCanonicalModes() {
    return {kBrkTurnoverLabel, kBrkLotLabel, kBrkBothLabel};
}

// The three modes filtered by membership, in canonical order.
QStringList brkInCanonicalOrder(bool turnover, bool lot, bool both) {
    QStringList out;
    if (turnover)
        out.append(kBrkTurnoverLabel);
    if (lot)
        out.append(kBrkLotLabel);
    if (both)
        out.append(kBrkBothLabel);
    return out;
}

bool brkIsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Sign, digits with an optional point and fraction (a leading point too), optional exponent.
bool brkLooksNumeric(const QString& text, bool& isWholeForm) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && brkIsDigit(text[i])) {
        ++i;
        ++digits;
    }
    isWholeForm = true;
    if (i < n && text[i] == u'.') {
        isWholeForm = false;
        ++i;
        while (i < n && brkIsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        isWholeForm = false;
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && brkIsDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

std::optional<qint64> brkPositiveParent(std::optional<qint64> value) {
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

std::optional<BrokerageNumber> brkOfParent(std::optional<qint64> value) {
    if (const auto positive = brkPositiveParent(value))
        return BrokerageNumber::ofWhole(*positive);
    return std::nullopt;
}

bool brkHoldsValue(const std::optional<QString>& text) {
    return BrokerageTradeSettingsUtil::parseDraftBrokerageValue(text).has_value();
}

QString brkModeFromValues(const QString& viewMode, bool hasTurnover, bool hasLot) {
    if (hasLot && !hasTurnover)
        return kBrkLotDraft;
    if (hasTurnover && !hasLot)
        return kBrkTurnoverDraft;
    return viewMode == kBrkLotLabel ? kBrkLotDraft : kBrkTurnoverDraft;
}

// Whether a row of the normalized brokerage type shows under `viewMode` where a row of both
// types shows under the turnover and the lot views: under the both view only such a row does
// when `bothViewShowsBoth`, none otherwise; under any other view only a row of one type.
bool brkMatchesWithBoth(const QString& normalized, const QString& viewMode, bool bothViewShowsBoth) {
    const bool both = normalized == kBrkBothType;
    if (viewMode == kBrkTurnoverLabel)
        return brkIsTurnoverType(normalized) || both;
    if (viewMode == kBrkLotLabel)
        return brkIsLotType(normalized) || both;
    if (viewMode == kBrkBothLabel)
        return bothViewShowsBoth && both;
    return !both;
}

} // namespace

BrokerageNumber BrokerageNumber::ofWhole(qint64 value) {
    BrokerageNumber n;
    n.whole = value;
    return n;
}

BrokerageNumber BrokerageNumber::ofReal(double value) {
    BrokerageNumber n;
    n.real = value;
    n.isReal = true;
    return n;
}

std::optional<BrokerageNumber> BrokerageNumber::parse(const QString& raw) {
    const QString text = raw.trimmed();
    bool wholeForm = false;
    if (text.isEmpty() || !brkLooksNumeric(text, wholeForm))
        return std::nullopt;
    if (wholeForm) {
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return ofWhole(whole);
    }
    const std::optional<double> value = realFromText(text);
    if (!value)
        return std::nullopt;
    return ofReal(*value);
}

QString BrokerageNumber::toText() const {
    if (!isReal)
        return QString::number(whole);
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, real);
    if (ec != std::errc())
        return QString::number(real);
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

bool operator<(const BrokerageNumber& a, const BrokerageNumber& b) {
    if (!a.isReal && !b.isReal)
        return a.whole < b.whole;
    return a.asDouble() < b.asDouble();
}

bool operator==(const BrokerageNumber& a, const BrokerageNumber& b) {
    if (!a.isReal && !b.isReal)
        return a.whole == b.whole;
    return a.asDouble() == b.asDouble();
}

QString BrokerageTradeSettingsUtil::normalizeApiType(const OptText& type) {
    if (!type)
        return {};
    QString out = type->trimmed().toUpper();
    for (QChar& c : out) {
        if (c.isSpace())
            c = u'_';
    }
    return out;
}

QString BrokerageTradeSettingsUtil::apiTypeToLabel(const OptText& type) {
    const QString normalized = normalizeApiType(type);
    if (brkIsTurnoverType(normalized))
        return kBrkTurnoverLabel;
    if (brkIsLotType(normalized))
        return kBrkLotLabel;
    if (normalized == kBrkBothType)
        return kBrkBothLabel;
    if (normalized.isEmpty())
        return QStringLiteral("-");
    return type->trimmed();
}

QString BrokerageTradeSettingsUtil::toDraftBrokerageType(const OptText& type) {
    const QString normalized = normalizeApiType(type);
    if (brkIsLotType(normalized))
        return kBrkLotDraft;
    if (normalized == kBrkBothType)
        return kBrkBothType;
    return kBrkTurnoverDraft;
}

QString BrokerageTradeSettingsUtil::labelToApiType(const QString& label) {
    if (label == kBrkTurnoverLabel)
        return QStringLiteral("TURNOVER");
    if (label == kBrkLotLabel)
        return QStringLiteral("LOT");
    if (label == kBrkBothLabel)
        return kBrkBothType;
    return label.toUpper();
}

QString BrokerageTradeSettingsUtil::draftExchangeBrokerageType(const QString& label) {
    return toDraftBrokerageType(labelToApiType(label));
}

QString BrokerageTradeSettingsUtil::draftBrokerageTypeLabel(const OptText& brokerageType, const OptText& fallbackLabel,
                                                            const OptText& sourceType) {
    const QString type = brokerageType.value_or(QString()).trimmed();
    if (!type.isEmpty())
        return apiTypeToLabel(type);
    const QString fallback = fallbackLabel.value_or(QString()).trimmed();
    if (!fallback.isEmpty() && fallback != QLatin1String("-"))
        return fallback;
    return apiTypeToLabel(sourceType);
}

BrokerageTradeSettingsUtil::OptText BrokerageTradeSettingsUtil::narrowerBrokerageType(const OptText& first,
                                                                                      const OptText& second) {
    const QString a = first.value_or(QString()).trimmed();
    const QString b = second.value_or(QString()).trimmed();
    if (!a.isEmpty()) {
        if (!b.isEmpty() && toDraftBrokerageType(a) == kBrkBothType)
            return b;
        return a;
    }
    if (!b.isEmpty())
        return b;
    return std::nullopt;
}

QString BrokerageTradeSettingsUtil::resolveChildBrokerageType(const OptText& parentType, const QString& viewMode) {
    const QString parent = toDraftBrokerageType(parentType);
    if (parent == kBrkBothType)
        return draftExchangeBrokerageType(viewMode);
    if (parent == kBrkLotDraft)
        return kBrkLotDraft;
    return kBrkTurnoverDraft;
}

QString BrokerageTradeSettingsUtil::resolveClientExchangeBrokerageType(const QString& viewMode, const OptText& lotText,
                                                                       const OptText& parentType,
                                                                       const OptText& ownType,
                                                                       const OptText& turnoverText) {
    const QString parent = normalizeApiType(parentType);
    if (brkIsTurnoverType(parent))
        return kBrkTurnoverDraft;
    if (brkIsLotType(parent))
        return kBrkLotDraft;
    const QString own = normalizeApiType(ownType);
    if (brkIsLotType(own))
        return kBrkLotDraft;
    if (brkIsTurnoverType(own))
        return kBrkTurnoverDraft;
    const bool hasTurnover = brkHoldsValue(turnoverText);
    const bool hasLot = brkHoldsValue(lotText);
    if (parent == kBrkBothType || own == kBrkBothType)
        return brkModeFromValues(viewMode, hasTurnover, hasLot);
    if (hasTurnover && hasLot)
        return viewMode == kBrkLotLabel ? kBrkLotDraft : kBrkTurnoverDraft;
    if (hasLot)
        return kBrkLotDraft;
    return kBrkTurnoverDraft;
}

bool BrokerageTradeSettingsUtil::matchesViewMode(const OptText& type, const QString& viewMode) {
    const QString normalized = normalizeApiType(type);
    if (viewMode == kBrkTurnoverLabel)
        return brkIsTurnoverType(normalized);
    if (viewMode == kBrkLotLabel)
        return brkIsLotType(normalized);
    if (viewMode == kBrkBothLabel)
        return normalized == kBrkBothType;
    return true;
}

bool BrokerageTradeSettingsUtil::matchesViewModeForClientFlow(const OptText& type, const QString& viewMode) {
    return brkMatchesWithBoth(normalizeApiType(type), viewMode, false);
}

bool BrokerageTradeSettingsUtil::matchesViewModeFromOperationsSource(const OptText& type, const QString& viewMode) {
    return brkMatchesWithBoth(normalizeApiType(type), viewMode, true);
}

QStringList BrokerageTradeSettingsUtil::viewModesForParentSource(const OptText& type) {
    const QString normalized = normalizeApiType(type);
    if (brkIsLotType(normalized))
        return {kBrkLotLabel};
    if (normalized == kBrkBothType)
        return brkCanonicalModes();
    return {kBrkTurnoverLabel};
}

QStringList BrokerageTradeSettingsUtil::viewModesForClientParentSource(const OptText& type) {
    const QString normalized = normalizeApiType(type);
    if (brkIsLotType(normalized))
        return {kBrkLotLabel};
    if (normalized == kBrkBothType)
        return {kBrkTurnoverLabel, kBrkLotLabel};
    return {kBrkTurnoverLabel};
}

QStringList BrokerageTradeSettingsUtil::allowedViewModesFromParentSources(const QStringList& parentTypes) {
    bool any = false;
    bool turnover = false;
    bool lot = false;
    bool both = false;
    for (const QString& entry : parentTypes) {
        if (entry.trimmed().isEmpty())
            continue;
        any = true;
        const QString normalized = normalizeApiType(entry);
        if (brkIsLotType(normalized)) {
            lot = true;
        } else if (normalized == kBrkBothType) {
            turnover = lot = both = true;
        } else {
            turnover = true;
        }
    }
    if (!any)
        return brkCanonicalModes();
    return brkInCanonicalOrder(turnover, lot, both);
}

QString BrokerageTradeSettingsUtil::normalizeViewMode(const QString& viewMode,
                                                      const QList<TradeSetting>& tradeSettings) {
    QString mode = viewMode;
    if (mode == QLatin1String("Symbol Wise") || mode == QLatin1String("Exchange Wise"))
        mode = kBrkTurnoverLabel;
    auto anyMatches = [&tradeSettings](const QString& candidate) {
        for (const TradeSetting& setting : tradeSettings) {
            if (matchesViewMode(setting.brokerageType, candidate))
                return true;
        }
        return false;
    };
    if (anyMatches(mode))
        return mode;
    for (const QString& candidate : brkCanonicalModes()) {
        if (anyMatches(candidate))
            return candidate;
    }
    return kBrkTurnoverLabel;
}

QString BrokerageTradeSettingsUtil::normalizeViewModeForClientFlow(const QString& viewMode,
                                                                   const QStringList& parentTypes) {
    const QString mode = viewMode == kBrkBothLabel ? kBrkTurnoverLabel : viewMode;
    QStringList allowed = allowedViewModesFromParentSources(parentTypes);
    allowed.removeAll(kBrkBothLabel);
    if (allowed.contains(mode))
        return mode;
    return allowed.isEmpty() ? kBrkTurnoverLabel : allowed.first();
}

QString BrokerageTradeSettingsUtil::normalizeViewModeForParent(bool isClientFlow, const QString& viewMode,
                                                               const QStringList& parentTypes) {
    if (isClientFlow)
        return normalizeViewModeForClientFlow(viewMode, parentTypes);
    const QStringList allowed = allowedViewModesFromParentSources(parentTypes);
    return allowed.contains(viewMode) ? viewMode : allowed.first();
}

std::optional<QString> BrokerageTradeSettingsUtil::appliedBrokerageViewModeForUserDetailsRow(const OptText&, double lot,
                                                                                             double turnover) {
    if (lot > 0 && turnover > 0)
        return kBrkBothLabel;
    if (lot > 0)
        return kBrkLotLabel;
    if (turnover > 0)
        return kBrkTurnoverLabel;
    return std::nullopt;
}

bool BrokerageTradeSettingsUtil::matchesViewModeForClientUserDetailsRow(const OptText& apiType,
                                                                        const OptText& sourceType,
                                                                        const QString& viewMode, double lot,
                                                                        double turnover) {
    const auto applied = appliedBrokerageViewModeForUserDetailsRow(apiType, lot, turnover);
    if (applied == kBrkBothLabel) {
        if (viewMode == kBrkTurnoverLabel)
            return turnover > 0;
        if (viewMode == kBrkLotLabel)
            return lot > 0;
        return viewMode == kBrkBothLabel;
    }
    if (applied)
        return *applied == viewMode;
    if (viewMode == kBrkBothLabel)
        return normalizeApiType(sourceType) == kBrkBothType;
    return matchesViewModeForClientFlow(sourceType, viewMode);
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::strictestMin(const OptNumber& a, const OptNumber& b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return *a > *b ? a : b;
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::minNumericValue(const OptText& text) {
    if (!text)
        return std::nullopt;
    return BrokerageNumber::parse(*text);
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::positiveBrokerageFloor(const OptText& text) {
    const OptNumber value = minNumericValue(text);
    if (value && *value > BrokerageNumber::ofWhole(0))
        return value;
    return std::nullopt;
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::lotMinFloor(const TradeSetting& setting) {
    return positiveBrokerageFloor(setting.brokerageLot);
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::turnoverMinFloor(const TradeSetting& setting) {
    return positiveBrokerageFloor(setting.brokerageTurnover);
}

BrokerageTradeSettingsUtil::OptNumber
BrokerageTradeSettingsUtil::effectiveLotMinFloor(const TradeSetting* exchange, std::optional<qint64> parentValue) {
    return strictestMin(exchange ? lotMinFloor(*exchange) : std::nullopt, brkOfParent(parentValue));
}

BrokerageTradeSettingsUtil::OptNumber
BrokerageTradeSettingsUtil::effectiveTurnoverMinFloor(const TradeSetting* exchange, std::optional<qint64> parentValue) {
    return strictestMin(exchange ? turnoverMinFloor(*exchange) : std::nullopt, brkOfParent(parentValue));
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::symbolLotMin(const TradeSetting& symbol,
                                                                               const TradeSetting* exchange) {
    if (const OptNumber own = lotMinFloor(symbol))
        return own;
    return exchange ? lotMinFloor(*exchange) : std::nullopt;
}

BrokerageTradeSettingsUtil::OptNumber BrokerageTradeSettingsUtil::symbolTurnoverMin(const TradeSetting& symbol,
                                                                                    const TradeSetting* exchange) {
    if (const OptNumber own = turnoverMinFloor(symbol))
        return own;
    return exchange ? turnoverMinFloor(*exchange) : std::nullopt;
}

BrokerageTradeSettingsUtil::OptNumber
BrokerageTradeSettingsUtil::effectiveSymbolLotMin(const TradeSetting& symbol, const TradeSetting* exchange,
                                                  std::optional<qint64> parentValue) {
    return strictestMin(symbolLotMin(symbol, exchange), brkOfParent(parentValue));
}

BrokerageTradeSettingsUtil::OptNumber
BrokerageTradeSettingsUtil::effectiveSymbolTurnoverMin(const TradeSetting& symbol, const TradeSetting* exchange,
                                                       std::optional<qint64> parentValue) {
    return strictestMin(symbolTurnoverMin(symbol, exchange), brkOfParent(parentValue));
}

QString BrokerageTradeSettingsUtil::valueString(const OptText& text) {
    return text ? text->trimmed() : QString();
}

QString BrokerageTradeSettingsUtil::lotValue(const TradeSetting& setting) {
    return valueString(setting.brokerageLot);
}

QString BrokerageTradeSettingsUtil::turnoverValue(const TradeSetting& setting) {
    return valueString(setting.brokerageTurnover);
}

bool BrokerageTradeSettingsUtil::isBelowMin(const OptText& text, const OptNumber& minimum) {
    if (!minimum)
        return false;
    const OptNumber value = minNumericValue(text);
    return value && *value < *minimum;
}

QString BrokerageTradeSettingsUtil::belowMinMessage(const BrokerageNumber& minimum) {
    return QStringLiteral("Cannot be less than ") + minimum.toText();
}

bool BrokerageTradeSettingsUtil::isValidEnteredAmount(const OptText& text) {
    const QString trimmed = valueString(text);
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed) {
        if (!brkIsDigit(c))
            return false;
    }
    bool ok = false;
    trimmed.toLongLong(&ok);
    return ok;
}

bool BrokerageTradeSettingsUtil::isUnsetBrokerageAmount(const OptText& text) {
    const QString trimmed = valueString(text);
    if (trimmed.isEmpty())
        return true;
    const OptNumber value = BrokerageNumber::parse(trimmed);
    return value && *value == BrokerageNumber::ofWhole(0);
}

QString BrokerageTradeSettingsUtil::symbolKey(const TradeSetting& setting) {
    if (setting.symbolId && *setting.symbolId >= 1)
        return QString::number(*setting.symbolId);
    return setting.id.trimmed();
}

QString BrokerageTradeSettingsUtil::symbolLabel(const TradeSetting& setting) {
    const QString symbol = valueString(setting.symbol);
    return symbol.isEmpty() ? symbolKey(setting) : symbol;
}

std::optional<qint64> BrokerageTradeSettingsUtil::parseDraftBrokerageValue(const OptText& text) {
    const OptNumber value = minNumericValue(text);
    if (!value)
        return std::nullopt;
    if (!value->isReal)
        return value->whole;
    return checkedRoundedNumber(value->real);
}

DraftBrokerageValues BrokerageTradeSettingsUtil::draftPayloadValues(const OptText& type, const OptText& lotText,
                                                                    const OptText& turnoverText,
                                                                    const OptText& globalLotRaw,
                                                                    const OptText& globalTurnoverRaw) {
    DraftBrokerageValues out;
    out.turnover = parseDraftBrokerageValue(turnoverText);
    if (!out.turnover)
        out.turnover = parseDraftBrokerageValue(globalTurnoverRaw);
    out.lot = parseDraftBrokerageValue(lotText);
    if (!out.lot)
        out.lot = parseDraftBrokerageValue(globalLotRaw);
    const QString normalized = normalizeApiType(type);
    if (normalized == kBrkBothType)
        return out;
    if (brkIsLotType(normalized))
        out.turnover.reset();
    else
        out.lot.reset();
    return out;
}

QJsonObject BrokerageTradeSettingsUtil::draftBrokerageFieldsToJson(std::optional<qint64> perCr,
                                                                   std::optional<qint64> perLot, const OptText& type) {
    const QString normalized = normalizeApiType(type);
    const bool both = normalized == kBrkBothType;
    const bool lotOnly = brkIsLotType(normalized);
    QJsonObject out;
    if ((both || !lotOnly) && perCr)
        out.insert(QStringLiteral("brokerage_per_cr"), *perCr);
    if ((both || lotOnly) && perLot)
        out.insert(QStringLiteral("brokerage_per_lot"), *perLot);
    return out;
}

std::optional<QString> BrokerageTradeSettingsUtil::missingDraftPayloadError(std::optional<qint64> perCr,
                                                                            std::optional<qint64> perLot,
                                                                            const OptText& type,
                                                                            const QString& exchangeName,
                                                                            const OptText& sourceType) {
    if (toDraftBrokerageType(sourceType) == kBrkBothType && perCr && perLot)
        return std::nullopt;
    const QString normalized = normalizeApiType(type);
    if (normalized == kBrkBothType) {
        if (!perCr || !perLot)
            return QStringLiteral("Enter both turnover and lot brokerage for ") + exchangeName + u'.';
        return std::nullopt;
    }
    if (brkIsLotType(normalized)) {
        if (!perLot)
            return QStringLiteral("Enter lot wise brokerage for ") + exchangeName + u'.';
        return std::nullopt;
    }
    if (!perCr)
        return QStringLiteral("Enter turnover wise brokerage for ") + exchangeName + u'.';
    return std::nullopt;
}

} // namespace brakenvale
