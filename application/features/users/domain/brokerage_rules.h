#pragma once

#include "features/users/domain/user_form_values.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// A brokerage amount read from text. A whole-number text stays whole and a text with a point
// (or an exponent) is real; comparisons are numeric across the two, and the kind shows when the
// amount is written back ("5", "5.0", "2.5").
struct BrokerageNumber {
    qint64 whole = 0;
    double real = 0;
    bool isReal = false;

    static BrokerageNumber ofWhole(qint64 value);
    static BrokerageNumber ofReal(double value);
    // The number of the trimmed text; none for blank text, text that is not a number, and
    // numbers that are not finite.
    static std::optional<BrokerageNumber> parse(const QString& text);

    double asDouble() const { return isReal ? real : double(whole); }
    QString toText() const;

    friend bool operator<(const BrokerageNumber& a, const BrokerageNumber& b);
    friend bool operator>(const BrokerageNumber& a, const BrokerageNumber& b) { return b < a; }
    // Numeric equality: 5 equals 5.0.
    friend bool operator==(const BrokerageNumber& a, const BrokerageNumber& b);
};

// The two halves a draft or update payload carries for an exchange.
struct DraftBrokerageValues {
    std::optional<qint64> turnover{};
    std::optional<qint64> lot{};
    bool operator==(const DraftBrokerageValues&) const = default;
};

// Every rule about brokerage types, view modes, floors and amounts, shared by the wizard's
// brokerage, equity and broker-fee steps and the user details tabs so that they all answer
// alike. Pure functions: absent text reads as empty, text that is not a number holds no value,
// and an unknown type reads as turnover-wise.
class BrokerageTradeSettingsUtil {
public:
    using OptText = std::optional<QString>;
    using OptNumber = std::optional<BrokerageNumber>;

    // Trimmed, upper case, blanks to "_"; empty for absent text.
    static QString normalizeApiType(const OptText& type);
    // "Turnover Wise", "Lot Wise", "Both", an unknown type's trimmed text, or "-" when blank.
    static QString apiTypeToLabel(const OptText& type);
    // "TURNOVER_WISE", "LOT_WISE" or "BOTH"; never blank.
    static QString toDraftBrokerageType(const OptText& type);
    static QString labelToApiType(const QString& label);
    static QString draftExchangeBrokerageType(const QString& label);
    static QString draftBrokerageTypeLabel(const OptText& brokerageType, const OptText& fallbackLabel,
                                           const OptText& sourceType);
    // The narrower of a parent's type and an exchange's type (BOTH is the widest).
    static OptText narrowerBrokerageType(const OptText& first, const OptText& second);
    static QString resolveChildBrokerageType(const OptText& parentType, const QString& viewMode);
    // The one brokerage kind a client saves for an exchange.
    static QString resolveClientExchangeBrokerageType(const QString& viewMode, const OptText& lotText,
                                                      const OptText& parentType, const OptText& ownType,
                                                      const OptText& turnoverText);

    static bool matchesViewMode(const OptText& type, const QString& viewMode);
    static bool matchesViewModeForClientFlow(const OptText& type, const QString& viewMode);
    static bool matchesViewModeFromOperationsSource(const OptText& type, const QString& viewMode);

    // View-mode lists come in the order "Turnover Wise", "Lot Wise", "Both".
    static QStringList viewModesForParentSource(const OptText& type);
    static QStringList viewModesForClientParentSource(const OptText& type);
    static QStringList allowedViewModesFromParentSources(const QStringList& parentTypes);
    static QString normalizeViewMode(const QString& viewMode, const QList<TradeSetting>& tradeSettings);
    static QString normalizeViewModeForClientFlow(const QString& viewMode, const QStringList& parentTypes);
    static QString normalizeViewModeForParent(bool isClientFlow, const QString& viewMode,
                                              const QStringList& parentTypes);
    static std::optional<QString> appliedBrokerageViewModeForUserDetailsRow(const OptText& apiType, double lot,
                                                                            double turnover);
    static bool matchesViewModeForClientUserDetailsRow(const OptText& apiType, const OptText& sourceType,
                                                       const QString& viewMode, double lot, double turnover);

    // Floors: the larger of two, the second on a tie.
    static OptNumber strictestMin(const OptNumber& a, const OptNumber& b);
    static OptNumber minNumericValue(const OptText& text);
    static OptNumber positiveBrokerageFloor(const OptText& text);
    static OptNumber lotMinFloor(const TradeSetting& setting);
    static OptNumber turnoverMinFloor(const TradeSetting& setting);
    // A parent value of zero or below counts as absent; `exchange` may be null.
    static OptNumber effectiveLotMinFloor(const TradeSetting* exchange, std::optional<qint64> parentValue);
    static OptNumber effectiveTurnoverMinFloor(const TradeSetting* exchange, std::optional<qint64> parentValue);
    static OptNumber symbolLotMin(const TradeSetting& symbol, const TradeSetting* exchange);
    static OptNumber symbolTurnoverMin(const TradeSetting& symbol, const TradeSetting* exchange);
    static OptNumber effectiveSymbolLotMin(const TradeSetting& symbol, const TradeSetting* exchange,
                                           std::optional<qint64> parentValue);
    static OptNumber effectiveSymbolTurnoverMin(const TradeSetting& symbol, const TradeSetting* exchange,
                                                std::optional<qint64> parentValue);

    static QString valueString(const OptText& text);
    static QString lotValue(const TradeSetting& setting);
    static QString turnoverValue(const TradeSetting& setting);
    static bool isBelowMin(const OptText& text, const OptNumber& minimum);
    static QString belowMinMessage(const BrokerageNumber& minimum);
    // Digits only (after trimming), fitting a signed 64-bit integer.
    static bool isValidEnteredAmount(const OptText& text);
    // Blank, or a number equal to zero.
    static bool isUnsetBrokerageAmount(const OptText& text);
    // The key of a symbol in every per-symbol map: its id when at least 1, else its trimmed `id`.
    static QString symbolKey(const TradeSetting& setting);
    static QString symbolLabel(const TradeSetting& setting);

    // Rounded to a whole number, halves away from zero; none for blank or non-numeric text.
    static std::optional<qint64> parseDraftBrokerageValue(const OptText& text);
    static DraftBrokerageValues draftPayloadValues(const OptText& type, const OptText& lotText,
                                                   const OptText& turnoverText, const OptText& globalLotRaw,
                                                   const OptText& globalTurnoverRaw);
    static QJsonObject draftBrokerageFieldsToJson(std::optional<qint64> perCr, std::optional<qint64> perLot,
                                                  const OptText& type);
    static std::optional<QString> missingDraftPayloadError(std::optional<qint64> perCr, std::optional<qint64> perLot,
                                                           const OptText& type, const QString& exchangeName,
                                                           const OptText& sourceType);
};

} // namespace brakenvale
