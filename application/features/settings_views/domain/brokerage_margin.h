#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::trade_settings {
struct TradeSetting;
}

namespace brakenvale::settings_views {

// ---- Brokerage --------------------------------------------------------------------------------

struct BrokerageSettingsSymbol {
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    std::optional<double> brokerageLot{};
    std::optional<double> brokerageTurnover{};
    std::optional<bool> amountEnabled{};
    std::optional<bool> percentageEnabled{};
    bool operator==(const BrokerageSettingsSymbol&) const = default;
};

// The amount flag governs the lot column, the percentage flag the turnover column.
struct BrokerageSettingsExchange {
    qint64 exchangeId = 0;
    QString name{};
    std::optional<double> brokerageLot{};
    std::optional<double> brokerageTurnover{};
    std::optional<bool> amountEnabled{};
    std::optional<bool> percentageEnabled{};
    QList<BrokerageSettingsSymbol> symbols{};
    bool operator==(const BrokerageSettingsExchange&) const = default;
};

// Profile 0: built from the administrators' trade settings.
struct BrokerageSettings {
    qint64 profileId = 0;
    QList<BrokerageSettingsExchange> exchanges{};
    QStringList exchangeNames() const; // sorted by plain text
    bool operator==(const BrokerageSettings&) const = default;
};

// One row of the brokerage table.
struct Brokerage {
    QString exchangeName{};
    QString symbol{};
    QString displayTitle{};
    double brokerageTurnover = 0;
    double brokerageLot = 0;
    qint64 symbolId = 0;
    QString displayName() const;
    bool operator==(const Brokerage&) const = default;
};

// The "/users/me/brokerage-settings" reply, the status not looked at; an exchange is named from
// `names` by its id, else "Exchange <id>". Failures carry the message the user reads.
Result<BrokerageSettings> readBrokerageSettingsReply(const QJsonValue& body, const QHash<qint64, QString>& names);

// The administrators' trade settings as brokerage settings.
namespace brokerage_operations {
bool usesTurnover(const std::optional<QString>& type);
bool usesLot(const std::optional<QString>& type);
BrokerageSettingsExchange exchangeFromTradeSetting(const trade_settings::TradeSetting& setting);
BrokerageSettingsExchange exchangeWithSymbols(qint64 exchangeId, const QString& name,
                                              const trade_settings::TradeSetting* exchangeSetting,
                                              const QList<trade_settings::TradeSetting>& symbols);
BrokerageSettingsSymbol symbolFromTradeSetting(const trade_settings::TradeSetting& setting,
                                               const std::optional<QString>& fallbackType);
} // namespace brokerage_operations

// The rows of one exchange that match the query (symbol or title, ignoring case), sorted by
// display name upper-cased; a symbol's own value before its exchange's, else 0.
QList<Brokerage> buildBrokeragesFromApiExchange(const BrokerageSettingsExchange& exchange, const QString& query);
const BrokerageSettingsExchange* findBrokerageExchangeById(const BrokerageSettings& settings, qint64 exchangeId);
const BrokerageSettingsExchange* findBrokerageExchange(const BrokerageSettings& settings, const QString& name);

// The brokerage messages of the account stream applied to loaded settings.
namespace brokerage_stream {
// The settings with each patched exchange's rates and flags replaced; none when nothing changed.
std::optional<BrokerageSettings> patchSettings(const QList<BrokerageStreamExchangePatch>& patches,
                                               const BrokerageSettings& settings);
QList<Brokerage> rebuildBrokerages(qint64 exchangeId, const QString& query, const BrokerageSettings& settings);
bool profileMatches(qint64 messageProfileId, const QString& profileIdText, qint64 settingsProfileId = 0);
} // namespace brokerage_stream

// ---- Trade margin -----------------------------------------------------------------------------

struct MarginSettingsSymbol {
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    double marginPct = 0;
    double marginAmt = 0;
    double cfMarginPct = 0;
    double cfMarginAmt = 0;
    bool amountEnabled = false;
    bool percentEnabled = false;
    bool operator==(const MarginSettingsSymbol&) const = default;
};

struct MarginSettingsExchange {
    qint64 exchangeId = 0;
    QString exchangeName{};
    std::optional<double> marginAmt{};
    double marginPct = 0;
    bool amountEnabled = false;
    bool percentEnabled = false;
    QList<MarginSettingsSymbol> symbols{};
    bool operator==(const MarginSettingsExchange&) const = default;
};

struct MarginSettings {
    double accountLeverage = 0;
    qint64 profileId = 0;
    QList<MarginSettingsExchange> exchanges{};
    QStringList exchangeNames() const;
    bool operator==(const MarginSettings&) const = default;
};

// One row of the trade margin table; the calculator works on one.
struct TradeMargin {
    QString exchangeName{};
    QString symbol{};
    QString title{};
    double marginPct = 0;
    double marginAmt = 0;
    double cfMarginPct = 0;
    double cfMarginAmt = 0;
    qint64 symbolId = 0;
    bool amountEnabled = false;
    bool percentEnabled = false;
    QString displaySymbol() const;
    bool operator==(const TradeMargin&) const = default;
};

// The "/users/me/margin-settings" reply, the status not looked at. An exchange without an id
// takes the id of the visible exchange of its name (trimmed, ignoring case), else 0.
Result<MarginSettings> readMarginSettingsReply(const QJsonValue& body, const QHash<qint64, QString>& names);

namespace margin_operations {
bool usesAmount(const QString& label);
bool usesPercent(const QString& label);
MarginSettingsExchange exchangeFromTradeSetting(const trade_settings::TradeSetting& setting);
MarginSettingsExchange exchangeWithSymbols(qint64 exchangeId, const QString& name,
                                           const trade_settings::TradeSetting* exchangeSetting,
                                           const QList<trade_settings::TradeSetting>& symbols);
MarginSettingsSymbol symbolFromTradeSetting(const trade_settings::TradeSetting& setting, const QString& fallbackType);
} // namespace margin_operations

QList<TradeMargin> buildTradeMarginsFromApiExchange(const MarginSettingsExchange& exchange, const QString& query);
const MarginSettingsExchange* findMarginExchange(const MarginSettings& settings, const QString& name);
const MarginSettingsExchange* findMarginExchangeById(const MarginSettings& settings, qint64 exchangeId);
// The column flags: the exchange's, else any of its symbols' (whatever a search keeps).
bool resolveMarginAmtEnabled(const MarginSettingsExchange& exchange);
bool resolveMarginPctEnabled(const MarginSettingsExchange& exchange);

// The exchanges the Brokerage and Trade Margin pages offer: those of the session's filter scope
// (the settings' own until they come) and any other the user's settings list (one it trades on
// outside that scope has its charges and margins there too), each once, ignoring case; sorted as
// the settings' names are when the settings add any.
QStringList settingsViewExchangeChoices(const QStringList& filterExchanges, const QStringList& settingsExchanges);

// ---- Margin calculator ------------------------------------------------------------------------

// Price × quantity × intraday % ÷ 100, multiplied in that order; 0 when the price is not above 0.
// Both totals are worked in exact decimals and taken to the paisa, as the server holds a margin.
double percentageWiseMarginTotal(double price, qint64 quantity, double intradayPercent);
// Intraday amount × lots.
double amountWiseMarginTotal(double intradayAmount, double lots);

} // namespace brakenvale::settings_views
